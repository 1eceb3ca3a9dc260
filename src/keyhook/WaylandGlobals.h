#pragma once
// The compositor's globals this program binds for itself, on an event queue of its own so that
// Qt's queue never sees our objects' events: the shortcuts inhibitor's manager and a seat with
// a keyboard of ours, which hands us the compositor's keymap.

#include <cstdint>
#include <memory>

struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_seat;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;

#include "macro/XkbKeyNames.h"

namespace v72 {

struct WaylandGlobals {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  zwp_keyboard_shortcuts_inhibit_manager_v1* manager = nullptr;
  wl_seat* seat = nullptr;   // ours, when Qt does not hand out its own
  std::uint32_t seatVersion = 0;
  wl_keyboard* keyboard = nullptr;   // while the seat has a keyboard
  bool seatHasKeyboard = false;
  // The newest keymap the compositor sent (counted, so a reader can tell a new one) and the
  // group in effect as its last modifiers event said.
  SharedKeymap keymap;
  std::uint64_t keymapCount = 0;
  std::uint32_t group = 0;
};

// Qt's connection when the application runs on Wayland, else null (also in a program without
// a GUI application).
wl_display* QtWaylandDisplay();

// Binds the globals on `display` once (a roundtrip on our queue); null for another connection.
WaylandGlobals* BindWaylandGlobals(wl_display* display);

}  // namespace v72
