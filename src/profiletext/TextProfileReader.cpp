/*
 * Reads a profile written as YAML or JSON into a KeyProfile and its macro library. The
 * syntax-specific parser supplies a stream of events, which a Reader pulls in document order.
 * Document checks the stream and the root members. Modes, Mode and Key record one KeySpec per
 * slot, and Macros, Macro and MacroEvents fill the library. Resolve then turns the specs into
 * assign codes, actions and labels, once every macro a key can name is known. Every problem throws
 * a TextRefusal carrying its position. ReadProfileText catches it and returns it as a failure, and
 * it copies the profile and macros out only when the whole read succeeds.
 */
#include "profiletext/TextProfileReader.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "profile/ProfileFile.h"
#include "profile/ProfileText.h"
#include "profiletext/EditDistance.h"
#include "profiletext/JsonEvents.h"
#include "profiletext/KeyPositionNames.h"
#include "profiletext/KeyWords.h"
#include "profiletext/TextProfileWords.h"
#include "profiletext/YamlEvents.h"

namespace v72 {

// Keeps at most the first 80 bytes and writes control bytes, quotes and backslashes as \xHH, so a
// message stays on one line. For example, a\nb becomes "a\x0ab".
std::string QuoteText(std::string_view s) {
  std::string out = "\"";
  for (char c : s.substr(0, 80)) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[(c >> 4) & 15];
      out += hex[c & 15];
    } else {
      out += c;
    }
  }
  if (s.size() > 80) out += "...";
  return out + '"';
}

namespace {

using Pos = TextPos;

[[noreturn]] void Refuse(Pos at, std::string message) { RefuseText(at, std::move(message)); }

std::string Quote(std::string_view s) { return QuoteText(s); }

// Words are read in any case: "Release", "Once", mode "a".
bool SameWord(std::string_view a, std::string_view b) {
  // Folds only ASCII letters; strings of different lengths never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

template <std::size_t N>
std::optional<std::size_t> WordIndex(const std::array<std::string_view, N>& words, std::string_view t) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameWord(words[i], t)) return i;
  return std::nullopt;
}

std::string List(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::string_view Text(const TextEvent* e) { return e->text; }

// Only plain scalars count as YAML's null forms, so a quoted "null" or "" stays a string. A plain
// empty value is null.
bool IsPlainNull(const TextEvent* e) {
  if (e->type != TextEventType::Scalar || !e->plain) return false;
  const std::string_view t = Text(e);
  return t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL";
}

std::string What(const TextEvent* e) {
  switch (e->type) {
    case TextEventType::MappingStart: return "a mapping";
    case TextEventType::SequenceStart: return "a list";
    case TextEventType::Scalar: return "the value " + Quote(Text(e));
    case TextEventType::Alias: return "an alias (a profile has none)";
    default: return "the end of the document";
  }
}

[[noreturn]] void Expected(const TextEvent* e, std::string_view what) {
  // Names what was expected and describes what was found instead.
  Refuse(e->at, "expected " + std::string(what) + ", found " + What(e));
}

// Strict UTF-8 to UTF-16: the parser hands over what the file says, escapes resolved.
std::u16string Utf16(std::string_view s, Pos at, std::string_view what) {
  // The lead byte gives the sequence length, and each following byte must be a continuation byte.
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    char32_t c;
    std::size_t n;
    if (b0 < 0x80) c = b0, n = 1;
    else if ((b0 & 0xE0) == 0xC0) c = b0 & 0x1F, n = 2;
    else if ((b0 & 0xF0) == 0xE0) c = b0 & 0x0F, n = 3;
    else if ((b0 & 0xF8) == 0xF0) c = b0 & 0x07, n = 4;
    else Refuse(at, std::string(what) + " is not UTF-8");
    // A sequence cut off at the end of the text is refused.
    if (i + n > s.size()) Refuse(at, std::string(what) + " is not UTF-8");
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) Refuse(at, std::string(what) + " is not UTF-8");
      c = (c << 6) | (b & 0x3F);
    }
    // The smallest value each length may encode, indexed by length. C0 80 decodes to 0, which is
    // below 0x80, so that overlong form is refused.
    static constexpr char32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < min[n] || c > 0x10FFFF) Refuse(at, std::string(what) + " is not UTF-8");
    if (c >= 0xD800 && c <= 0xDFFF)
      Refuse(at, std::string(what) + " holds a lone surrogate; write it in its _utf16 form");
    if (c == 0) Refuse(at, std::string(what) + " holds a zero character, which a profile cannot keep");
    // Values above 0xFFFF become a surrogate pair. U+1F600 minus 0x10000 is 0xF600, which gives
    // D83D then DE00.
    if (c < 0x10000) out.push_back(static_cast<char16_t>(c));
    else {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    i += n;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "d800 0041": UTF-16 units in hex, four digits each, separated by spaces.
std::u16string Utf16Units(std::string_view s, Pos at) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    // Each unit after the first must follow a single space. A break here leaves i short of the
    // end, and the check after the loop refuses it.
    if (!out.empty()) {
      if (s[i] != ' ') break;
      ++i;
    }
    if (i + 4 > s.size()) break;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = HexDigit(s[i + k]);
      if (d < 0) Refuse(at, "expected UTF-16 units as four hex digits each, separated by spaces (\"0041 d800\")");
      v = v * 16 + d;
    }
    // Lone surrogates pass here, which is what this form is for; only the zero unit is refused.
    if (v == 0) Refuse(at, "a text cannot hold the unit 0000");
    out.push_back(static_cast<char16_t>(v));
    i += 4;
  }
  // "0041 d800" gives two units, and an empty string gives an empty text.
  if (i != s.size())
    Refuse(at, "expected UTF-16 units as four hex digits each, separated by spaces (\"0041 d800\")");
  return out;
}

std::u16string LimitedText(std::u16string text, Pos at, std::string_view what) {
  // The limit counts UTF-16 units after conversion, not bytes of the file.
  if (text.size() > MaxTextUnits)
    Refuse(at, std::string(what) + " of " + std::to_string(text.size()) + " UTF-16 units; a profile holds at most " +
                   std::to_string(MaxTextUnits));
  return text;
}

// Seconds with at most one decimal that counts, as whole tenths up to `max`.
std::uint8_t Tenths(const TextEvent* e, int max, std::string_view what) {
  // The message is built from max: 255 gives "0.0 to 25.5".
  const std::string expected = std::string(what) + " in seconds from 0.0 to " + std::to_string(max / 10) + '.' +
                               char('0' + max % 10) + " in steps of 0.1";
  if (e->type != TextEventType::Scalar) Expected(e, expected);
  const std::string_view t = Text(e);
  std::size_t i = 0;
  long whole = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && whole <= 1000) whole = whole * 10 + (t[i++] - '0');
  // A value must start with a digit, so ".5" is refused.
  if (i == 0) Expected(e, expected);
  int tenth = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    // One decimal digit counts, and only zeros may follow it. "2.5" gives 25, "1.50" gives 15,
    // "1.55" is refused, and "1." reads as 10.
    if (i < t.size() && t[i] >= '0' && t[i] <= '9') tenth = t[i++] - '0';
    while (i < t.size() && t[i] == '0') ++i;
  }
  if (i != t.size() || whole * 10 + tenth > max) Expected(e, expected);
  return static_cast<std::uint8_t>(whole * 10 + tenth);
}

long Whole(const TextEvent* e, long max, std::string_view expected) {
  if (e->type != TextEventType::Scalar) Expected(e, expected);
  const std::string_view t = Text(e);
  long v = 0;
  // Nine digits at most keeps v below one billion. No sign is accepted.
  if (t.empty() || t.size() > 9) Expected(e, expected);
  for (char c : t) {
    if (c < '0' || c > '9') Expected(e, expected);
    v = v * 10 + (c - '0');
  }
  if (v > max) Expected(e, expected);
  return v;
}

std::uint8_t KeyCode(const TextEvent* e) {
  if (e->type != TextEventType::Scalar) Expected(e, "a key name");
  const std::string_view t = Text(e);
  if (const std::optional<std::uint8_t> code = KeyCodeOfName(t)) return *code;
  // The message offers the nearest known key names.
  Refuse(e->at, "unknown key name " + Quote(t) + "; nearest known names: " + List(NearestKeyNames(t)));
}

std::u16string TextValue(const TextEvent* e, std::string_view what) {
  // A plain null is refused, so an empty text must be written as "".
  if (e->type != TextEventType::Scalar || IsPlainNull(e)) Expected(e, std::string(what) + " in quotes");
  return LimitedText(Utf16(Text(e), e->at, what), e->at, what);
}

std::u16string UnitsValue(const TextEvent* e, std::string_view what) {
  if (e->type != TextEventType::Scalar) Expected(e, std::string(what) + " as UTF-16 units in hex");
  return LimitedText(Utf16Units(Text(e), e->at), e->at, what);
}

// A mapping's next member name, or nothing at its end.
std::optional<std::string> NextMember(TextEventSource& ev, std::initializer_list<std::string_view> known, std::bitset<16>& seen,
                                      std::size_t& index, bool anyCase = false) {
  // Reads one key of a mapping and returns nothing at the mapping's end. Otherwise the caller must
  // read the member's value next. `index` is the name's position in `known`, and `seen` refuses
  // any name given twice. The bitset allows at most 16 known names.
  const TextEvent* e = (&ev.Next());
  if (e->type == TextEventType::MappingEnd) return std::nullopt;
  std::string list;
  for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
  if (e->type != TextEventType::Scalar) Expected(e, "one of " + list);
  const std::string_view name = Text(e);
  index = 0;
  for (std::string_view k : known) {
    if (anyCase ? SameWord(k, name) : k == name) {
      if (seen[index]) Refuse(e->at, Quote(name) + " is given twice");
      seen[index] = true;
      return std::string(name);
    }
    ++index;
  }
  Refuse(e->at, "unknown member " + Quote(name) + "; expected one of " + list);
}

// All that one key's entry said. It is kept until Resolve, because a key may name a macro listed
// later in the file.
struct KeySpec {
  bool given = false;
  Pos at;
  std::optional<KeyWord> word;
  KeyMeaning meaning;
  bool intervalGiven = false;
  Pos intervalAt;
  std::optional<std::u16string> macroName;
  std::optional<long> macroNumber;
  Pos macroAt;
  std::optional<std::int32_t> assignCode;
  std::optional<KeyAction> bytes;
  std::optional<std::u16string> label;
};

struct EventSpec {
  std::uint8_t code = 0;
  // Bit 0x80 marks a release; the delay in tenths is ORed into the same byte.
  std::uint8_t flags = 0;
  int last = -1;   // -1: as its place says, 0 or 1 as written
};

class Reader {
 public:
  explicit Reader(TextEventSource& ev) : ev_(ev) {}

  void Document() {
    if ((&ev_.Next())->type != TextEventType::StreamStart) Refuse({}, "not valid YAML");
    const TextEvent* e = (&ev_.Next());
    if (e->type == TextEventType::StreamEnd) Refuse({}, "the file is empty; a profile begins with \"veltrain712: 1\"");
    // A document start, explicit or not.
    const TextEvent* root = (&ev_.Next());
    if (root->type != TextEventType::MappingStart) Expected(root, "a profile: a mapping that begins with \"veltrain712: 1\"");
    const Pos rootAt = root->at;
    std::bitset<16> seen;
    std::size_t which = 0;
    while (const std::optional<std::string> m =
               NextMember(ev_, {TextFormatMember, "modes", "macros", SchemaMember}, seen, which)) {
      // `which` follows the list order: 0 is the version, 1 modes, 2 macros, 3 the schema.
      if (which == 0) {
        const TextEvent* v = (&ev_.Next());
        // Any number up to the bound is read first, so a wrong version gets its own message.
        const long version = Whole(v, 1000000, "the version of the text form, 1");
        if (version != TextFormatVersion)
          Refuse(v->at, "version " + std::to_string(version) + " of the text form; this program reads version 1");
      } else if (which == 1) {
        Modes();
      } else if (which == 2) {
        Macros();
      } else {
        // Where editors find the schema; the reader has its own rules.
        const TextEvent* v = &ev_.Next();
        if (v->type != TextEventType::Scalar || v->plain) Expected(v, "the schema's path or address in quotes");
      }
    }
    // The version member may come anywhere among the root members, but it must be present.
    if (!seen[0]) Refuse(rootAt, "not a Veltrain 712 profile: \"veltrain712: 1\" is missing");
    if ((&ev_.Next())->type != TextEventType::DocumentEnd) Refuse({}, "not valid YAML");
    const TextEvent* end = (&ev_.Next());
    // Exactly one document is allowed. Resolve runs only after the whole library has been read.
    if (end->type != TextEventType::StreamEnd) Refuse(end->at, "a second document; a file holds one profile");
    Resolve();
  }

  KeyProfile profile;
  std::vector<MacroEntry> macros;

 private:
  void Modes() {
    const TextEvent* e = (&ev_.Next());
    // A plain null or empty value stands for no keys.
    if (IsPlainNull(e)) return;
    if (e->type != TextEventType::MappingStart) Expected(e, "the modes A, B and C");
    std::bitset<16> seen;
    std::size_t mode = 0;
    // Mode names match in any case; `mode` is their position in ModeNames.
    while (NextMember(ev_, {ModeNames[0], ModeNames[1], ModeNames[2]}, seen, mode, true))
      Mode(static_cast<int>(mode));
  }

  void Mode(int mode) {
    const TextEvent* e = (&ev_.Next());
    if (IsPlainNull(e)) return;
    if (e->type != TextEventType::MappingStart) Expected(e, "the keys of the mode, 1 to 15");
    for (;;) {
      e = (&ev_.Next());
      if (e->type == TextEventType::MappingEnd) return;
      // Numbers up to the large bound are parsed first, so 16 or 99 get the "1 to 15" message
      // rather than a parse error.
      const long key = Whole(e, 1000000, "a key number, 1 to 15");
      if (key < 1 || key > KeyCount) Expected(e, "a key number, 1 to 15");
      // Keys are written from 1 and stored from 0: key 3 of mode 1 is SlotIndex(1, 2).
      KeySpec& spec = keys_[static_cast<std::size_t>(SlotIndex(mode, static_cast<int>(key - 1)))];
      if (spec.given) Refuse(e->at, "key " + std::to_string(key) + " is given twice");
      spec.given = true;
      Key(spec);
    }
  }

  static std::optional<KeyWord> SimpleWord(std::string_view t) {
    if (SameWord(t, NothingWord)) return KeyWord::Nothing;
    if (SameWord(t, MacroOffWord)) return KeyWord::MacroOff;
    if (SameWord(t, DefaultWord)) return KeyWord::Default;
    return std::nullopt;
  }

  void Key(KeySpec& spec) {
    static const std::string words = "default, macro off, nothing";
    const TextEvent* e = (&ev_.Next());
    spec.at = e->at;
    // The scalar form accepts only the three simple words; everything else needs a mapping.
    if (e->type == TextEventType::Scalar) {
      spec.word = SimpleWord(Text(e));
      if (!spec.word) Expected(e, words + ", or a mapping such as {key: A} or {macro: \"name\"}");
      spec.meaning.word = *spec.word;
      return;
    }
    if (e->type != TextEventType::MappingStart) Expected(e, "what the key does: " + words + ", or a mapping such as {key: A}");
    std::bitset<16> seen;
    std::size_t which = 0;
    int assignments = 0;
    while (NextMember(ev_, {"key", "mouse", "macro", "macro_number", "assign", "assign_code", "interval", "bytes",
                            "label", "label_utf16"},
                      seen, which)) {
      const TextEvent* v = (&ev_.Next());
      const Pos at = v->at;
      // The first six members each say what the key does, and only one of them may appear.
      if (which <= 5 && ++assignments > 1)
        Refuse(at, "a key does one thing: give one of key, mouse, macro, macro_number, assign, assign_code");
      switch (which) {
        case 0:
          spec.word = KeyWord::SingleKey;
          spec.meaning.code = KeyCode(v);
          break;
        case 1: {
          spec.word = KeyWord::MouseButton;
          const std::string_view t = v->type == TextEventType::Scalar ? Text(v) : std::string_view();
          const std::optional<std::size_t> button = WordIndex(MouseWords, t);
          if (!button) Expected(v, "a mouse button: left, middle or right");
          // The button's position in MouseWords is added to 115.
          spec.meaning.code = static_cast<std::uint8_t>(115 + *button);
          break;
        }
        case 2:
          spec.word = KeyWord::Macro;
          spec.macroName = TextValue(v, "a macro name");
          spec.macroAt = at;
          break;
        case 3:
          spec.word = KeyWord::Macro;
          spec.macroNumber = Whole(v, 1000000, "the number of a macro of the library, from 1");
          spec.macroAt = at;
          break;
        case 4:
          // assign takes only the simple words. An assignment inside the condition sets the word
          // as it tests it.
          if (v->type != TextEventType::Scalar || !(spec.word = SimpleWord(Text(v)))) Expected(v, words);
          break;
        case 5:
          // assign_code leaves the word unset, so meaning.word stays Nothing; Resolve uses the raw
          // code path instead.
          spec.assignCode = static_cast<std::int32_t>(Whole(v, 0xFFFF, "an assign code, 0 to 65535"));
          break;
        case 6:
          spec.meaning.interval = Tenths(v, 255, "an interval");
          spec.intervalGiven = true;
          spec.intervalAt = at;
          break;
        case 7: spec.bytes = Bytes(v); break;
        case 8:
        case 9:
          if (spec.label) Refuse(at, "a key has one label: give label or label_utf16");
          spec.label = which == 8 ? TextValue(v, "a label") : UnitsValue(v, "a label");
          break;
      }
    }
    if (assignments == 0)
      Refuse(spec.at, "expected what the key does: one of key, mouse, macro, macro_number, assign, assign_code");
    if (spec.word) spec.meaning.word = *spec.word;
    // Only words whose bytes WordAction builds carry a separate interval.
    if (spec.intervalGiven && (spec.word == KeyWord::Macro || spec.assignCode || spec.bytes))
      Refuse(spec.intervalAt, "an interval belongs to the macro, or to its bytes; it cannot be given here");
    // A raw assign code has no word to derive bytes or a label from, so both must be written.
    if (spec.assignCode && (!spec.bytes || !spec.label))
      Refuse(spec.at, "a key given by its assign_code also needs its bytes and its label");
  }

  static KeyAction Bytes(const TextEvent* v) {
    const std::string expected = "the key's 34 bytes as 68 hex digits";
    if (v->type != TextEventType::Scalar) Expected(v, expected);
    const std::string_view t = Text(v);
    // The hex digits may be in either case, high digit first, with no separators.
    if (t.size() != 2 * KeyActionSize) Expected(v, expected);
    KeyAction a{};
    for (std::size_t i = 0; i < KeyActionSize; ++i) {
      const int hi = HexDigit(t[2 * i]);
      const int lo = HexDigit(t[2 * i + 1]);
      if (hi < 0 || lo < 0) Expected(v, expected);
      a[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return a;
  }

  void Macros() {
    const TextEvent* e = (&ev_.Next());
    if (IsPlainNull(e)) return;
    if (e->type != TextEventType::SequenceStart) Expected(e, "a list of macros");
    for (;;) {
      e = (&ev_.Next());
      if (e->type == TextEventType::SequenceEnd) return;
      // The limit is checked before each entry is read, so the message points at the first extra
      // macro.
      if (macros.size() >= MaxMacroCount)
        Refuse(e->at, "more than " + std::to_string(MaxMacroCount) + " macros; a profile holds at most that");
      Macro(e);
    }
  }

  void Macro(const TextEvent* e) {
    if (e->type != TextEventType::MappingStart) Expected(e, "a macro: a mapping with name, play, interval and events");
    const Pos at = e->at;
    // The entry is appended before its members are read, so its position is always its
    // macro_number minus 1. Any refusal below ends the whole read.
    MacroEntry& m = macros.emplace_back();
    m.body[KindByte] = PlayOnce;
    std::bitset<16> seen;
    std::size_t which = 0;
    while (NextMember(ev_, {"name", "name_utf16", "play", "interval", "events"}, seen, which)) {
      const TextEvent* v = (&ev_.Next());
      switch (which) {
        case 0:
        case 1:
          // NextMember has already marked the current name, so both bits are set only on the
          // second of the pair.
          if (seen[0] && seen[1]) Refuse(v->at, "a macro has one name: give name or name_utf16");
          m.name = which == 0 ? TextValue(v, "a macro name") : UnitsValue(v, "a macro name");
          break;
        case 2: m.body[KindByte] = Play(v); break;
        case 3: m.body[IntervalByte] = Tenths(v, 255, "an interval"); break;
        case 4: MacroEvents(v, m.body); break;
      }
    }
    // A name is required, though "" is accepted for none.
    if (!seen[0] && !seen[1]) Refuse(at, "a macro without a name: give name (\"\" for none)");
  }

  static std::uint8_t Play(const TextEvent* v) {
    const std::string expected = "a play mode: once, while held, until pressed again (or a kind byte 0x00..0xff)";
    if (v->type != TextEventType::Scalar) Expected(v, expected);
    const std::string_view t = Text(v);
    // A play name gives PlayOnce plus its position in PlayNames. Otherwise exactly 0x followed by
    // two hex digits sets a raw kind byte.
    if (const std::optional<std::size_t> mode = WordIndex(PlayNames, t)) return static_cast<std::uint8_t>(PlayOnce + *mode);
    if (t.size() == 4 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') && HexDigit(t[2]) >= 0 && HexDigit(t[3]) >= 0)
      return static_cast<std::uint8_t>(HexDigit(t[2]) * 16 + HexDigit(t[3]));
    Expected(v, expected);
  }

  void MacroEvents(const TextEvent* e, KeyAction& body) {
    if (IsPlainNull(e)) return;
    if (e->type != TextEventType::SequenceStart) Expected(e, "a list of events such as [A, press, 0.1]");
    std::array<EventSpec, 16> events{};
    int n = 0;
    for (;;) {
      e = (&ev_.Next());
      if (e->type == TextEventType::SequenceEnd) break;
      if (n == 16) Refuse(e->at, "a 17th event; a macro holds at most 16");
      if (e->type != TextEventType::SequenceStart) Expected(e, "an event such as [A, press, 0.1]");
      const Pos eventAt = e->at;
      EventSpec& s = events[static_cast<std::size_t>(n++)];
      int part = 0;
      for (;;) {
        const TextEvent* p = (&ev_.Next());
        if (p->type == TextEventType::SequenceEnd) break;
        // An event's parts are key, direction, optional delay and optional last flag, in that
        // order.
        switch (part++) {
          case 0: s.code = KeyCode(p); break;
          case 1: {
            const std::string_view t = p->type == TextEventType::Scalar ? Text(p) : std::string_view();
            if (SameWord(t, "release")) s.flags |= 0x80;
            else if (!SameWord(t, "press")) Expected(p, "press or release");
            break;
          }
          case 2: s.flags |= Tenths(p, MaxDelayTenths, "a delay"); break;
          case 3: {
            const std::string_view t = p->type == TextEventType::Scalar ? Text(p) : std::string_view();
            if (SameWord(t, "last")) s.last = 1;
            else if (SameWord(t, "not last")) s.last = 0;
            else Expected(p, "last or not last");
            break;
          }
          default: Expected(p, "the end of the event: [key, press or release, delay, last]");
        }
      }
      // [A, release] is accepted; [A] is refused.
      if (part < 2) Refuse(eventAt, "an event needs a key and press or release, such as [A, press, 0.1]");
    }
    for (int i = 0; i < n; ++i) {
      const EventSpec& s = events[static_cast<std::size_t>(i)];
      // Unless an event says otherwise, only the final one is marked last. So [[A, press, 0.1],
      // [A, release]] writes A, 0x01, A, 0xC0.
      const bool last = s.last < 0 ? i == n - 1 : s.last == 1;
      // Events fill the body in pairs: the key code, then the flags.
      body[static_cast<std::size_t>(2 * i)] = s.code;
      body[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(s.flags | (last ? 0x40 : 0));
    }
  }

  // Keys name macros that may come after them: resolved once the library is read.
  void Resolve() {
    // Built on the first lookup by name only. Each name maps to its library position, or to -1
    // when two macros share it.
    MacroNameIndex<long> byName;   // index, or -1 when shared
    bool indexed = false;
    for (int j = 0; j < SlotCount; ++j) {
      const KeySpec& spec = keys_[static_cast<std::size_t>(j)];
      KeySlot& slot = profile.keySlots[static_cast<std::size_t>(j)];
      std::int32_t& code = profile.AssignCode[static_cast<std::size_t>(j)];
      if (!spec.given) continue;
      // Slots run through each mode in turn, so the remainder is the key within its mode.
      const int key = j % KeyCount;
      if (spec.assignCode) {
        code = *spec.assignCode;
        slot.action = *spec.bytes;
        slot.displayText = *spec.label;
        continue;
      }
      const MacroEntry* entry = nullptr;
      if (spec.meaning.word == KeyWord::Macro) {
        long index = 0;
        if (spec.macroNumber) {
          // macro_number counts from 1.
          index = *spec.macroNumber - 1;
          if (index < 0 || static_cast<std::size_t>(index) >= macros.size())
            Refuse(spec.macroAt, "macro number " + std::to_string(*spec.macroNumber) + ", but the library holds " +
                                     std::to_string(macros.size()));
        } else {
          if (!indexed) {
            for (std::size_t i = 0; i < macros.size(); ++i) {
              const auto [it, added] = byName.emplace(std::cref(macros[i].name), static_cast<long>(i));
              if (!added) it->second = -1;
            }
            indexed = true;
          }
          const MacroName wanted(*spec.macroName);
          const auto it = byName.find(std::cref(wanted));
          if (it == byName.end()) Refuse(spec.macroAt, "no macro of the library has this name" + NearestMacros(*spec.macroName));
          if (it->second < 0)
            Refuse(spec.macroAt, "more than one macro has this name; name the one you mean by its position, "
                                 "macro_number: N");
          index = it->second;
        }
        // The assign code AssignMacroBase + index must stay within 0xFFFF, the bound that
        // assign_code itself accepts.
        if (index > 0xFFFF - AssignMacroBase)
          Refuse(spec.macroAt, "macro number " + std::to_string(index + 1) + " cannot be set on a key; a profile file "
                               "names at most " + std::to_string(0xFFFF - AssignMacroBase + 1) + " macros on keys");
        entry = &macros[static_cast<std::size_t>(index)];
        code = AssignMacroBase + static_cast<std::int32_t>(index);
      } else {
        // This table follows KeyWord's order; Macro, the last word, never reaches it.
        static constexpr std::int32_t codes[] = {AssignNormal, AssignSingleKey, AssignMacroOff, AssignMouseButton,
                                                 AssignDefault};
        code = codes[static_cast<int>(spec.meaning.word)];
      }
      // Written bytes and labels win over what the word would produce.
      slot.action = spec.bytes ? *spec.bytes : WordAction(spec.meaning, key, entry ? &entry->body : nullptr);
      slot.displayText = spec.label ? *spec.label : WordLabel(spec.meaning, key, entry ? &entry->name : nullptr);
    }
  }

  std::string NearestMacros(const std::u16string& name) const {
    if (macros.empty()) return " (the library is empty)";
    // Past 2000 macros, no suggestions are computed.
    if (macros.size() > 2000) return "";
    std::vector<std::pair<std::size_t, std::size_t>> scored;
    for (std::size_t i = 0; i < macros.size(); ++i) {
      const std::u16string m = macros[i].name.Units();
      scored.emplace_back(EditDistance<char16_t>(name, m), i);
    }
    // Pairs sort by distance then by index, so ties keep library order. The message lists the
    // three closest.
    std::stable_sort(scored.begin(), scored.end());
    std::string out = "; nearest names:";
    for (std::size_t i = 0; i < scored.size() && i < 3; ++i)
      out += (i ? ", " : " ") + Quote(QString::fromStdU16String(macros[scored[i].second].name.Units()).toStdString());
    return out;
  }

  TextEventSource& ev_;
  std::array<KeySpec, SlotCount> keys_{};
};

}  // namespace

QString TextFailureReason(const TextReadFailure& f) {
  return QStringLiteral("line %1, column %2: %3").arg(f.line).arg(f.column).arg(f.message);
}

std::optional<TextReadFailure> ReadProfileText(const TextSource& source, KeyProfile& profile,
                                               std::vector<MacroEntry>* macros, std::int64_t limit, TextSyntax syntax) {
  try {
    // The limit caps how many bytes the parser will take from the source.
    const std::unique_ptr<TextEventSource> ev =
        syntax == TextSyntax::Json ? MakeJsonEvents(source, limit) : MakeYamlEvents(source, limit);
    Reader reader(*ev);
    reader.Document();
    // The caller's profile and macros change only here, after a complete read.
    profile = std::move(reader.profile);
    if (macros) *macros = std::move(reader.macros);
    return std::nullopt;
  } catch (const TextRefusal& r) {
    return TextReadFailure{r.at.line, r.at.column, QString::fromStdString(r.message), r.unreadable};
  } catch (const std::bad_alloc&) {
    return TextReadFailure{1, 1, QStringLiteral("not enough memory to read the file"), false};
  }
}

std::optional<TextReadFailure> ParseProfileText(QByteArrayView text, KeyProfile& profile,
                                                std::vector<MacroEntry>* macros, TextSyntax syntax) {
  std::int64_t at = 0;
  // Copies the next part of the view and advances `at`. It returns 0 once the view is used up and
  // never reports an error.
  const TextSource source = [&](char* data, std::int64_t max, QString&) -> std::int64_t {
    const std::int64_t n = std::min<std::int64_t>(max, text.size() - at);
    std::memcpy(data, text.data() + at, static_cast<std::size_t>(n));
    at += n;
    return n;
  };
  return ReadProfileText(source, profile, macros, MaxProfileTextSize, syntax);
}

}  // namespace v72
