/*
 * Asks the Wayland compositor to stop handling its own keyboard shortcuts for one widget's window,
 * through the keyboard-shortcuts-inhibit protocol. HoldWaylandShortcuts collects the display, the
 * window's wl_surface and a seat from Qt's native interface and the bound globals, then hands them
 * to ShortcutsInhibit. The hold lasts as long as that object: its constructor sends the inhibit
 * request and its destructor destroys the inhibitor.
 */
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "keyhook/SystemKeys.h"
#include "keyhook/WaylandGlobals.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"

namespace v72 {

namespace {

class ShortcutsInhibit final : public SystemKeysHold {
 public:
  // The request is sent only when the manager global, a surface and a seat are all present;
  // otherwise inhibitor_ stays null and Held reports false.
  ShortcutsInhibit(WaylandGlobals* globals, wl_surface* surface, wl_seat* seat) : globals_(globals) {
    if (globals_ && globals_->manager && surface && seat) {
      inhibitor_ = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(globals_->manager, surface, seat);
      wl_display_flush(globals_->display);
    }
  }
  ~ShortcutsInhibit() override {
    if (!inhibitor_) return;
    zwp_keyboard_shortcuts_inhibitor_v1_destroy(inhibitor_);
    // Its active/inactive events were never wanted; drop them with it.
    wl_display_dispatch_queue_pending(globals_->display, globals_->queue);
    wl_display_flush(globals_->display);
  }
  // True as soon as the request was sent; the compositor's active or inactive answer is never
  // read.
  bool Held() const override { return inhibitor_ != nullptr; }

 private:
  WaylandGlobals* globals_;
  zwp_keyboard_shortcuts_inhibitor_v1* inhibitor_ = nullptr;
};

}  // namespace

std::unique_ptr<SystemKeysHold> HoldWaylandShortcuts(QWidget* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!window || !native || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
  wl_display* display = QtWaylandDisplay();
  QWindow* handle = window->window()->windowHandle();
  auto* surface = handle ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle)) : nullptr;
  WaylandGlobals* globals = BindWaylandGlobals(display);
  auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
  // Qt's own seat is preferred, so the inhibitor follows the seat Qt delivers keys from; the bound
  // globals' seat is used only when Qt gives none.
  if (!seat && globals) seat = globals->seat;
  return std::make_unique<ShortcutsInhibit>(globals, surface, seat);
}

}  // namespace v72
