#include "keyhook/KeyHook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QKeySequence>

#include <chrono>

#include "macro/EvdevKeys.h"
#include "macro/KeyCodes.h"
#include "keyhook/KeyHookEvent.h"

namespace v72 {

namespace {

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

KeyHook::KeyHook(QObject* parent) : QObject(parent), tickSource_(SteadyTick) {}

KeyHook::~KeyHook() { RemoveKeyHook(); }

bool KeyHook::InstallKeyHook(QObject* target, QWidget* grabber) {
  if (installed_ || !target || !QCoreApplication::instance()) return false;
  target_ = target;
  // The filter installed last runs first, ahead of any other application filter.
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
  RefreshInputMethod();
  hold_ = HoldSystemKeys(grabber);
  return true;
}

void KeyHook::RemoveKeyHook() {
  if (!installed_) return;
  installed_ = false;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  hold_.reset();
  target_.clear();
  RefreshInputMethod();
}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
  if (!installed_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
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
  const bool release = event->type() == QEvent::KeyRelease;
  if (release && key->isAutoRepeat()) return true;   // a repeat is reported by its press alone
  const std::optional<WindowsKey> windowsKey = WindowsKeyOfNativeScanCode(key->nativeScanCode());
  if (windowsKey && windowsKey->virtualKey == PrintScreenVirtualKey && !release) return true;

  const Keystroke stroke = release ? Keystroke::Release : key->isAutoRepeat() ? Keystroke::AutoRepeat
                                                                               : Keystroke::Press;
  const std::uint32_t tick =
      key->timestamp() != 0 ? static_cast<std::uint32_t>(key->timestamp()) : tickSource_();
  if (!windowsKey) {
    // Mute, Calculator, the browser keys: the keypad cannot send them, and the user is told so
    // by the key's name rather than left wondering why nothing happened. An event without a
    // key position (typed text an input method made up) is no key at all.
    if (target_ && key->nativeScanCode() > 8)
      QCoreApplication::postEvent(target_, new KeyHookEvent(0, KeystrokeFlags(stroke, 0, false), tick, ForeignKeyName(*key)));
    return true;
  }
  if (target_)
    QCoreApplication::postEvent(target_, new KeyHookEvent(windowsKey->virtualKey,
                                                          KeystrokeFlags(stroke, *windowsKey), tick));
  return true;
}

}  // namespace v72
