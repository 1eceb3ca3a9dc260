#include "keyhook/DisplayKeyNames.h"

#include <optional>

#include <QGuiApplication>

#include <wayland-client.h>

#include "platform/LoadedLibrary.h"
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
  wl_display_dispatch_queue_pending(g->display, g->queue);
  return std::move(g->keymap);
}

#if QT_CONFIG(xcb)
// libxkbcommon-x11, loaded when the X server's keymap is first wanted: linked, it and the X
// libraries it brings would be loaded at every start, on Wayland and without a display too.
struct XkbX11 {
  decltype(&xkb_x11_setup_xkb_extension) setup = nullptr;
  decltype(&xkb_x11_get_core_keyboard_device_id) device = nullptr;
  decltype(&xkb_x11_keymap_new_from_device) keymap = nullptr;
  decltype(&xkb_x11_state_new_from_device) state = nullptr;
};

const XkbX11* LoadXkbX11() {
  static const std::optional<XkbX11> loaded = []() -> std::optional<XkbX11> {
    void* library = OpenLibrary("libxkbcommon-x11.so.0");
    XkbX11 f;
    if (!library || !FindFunction(library, "xkb_x11_setup_xkb_extension", f.setup) ||
        !FindFunction(library, "xkb_x11_get_core_keyboard_device_id", f.device) ||
        !FindFunction(library, "xkb_x11_keymap_new_from_device", f.keymap) ||
        !FindFunction(library, "xkb_x11_state_new_from_device", f.state))
      return std::nullopt;
    return f;
  }();
  return loaded ? &*loaded : nullptr;
}
#endif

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
  // Without the library the names come from the system's default layout.
  const XkbX11* x = connection ? LoadXkbX11() : nullptr;
  if (!x) return nullptr;
  if (!x->setup(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return nullptr;
  const std::int32_t device = x->device(connection);
  if (device < 0) return nullptr;
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  if (!context) return nullptr;
  xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
  std::unique_ptr<XkbKeyNameSource> names;
  if (xkb_keymap* keymap = x->keymap(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
    xkb_layout_index_t layout = 0;
    if (xkb_state* state = x->state(keymap, connection, device)) {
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
                         std::unique_ptr<XkbKeyNameSource> newer = NewerWaylandKeymap();
                         if (!newer) return std::nullopt;
                         return ChooseKeyNames(std::move(newer));
                       });
}

}  // namespace v72
