#include "keyhook/KeyHook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include "macro/EvdevKeys.h"
#include "macro/KeyCodes.h"
#include "keyhook/KeyHookEvent.h"

namespace v72 {

namespace {

constexpr std::uint32_t EscapeVirtualKey = 27;

std::uint32_t SteadyTick() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());   // wraps like a 32-bit tick count
}

// The focus object re-asks whether it takes input-method text.
void RefreshInputMethod() {
  if (QGuiApplication::instance() && QGuiApplication::inputMethod()) {
    QGuiApplication::inputMethod()->reset();
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
  }
}

// The name of a key without a set-1 scan code: Qt's ("Volume Mute", "Calculator"), else its
// position.
QString ForeignKeyName(const QKeyEvent& key) {
  if (key.key() != 0 && key.key() != Qt::Key_unknown) {
    const QString name = QKeySequence(key.key()).toString(QKeySequence::NativeText);
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("Key %1").arg(key.nativeScanCode() >= 8 ? key.nativeScanCode() - 8 : key.nativeScanCode());
}

}  // namespace

KeyHook::KeyHook(QObject* parent) : QObject(parent), tickSource_(SteadyTick) {
  wayOutTimer_.setSingleShot(true);
  wayOutTimer_.setInterval(WayOutHold);
  connect(&wayOutTimer_, &QTimer::timeout, this, &KeyHook::WayOut);
}

KeyHook::~KeyHook() {
  RemoveKeyHook();
  if (filtering_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyHook::InstallKeyHook(QObject* target, QWidget* grabber) {
  if (installed_ || !target || !QCoreApplication::instance()) return false;
  target_ = target;
  // The filter installed last runs first, ahead of any other application filter.
  QCoreApplication::instance()->installEventFilter(this);
  filtering_ = true;
  installed_ = true;
  down_.clear();
  escape_.reset();
  seen_ = false;
  RefreshInputMethod();
  hold_ = HoldSystemKeys(grabber);
  // Kept from a way out whose Escape is still held: asking again would undo it at the reset.
  if (!autoRepeat_) autoRepeat_ = AskDetectableAutoRepeat();
  return true;
}

void KeyHook::RemoveKeyHook() {
  if (!installed_) return;
  // An Escape pressed and still held when capture ends by other means is a key like any other.
  FlushEscape();
  installed_ = false;
  wayOutTimer_.stop();
  if (!draining_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeEventFilter(this);
    filtering_ = false;
  }
  hold_.reset();
  // The way out's Escape is still held: its repeats stay presses until it is let go, since a
  // release/press pair Qt fails to pair would end the drain and the next repeat close the dialog.
  if (!draining_) autoRepeat_.reset();
  target_.clear();
  down_.clear();
  RefreshInputMethod();
}

std::uint32_t KeyHook::NowTick() const {
  if (!seen_) return tickSource_();
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastSeen_);
  return lastTick_ + static_cast<std::uint32_t>(since.count());
}

void KeyHook::Post(std::uint32_t virtualKey, std::uint32_t flags, std::uint32_t tick) {
  if (target_) QCoreApplication::postEvent(target_, new KeyHookEvent(virtualKey, flags, tick));
}

void KeyHook::FlushEscape() {
  wayOutTimer_.stop();
  if (!escape_) return;
  const Held held = *escape_;
  escape_.reset();
  if (!target_) return;
  // Capture is ending now: the target takes the press before it stops recording.
  KeyHookEvent e(held.virtualKey, held.flags, held.tick);
  QCoreApplication::sendEvent(target_, &e);
}

void KeyHook::WayOut() {
  if (!installed_ || !escape_) return;
  const std::uint32_t tick = escape_->tick;
  escape_.reset();
  draining_ = true;
  if (target_) QCoreApplication::postEvent(target_, new CaptureWayOutEvent(tick));
}

bool KeyHook::Drain(const QKeyEvent& key, bool escape) {
  if (escape) {
    if (key.type() == QEvent::KeyRelease && !key.isAutoRepeat()) draining_ = false;
  } else if (key.type() == QEvent::KeyPress) {
    draining_ = false;   // another key: Escape was let go where we could not see it
    if (!installed_) EndDrain();
    return false;
  } else {
    return false;
  }
  if (!draining_ && !installed_) EndDrain();
  return true;
}

void KeyHook::EndDrain() {
  autoRepeat_.reset();
  if (QCoreApplication::instance()) {
    QCoreApplication::instance()->removeEventFilter(this);
    filtering_ = false;
  }
}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!installed_) {
    if (draining_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      const std::optional<WindowsKey> k = WindowsKeyOfNativeScanCode(key->nativeScanCode());
      const bool escape = k && k->virtualKey == EscapeVirtualKey;
      if (type == QEvent::ShortcutOverride) {
        if (!escape) return false;
        event->accept();
        return true;
      }
      return Drain(*key, escape);
    }
    return QObject::eventFilter(watched, event);
  }
  switch (type) {
    case QEvent::ShortcutOverride:
      // Accepted: the key goes on as a key press (swallowed below), never as a shortcut.
      event->accept();
      return true;
    case QEvent::InputMethodQuery: {
      auto* query = static_cast<QInputMethodQueryEvent*>(event);
      if (query->queries() & Qt::ImEnabled) {
        query->setValue(Qt::ImEnabled, false);
        query->accept();
        return true;
      }
      return false;
    }
    case QEvent::InputMethod:
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      break;
    default:
      return false;
  }

  const auto* key = static_cast<const QKeyEvent*>(event);
  const bool release = type == QEvent::KeyRelease;
  const quint32 scan = key->nativeScanCode();
  if (draining_) {
    const std::optional<WindowsKey> k = WindowsKeyOfNativeScanCode(scan);
    if (Drain(*key, k && k->virtualKey == EscapeVirtualKey)) return true;
  }
  // The old rule, for servers that pair each repeat with a release: the pair's release is
  // flagged and dropped. With detectable auto-repeat no such release comes.
  if (release && key->isAutoRepeat()) return true;
  const std::optional<WindowsKey> windowsKey = WindowsKeyOfNativeScanCode(scan);
  if (windowsKey && windowsKey->virtualKey == PrintScreenVirtualKey && !release) return true;

  // A press of a key that is down is a repeat, flagged or not: the key was never let go.
  Keystroke stroke = Keystroke::Press;
  if (release) {
    stroke = Keystroke::Release;
    down_.erase(scan);
  } else if (key->isAutoRepeat() || !down_.insert(scan).second) {
    stroke = Keystroke::AutoRepeat;
  }
  const std::uint32_t tick =
      key->timestamp() != 0 ? static_cast<std::uint32_t>(key->timestamp()) : tickSource_();
  if (!windowsKey) {
    // Mute, Calculator, the browser keys: the keypad cannot send them, and the user is told so
    // by the key's name rather than left wondering why nothing happened. An event without a
    // key position (typed text an input method made up) is no key at all. An Escape held back
    // was an ordinary key after all.
    if (escape_) {
      wayOutTimer_.stop();
      const Held held = *escape_;
      escape_.reset();
      Post(held.virtualKey, held.flags, held.tick);
    }
    if (target_ && scan > 8)
      QCoreApplication::postEvent(target_, new KeyHookEvent(0, KeystrokeFlags(stroke, 0, false), tick, ForeignKeyName(*key)));
    return true;
  }
  lastTick_ = tick;
  lastSeen_ = std::chrono::steady_clock::now();
  seen_ = true;
  const std::uint32_t flags = KeystrokeFlags(stroke, *windowsKey);

  const bool escape = windowsKey->virtualKey == EscapeVirtualKey;
  if (escape_) {
    if (escape && stroke == Keystroke::AutoRepeat) return true;   // still held, still alone
    // Let go before the hold time, or another key came: Escape is an ordinary key after all,
    // pressed at its own time.
    wayOutTimer_.stop();
    const Held held = *escape_;
    escape_.reset();
    Post(held.virtualKey, held.flags, held.tick);
  }
  if (escape && stroke == Keystroke::Press) {
    // Held back: the way out if it stays down alone.
    escape_ = Held{windowsKey->virtualKey, flags, tick};
    wayOutTimer_.start();
    return true;
  }
  Post(windowsKey->virtualKey, flags, tick);
  return true;
}

}  // namespace v72
