#include "profiletext/TextProfileWriter.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "profile/ProfileText.h"
#include "profiletext/KeyPositionNames.h"
#include "profiletext/KeyWords.h"
#include "profiletext/TextProfileWords.h"

// The same on every machine, so the first line of a file kept in git never changes with the
// install prefix; the README says how an editor maps it to a schema installed elsewhere.
#define V72_SCHEMA_PATH "/usr/share/veltrain712/v72-profile.schema.json"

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

// Key names a YAML loader would not take as a string: digits are numbers, and Y and N are
// booleans to YAML 1.1 loaders. Quoted, every tool reads the same key.
bool NameNeedsQuotes(std::string_view name) {
  return name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || name[0] == 'Y' || name[0] == 'N');
}

// The pieces of an event line: "      - [Name, " by code, "press, 0.3" by release bit and delay.
struct EventWords {
  std::array<std::string, 256> opening;
  std::array<std::string, 128> step;
};

const EventWords& Events() {
  static const EventWords words = [] {
    EventWords w;
    for (int code = 0; code < 256; ++code) {
      const std::string_view name = KeyPositionName(static_cast<std::uint8_t>(code));
      std::string& o = w.opening[static_cast<std::size_t>(code)];
      o = "      - [";
      // Quoted: a YAML 1.2 reader would take a bare 0x6b for a number.
      if (name.empty()) o += std::string{'"', '0', 'x', Hex[code >> 4], Hex[code & 15], '"'};
      else if (NameNeedsQuotes(name)) o += '"' + std::string(name) + '"';
      else o += name;
      o += ", ";
    }
    for (int i = 0; i < 128; ++i)
      w.step[static_cast<std::size_t>(i)] = std::string(i & 64 ? "release, " : "press, ") + Seconds()[i & 63];
    return w;
  }();
  return words;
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

// ASCII a YAML or JSON reader takes back as it is inside double quotes.
constexpr std::array<bool, 128> PlainAscii = [] {
  std::array<bool, 128> t{};
  for (int c = 0x20; c < 0x7F; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return t;
}();

// Beyond ASCII, the characters a YAML or JSON reader would not take back as they are.
bool NeedsEscape(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF;
}

char* HexByteAt(char* p, std::uint8_t b) {
  p[0] = Hex[b >> 4];
  p[1] = Hex[b & 15];
  return p + 2;
}

char* EscapedAt(char* p, char32_t c) {
  if (c == '"' || c == '\\') {
    p[0] = '\\';
    p[1] = static_cast<char>(c);
    return p + 2;
  }
  p[0] = '\\';
  p[1] = 'u';
  return HexByteAt(HexByteAt(p + 2, static_cast<std::uint8_t>(c >> 8)), static_cast<std::uint8_t>(c & 0xFF));
}

// Most bytes one UTF-16 unit takes in either spelling of a text: "\uxxxx" or "xxxx ".
constexpr std::size_t MaxBytesPerUnit = 6;

// `s` double-quoted in UTF-8 at `p`; the end, or nullptr when `s` has a lone surrogate, which
// no YAML reader can carry. The caller has made room for 2 + MaxBytesPerUnit bytes a unit.
char* QuotedAt(char* p, std::u16string_view s) {
  *p++ = '"';
  const char16_t* u = s.data();
  const char16_t* const end = u + s.size();
  while (u < end) {
    char32_t c = *u++;
    if (c < 0x80) {
      if (PlainAscii[c]) *p++ = static_cast<char>(c);
      else p = EscapedAt(p, c);
    } else if (c < 0x800) {
      if (c <= 0x9F) {
        p = EscapedAt(p, c);
      } else {
        p[0] = static_cast<char>(0xC0 | (c >> 6));
        p[1] = static_cast<char>(0x80 | (c & 0x3F));
        p += 2;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (!IsHighSurrogate(static_cast<char16_t>(c)) || u == end || !IsLowSurrogate(*u)) return nullptr;
      c = 0x10000 + ((c - 0xD800) << 10) + (*u++ - 0xDC00);
      p[0] = static_cast<char>(0xF0 | (c >> 18));
      p[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      p[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      p[3] = static_cast<char>(0x80 | (c & 0x3F));
      p += 4;
    } else if (NeedsEscape(c)) {
      p = EscapedAt(p, c);
    } else {
      p[0] = static_cast<char>(0xE0 | (c >> 12));
      p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      p[2] = static_cast<char>(0x80 | (c & 0x3F));
      p += 3;
    }
  }
  *p++ = '"';
  return p;
}

// The text written in chunks: every piece makes room for itself first, and a text makes room
// for its longest spelling at once so that its units go in without a check each.
class TextOut {
 public:
  TextOut(const ChunkWriter& write, TextSyntax syntax)
      : json(syntax == TextSyntax::Json), write_(write), buf_(ChunkSize + 64 * 1024) {
    p_ = buf_.data();
  }

  const bool json;   // JSON quotes every name and word; YAML only texts and raw forms

  // `name: ` or `"name": `
  void Member(std::string_view name) {
    if (json) Put('"');
    Put(name);
    Put(json ? "\": " : ": ");
  }
  // A word of the form: `once` or `"once"`.
  void Word(std::string_view w) {
    if (json) Put('"');
    Put(w);
    if (json) Put('"');
  }

  void Put(std::string_view s) {
    char* p = Room(s.size());
    std::memcpy(p, s.data(), s.size());
    p_ = p + s.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++p_;
  }
  // After each macro: a chunk goes out once it is full.
  bool Flush(bool force = false) {
    if (Used() >= ChunkSize || (force && Used() > 0)) WriteOut();
    return ok_;
  }

  void HexBytes(const std::uint8_t* bytes, std::size_t n) {
    char* p = Room(2 * n);
    for (std::size_t i = 0; i < n; ++i) p = HexByteAt(p, bytes[i]);
    p_ = p;
  }

  void Number(std::size_t n) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }

  // `"text"`; the caller has checked it has no lone surrogate.
  void Quoted(std::u16string_view s) {
    if (char* const end = QuotedAt(Room(2 + MaxBytesPerUnit * s.size()), s)) p_ = end;
  }

  // `member: "text"`, or `member_utf16: "xxxx xxxx"` for a text no YAML reader can carry.
  void TextMember(std::string_view member, std::u16string_view s) {
    char* p = Room(member.size() + 18 + MaxBytesPerUnit * s.size());
    if (json) *p++ = '"';
    std::memcpy(p, member.data(), member.size());
    p += member.size();
    if (char* end = QuotedAt(Copy(p, json ? "\": " : ": "), s)) {
      p_ = end;
      return;
    }
    p = Copy(p, json ? "_utf16\": \"" : "_utf16: \"");
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (i > 0) *p++ = ' ';
      p = HexByteAt(HexByteAt(p, static_cast<std::uint8_t>(s[i] >> 8)), static_cast<std::uint8_t>(s[i] & 0xFF));
    }
    *p++ = '"';
    p_ = p;
  }

  void KeyName(std::uint8_t code) {
    const std::string_view name = KeyPositionName(code);
    if (!name.empty() && NameNeedsQuotes(name) && !json) {
      Put('"');
      Put(name);
      return Put('"');
    }
    if (!name.empty()) return Word(name);
    Put("\"0x");
    HexBytes(&code, 1);
    Put('"');
  }

 private:
  static char* Copy(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }
  std::size_t Used() const { return static_cast<std::size_t>(p_ - buf_.data()); }
  char* Room(std::size_t n) {
    if (n > static_cast<std::size_t>(buf_.data() + buf_.size() - p_)) MakeRoom(n);
    return p_;
  }
  void MakeRoom(std::size_t n) {
    WriteOut();
    if (n > buf_.size()) {
      buf_.resize(n);
      p_ = buf_.data();
    }
  }
  // After a failed write the rest is dropped; Flush says so.
  void WriteOut() {
    if (ok_ && Used() > 0) ok_ = write_(QByteArrayView(buf_.data(), static_cast<qsizetype>(Used())));
    p_ = buf_.data();
  }

  const ChunkWriter& write_;
  std::vector<char> buf_;
  char* p_ = nullptr;
  bool ok_ = true;
};

// Which macros that keys name share their name with another macro: keys name those by their
// position. Only the names keys use are looked for, so a library no key names costs nothing.
std::vector<bool> SharedNames(const KeyProfile& profile, const MacroLibrary& library) {
  std::vector<bool> shared(library.Count(), false);
  MacroNameIndex<std::size_t> count;
  std::vector<bool> lengths;
  const std::vector<MacroEntry>& entries = library.Entries();
  for (const std::int32_t code : profile.AssignCode) {
    if (WordOfCode(code, library.Count()) != KeyWord::Macro) continue;
    const MacroName& name = entries[static_cast<std::size_t>(code - AssignMacroBase)].name;
    count.emplace(std::cref(name), 0);
    if (lengths.size() <= name.size()) lengths.resize(name.size() + 1, false);
    lengths[name.size()] = true;
  }
  if (count.empty()) return shared;
  for (const MacroEntry& e : entries)
    if (e.name.size() < lengths.size() && lengths[e.name.size()])
      if (const auto it = count.find(std::cref(e.name)); it != count.end()) ++it->second;
  for (const std::int32_t code : profile.AssignCode)
    if (WordOfCode(code, library.Count()) == KeyWord::Macro) {
      const auto i = static_cast<std::size_t>(code - AssignMacroBase);
      shared[i] = count.find(std::cref(entries[i].name))->second > 1;
    }
  return shared;
}

bool IsUntouched(const KeyProfile& profile, int mode, int key) {
  const KeySlot& slot = profile.Slot(mode, key);
  return profile.AssignCode[static_cast<std::size_t>(SlotIndex(mode, key))] == AssignNormal &&
         slot.action == EmptyAction() && slot.displayText == NormalText;
}

// One key's line; JSON's line ends with the comma or brace that follows it, written by the caller.
void WriteKey(TextOut& out, const KeyProfile& profile, const MacroLibrary& library, const std::vector<bool>& shared,
              int mode, int key) {
  const KeySlot& slot = profile.Slot(mode, key);
  const std::int32_t code = profile.AssignCode[static_cast<std::size_t>(SlotIndex(mode, key))];
  const char* const end = out.json ? "}" : "}\n";

  out.Put(out.json ? "      \"" : "    ");
  out.Number(static_cast<std::size_t>(key + 1));
  out.Put(out.json ? "\": " : ": ");
  const std::optional<KeyWord> word = WordOfCode(code, library.Count());
  const std::size_t macro = word == KeyWord::Macro ? static_cast<std::size_t>(code - AssignMacroBase) : 0;
  const MacroEntry* entry = word == KeyWord::Macro ? &library.At(macro) : nullptr;
  const std::optional<KeyMeaning> meaning =
      word ? MatchAction(*word, slot.action, key, entry ? &entry->body : nullptr) : std::nullopt;
  // A key or button whose bytes are not its press and release has no word of its own.
  const bool raw = !word || (!meaning && (*word == KeyWord::SingleKey || *word == KeyWord::MouseButton));
  if (raw) {
    out.Put('{');
    out.Member("assign_code");
    out.Put(std::to_string(code));
    out.Put(", ");
    out.Member("bytes");
    out.Put('"');
    out.HexBytes(slot.action.data(), slot.action.size());
    out.Put("\", ");
    out.TextMember("label", slot.displayText);
    out.Put(end);
    return;
  }
  KeyMeaning m = meaning.value_or(KeyMeaning{*word, 0, 0});
  const std::u16string derived = WordLabel(m, key, entry ? &entry->name : nullptr);
  const bool label = slot.displayText != derived;
  const bool interval = meaning && m.interval != 0;
  const bool bytes = !meaning;
  const bool plain = !label && !interval && !bytes;
  const auto simple = [&](std::string_view w) {
    if (plain) return out.Word(w);
    out.Put('{');
    out.Member("assign");
    out.Word(w);
  };
  switch (m.word) {
    case KeyWord::Nothing: simple(NothingWord); break;
    case KeyWord::MacroOff: simple(MacroOffWord); break;
    case KeyWord::Default: simple(DefaultWord); break;
    case KeyWord::SingleKey:
      out.Put('{');
      out.Member("key");
      out.KeyName(m.code);
      break;
    case KeyWord::MouseButton:
      out.Put('{');
      out.Member("mouse");
      out.Word(MouseWords[m.code - 115]);
      break;
    case KeyWord::Macro: {
      char16_t units[TextFieldUnits];
      const std::u16string_view name = entry->name.CopyUnits(units, TextFieldUnits);
      out.Put('{');
      if (shared[macro] || HasLoneSurrogate(name)) {
        out.Member("macro_number");
        out.Number(macro + 1);
      } else {
        out.Member("macro");
        out.Quoted(name);
      }
      break;
    }
  }
  if (plain && (m.word == KeyWord::Nothing || m.word == KeyWord::MacroOff || m.word == KeyWord::Default)) {
    if (!out.json) out.Put('\n');
    return;
  }
  if (interval) {
    out.Put(", ");
    out.Member("interval");
    out.Put(Seconds()[m.interval]);
  }
  if (bytes) {
    out.Put(", ");
    out.Member("bytes");
    out.Put('"');
    out.HexBytes(slot.action.data(), slot.action.size());
    out.Put('"');
  }
  if (label) {
    out.Put(", ");
    out.TextMember("label", slot.displayText);
  }
  out.Put(end);
}

void WriteMacro(TextOut& out, const MacroEntry& e) {
  out.Put("  - ");
  char16_t units[TextFieldUnits];
  out.TextMember("name", e.name.CopyUnits(units, TextFieldUnits));
  out.Put("\n    play: ");
  const std::uint8_t kind = e.body[KindByte];
  if (kind >= PlayOnce && kind <= RepeatUntilPressed) out.Put(PlayNames[kind - PlayOnce]);
  else {
    out.Put("\"0x");
    out.HexBytes(&kind, 1);
    out.Put('"');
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
  const EventWords& words = Events();
  for (int i = 0; i < n; ++i) {
    const std::uint8_t code = e.body[2 * i];
    const std::uint8_t flags = e.body[2 * i + 1];
    out.Put(words.opening[code]);
    out.Put(words.step[((flags & 0x80) >> 1) | (flags & MaxDelayTenths)]);
    const bool last = (flags & 0x40) != 0;
    if (last != (i == n - 1)) out.Put(last ? ", last" : ", not last");
    out.Put("]\n");
  }
}

// A macro on a line of its own: {"name": ..., "play": ..., "interval": ..., "events": [...]}.
void WriteJsonMacro(TextOut& out, const MacroEntry& e) {
  out.Put("    {");
  char16_t units[TextFieldUnits];
  out.TextMember("name", e.name.CopyUnits(units, TextFieldUnits));
  out.Put(", \"play\": ");
  const std::uint8_t kind = e.body[KindByte];
  if (kind >= PlayOnce && kind <= RepeatUntilPressed) {
    out.Word(PlayNames[kind - PlayOnce]);
  } else {
    out.Put("\"0x");
    out.HexBytes(&kind, 1);
    out.Put('"');
  }
  out.Put(", \"interval\": ");
  out.Put(Seconds()[e.body[IntervalByte]]);
  out.Put(", \"events\": [");
  int n = 16;
  while (n > 0 && e.body[2 * (n - 1)] == 0 && e.body[2 * (n - 1) + 1] == 0) --n;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t code = e.body[2 * i];
    const std::uint8_t flags = e.body[2 * i + 1];
    out.Put(i ? ", [" : "[");
    out.KeyName(code);
    out.Put(flags & 0x80 ? ", \"release\", " : ", \"press\", ");
    out.Put(Seconds()[flags & MaxDelayTenths]);
    const bool last = (flags & 0x40) != 0;
    if (last != (i == n - 1)) out.Put(last ? ", \"last\"" : ", \"not last\"");
    out.Put(']');
  }
  out.Put("]}");
}

// The JSON spelling: the same members and words as the YAML form, every name in quotes, the
// schema as a member.
bool WriteProfileJson(const KeyProfile& profile, const MacroLibrary& library, TextOut& out) {
  out.Put("{\n  \"$schema\": \"" V72_SCHEMA_PATH "\",\n  \"");
  out.Put(TextFormatMember);
  out.Put("\": ");
  out.Put(std::to_string(TextFormatVersion));
  out.Put(",\n  \"modes\": {");
  const std::vector<bool> shared = SharedNames(profile, library);
  for (int mode = 0; mode < ModeCount; ++mode) {
    out.Put(mode ? ",\n    \"" : "\n    \"");
    out.Put(ModeNames[static_cast<std::size_t>(mode)]);
    out.Put("\": {");
    bool first = true;
    for (int key = 0; key < KeyCount; ++key) {
      if (IsUntouched(profile, mode, key)) continue;
      out.Put(first ? "\n" : ",\n");
      first = false;
      WriteKey(out, profile, library, shared, mode, key);
    }
    out.Put(first ? "}" : "\n    }");
  }
  out.Put("\n  },\n  \"macros\": [");
  bool first = true;
  for (const MacroEntry& e : library.Entries()) {
    out.Put(first ? "\n" : ",\n");
    first = false;
    WriteJsonMacro(out, e);
    if (!out.Flush()) return false;
  }
  out.Put(first ? "]\n}\n" : "\n  ]\n}\n");
  return out.Flush(true);
}

}  // namespace

bool WriteProfileText(const KeyProfile& profile, const MacroLibrary& library, const ChunkWriter& write,
                      TextSyntax syntax) {
  TextOut out(write, syntax);
  if (out.json) return WriteProfileJson(profile, library, out);
  out.Put("# yaml-language-server: $schema=" V72_SCHEMA_PATH "\n");
  out.Put("# A Veltrain 712 profile. Keys are named by their place on the keyboard.\n");
  out.Put(TextFormatMember);
  out.Put(": ");
  out.Put(std::to_string(TextFormatVersion));
  out.Put("\nmodes:\n");
  const std::vector<bool> shared = SharedNames(profile, library);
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
    for (int key = 0; key < KeyCount; ++key)
      if (!IsUntouched(profile, mode, key)) WriteKey(out, profile, library, shared, mode, key);
  }
  if (library.Empty()) out.Put("macros: []\n");
  else out.Put("macros:\n");
  for (const MacroEntry& e : library.Entries()) {
    WriteMacro(out, e);
    if (!out.Flush()) return false;
  }
  return out.Flush(true);
}

QByteArray ProfileTextBytes(const KeyProfile& profile, const MacroLibrary& library, TextSyntax syntax) {
  QByteArray bytes;
  WriteProfileText(
      profile, library,
      [&bytes](QByteArrayView chunk) {
        bytes.append(chunk);
        return true;
      },
      syntax);
  return bytes;
}

}  // namespace v72
