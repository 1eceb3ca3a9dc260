#include "keyhook/DisplayKeyNames.h"

#include <optional>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <wayland-client.h>

#include "keyhook/WaylandGlobals.h"

#if QT_CONFIG(xcb)
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>
#endif

namespace v72 {

namespace {

// What the names were last made from, so an update is taken only when the keymap or the group
// in effect changed.
struct NamedFrom {
  std::uint64_t keymap = 0;
  std::uint32_t group = 0;
  bool operator==(const NamedFrom&) const = default;
};

// The compositor sends the keymap of a new keyboard right after we ask for the keyboard; each
// roundtrip brings the next step (the seat's capabilities, then the keymap). Bounded: a
// compositor that sends none leaves the names to the system's layout, and that is said.
constexpr int KeymapRoundtrips = 4;

struct WaylandNames {
  std::unique_ptr<XkbKeyNameSource> names;
  NamedFrom from;
  bool keymapMissing = false;
};

WaylandNames WaylandKeyNames(WaylandGlobals* g) {
  WaylandNames out;
  // One roundtrip at least: a group switched or a keymap sent just now is seen.
  for (int i = 0; i < KeymapRoundtrips && (i == 0 || !g->keymap); ++i) {
    if (wl_display_roundtrip_queue(g->display, g->queue) < 0) break;
    if (i > 0 && !g->seatHasKeyboard) break;   // a seat without a keyboard sends no keymap
  }
  out.keymapMissing = !g->keymap && g->seatHasKeyboard;
  out.from = {g->keymapCount, g->group};
  out.names = KeyNamesOfKeymap(g->keymap, g->group);
  return out;
}

#if QT_CONFIG(xcb)
// The X server's keyboard as this program last read it. Qt asks the server for XKB's
// new-keyboard and map notifications; seeing one here means the keymap must be read again
// (setxkbmap, a keyboard plugged in). The group is read from the server's state each time.
class X11Keyboard : public QAbstractNativeEventFilter {
 public:
  static X11Keyboard* Of(xcb_connection_t* connection) {
    static X11Keyboard* keyboard = nullptr;
    if (keyboard) return keyboard->connection_ == connection ? keyboard : nullptr;
    std::uint8_t eventBase = 0;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr))
      return nullptr;
    keyboard = new X11Keyboard(connection, eventBase);
    QCoreApplication::instance()->installNativeEventFilter(keyboard);
    return keyboard;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const std::uint8_t*>(message);
    // XKB's events share one type; the second byte says which (0 new keyboard, 1 map).
    if ((event[0] & 0x7F) == eventBase_ && (event[1] == 0 || event[1] == 1)) ++changes_;
    return false;
  }

  // The names of the group in effect; null when the server does not answer.
  std::unique_ptr<XkbKeyNameSource> Names(NamedFrom& from) {
    if (!keymap_ || readAt_ != changes_) {
      const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
      if (device < 0) return nullptr;
      xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
      if (!context) return nullptr;
      xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
      readAt_ = changes_;
      if (SharedKeymap keymap = AdoptKeymap(xkb_x11_keymap_new_from_device(context, connection_, device, XKB_KEYMAP_COMPILE_NO_FLAGS))) {
        keymap_ = std::move(keymap);
        ++keymapCount_;
      }
      xkb_context_unref(context);
      if (!keymap_) return nullptr;
    }
    std::uint32_t group = 0;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
    if (xkb_state* state = device >= 0 ? xkb_x11_state_new_from_device(keymap_.get(), connection_, device) : nullptr) {
      group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
      xkb_state_unref(state);
    }
    from = {keymapCount_, group};
    return KeyNamesOfKeymap(keymap_, group);
  }

 private:
  X11Keyboard(xcb_connection_t* connection, std::uint8_t eventBase)
      : connection_(connection), eventBase_(eventBase) {}

  xcb_connection_t* connection_;
  std::uint8_t eventBase_;
  std::uint64_t changes_ = 0;
  std::uint64_t readAt_ = 0;
  SharedKeymap keymap_;
  std::uint64_t keymapCount_ = 0;
};

X11Keyboard* ProgramX11Keyboard() {
  // The loader's terminal mode runs a plain QCoreApplication: no display to ask.
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  return connection ? X11Keyboard::Of(connection) : nullptr;
}
#endif

// The display's names and what they were made from; `said` gets a fallback worth telling.
std::unique_ptr<XkbKeyNameSource> DisplayNames(NamedFrom& from, std::u16string* said) {
  if (WaylandGlobals* g = BindWaylandGlobals(QtWaylandDisplay())) {
    WaylandNames names = WaylandKeyNames(g);
    from = names.from;
    if (names.keymapMissing && said)
      *said = u"The compositor sent no keymap for the keyboard; keys are named by the system's layout";
    return std::move(names.names);
  }
#if QT_CONFIG(xcb)
  if (X11Keyboard* keyboard = ProgramX11Keyboard()) return keyboard->Names(from);
#endif
  return nullptr;
}

}  // namespace

std::unique_ptr<XkbKeyNameSource> DisplayKeyNames() {
  NamedFrom from;
  return DisplayNames(from, nullptr);
}

KeyNameChoice ProgramKeyNames() {
  // Shared by the chooser and the updater: what the names in use were made from.
  auto last = std::make_shared<std::optional<NamedFrom>>();
  return KeyNameChoice(
      [last] {
        NamedFrom from;
        std::u16string said;
        std::unique_ptr<XkbKeyNameSource> names = DisplayNames(from, &said);
        if (names) *last = from;
        KeyNaming naming = ChooseKeyNames(std::move(names));
        if (naming.problem.empty()) naming.problem = said;
        return naming;
      },
      [last]() -> std::optional<KeyNaming> {
        NamedFrom from;
        std::unique_ptr<XkbKeyNameSource> newer = DisplayNames(from, nullptr);
        if (!newer || (*last && **last == from)) return std::nullopt;
        *last = from;
        return ChooseKeyNames(std::move(newer));
      });
}

}  // namespace v72
