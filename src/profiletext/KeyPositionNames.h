#pragma once
// Names of key positions for the text form of a profile: the words of the key code table,
// the same on every machine whatever the user's keyboard layout.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v72 {

// The name the text form writes for a device key code: "A", "Enter", "Left Shift",
// "Keypad Enter", "Mouse Left"; empty for a code without one (0, 118..255).
std::string_view KeyPositionName(std::uint8_t code);

// The code a name stands for: a position name or a US key name ("Esc", "Num Enter", "-"),
// in any case, or a raw code written 0x00..0xff.
std::optional<std::uint8_t> KeyCodeOfName(std::string_view name);

// Up to `count` known names closest to a name that is none.
std::vector<std::string> NearestKeyNames(std::string_view name, std::size_t count = 3);

}  // namespace v72
