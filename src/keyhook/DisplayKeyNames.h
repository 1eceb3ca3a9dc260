#pragma once
// The keyboard layout of the display the application runs on.

#include <memory>

#include "macro/XkbKeyNames.h"

namespace v72 {

// Names from the display's keymap: the X server's (its core keyboard, the layout in use) or
// the one the Wayland compositor sends for its seat's keyboard. Null when the application runs
// on neither, the X server has no XKB or the seat has no keyboard.
std::unique_ptr<XkbKeyNameSource> DisplayKeyNames();

// What a program shows, chosen on first use: the display's layout, else the system's, else
// the US names. On Wayland it follows the keymap the compositor sends when the seat's
// keyboard changes, taken when a form asks for an update.
KeyNameChoice ProgramKeyNames();

}  // namespace v72
