#pragma once
// Widget tests need one QApplication for the whole test program, made on first use. With it
// comes the modal watchdog: a dialog that a test leaves open fails that test within seconds.

#include <QApplication>

#include "ModalWatchdog.h"

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  new QApplication(argc, argv);   // lives until the process ends
  [[maybe_unused]] static ModalWatchdog* const watchdog = new ModalWatchdog;   // as long as the application
}
