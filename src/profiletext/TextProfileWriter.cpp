#include "profiletext/TextProfileWriter.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "profile/ProfileText.h"
#include "profiletext/KeyPositionNames.h"
#include "profiletext/KeyWords.h"
#include "profiletext/TextProfileWords.h"

#ifndef V72_SCHEMA_PATH
#define V72_SCHEMA_PATH "/usr/share/veltrain712/v72-profile.schema.json"
#endif

namespace v72 {

namespace {

constexpr std::size_t ChunkSize = 256 * 1024;
constexpr char Hex[] = "0123456789abcdef";

// "0.0" .. "25.5" by tenths.
const std::array<std::string, 256>& Seconds() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = std::to_string(i / 10) + '.' + char('0' + i % 10);
    return t;
  }();
  return table;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool HasLoneSurrogate(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) ++i;
    else if (IsHighSurrogate(s[i]) || IsLowSurrogate(s[i])) return true;
  }
  return false;
}

// Characters a YAML or JSON reader would not take back as they are.
bool NeedsEscape(char32_t c) {
  return c < 0x20 || c == '"' || c == '\\' || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         c == 0xFEFF || c == 0xFFFE || c == 0xFFFF;
}

class TextOut {
 public:
  explicit TextOut(const ChunkWriter& write) : write_(write) { buf_.reserve(ChunkSize + 4096); }

  void Put(std::string_view s) { buf_.append(s); }
  void Put(char c) { buf_.push_back(c); }
  bool Flush(bool force = false) {
    if (ok_ && (force || buf_.size() >= ChunkSize) && !buf_.empty()) {
      ok_ = write_(QByteArrayView(buf_.data(), static_cast<qsizetype>(buf_.size())));
      buf_.clear();
    }
    return ok_;
  }

  void HexByte(std::uint8_t b) {
    buf_.push_back(Hex[b >> 4]);
    buf_.push_back(Hex[b & 15]);
  }

  // A double-quoted text in UTF-8; the caller has checked it has no lone surrogate.
  void Quoted(std::u16string_view s) {
    buf_.push_back('"');
    for (std::size_t i = 0; i < s.size(); ++i) {
      char32_t c = s[i];
      if (IsHighSurrogate(s[i])) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
      if (NeedsEscape(c)) {
        if (c == '"' || c == '\\') {
          buf_.push_back('\\');
          buf_.push_back(static_cast<char>(c));
        } else {
          buf_.append("\\u");
          HexByte(static_cast<std::uint8_t>(c >> 8));
          HexByte(static_cast<std::uint8_t>(c & 0xFF));
        }
      } else if (c < 0x80) {
        buf_.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        buf_.push_back(static_cast<char>(0xC0 | (c >> 6)));
        buf_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        buf_.push_back(static_cast<char>(0xE0 | (c >> 12)));
        buf_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        buf_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        buf_.push_back(static_cast<char>(0xF0 | (c >> 18)));
        buf_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        buf_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        buf_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    buf_.push_back('"');
  }

  // `member: "text"`, or `member_utf16: "xxxx xxxx"` for a text no YAML reader can carry.
  void TextMember(std::string_view member, std::u16string_view s) {
    Put(member);
    if (!HasLoneSurrogate(s)) {
      Put(": ");
      Quoted(s);
      return;
    }
    Put("_utf16: \"");
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (i > 0) Put(' ');
      HexByte(static_cast<std::uint8_t>(s[i] >> 8));
      HexByte(static_cast<std::uint8_t>(s[i] & 0xFF));
    }
    Put('"');
  }

  void KeyName(std::uint8_t code) {
    const std::string_view name = KeyPositionName(code);
    if (!name.empty()) return Put(name);
    Put("0x");
    HexByte(code);
  }

 private:
  const ChunkWriter& write_;
  std::string buf_;
  bool ok_ = true;
};

// Names that more than one macro has: keys name those macros by their position.
std::vector<bool> SharedNames(const MacroLibrary& library) {
  MacroNameIndex<std::size_t> first;
  std::vector<bool> shared(library.Count(), false);
  const std::vector<MacroEntry>& entries = library.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto [it, added] = first.emplace(std::cref(entries[i].name), i);
    if (!added) shared[i] = shared[it->second] = true;
  }
  return shared;
}

void WriteKey(TextOut& out, const KeyProfile& profile, const MacroLibrary& library, const std::vector<bool>& shared,
              int mode, int key) {
  const KeySlot& slot = profile.Slot(mode, key);
  const std::int32_t code = profile.AssignCode[static_cast<std::size_t>(SlotIndex(mode, key))];
  if (code == AssignNormal && slot.action == EmptyAction() && slot.displayText == NormalText) return;

  out.Put("    ");
  out.Put(std::to_string(key + 1));
  out.Put(": ");
  const std::optional<KeyWord> word = WordOfCode(code, library.Count());
  const std::size_t macro = word == KeyWord::Macro ? static_cast<std::size_t>(code - AssignMacroBase) : 0;
  const MacroEntry* entry = word == KeyWord::Macro ? &library.At(macro) : nullptr;
  const std::optional<KeyMeaning> meaning =
      word ? MatchAction(*word, slot.action, key, entry ? &entry->body : nullptr) : std::nullopt;
  // A key or button whose bytes are not its press and release has no word of its own.
  const bool raw = !word || (!meaning && (*word == KeyWord::SingleKey || *word == KeyWord::MouseButton));
  if (raw) {
    out.Put("{assign_code: ");
    out.Put(std::to_string(code));
    out.Put(", bytes: \"");
    for (std::uint8_t b : slot.action) out.HexByte(b);
    out.Put("\", ");
    out.TextMember("label", slot.displayText);
    out.Put("}\n");
    return;
  }
  KeyMeaning m = meaning.value_or(KeyMeaning{*word, 0, 0});
  const std::u16string derived = WordLabel(m, key, entry ? &entry->name : nullptr);
  const bool label = slot.displayText != derived;
  const bool interval = meaning && m.interval != 0;
  const bool bytes = !meaning;
  const bool plain = !label && !interval && !bytes;
  const auto simple = [&](std::string_view w) {
    if (plain) return out.Put(w);
    out.Put("{assign: ");
    out.Put(w);
  };
  switch (m.word) {
    case KeyWord::Nothing: simple(NothingWord); break;
    case KeyWord::MacroOff: simple(MacroOffWord); break;
    case KeyWord::Default: simple(DefaultWord); break;
    case KeyWord::SingleKey:
      out.Put("{key: ");
      out.KeyName(m.code);
      break;
    case KeyWord::MouseButton:
      out.Put("{mouse: ");
      out.Put(MouseWords[m.code - 115]);
      break;
    case KeyWord::Macro: {
      char16_t units[TextFieldUnits];
      const std::u16string_view name = entry->name.CopyUnits(units, TextFieldUnits);
      if (shared[macro] || HasLoneSurrogate(name)) {
        out.Put("{macro_number: ");
        out.Put(std::to_string(macro + 1));
      } else {
        out.Put("{macro: ");
        out.Quoted(name);
      }
      break;
    }
  }
  if (plain && (m.word == KeyWord::Nothing || m.word == KeyWord::MacroOff || m.word == KeyWord::Default)) {
    out.Put('\n');
    return;
  }
  if (interval) {
    out.Put(", interval: ");
    out.Put(Seconds()[m.interval]);
  }
  if (bytes) {
    out.Put(", bytes: \"");
    for (std::uint8_t b : slot.action) out.HexByte(b);
    out.Put('"');
  }
  if (label) {
    out.Put(", ");
    out.TextMember("label", slot.displayText);
  }
  out.Put("}\n");
}

void WriteMacro(TextOut& out, const MacroEntry& e) {
  out.Put("  - ");
  char16_t units[TextFieldUnits];
  out.TextMember("name", e.name.CopyUnits(units, TextFieldUnits));
  out.Put("\n    play: ");
  const std::uint8_t kind = e.body[KindByte];
  if (kind >= PlayOnce && kind <= RepeatUntilPressed) out.Put(PlayNames[kind - PlayOnce]);
  else {
    out.Put("0x");
    out.HexByte(kind);
  }
  out.Put("\n    interval: ");
  out.Put(Seconds()[e.body[IntervalByte]]);
  // Up to the last slot that is not all zero.
  int n = 16;
  while (n > 0 && e.body[2 * (n - 1)] == 0 && e.body[2 * (n - 1) + 1] == 0) --n;
  if (n == 0) {
    out.Put("\n    events: []\n");
    return;
  }
  out.Put("\n    events:\n");
  for (int i = 0; i < n; ++i) {
    const std::uint8_t code = e.body[2 * i];
    const std::uint8_t flags = e.body[2 * i + 1];
    out.Put("      - [");
    out.KeyName(code);
    out.Put((flags & 0x80) ? ", release, " : ", press, ");
    out.Put(Seconds()[flags & MaxDelayTenths]);
    const bool last = (flags & 0x40) != 0;
    if (last != (i == n - 1)) out.Put(last ? ", last" : ", not last");
    out.Put("]\n");
  }
}

}  // namespace

bool WriteProfileText(const KeyProfile& profile, const MacroLibrary& library, const ChunkWriter& write) {
  TextOut out(write);
  out.Put("# yaml-language-server: $schema=" V72_SCHEMA_PATH "\n");
  out.Put("# A Veltrain 712 profile. Keys are named by their place on the keyboard.\n");
  out.Put(TextFormatMember);
  out.Put(": ");
  out.Put(std::to_string(TextFormatVersion));
  out.Put("\nmodes:\n");
  const std::vector<bool> shared = SharedNames(library);
  for (int mode = 0; mode < ModeCount; ++mode) {
    out.Put("  ");
    out.Put(ModeNames[static_cast<std::size_t>(mode)]);
    bool any = false;
    for (int key = 0; key < KeyCount && !any; ++key) {
      const KeySlot& s = profile.Slot(mode, key);
      any = profile.AssignCode[static_cast<std::size_t>(SlotIndex(mode, key))] != AssignNormal ||
            s.action != EmptyAction() || s.displayText != NormalText;
    }
    out.Put(any ? ":\n" : ": {}\n");
    for (int key = 0; key < KeyCount; ++key) WriteKey(out, profile, library, shared, mode, key);
  }
  if (library.Empty()) out.Put("macros: []\n");
  else out.Put("macros:\n");
  for (const MacroEntry& e : library.Entries()) {
    WriteMacro(out, e);
    if (!out.Flush()) return false;
  }
  return out.Flush(true);
}

QByteArray ProfileTextBytes(const KeyProfile& profile, const MacroLibrary& library) {
  QByteArray bytes;
  WriteProfileText(profile, library, [&bytes](QByteArrayView chunk) {
    bytes.append(chunk);
    return true;
  });
  return bytes;
}

}  // namespace v72
