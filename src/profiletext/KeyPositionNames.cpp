/*
 * Maps one-byte key codes to position names and back for the text profile. PositionNames is
 * indexed by code, and entry 0 is empty. A NameIndex, built once on first use, adds exact lookup,
 * lower-case lookup that also takes the US key names, and a list of every accepted name for
 * suggestions. KeyCodeOfName tries an exact match, then a four-character hex form, then the
 * lower-case match; NearestKeyNames ranks every accepted name by edit distance.
 */
#include "profiletext/KeyPositionNames.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "macro/KeyCodes.h"
#include "macro/KeyNames.h"
#include "profiletext/EditDistance.h"

namespace v72 {

namespace {

// The index is the key code: "A" is 1 and the last entry is 117.
constexpr std::array<const char*, 118> PositionNames = {
    "",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "Enter", "Escape", "Backspace", "Tab", "Space", "Minus", "Equals", "Left Bracket",
    "Right Bracket", "Backslash", "Non-US Hash", "Semicolon", "Apostrophe", "Grave Accent",
    "Comma", "Period", "Slash", "Caps Lock",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Print Screen", "Scroll Lock", "Pause", "Insert", "Home", "Page Up", "Delete", "End",
    "Page Down", "Right", "Left", "Down", "Up", "Num Lock",
    "Keypad Slash", "Keypad Asterisk", "Keypad Minus", "Keypad Plus", "Keypad Enter",
    "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7",
    "Keypad 8", "Keypad 9", "Keypad 0", "Keypad Period", "Non-US Backslash", "Application",
    "Left Control", "Left Shift", "Left Alt", "Left GUI",
    "Right Control", "Right Shift", "Right Alt", "Right GUI",
    "Keypad Comma", "International1", "International2", "International3", "International4",
    "International5", "LANG2", "LANG1",
    "Mouse Left", "Mouse Middle", "Mouse Right",
};

// Lowers ASCII letters only, so UTF-8 bytes pass unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Converts one UTF-16 unit at a time without pairing surrogates; each unit of 0x800 or more gives
// three bytes.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) {
    if (u < 0x80) out += static_cast<char>(u);
    else if (u < 0x800) out += static_cast<char>(0xC0 | (u >> 6)), out += static_cast<char>(0x80 | (u & 0x3F));
    else
      out += static_cast<char>(0xE0 | (u >> 12)), out += static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
          out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

struct NameIndex {
  // Its keys view the string literals of PositionNames, which live as long as the program.
  std::unordered_map<std::string_view, std::uint8_t> exact;   // position names as written
  std::unordered_map<std::string, std::uint8_t> folded;       // every name, lower case
  std::vector<std::string> all;
};

// Position names go in first. A US name that lowers to a text already present keeps the earlier
// code, since emplace does not overwrite, and is not listed a second time.
NameIndex MakeIndex() {
  NameIndex index;
  for (std::size_t code = 1; code < PositionNames.size(); ++code) {
    index.exact.emplace(PositionNames[code], static_cast<std::uint8_t>(code));
    index.folded.emplace(Lower(PositionNames[code]), static_cast<std::uint8_t>(code));
    index.all.emplace_back(PositionNames[code]);
  }
  // The US names the program shows are accepted too, where they name one key (a backslash
  // names the key beside Enter, as a keystroke of it decodes).
  for (std::size_t code = 1; code <= MaxKeyCode; ++code) {
    const std::optional<std::u16string> us = KeyNameOfCode(static_cast<std::uint8_t>(code), UsKeyNames());
    // Codes with no US name, or an empty one, add nothing.
    if (!us || us->empty()) continue;
    const std::string name = Utf8(*us);
    if (index.folded.emplace(Lower(name), static_cast<std::uint8_t>(code)).second) index.all.push_back(name);
  }
  return index;
}

const NameIndex& Index() {
  // Built on the first call; C++ initializes a function-local static once, even across threads.
  static const NameIndex index = MakeIndex();
  return index;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Code 0 and codes past the table both give an empty view.
std::string_view KeyPositionName(std::uint8_t code) {
  return code < PositionNames.size() ? PositionNames[code] : std::string_view();
}

std::optional<std::uint8_t> KeyCodeOfName(std::string_view name) {
  const NameIndex& index = Index();
  if (const auto it = index.exact.find(name); it != index.exact.end()) return it->second;
  // "0x1F" or "0X1f" gives 31, for any code from 0 to 255 whether or not it has a name. A
  // four-character "0x" form with a bad digit gives no code rather than falling through to names.
  if (name.size() == 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    const int hi = HexDigit(name[2]);
    const int lo = HexDigit(name[3]);
    if (hi >= 0 && lo >= 0) return static_cast<std::uint8_t>(hi * 16 + lo);
    return std::nullopt;
  }
  // Names longer than 40 bytes are refused before any lowering.
  if (name.size() > 40) return std::nullopt;
  if (const auto it = index.folded.find(Lower(name)); it != index.folded.end()) return it->second;
  return std::nullopt;
}

std::vector<std::string> NearestKeyNames(std::string_view name, std::size_t count) {
  // Compares at most the first 40 bytes of the input, in lower case: "Entr" is distance 1 from
  // "enter". The stable sort keeps table order on ties, so position names come before US names at
  // the same distance.
  const std::string wanted = Lower(name.substr(0, 40));
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const std::string& known : Index().all) scored.emplace_back(EditDistance<char>(wanted, Lower(known)), known);
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < scored.size() && out.size() < count; ++i) out.push_back(scored[i].second);
  return out;
}

}  // namespace v72
