/*
 * Renders a KeyProfile and its MacroLibrary as indented text for people or as JSON for scripts.
 * Both forms walk the data in the same order: each of the ModeCount modes, each of its KeyCount
 * keys, then the library's macros. A key's action is decoded through ListedEvents into events,
 * which are named through KeyNameOfCode with their code as a fallback. The JSON form also carries
 * the raw action bytes, whereas its macros give only the name and hex body that the text form
 * decodes.
 */
#include "loader/ProfilePrint.h"

#include <optional>

#include <QString>

#include "loader/JsonWriter.h"
#include "macro/KeyCodes.h"
#include "macro/MacroEncoding.h"

namespace v72 {

// Counts up to the last two-byte slot that is not all zero. For example, if slots 0 and 3 are set,
// count is 4 and the empty slots 1 and 2 are listed as well, so gaps stay visible. An all-zero
// action yields no events.
std::vector<ListedEvent> ListedEvents(const KeyAction& action) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < EventBytes / 2; ++i)
    if (action[2 * i] != 0 || action[2 * i + 1] != 0) count = i + 1;
  std::vector<ListedEvent> events;
  events.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const MacroEvent e = EventAt(action, i);
    events.push_back({e.code, e.Release(), e.Last(), e.DelayTenths()});
  }
  return events;
}

// An unknown kind shows as two lowercase hex digits; for example, 10 gives "unknown kind 0x0a".
QByteArray KindName(std::uint8_t kind) {
  switch (kind) {
    case PlayOnce: return "play once";
    case RepeatWhileDown: return "repeat while down";
    case RepeatUntilPressed: return "repeat until pressed";
    case SingleKeyKind: return "single key";
  }
  return "unknown kind 0x" + QByteArray::number(kind, 16).rightJustified(2, '0');
}

namespace {

// Converts an interval or delay in tenths of a second to TenthsText's wording, as UTF-8.
QByteArray Seconds(int tenths) { return QString::fromStdU16String(TenthsText(tenths)).toUtf8(); }

QByteArray Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toUtf8(); }

}  // namespace

// The events as the macro editor lists them: "A  press", then the delay line. Events the
// editor would not list (no key name) still show, by their code, so nothing stored is hidden.
void AppendActionText(QByteArray& out, const KeyAction& action, const char* indent, const KeyNameSource& names) {
  out += indent;
  // The header line shows the play kind and the interval byte, converted from tenths to seconds.
  out += KindName(action[KindByte]) + ", interval " + Seconds(action[IntervalByte]) + " s\n";
  for (const ListedEvent& e : ListedEvents(action)) {
    // Rebuilds the single flags value that EventLineText and DelayLineText take from the release
    // flag and delay that ListedEvent keeps separately.
    const EventFlags flags = static_cast<EventFlags>((e.release ? ReleaseBit : 0) | e.delay);
    const std::optional<std::u16string> name = KeyNameOfCode(e.code, names);
    // A code with no name in `names` still prints, as "code N".
    const std::u16string label = name ? *name : u"code " + QString::number(e.code).toStdU16String();
    out += indent;
    out += "  " + Utf8(EventLineText(label, flags)) + "\n";
    out += indent;
    // The delay line also carries the marker for the event whose last flag is set.
    out += "  " + Utf8(DelayLineText(flags)) + (e.last ? "  (last)" : "") + "\n";
  }
}

void AppendEventsJson(JsonWriter& w, const KeyAction& action, const KeyNameSource& names) {
  w.BeginArray();
  for (const ListedEvent& e : ListedEvents(action)) {
    w.BeginObject();
    // The comma joins each key and its value into one statement; the writer is called in that
    // order.
    w.Key("code"), w.Int(e.code);
    w.Key("name");
    // An unnamed code gives a JSON null, not a made-up name, so scripts can tell the two apart.
    if (const std::optional<std::u16string> name = KeyNameOfCode(e.code, names))
      w.String(*name);
    else
      w.Null();
    w.Key("release"), w.Bool(e.release);
    w.Key("last"), w.Bool(e.last);
    w.Key("delay"), w.Int(e.delay);
    w.EndObject();
  }
  w.EndArray();
}

// Keys are numbered from 1 for people. The assign code comes from the profile's flat array,
// indexed by SlotIndex(m, k). Actions are indented two spaces further than their key's line.
void AppendModeText(QByteArray& out, const KeyProfile& profile, int m, const char* indent, const KeyNameSource& names) {
  const QByteArray actionIndent = QByteArray(indent) + "  ";
  for (int k = 0; k < KeyCount; ++k) {
    const KeySlot& s = profile.Slot(m, k);
    out += indent;
    out += "Key " + QByteArray::number(k + 1) + ": " + QuotedText(s.displayText) + " (assign code " +
           QByteArray::number(profile.AssignCode[SlotIndex(m, k)]) + ")\n";
    AppendActionText(out, s.action, actionIndent.constData(), names);
  }
}

void AppendModeJson(JsonWriter& w, const KeyProfile& profile, int m, const KeyNameSource& names) {
  w.BeginArray();
  for (int k = 0; k < KeyCount; ++k) {
    const KeySlot& s = profile.Slot(m, k);
    w.BeginObject();
    w.Key("key"), w.Int(k + 1);
    w.Key("assign_code"), w.Int(profile.AssignCode[SlotIndex(m, k)]);
    w.Key("display_text"), w.String(s.displayText);
    // The whole action is given as hex, and kind, interval and events are also decoded from the
    // same bytes, so a script can use either.
    w.Key("bytes"), w.Hex(s.action);
    w.Key("kind"), w.Int(s.action[KindByte]);
    w.Key("interval"), w.Int(s.action[IntervalByte]);
    w.Key("events"), AppendEventsJson(w, s.action, names);
    w.EndObject();
  }
  w.EndArray();
}

QByteArray ProfileText(const KeyProfile& profile, const MacroLibrary& library, const KeyNameSource& names) {
  QByteArray out;
  // The macro count comes first, then modes from 0, then macros numbered from 0 with their bodies
  // indented four spaces.
  out += "Macros: " + QByteArray::number(static_cast<qulonglong>(library.Count())) + "\n";
  for (int m = 0; m < ModeCount; ++m) {
    out += "Mode " + QByteArray::number(m) + "\n";
    AppendModeText(out, profile, m, "  ", names);
  }
  for (std::size_t i = 0; i < library.Count(); ++i) {
    const MacroEntry& e = library.At(i);
    out += "Macro " + QByteArray::number(static_cast<qulonglong>(i)) + ": " + QuotedText(e.name.Units()) + "\n";
    AppendActionText(out, e.body, "    ", names);
  }
  return out;
}

QByteArray ProfileJson(const KeyProfile& profile, const MacroLibrary& library, const KeyNameSource& names) {
  JsonWriter w;
  // 4096 bytes plus 120 per macro is only a capacity hint; the writer still grows if the output is
  // larger.
  w.Bytes().reserve(static_cast<qsizetype>(4096 + library.Count() * 120));
  w.BeginObject();
  w.Key("macro_count"), w.Int(static_cast<std::int64_t>(library.Count()));
  w.Key("modes"), w.BeginArray();
  for (int m = 0; m < ModeCount; ++m) {
    AppendModeJson(w, profile, m, names);
  }
  w.EndArray();
  w.Key("macros"), w.BeginArray();
  // Macros carry only the name and the raw body, not decoded events.
  for (const MacroEntry& e : library.Entries()) {
    w.BeginObject();
    w.Key("name"), w.String(e.name.Units());
    w.Key("bytes"), w.Hex(e.body);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  // The trailing newline ends the output on a whole line in a terminal or pipe.
  w.Bytes() += '\n';
  return w.Bytes();
}

}  // namespace v72
