/*
 * Asks a Wayland compositor, through the keyboard-shortcuts-inhibit protocol, to stop acting on
 * its own shortcuts for a window of ours. HoldWaylandShortcuts finds Qt's display, the window's
 * surface and a seat. It binds the protocol's manager once per process on a private event queue
 * and returns a hold whose lifetime is the inhibition. It returns null off Wayland or without a
 * window; a hold that could not inhibit reports Held() false.
 */
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>

#include <wayland-client.h>

#include "SystemKeys.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"

namespace v72 {

namespace {

// The compositor's globals we need, bound once on a queue of our own so that Qt's queue never
// sees our objects' events.
struct Globals {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  zwp_keyboard_shortcuts_inhibit_manager_v1* manager = nullptr;
  wl_seat* seat = nullptr;   // ours, when Qt does not hand out its own
};

// Only the first manager and the first seat the registry announces are bound; later ones are
// ignored. Version 1 of each covers the requests made here.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0 && !g->manager) {
    g->manager = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

Globals* BindGlobals(wl_display* display) {
  static Globals globals;
  if (globals.display == display) return &globals;
  if (globals.display) return nullptr;   // a second connection is not ours to serve
  globals.display = display;
  globals.queue = wl_display_create_queue(display);
  // Objects made through the wrapper go to our queue, so the registry and everything bound through
  // it deliver their events there rather than to Qt.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), globals.queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_registry_add_listener(registry, &RegistryListener, &globals);
  // One round trip on our queue delivers every global announced so far. After it, the manager and
  // seat are set or known absent, and the registry can go.
  wl_display_roundtrip_queue(display, globals.queue);
  wl_registry_destroy(registry);
  return &globals;
}

class ShortcutsInhibit final : public SystemKeysHold {
 public:
  ShortcutsInhibit(Globals* globals, wl_surface* surface, wl_seat* seat) : globals_(globals) {
    // If the globals, manager, surface or seat is missing, the hold stays empty and Held() returns
    // false.
    if (globals_ && globals_->manager && surface && seat) {
      inhibitor_ = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(globals_->manager, surface, seat);
      // The request is flushed at once so that the compositor receives it without waiting for some
      // other flush.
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
  bool Held() const override { return inhibitor_ != nullptr; }

 private:
  Globals* globals_;
  zwp_keyboard_shortcuts_inhibitor_v1* inhibitor_ = nullptr;
};

}  // namespace

std::unique_ptr<SystemKeysHold> HoldWaylandShortcuts(QWidget* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!window || !native || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  QWindow* handle = window->window()->windowHandle();
  auto* surface = handle ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle)) : nullptr;
  Globals* globals = display ? BindGlobals(display) : nullptr;
  auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
  // Qt's own seat is preferred. The seat bound on our queue is used only when Qt gives none.
  if (!seat && globals) seat = globals->seat;
  return std::make_unique<ShortcutsInhibit>(globals, surface, seat);
}

}  // namespace v72
