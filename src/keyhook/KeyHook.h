#pragma once
// Keystroke capture: while installed, every key event of the application is swallowed at its
// first sight and posted, in keystroke order, to the capture target as a KeyHookEvent.
//
// - ShortcutOverride is accepted and swallowed: no mnemonic, shortcut or default button fires.
// - The virtual key and flags come from the key's native scan code (evdev + 8 on X11 and
//   Wayland) through the evdev table; a key the table does not know (Mute, Calculator) is
//   posted with virtual key and scan code 0 and its name (KeyHookEvent::foreignName).
// - A press of a key already down is a repeat, however the platform flagged it; releases the
//   platform flags as repeats are dropped. On X11 the server is asked for detectable
//   auto-repeat while capturing, so a held key repeats by presses alone and no release/press
//   pair has to be recognised (X11AutoRepeat.h); a server that refuses keeps the pairs.
// - Escape held alone for two seconds is the way out by keyboard: it is not posted, and the
//   target gets a CaptureWayOutEvent instead. Released sooner, or with another key pressed
//   meanwhile, it is posted as any key, at its own time. Its repeats and release after the way
//   out are swallowed, so it cannot close the dialog once capture is off.
// - Print Screen is posted by its release alone, as the keyboard reports it.
// - Input methods are off, so an input method cannot take the keystrokes.
// - The grabbing window holds the desktop's own keys (SystemKeys.h): on X11 window-manager
//   keys (Alt+Tab, Alt+F4) are captured too; on Wayland the compositor's shortcuts are, where
//   the compositor lets a window inhibit them.
//
// Whoever ends a capture (Stop, OK, close, done(), the main window's close) removes the hook.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "keyhook/SystemKeys.h"
#include "keyhook/X11AutoRepeat.h"

class QKeyEvent;

namespace v72 {

class KeyHook : public QObject {
 public:
  explicit KeyHook(QObject* parent = nullptr);
  ~KeyHook() override;

  // Capture on, posting to `target`; `grabber` (the dialog capturing, when shown) holds the
  // desktop's own keys (SystemKeys.h). False, and nothing changed, without a target or when capture is on.
  bool InstallKeyHook(QObject* target, QWidget* grabber = nullptr);
  // Capture off. Without a capture nothing happens (ending a capture normally is no fault).
  // An Escape press held back for the way out reaches the target first.
  void RemoveKeyHook();
  bool Installed() const { return installed_; }
  // Capture is on but the desktop keeps its own shortcuts (a Wayland compositor that cannot
  // inhibit them): the capturing dialog says so.
  bool SystemKeysReachDesktop() const { return installed_ && hold_ && !hold_->Held(); }

  // Where the tick comes from for a key event without a timestamp (the X server stamps its
  // events; other platforms may not). Defaults to a steady millisecond clock.
  void SetTickSource(std::function<std::uint32_t()> source) { tickSource_ = std::move(source); }

  // Now, in the time of the keystrokes posted: the last one's tick and the time since it came.
  std::uint32_t NowTick() const;

  // How long Escape is held for the way out (tests shorten it).
  void SetWayOutHold(std::chrono::milliseconds hold) { wayOutTimer_.setInterval(hold); }
  static constexpr std::chrono::milliseconds WayOutHold{2000};
  // The X server repeats held keys by presses alone during this capture.
  bool DetectableAutoRepeat() const { return autoRepeat_ != nullptr; }
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Held {
    std::uint32_t virtualKey, flags, tick;
  };
  void Post(std::uint32_t virtualKey, std::uint32_t flags, std::uint32_t tick);
  void FlushEscape();
  void WayOut();
  // After the way out: swallows Escape until its release, whether capture is on or not.
  bool Drain(const QKeyEvent& key, bool escape);
  // The drain is over with capture off: the auto-repeat flag and the filter go.
  void EndDrain();

  bool installed_ = false;
  bool filtering_ = false;   // installed as the application's event filter
  QPointer<QObject> target_;
  std::unique_ptr<SystemKeysHold> hold_;
  std::unique_ptr<v72::DetectableAutoRepeat> autoRepeat_;
  std::function<std::uint32_t()> tickSource_;
  std::set<quint32> down_;            // native scan codes pressed since the capture began
  std::optional<Held> escape_;        // an Escape press held back for the way out
  bool draining_ = false;
  QTimer wayOutTimer_;
  std::uint32_t lastTick_ = 0;
  std::chrono::steady_clock::time_point lastSeen_{};
  bool seen_ = false;
};

}  // namespace v72
