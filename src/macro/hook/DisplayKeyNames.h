#pragma once
// The keyboard layout of the display the application runs on.

#include <memory>

#include "XkbKeyNames.h"

namespace v72 {

// Names from the X server's keymap (its core keyboard, the layout in use); null when the
// application is not on X11 or the server has no XKB. Wayland compositors hand their keymap
// only to a window with keyboard focus, so there the system's layout stands in.
std::unique_ptr<XkbKeyNameSource> DisplayKeyNames();

// What a program shows, chosen once at start: the display's layout, else the system's, else
// the US names.
KeyNaming ProgramKeyNames();

}  // namespace v72
