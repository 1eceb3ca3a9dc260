#pragma once
// Trying a macro without sending it: when each event would go out, and what it would type in a
// keyboard layout (libxkbcommon's state, fed key by key). Nothing here reaches the system.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "macro/MacroEncoding.h"
#include "macro/MacroTimeline.h"
#include "macro/XkbKeyNames.h"

struct xkb_state;

namespace v72 {

// One event of a try, due `dueMs` after the start.
struct TryStep {
  std::int64_t dueMs = 0;
  std::size_t event = 0;   // slot
  int pass = 0;
  bool operator==(const TryStep&) const = default;
};

// The events in the order the keypad sends them, each due at the sum of the delays before it.
// A play mode that repeats plays `passes` times, `interval` after the end of the one before.
std::vector<TryStep> TrySchedule(std::span<const std::uint8_t, EventBytes> events, std::size_t eventCount,
                                 std::uint8_t kind, MacroInterval interval, int passes);

// What one event does to a text field.
struct TypedPiece {
  enum class Kind { Nothing, Text, Mark, Erase };
  Kind kind = Kind::Nothing;
  std::u16string text;   // the characters; for a mark, the key's name
  bool operator==(const TypedPiece&) const = default;
};

// The keyboard of a layout, fed the events of a try. Modifiers and locks change what later
// keys type and type nothing themselves; Enter, Tab and Backspace act as in a text field;
// keys that type nothing (F5, arrows, mouse buttons, a dead key without its letter) are marks.
class TryKeyboard {
 public:
  // `keymap` null: the US layout.
  TryKeyboard(SharedKeymap keymap, unsigned layout, CodeNamer name);
  ~TryKeyboard();
  TryKeyboard(const TryKeyboard&) = delete;
  TryKeyboard& operator=(const TryKeyboard&) = delete;

  TypedPiece Feed(std::uint8_t code, bool release);

 private:
  SharedKeymap keymap_;
  xkb_state* state_ = nullptr;
  unsigned layout_ = 0;
  CodeNamer name_;
};

// The Linux input (evdev) code of a device key code's position; 0 for none (mouse buttons).
std::uint32_t EvdevOfCode(std::uint8_t code);

// The text field a try types into: characters and marks.
class TryPreview {
 public:
  struct Item {
    bool mark = false;
    std::u16string text;   // one character (a surrogate pair kept whole), or a mark's name
    bool operator==(const Item&) const = default;
  };
  void Apply(const TypedPiece& piece);
  void Clear() { items_.clear(); }
  const std::vector<Item>& Items() const { return items_; }
  // The characters, each mark as `open` name `close`.
  std::u16string Text(std::u16string_view open = u"[", std::u16string_view close = u"]") const;

 private:
  std::vector<Item> items_;
};

}  // namespace v72
