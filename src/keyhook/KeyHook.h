#pragma once
// Keystroke capture: while installed, every key event of the application is swallowed at its
// first sight and posted, in keystroke order, to the capture target as a KeyHookEvent.
//
// - ShortcutOverride is accepted and swallowed: no mnemonic, shortcut or default button fires.
// - The virtual key and flags come from the key's native scan code (evdev + 8 on X11 and
//   Wayland) through the evdev table; a key the table does not know (Mute, Calculator) is
//   posted with virtual key and scan code 0 and its name (KeyHookEvent::foreignName).
// - Auto-repeat presses are flagged as repeats; auto-repeat releases are dropped.
// - Print Screen is posted by its release alone, as the keyboard reports it.
// - Input methods are off, so an input method cannot take the keystrokes.
// - The grabbing window holds the desktop's own keys (SystemKeys.h): on X11 window-manager
//   keys (Alt+Tab, Alt+F4) are captured too; on Wayland the compositor's shortcuts are, where
//   the compositor lets a window inhibit them.
//
// Whoever ends a capture (Stop, OK, close, done(), the main window's close) removes the hook.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "keyhook/SystemKeys.h"

namespace v72 {

class KeyHook : public QObject {
 public:
  explicit KeyHook(QObject* parent = nullptr);
  ~KeyHook() override;

  // Capture on, posting to `target`; `grabber` (the dialog capturing, when shown) holds the
  // desktop's own keys (SystemKeys.h). False, and nothing changed, without a target or when capture is on.
  bool InstallKeyHook(QObject* target, QWidget* grabber = nullptr);
  // Capture off. Without a capture nothing happens (ending a capture normally is no fault).
  void RemoveKeyHook();
  bool Installed() const { return installed_; }
  // Capture is on but the desktop keeps its own shortcuts (a Wayland compositor that cannot
  // inhibit them): the capturing dialog says so.
  bool SystemKeysReachDesktop() const { return installed_ && hold_ && !hold_->Held(); }

  // Where the tick comes from for a key event without a timestamp (the X server stamps its
  // events; other platforms may not). Defaults to a steady millisecond clock.
  void SetTickSource(std::function<std::uint32_t()> source) { tickSource_ = std::move(source); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool installed_ = false;
  QPointer<QObject> target_;
  std::unique_ptr<SystemKeysHold> hold_;
  std::function<std::uint32_t()> tickSource_;
};

}  // namespace v72
