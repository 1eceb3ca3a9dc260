#include "keyhook/WaylandGlobals.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <wayland-client.h>

#include "macro/XkbKeyNames.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"

namespace v72 {

namespace {

void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  auto* g = static_cast<WaylandGlobals*>(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    if (fd >= 0) ::close(fd);
    return;
  }
  // One that does not compile leaves the last good one in place.
  if (SharedKeymap keymap = KeymapOfFd(fd, size)) {
    g->keymap = std::move(keymap);
    ++g->keymapCount;
  }
}
// Focus and keys are Qt's business; our keyboard listens for keymaps and the group.
void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
// The group (layout) in effect: a us,ru user switches it and expects the names to follow.
void OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t group) {
  static_cast<WaylandGlobals*>(data)->group = group;
}
void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener KeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

void DropKeyboard(WaylandGlobals* g) {
  if (!g->keyboard) return;
  if (g->seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(g->keyboard);
  else
    wl_keyboard_destroy(g->keyboard);
  g->keyboard = nullptr;
}

// A keyboard of a seat that had none stays inert: ask for a new one each time one comes.
void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* g = static_cast<WaylandGlobals*>(data);
  g->seatHasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (!g->seatHasKeyboard) {
    DropKeyboard(g);
  } else if (!g->keyboard) {
    g->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(g->keyboard, &KeyboardListener, g);
  }
}
void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener SeatListener = {OnCapabilities, OnSeatName};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* g = static_cast<WaylandGlobals*>(data);
  if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0 && !g->manager) {
    g->manager = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat) {
    g->seatVersion = std::min<std::uint32_t>(version, 5);
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, g->seatVersion));
    wl_seat_add_listener(g->seat, &SeatListener, g);
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

wl_display* QtWaylandDisplay() {
  // The loader's terminal mode runs a plain QCoreApplication: no display to ask.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

WaylandGlobals* BindWaylandGlobals(wl_display* display) {
  static WaylandGlobals globals;
  if (!display) return nullptr;
  if (globals.display == display) return &globals;
  if (globals.display) return nullptr;   // a second connection is not ours to serve
  globals.display = display;
  globals.queue = wl_display_create_queue(display);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), globals.queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_registry_add_listener(registry, &RegistryListener, &globals);
  wl_display_roundtrip_queue(display, globals.queue);
  wl_registry_destroy(registry);
  return &globals;
}

}  // namespace v72
