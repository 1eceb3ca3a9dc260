#pragma once
// WM_KEYHOOKEVENT as a posted Qt event: what a Windows keyboard hook reports of a keystroke
// (virtual key and 32-bit keystroke flags) and the keystroke's millisecond tick.

#include <QEvent>
#include <QString>

#include <cstdint>
#include <functional>

#include "macro/Recorder.h"

namespace v72 {

class KeyHookEvent : public QEvent {
 public:
  static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(WM_KEYHOOKEVENT);

  KeyHookEvent(std::uint32_t virtualKey, std::uint32_t flags, std::uint32_t tick, QString foreignName = {})
      : QEvent(EventType), virtualKey(virtualKey), flags(flags), tick(tick), foreignName(std::move(foreignName)) {}

  // The event when `e` is a posted keystroke, else null.
  static const KeyHookEvent* From(const QEvent* e) {
    return e && e->type() == EventType ? static_cast<const KeyHookEvent*>(e) : nullptr;
  }

  std::uint32_t virtualKey;
  std::uint32_t flags;
  std::uint32_t tick;
  // A key the keypad's tables do not know (virtual key and scan code 0): its name, to be said.
  QString foreignName;
};

// Escape held alone for the way-out time while capturing: the capture's way out by keyboard,
// never recorded. `tick` is the Escape press's time, where the recording ends.
class CaptureWayOutEvent : public QEvent {
 public:
  static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(WM_KEYHOOKEVENT + 1);

  explicit CaptureWayOutEvent(std::uint32_t tick) : QEvent(EventType), tick(tick) {}

  static const CaptureWayOutEvent* From(const QEvent* e) {
    return e && e->type() == EventType ? static_cast<const CaptureWayOutEvent*>(e) : nullptr;
  }

  std::uint32_t tick;
};

// A capture target that hands each posted keystroke to a function, for a handler that must
// run whether or not its dialog is shown. A dialog may instead take KeyHookEvent in event().
class KeyHookTarget : public QObject {
 public:
  using Handler = std::function<void(const KeyHookEvent&)>;
  explicit KeyHookTarget(Handler handler, QObject* parent = nullptr)
      : QObject(parent), handler_(std::move(handler)) {}

  bool event(QEvent* e) override {
    if (const KeyHookEvent* k = KeyHookEvent::From(e)) {
      if (handler_) handler_(*k);
      return true;
    }
    return QObject::event(e);
  }

 private:
  Handler handler_;
};

}  // namespace v72
