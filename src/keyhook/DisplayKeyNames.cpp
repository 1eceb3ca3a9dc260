/*
 * Finds the display's keymap so keys can be named by the layout in use. On Wayland it comes from
 * the keyboard that WaylandGlobals binds on a queue of its own. On X11 it is compiled from the
 * server's core keyboard through xkbcommon-x11. ProgramKeyNames wraps both in a KeyNameChoice: a
 * first choice, and an update that only takes a keymap that has already arrived.
 */
#include "keyhook/DisplayKeyNames.h"

#include <optional>

#include <QGuiApplication>

#include <wayland-client.h>

#include "keyhook/WaylandGlobals.h"

#if QT_CONFIG(xcb)
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
#endif

namespace v72 {

namespace {

// The keymap the compositor sent since it was last taken, read from what already arrived.
std::unique_ptr<XkbKeyNameSource> NewerWaylandKeymap() {
  WaylandGlobals* g = BindWaylandGlobals(QtWaylandDisplay());
  if (!g) return nullptr;
  // Only reads events already queued, without waiting on the compositor, unlike the roundtrip in
  // DisplayKeyNames.
  wl_display_dispatch_queue_pending(g->display, g->queue);
  return std::move(g->keymap);
}

}  // namespace

std::unique_ptr<XkbKeyNameSource> DisplayKeyNames() {
  if (WaylandGlobals* g = BindWaylandGlobals(QtWaylandDisplay())) {
    // The seat's keyboard, asked for while binding, answers with its keymap; a seat with no
    // keyboard sends none.
    wl_display_roundtrip_queue(g->display, g->queue);
    return std::move(g->keymap);
  }
#if QT_CONFIG(xcb)
  // The loader's terminal mode runs a plain QCoreApplication: no display to ask.
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return nullptr;
  // xkb_x11 calls need the extension set up on the connection first; failure means the server has
  // no XKB.
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return nullptr;
  // Negative when the server reports no core keyboard.
  const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
  if (device < 0) return nullptr;
  // The keymap comes from the server, not from include files.
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  if (!context) return nullptr;
  xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
  std::unique_ptr<XkbKeyNameSource> names;
  if (xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
    // Stays 0, the first group, when no state can be read.
    xkb_layout_index_t layout = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, device)) {
      // The effective layout is the group in use right now.
      layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
      xkb_state_unref(state);
    }
    names = std::make_unique<XkbKeyNameSource>(keymap, layout);
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return names;
#else
  return nullptr;
#endif
}

KeyNameChoice ProgramKeyNames() {
  return KeyNameChoice([] { return ChooseKeyNames(DisplayKeyNames()); },
                       []() -> std::optional<KeyNaming> {
                         // Null when nothing newer came, so the update gives nullopt and the
                         // current names stay.
                         std::unique_ptr<XkbKeyNameSource> newer = NewerWaylandKeymap();
                         if (!newer) return std::nullopt;
                         return ChooseKeyNames(std::move(newer));
                       });
}

}  // namespace v72
