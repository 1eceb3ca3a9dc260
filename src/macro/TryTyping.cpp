#include "macro/TryTyping.h"

#include <array>

#include <xkbcommon/xkbcommon.h>

#include "macro/EvdevKeys.h"
#include "macro/KeyCodes.h"

namespace v72 {

namespace {

std::u16string Utf16OfUtf32(char32_t c) {
  std::u16string out;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
  return out;
}

// Control characters (Ctrl+C, Escape) are no text a field takes.
bool Printable(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c <= 0x10FFFF; }

}  // namespace

std::vector<TryStep> TrySchedule(std::span<const std::uint8_t, EventBytes> events, std::size_t eventCount,
                                 std::uint8_t kind, MacroInterval interval, int passes) {
  std::vector<TryStep> steps;
  eventCount = std::min(eventCount, MaxEvents);
  if (eventCount == 0) return steps;
  const bool repeats = kind == RepeatWhileDown || kind == RepeatUntilPressed;
  if (!repeats || passes < 1) passes = 1;
  std::int64_t tenths = 0;   // summed in tenths: no rounding adds up over the events
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0) tenths += interval;
    for (std::size_t slot = 0; slot < eventCount; ++slot) {
      steps.push_back({tenths * 100, slot, pass});
      tenths += EventAt(events, slot).DelayTenths();
    }
  }
  return steps;
}

std::uint32_t EvdevOfCode(std::uint8_t code) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t evdev = 255; evdev > 0; --evdev) {
      const std::optional<WindowsKey> key = WindowsKeyOfEvdev(evdev);
      if (!key) continue;
      const std::uint32_t usage = ScanToUsage[key->extended ? 1 : 0][key->scan];
      const auto c = static_cast<std::uint8_t>(UsageToCode[usage & 0xFF]);
      if (usage != 0 && usage < 256 && c != 0) t[c] = evdev;   // the lowest evdev code wins
    }
    // Non-US hash shares its scan code with backslash: the ISO key beside Enter.
    if (t[47] == 0) t[47] = t[46];
    return t;
  }();
  return table[code];
}

TryKeyboard::TryKeyboard(SharedKeymap keymap, unsigned layout, CodeNamer name)
    : keymap_(std::move(keymap)), layout_(layout), name_(std::move(name)) {
  if (!keymap_) keymap_ = KeymapOfLayout({"", "", "us", "", ""});
  if (!keymap_) return;
  if (layout_ >= xkb_keymap_num_layouts(keymap_.get())) layout_ = 0;
  state_ = xkb_state_new(keymap_.get());
  // The group in effect: every key is read in it, as the user's own keys are.
  if (state_) xkb_state_update_mask(state_, 0, 0, 0, 0, 0, layout_);
}

TryKeyboard::~TryKeyboard() {
  if (state_) xkb_state_unref(state_);
}

TypedPiece TryKeyboard::Feed(std::uint8_t code, bool release) {
  const std::uint32_t evdev = EvdevOfCode(code);
  if (!state_ || evdev == 0) {
    if (release) return {};
    return {TypedPiece::Kind::Mark, name_ ? name_(code) : std::u16string()};
  }
  const xkb_keycode_t key = evdev + 8;
  if (release) {
    xkb_state_update_key(state_, key, XKB_KEY_UP);
    return {};
  }
  // What the key gives with the modifiers held now, then the key goes down.
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, key);
  const char32_t c = xkb_state_key_get_utf32(state_, key);
  const xkb_state_component changed = xkb_state_update_key(state_, key, XKB_KEY_DOWN);
  // A modifier or a lock: it changes what comes after.
  if (changed != 0) return {};
  switch (sym) {
    case XKB_KEY_BackSpace: return {TypedPiece::Kind::Erase, {}};
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: case XKB_KEY_ISO_Enter: return {TypedPiece::Kind::Text, u"\n"};
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: case XKB_KEY_KP_Tab: return {TypedPiece::Kind::Text, u"\t"};
    default: break;
  }
  if (c != 0 && Printable(c)) return {TypedPiece::Kind::Text, Utf16OfUtf32(c)};
  return {TypedPiece::Kind::Mark, name_ ? name_(code) : std::u16string()};
}

void TryPreview::Apply(const TypedPiece& piece) {
  switch (piece.kind) {
    case TypedPiece::Kind::Nothing: return;
    case TypedPiece::Kind::Mark: items_.push_back({true, piece.text}); return;
    case TypedPiece::Kind::Erase:
      // Backspace takes the last character or mark, as a field's does.
      if (!items_.empty()) items_.pop_back();
      return;
    case TypedPiece::Kind::Text:
      items_.push_back({false, piece.text});
      return;
  }
}

std::u16string TryPreview::Text(std::u16string_view open, std::u16string_view close) const {
  std::u16string out;
  for (const Item& item : items_) {
    if (item.mark) {
      out += open;
      out += item.text;
      out += close;
    } else {
      out += item.text;
    }
  }
  return out;
}

}  // namespace v72
