#pragma once
// A modal dialog that a test step failed to close would wait for ever, until ctest's
// timeout. The watchdog looks every 2.5 s: a modal dialog still open at two looks in a row
// fails the test and is closed, so the test ends within seconds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

class ModalWatchdog {
 public:
  ModalWatchdog() {
    timer_.setInterval(2500);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal == last_) {
        ADD_FAILURE() << "a modal dialog stayed open: " << modal->objectName().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
      last_ = modal;
    });
    timer_.start();
  }

 private:
  QTimer timer_;
  QPointer<QWidget> last_;
};
