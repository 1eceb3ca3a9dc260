#pragma once
// Holding the desktop's own keys (Alt+Tab, Super, ...) for a capturing window, so that they
// reach the capture instead of the window manager or compositor.
//
// - X11: the window grabs the keyboard while it is shown.
// - Wayland: the compositor is asked to inhibit its shortcuts for the window's surface
//   (keyboard-shortcuts-inhibit); a compositor without that protocol keeps its keys.
// - Other platforms (offscreen, minimal) have no desktop keys: nothing to hold.

#include <memory>

class QWidget;

namespace v72 {

class SystemKeysHold {
 public:
  virtual ~SystemKeysHold() = default;   // lets the keys go
  // False when the desktop keeps its keys in spite of the hold.
  virtual bool Held() const = 0;
};

// A hold for `window`'s keystrokes on the running platform; null where there is nothing to hold.
std::unique_ptr<SystemKeysHold> HoldSystemKeys(QWidget* window);

// The Wayland part (WaylandShortcuts.cpp); null unless the platform is Wayland.
std::unique_ptr<SystemKeysHold> HoldWaylandShortcuts(QWidget* window);

}  // namespace v72
