#pragma once
// The private message a program posts to its own main window with its command line, so the
// profile is read from the event loop once every window exists.

#include <utility>

#include <QEvent>
#include <QStringList>

namespace v72 {

inline constexpr int WM_OPENPROFILE = 1284;

class OpenProfileEvent : public QEvent {
 public:
  // The command line, program first.
  explicit OpenProfileEvent(QStringList commandLine)
      : QEvent(static_cast<QEvent::Type>(WM_OPENPROFILE)), CommandLine(std::move(commandLine)) {}
  QStringList CommandLine;
};

}  // namespace v72
