// The text form as a user writes it: words, names and seconds give the documented bytes, JSON
// of the same schema reads the same, and every file that breaks a rule is refused at its line
// and column with what was expected there, changing nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include "profile/DefaultKeys.h"
#include "profiletext/JsonEvents.h"
#include "profiletext/KeyPositionNames.h"
#include "profiletext/TextProfileReader.h"

using namespace v72;

namespace {

// Builds the expected bytes of a slot: `head` fills the first bytes and the rest stay zero, byte
// 32 holds the kind and byte 33 the interval in tenths of a second. For example, the text's
// `interval: 1.5` is expected as 15, and 25.5, the largest interval the reader takes, would be
// 255.
KeyAction Action(std::initializer_list<std::uint8_t> head, std::uint8_t kind, std::uint8_t interval) {
  KeyAction a{};
  std::copy(head.begin(), head.end(), a.begin());
  a[32] = kind;
  a[33] = interval;
  return a;
}

// Mode A keys 1 to 8 each use a different way of assigning a key: the default, a key with a label,
// a macro by name, a mouse button, macro off, a raw code with an interval, a macro by number, and
// raw bytes. Mode C uses the alias `esc`. The two macros use both play modes and both the short
// and the long event form.
constexpr char HandWritten[] = R"(# My keys
veltrain712: 1
modes:
  A:
    1: default            # B
    2: {key: Left Shift, label: "Sneak"}
    3: {macro: "Fire"}
    4: {mouse: right}
    5: macro off
    6: {key: 0x01, interval: 1.5}
    7: {macro_number: 2}
    8: {assign_code: 7, bytes: "0100018000000000000000000000000000000000000000000000000000000000a300", label: "odd"}
  C:
    15: {key: esc}
macros:
  - name: "Fire"
    play: while held
    interval: 1.5
    events:
      - [A, press, 0.2]
      - [A, release]        # the last event: its delay is 0
  - name: Walk
    play: until pressed again
    events:
      - [W, press, 6.3, last]
      - [Mouse Left, release, 0, not last]
)";

// The expected macro bodies give two bytes per event: the key code, then the delay in tenths plus
// 0x40 for last and 0x80 for release. For example, `[W, press, 6.3, last]` is 0x17 then 63+0x40 =
// 0x7F. Fire's closing release is last by default, so it is 0x01 then 0xC0.
TEST(TextReader, AHandWrittenProfileGivesTheBytesItsWordsStandFor) {
  KeyProfile p;
  std::vector<MacroEntry> macros;
  const auto failed = ParseProfileText(QByteArrayView(HandWritten), p, &macros);
  ASSERT_FALSE(failed) << TextFailureReason(*failed).toStdString();
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros[0].name, u"Fire");
  EXPECT_EQ(macros[0].body, Action({0x01, 0x02, 0x01, 0xC0}, 0xA1, 15));
  EXPECT_EQ(macros[1].name, u"Walk");
  EXPECT_EQ(macros[1].body, Action({0x17, 0x7F, 0x73, 0x80}, 0xA2, 0));

  // The assignment code follows the form used: a macro named by its name gives 10, the same kind
  // of macro given by number gives 11, and `assign_code: 7` is taken as written.
  const std::int32_t codes[] = {4, 1, 10, 3, 2, 1, 11, 7};
  // A key assignment is a press of the code, then its release marked last. Left Shift (100)
  // therefore gives {100, 0, 100, 0xC0} with kind 0xA3. A slot that plays a macro holds that
  // macro's body itself.
  const KeyAction actions[] = {
      SingleKeyAction(0x02),
      Action({100, 0, 100, 0xC0}, 0xA3, 0),
      macros[0].body,
      Action({117}, 0xA3, 0),
      Action({}, 0xA0, 0),
      Action({1, 0, 1, 0xC0}, 0xA3, 15),
      macros[1].body,
      Action({1, 0, 1, 0x80}, 0xA3, 0),
  };
  // Where no label is given, the slot is labelled with the key's name, the mouse button, "Macro
  // Off" or the macro's name. An explicit label, such as Sneak or odd, replaces it.
  const std::u16string labels[] = {u"B", u"Sneak", u"Fire", u"R-Mouse", u"Macro Off", u"A", u"Walk", u"odd"};
  // Slot takes a zero-based mode and key, so k runs over mode A keys 1 to 8, and AssignCode[k] is
  // read with the same index k.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(p.AssignCode[static_cast<std::size_t>(k)], codes[k]);
    EXPECT_EQ(p.Slot(0, k).action, actions[k]);
    EXPECT_EQ(p.Slot(0, k).displayText, labels[k]);
  }
  // Mode C key 15 is Slot(2, 14). The alias `esc` gives code 38, and the label is the key's own
  // name, "Esc", not the word that was written.
  EXPECT_EQ(p.Slot(2, 14).action, SingleKeyAction(38));
  EXPECT_EQ(p.Slot(2, 14).displayText, u"Esc");
  // Keys not named are as a new profile has them.
  EXPECT_EQ(p.Slot(1, 3), KeySlot{});
  // No line of the text sets this code, so it keeps the value a new profile starts with.
  EXPECT_EQ(p.AssignCode[20], 0);
}

// Every value from HandWritten is written here in JSON, with the keys and numbers quoted as JSON
// object members require.
TEST(TextReader, JsonOfTheSameSchemaReadsTheSame) {
  constexpr char json[] = R"({"veltrain712": 1,
    "modes": {"A": {"1": "default", "2": {"key": "Left Shift", "label": "Sneak"}, "3": {"macro": "Fire"},
      "4": {"mouse": "right"}, "5": "macro off", "6": {"key": "0x01", "interval": 1.5}, "7": {"macro_number": 2},
      "8": {"assign_code": 7, "bytes": "0100018000000000000000000000000000000000000000000000000000000000a300",
            "label": "odd"}},
      "C": {"15": {"key": "esc"}}},
    "macros": [{"name": "Fire", "play": "while held", "interval": 1.5, "events": [["A", "press", 0.2], ["A", "release"]]},
      {"name": "Walk", "play": "until pressed again",
       "events": [["W", "press", 6.3, "last"], ["Mouse Left", "release", 0, "not last"]]}]})";
  KeyProfile fromYaml;
  std::vector<MacroEntry> yamlMacros;
  // The YAML reading is the reference that both JSON readings must match in full, macros included.
  ASSERT_FALSE(ParseProfileText(QByteArrayView(HandWritten), fromYaml, &yamlMacros));
  // JSON is YAML too: read either way, it gives the same model.
  for (const TextSyntax syntax : {TextSyntax::Json, TextSyntax::Yaml}) {
    KeyProfile fromJson;
    std::vector<MacroEntry> jsonMacros;
    const auto failed = ParseProfileText(QByteArrayView(json), fromJson, &jsonMacros, syntax);
    ASSERT_FALSE(failed) << TextFailureReason(*failed).toStdString();
    EXPECT_EQ(fromJson, fromYaml);
    EXPECT_EQ(jsonMacros, yamlMacros);
  }
}

// A .json file is read as JSON readers read it: what they refuse is refused at its place, saying
// it is not JSON and why, even where YAML would take it.
TEST(TextReader, WhatIsNotJsonIsRefusedInAJsonFile) {
  // `says` only has to appear somewhere inside the message, so each case pins down the reason
  // without fixing its whole wording.
  struct Case {
    const char* what;
    std::string text;
    int line, column;
    const char* says;
  };
  // The shared prefix is 30 bytes long. In the first case the `]` after the trailing comma
  // therefore sits at column 45, and that bracket is the place where the comma is refused.
  const std::string head = "{\"veltrain712\": 1, \"macros\": [";
  const Case cases[] = {
      {"a trailing comma in an array", head + "{\"name\": \"m\"},]}", 1, 45, "not JSON: a comma before ]"},
      {"a trailing comma in an object", "{\"veltrain712\": 1,}", 1, 19, "not JSON: a comma before }"},
      {"single quotes", "{'veltrain712': 1}", 1, 2, "in single quotes"},
      {"a word without quotes", head + "{name: \"m\"}]}", 1, 32, "a word without quotes"},
      {"an unquoted value", head + "{\"name\": m}]}", 1, 40, "the word \"m\" without quotes"},
      {"a comment with #", "{\"veltrain712\": 1 # mine\n}", 1, 19, "a comment; JSON has none"},
      {"a comment with //", "// mine\n{\"veltrain712\": 1}", 1, 1, "a comment; JSON has none"},
      {"a byte order mark", "\xef\xbb\xbf{\"veltrain712\": 1}", 1, 1, "a byte order mark"},
      {"a raw tab in a string", head + "{\"name\": \"a\tb\"}]}", 1, 42, "a control character in a string"},
      {"an unknown escape", head + "{\"name\": \"a\\xb\"}]}", 1, 43, "an escape JSON does not have: \\x"},
      {"a leading zero", "{\"veltrain712\": 01}", 1, 18, "a leading zero"},
      {"a decimal point without digits", "{\"veltrain712\": 1.}", 1, 19, "without digits after it"},
      {"NaN", "{\"veltrain712\": NaN}", 1, 17, "the word \"NaN\" without quotes"},
      {"more after the document", "{\"veltrain712\": 1} {}", 1, 20, "more after the end of the document"},
      {"a missing colon", "{\"veltrain712\" 1}", 1, 16, "a colon after the member name"},
      {"a missing comma", "{\"veltrain712\": 1 \"modes\": {}}", 1, 19, "a comma or }"},
      {"a string the file ends in", "{\"veltrain712\": 1, \"mo", 1, 20, "ends inside this string"},
      {"an object the file ends in", "{\"veltrain712\": 1", 1, 18, "ends inside an object"},
      {"bytes that are not UTF-8 in a string", head + "{\"name\": \"\xc3(\"}]}", 1, 41, "not UTF-8 text"},
      {"a YAML flow mapping", "{veltrain712: 1}", 1, 2, "a word without quotes"},
      {"YAML block style", "veltrain712: 1\n", 1, 1, "without quotes"},
      // What JSON says but a profile does not is refused by the profile's rules, at its place.
      {"a lone surrogate", head + "{\"name\": \"\\ud800x\"}]}", 1, 40, "a lone surrogate"},
      {"a zero character", head + "{\"name\": \"\\u0000\"}]}", 1, 40, "a zero character"},
      {"the schema as a number", "{\"$schema\": 1, \"veltrain712\": 1}", 1, 13, "the schema's path"},
  };
  // Each case starts from a profile with one marked code and a library of one entry. A refusal
  // that wrote even part of the model would then show up in the two checks at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyProfile p;
    p.AssignCode[3] = 99;
    const KeyProfile before = p;
    std::vector<MacroEntry> macros(1);
    const auto failed = ParseProfileText(QByteArrayView(c.text.data(), static_cast<qsizetype>(c.text.size())), p,
                                         &macros, TextSyntax::Json);
    ASSERT_TRUE(failed);
    // The line, the column and the message are checked in one condition, so a failure prints the
    // reader's full reason once.
    EXPECT_TRUE(failed->line == c.line && failed->column == c.column &&
                failed->message.contains(QString::fromUtf8(c.says)))
        << TextFailureReason(*failed).toStdString();
    EXPECT_EQ(p, before);
    EXPECT_EQ(macros.size(), 1u);
  }
}

// No JSON file makes the reader hold more than its bound of nesting, whatever a profile's rules
// would refuse later.
TEST(TextReader, JsonNestingIsBounded) {
  const std::string text = std::string(1000, '[');
  std::size_t at = 0;
  // The source copies at most `max` bytes from where it stopped and returns 0 once the text is
  // used up. It never sets the error string.
  const TextSource source = [&](char* data, std::int64_t max, QString&) -> std::int64_t {
    const std::size_t n = std::min(static_cast<std::size_t>(max), text.size() - at);
    std::memcpy(data, text.data() + at, n);
    at += n;
    return static_cast<std::int64_t>(n);
  };
  // The event source is driven directly, without the profile rules, so that only the JSON reader's
  // own depth bound is measured.
  const std::unique_ptr<TextEventSource> events = MakeJsonEvents(source, MaxProfileTextSize);
  int opened = 0;
  // The loop ends only when Next throws. With 1000 open brackets and no closing ones, the refusal
  // is expected to come from the depth bound.
  try {
    for (;;)
      if (events->Next().type == TextEventType::SequenceStart) ++opened;
  } catch (const TextRefusal& r) {
    // The 32 brackets at columns 1 to 32 each open a sequence, so the refusal falls on the 33rd
    // bracket, at column 33.
    EXPECT_EQ(r.at.column, 33);
    EXPECT_NE(r.message.find("nesting deeper than 32 levels"), std::string::npos) << r.message;
  }
  EXPECT_EQ(opened, 32);
}

// Escapes JSON writers use give the text they stand for; a pair of escapes is one character.
TEST(TextReader, JsonEscapesGiveTheirCharacters) {
  const std::string text = "{\"$schema\": \"x\", \"veltrain712\": 1, \"macros\": [{\"name\": "
                           "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\\u20AC\"}]}";
  KeyProfile p;
  std::vector<MacroEntry> macros;
  const auto failed = ParseProfileText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), p, &macros,
                                       TextSyntax::Json);
  ASSERT_FALSE(failed) << TextFailureReason(*failed).toStdString();
  ASSERT_EQ(macros.size(), 1u);
  EXPECT_EQ(macros[0].name, u"\"\\/\b\f\n\r\t\u00e9\U0001F600\u20ac");
}

// Every code from 1 to 117 must have a name that maps back to the same code. Codes 0 and 118 have
// none, yet a hex word still reaches any byte from 0 to 255.
TEST(KeyPositionNames, EveryCodeHasOneNameThatReadsBack) {
  for (int code = 1; code <= 117; ++code) {
    const std::string_view name = KeyPositionName(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(name.empty()) << code;
    EXPECT_EQ(KeyCodeOfName(name), code) << name;
  }
  EXPECT_TRUE(KeyPositionName(0).empty());
  EXPECT_TRUE(KeyPositionName(118).empty());
  // Aliases a user knows, in any case; raw codes.
  EXPECT_EQ(KeyCodeOfName("num enter"), 85);
  EXPECT_EQ(KeyCodeOfName("Esc"), 38);
  EXPECT_EQ(KeyCodeOfName("\\"), 46);
  EXPECT_EQ(KeyCodeOfName("0x00"), 0);
  EXPECT_EQ(KeyCodeOfName("0xFF"), 255);
  EXPECT_EQ(KeyCodeOfName("0xg1"), std::nullopt);
  EXPECT_EQ(NearestKeyNames("Entr").front(), "Enter");
}

// The parser spins for ever on some bytes that are not UTF-8: a row whose guard fails would
// hang the test until ctest's timeout. The watch names the row and ends the test in seconds.
class SpinWatch {
 public:
  // The thread waits up to 10 s for the destructor. If that time runs out, it prints the row and
  // calls _Exit, which ends the whole test process at once without running destructors, so a
  // spinning read cannot hold the run.
  explicit SpinWatch(std::string what)
      : thread_([this, what = std::move(what)] {
          std::unique_lock<std::mutex> lock(mutex_);
          // Because of the predicate, a spurious wakeup does not count as finishing, and a flag
          // set before the wait starts is still seen.
          if (!woken_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
            std::fprintf(stderr, "%s: the reader did not finish within 10 s: the parser spins\n", what.c_str());
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  // The flag is set under the mutex before notify, so it cannot change between the waiter's
  // predicate check and its sleep. The join ensures the thread is gone before the members it uses
  // are destroyed.
  ~SpinWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    woken_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  // Members are built in the order they are declared. The thread comes last so that the mutex, the
  // condition variable and the flag already exist when its lambda starts running.
  std::thread thread_;
};

// A text the reader must refuse, with the one-based line and column and a part of the message it
// is expected to give.
struct BadText {
  const char* what;
  std::string text;
  int line;
  int column;
  const char* says;
  std::int64_t piece = 0;   // the most bytes a read gives; 0: as many as the parser asks for
};

// Reads `text` in pieces of at most `piece` bytes (all it asks for when 0).
std::optional<TextReadFailure> ReadInPieces(const std::string& text, std::int64_t piece, KeyProfile& profile,
                                            std::vector<MacroEntry>* macros) {
  std::size_t at = 0;
  const TextSource source = [&](char* data, std::int64_t max, QString&) -> std::int64_t {
    // Each read gives the smallest of what the parser asks for, what is left, and the piece size.
    // With piece 3 and a request of 4096, for example, three bytes come back each time until the
    // text ends.
    const std::size_t n = std::min({static_cast<std::size_t>(max), text.size() - at,
                                    piece > 0 ? static_cast<std::size_t>(piece) : text.size()});
    std::memcpy(data, text.data() + at, n);
    at += n;
    return static_cast<std::int64_t>(n);
  };
  return ReadProfileText(source, profile, macros);
}

std::string Profile(const std::string& modes, const std::string& macros = "[]") {
  return "veltrain712: 1\nmodes:\n" + modes + "macros: " + macros + "\n";
}

std::string MacroWithEvents(int n) {
  std::string s = "\n  - name: m\n    events:\n";
  for (int i = 0; i < n; ++i) s += "      - [A, press]\n";
  return s;
}

TEST(TextReader, EveryBrokenRuleIsRefusedAtItsLineAndColumn) {
  const std::string deep = "veltrain712: 1\nmacros: " + std::string(2000, '[') + std::string(2000, ']') + "\n";
  const BadText cases[] = {
      {"an empty file", "", 1, 1, "empty"},
      {"not a mapping", "- 1\n", 1, 1, "expected a profile"},
      {"no format line", "modes: {}\n", 1, 1, "veltrain712: 1\" is missing"},
      {"another version", "veltrain712: 2\n", 1, 14, "version 2"},
      {"broken YAML", "veltrain712: 1\nmodes: {A: {}\n", 3, 1, "not valid YAML"},
      {"a tab in indentation", "veltrain712: 1\nmodes:\n\tA: {}\n", 3, 1, "tab character"},
      // The parser spins on such bytes in a directive: they never reach it.
      {"bytes that are not UTF-8 in a directive", "%\xff\x17", 1, 2, "not UTF-8 text"},
      {"a sequence cut by the end of the file", "%\xda", 1, 2, "not UTF-8 text"},
      {"an overlong sequence", "%\xe0\x86\x8b", 1, 2, "not UTF-8 text"},
      {"an overlong four-byte sequence", "%\xf0\x8f\xbf\xbf", 1, 2, "not UTF-8 text"},
      {"a surrogate", "%\xed\xa0\x80", 1, 2, "not UTF-8 text"},
      {"a code point past U+10FFFF", "%\xf4\x90\x80\x80", 1, 2, "not UTF-8 text"},
      // The parser asks for the last bytes of its first buffer on their own.
      {"a sequence cut by the end of the parser's first buffer", "%" + std::string(4093, 'A') + "\xe2\x82", 1,
       4095, "not UTF-8 text"},
      {"a sequence cut between two reads, its rest not UTF-8", "veltrain712: 1\n# \xf0\x9f\x98(\n", 2, 3,
       "not UTF-8 text", 1},
      {"a sequence cut by the end of a file read in pieces", "%\xe2\x82\xac\xe2\x82", 1, 3, "not UTF-8 text", 3},
      {"bytes that are not UTF-8 in a piece with more after them", "veltrain712: 1\n# \xff and more\n", 2, 3,
       "not UTF-8 text", 4},
      // What comes first in the file is said first, however far ahead the bytes were read.
      {"a broken rule before bytes that are not UTF-8", Profile("  A:\n    1: defualt\n") + "# \xff\n", 4, 8,
       "expected default, macro off, nothing"},
      {"a cut UTF-8 sequence", "veltrain712: 1\nmacros: [\xc3]\n", 2, 10, "not UTF-8 text"},
      {"an unknown member", "veltrain712: 1\nmode: {}\n", 2, 1, "unknown member \"mode\""},
      {"a member twice", "veltrain712: 1\nveltrain712: 1\n", 2, 1, "given twice"},
      {"mode D", Profile("  D: {}\n"), 3, 3, "expected one of A, B, C"},
      {"key 16", Profile("  A:\n    16: default\n"), 4, 5, "a key number, 1 to 15"},
      {"key 0", Profile("  A:\n    0: default\n"), 4, 5, "a key number, 1 to 15"},
      {"a key twice", Profile("  A:\n    1: default\n    1: nothing\n"), 5, 5, "key 1 is given twice"},
      {"an unknown word", Profile("  A:\n    1: defualt\n"), 4, 8, "expected default, macro off, nothing"},
      {"an unknown key name", Profile("  A:\n    1: {key: Entr}\n"), 4, 14, "nearest known names: Enter"},
      {"two assignments", Profile("  A:\n    1: {key: A, mouse: left}\n"), 4, 24, "does one thing"},
      {"no assignment", Profile("  A:\n    1: {label: x}\n"), 4, 8, "what the key does"},
      {"a mouse button 4", Profile("  A:\n    1: {mouse: back}\n"), 4, 16, "left, middle or right"},
      {"an interval past 25.5", Profile("  A:\n    1: {key: A, interval: 25.6}\n"), 4, 27, "0.0 to 25.5"},
      {"an interval in hundredths", Profile("  A:\n    1: {key: A, interval: 0.15}\n"), 4, 27, "steps of 0.1"},
      {"short bytes", Profile("  A:\n    1: {assign: nothing, bytes: \"00\"}\n"), 4, 34, "68 hex digits"},
      {"a code without bytes", Profile("  A:\n    1: {assign_code: 7, label: x}\n"), 4, 8, "needs its bytes"},
      {"a macro not in the library", Profile("  A:\n    1: {macro: Fyre}\n", "\n  - name: Fire\n"), 4, 16,
       "no macro of the library has this name; nearest names: \"Fire\""},
      {"a shared name", Profile("  A:\n    1: {macro: m}\n", "\n  - name: m\n  - name: m\n"), 4, 16,
       "macro_number"},
      {"a macro number past the library", Profile("  A:\n    1: {macro_number: 2}\n", "\n  - name: m\n"), 4, 23,
       "the library holds 1"},
      {"17 events", Profile("", MacroWithEvents(17)), 22, 9, "a 17th event"},
      {"a delay past 6.3", Profile("", "\n  - name: m\n    events: [[A, press, 6.4]]\n"), 5, 25, "0.0 to 6.3"},
      {"a press that is neither", Profile("", "\n  - name: m\n    events: [[A, hold]]\n"), 5, 18, "press or release"},
      {"an event without its key", Profile("", "\n  - name: m\n    events: [[]]\n"), 5, 14, "needs a key"},
      {"an unknown play mode", Profile("", "\n  - name: m\n    play: twice\n"), 5, 11, "a play mode"},
      {"a macro without a name", Profile("", "\n  - play: once\n"), 4, 5, "without a name"},
      {"a name of 300 units", Profile("", "\n  - name: " + std::string(300, 'x') + "\n"), 4, 11,
       "300 UTF-16 units"},
      {"a name that is null", Profile("", "\n  - name: ~\n"), 4, 11, "a macro name in quotes"},
      {"a lone surrogate escaped", Profile("", "\n  - name: \"\\ud800\"\n"), 4, 12, "invalid UTF8 escape"},
      {"bad UTF-16 units", Profile("", "\n  - name_utf16: \"d80\"\n"), 4, 18, "four hex digits"},
      {"a zero unit", Profile("", "\n  - name_utf16: \"0041 0000\"\n"), 4, 18, "0000"},
      {"an alias", "veltrain712: 1\nmodes: &m {}\nmacros: *m\n", 3, 9, "alias"},
      {"an escaped backslash before a line continuation", Profile("", "\n  - name: \"a\\\\\\\n      b\"\n"), 4, 13,
       "write the text on one line"},
      {"the same after CRLF", Profile("", "\r\n  - name: \"a\\\\\\\r\n      b\"\r\n"), 4, 13,
       "write the text on one line"},
      {"a tag that names a function", Profile("  A:\n    1: !!python/name:os.system default\n"), 4, 8,
       "python/name:os.system\"; a profile has none"},
      {"a tag on a mapping", Profile("  A:\n    1: !evil {key: A}\n"), 4, 8, "a tag \"!evil\""},
      {"a tag on a list", Profile("", "!!seq []"), 3, 9, "a profile has none"},
      {"an empty key", "veltrain712: 1\nmodes:\n  A:\n    1: default\n\n\n    4:\n", 7, 5,
       "expected default, macro off, nothing"},
      {"an empty name", Profile("", "\n  - name:\n"), 4, 5, "a macro name in quotes"},
      {"an empty key name", Profile("  A:\n    1: {key: }\n"), 4, 9, "unknown key name \"\""},
      {"two documents", "veltrain712: 1\n---\nveltrain712: 1\n", 2, 1, "second document"},
      {"a deep nesting", deep, 2, 9 + 32, "nesting deeper than 32 levels"},
      {"a deep nesting in JSON", "{\"veltrain712\": 1, \"macros\": " + std::string(2000, '[') + "\n", 1, 30 + 31,
       "nesting deeper than 32 levels"},
      {"a huge scalar", "veltrain712: 1\nmacros:\n  - name: \"" + std::string(8 << 20, 'y') + "\"\n", 3, 11,
       "runs on for more than 65536 bytes"},
  };
  for (const BadText& c : cases) {
    SCOPED_TRACE(c.what);
    // Only bytes that are not UTF-8 can make it spin; the huge rows take their time under sanitizers.
    const QByteArray bytes = QByteArray::fromStdString(c.text);
    // Held in an optional, the watch is destroyed at the end of each iteration, after the read has
    // returned.
    std::optional<SpinWatch> watch;
    if (QString::fromUtf8(bytes).toUtf8() != bytes) watch.emplace(c.what);
    KeyProfile p;
    p.AssignCode[3] = 99;
    const KeyProfile before = p;
    std::vector<MacroEntry> macros(1);
    // Most rows read as much as the parser asks for, while the rows with a piece size cut the text
    // where a UTF-8 sequence is split.
    const auto failed = ReadInPieces(c.text, c.piece, p, &macros);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->line == c.line && failed->column == c.column &&
                failed->message.contains(QString::fromUtf8(c.says)))
        << TextFailureReason(*failed).toStdString();
    // A refused file must leave both the profile and the library exactly as they were before the
    // read.
    EXPECT_EQ(p, before);
    EXPECT_EQ(macros.size(), 1u);
  }
}

// The peak memory of reading `text`, in a child of its own so that nothing else counts, in KiB.
long PeakKiBOfReading(const std::string& text) {
  // The child reads the text and leaves with _exit. Its exit status is 0 only if the reader
  // refused the text, and _exit skips the exit handlers the child inherited from the test process.
  const pid_t pid = fork();
  if (pid == 0) {
    KeyProfile p;
    std::vector<MacroEntry> macros;
    _exit(ReadInPieces(text, 0, p, &macros) ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the peak resident size of the child alone. Returning -1 here, whether fork
  // failed or the child accepted the text, makes the ASSERT_GT below fail.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  // Each of these files is refused.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

TEST(TextReader, HostileFilesAreRefusedWithinBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer's own memory is not the reader's";
#endif
  const std::string brackets(1000000, '[');
  // The cases are, in order: a million nested brackets in YAML, 8 MiB of brackets in JSON, a
  // million nested block sequences written as `- - -`, a quoted name of 8 MiB, and 400000 flow
  // entries that all give key 1.
  const std::string cases[] = {
      "veltrain712: 1\nmacros:\n  - name: m\n    events: " + brackets + std::string(1000000, ']') + "\n",
      "{\"veltrain712\": 1, \"macros\": " + std::string(8 << 20, '[') + "\n",
      "veltrain712: 1\nmacros:\n  - name: m\n    events:\n      " + [] {
        std::string s;
        for (int i = 0; i < 1000000; ++i) s += "- ";
        return s;
      }() + "A\n",
      "veltrain712: 1\nmacros:\n  - name: \"" + std::string(8 << 20, 'y') + "\"\n",
      "veltrain712: 1\nmodes: {A: {" + [] {
        std::string s;
        for (int i = 0; i < 400000; ++i) s += "1: default, ";
        return s;
      }() + "}}\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 70));
    const long peak = PeakKiBOfReading(text);
    ASSERT_GT(peak, 0);
    // The bound is 64 MiB, written in KiB as ru_maxrss reports it.
    EXPECT_LE(peak, 64 * 1024) << "KiB at the peak";
  }
}

// Sequences of every length cut between reads at every place, and across the parser's own
// buffer, read as the whole text does.
TEST(TextReader, TextInPiecesReadsAsAWhole) {
  // The prefix is 15 + 2 + 4077 = 4094 bytes long, so the three bytes of the euro sign sit at
  // offsets 4094 to 4096, across the end of the parser's first buffer. The names that follow hold
  // sequences of two, three and four bytes, up to U+10FFFF.
  const std::string text = "veltrain712: 1\n# " + std::string(4077, '.') +
                           "\xe2\x82\xac\nmacros:\n  - name: \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"\n"
                           "  - name: \xe4\xb8\x80x\xf4\x8f\xbf\xbf\n";
  KeyProfile whole;
  std::vector<MacroEntry> expected;
  ASSERT_FALSE(ReadInPieces(text, 0, whole, &expected));
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(expected[0].name, u"\u00e9\u20ac\U0001F600");
  EXPECT_EQ(expected[1].name, u"\u4e00x\U0010FFFF");
  // Pieces of 1, 2, 3 and 5 bytes split every sequence at each of its inner places. Pieces of 4093
  // bytes put a cut just before the parser's buffer ends.
  for (const std::int64_t piece : {1, 2, 3, 5, 4093}) {
    SCOPED_TRACE(piece);
    KeyProfile p;
    std::vector<MacroEntry> macros;
    const auto failed = ReadInPieces(text, piece, p, &macros);
    ASSERT_FALSE(failed) << TextFailureReason(*failed).toStdString();
    EXPECT_EQ(p, whole);
    EXPECT_EQ(macros, expected);
  }
}

TEST(TextReader, AStreamLargerThanAProfileCanBeIsRefusedWithoutReadingOn) {
  std::int64_t given = 0;
  // Each read gives up to 64 KiB without end. The first read begins with the format line and a
  // `#`, so everything after it is one comment line that breaks no other rule.
  const TextSource endless = [&given](char* data, std::int64_t max, QString&) {
    std::int64_t n = std::min<std::int64_t>(max, 1 << 16);
    if (given == 0 && n >= 16) {
      std::memcpy(data, "veltrain712: 1\n#", 16);
      std::memset(data + 16, 'x', static_cast<std::size_t>(n - 16));
    } else {
      std::memset(data, 'x', static_cast<std::size_t>(n));
    }
    given += n;
    return n;
  };
  // A small limit: the parser grows its buffer in small steps, which is slow under sanitizers.
  constexpr std::int64_t limit = 4 << 20;
  KeyProfile p;
  const auto failed = ReadProfileText(endless, p, nullptr, limit);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->message.contains(QStringLiteral("larger than 4194304 bytes"))) << failed->message.toStdString();
  // The reader may take at most one read of 64 KiB past the limit before it stops asking for more.
  EXPECT_LE(given, limit + (1 << 16));
}

TEST(TextReader, AFailedReadIsSaidAsSuch) {
  // The source fails on its first read and returns -1 with its own error text.
  const TextSource broken = [](char*, std::int64_t, QString& error) -> std::int64_t {
    error = QStringLiteral("Input/output error");
    return -1;
  };
  KeyProfile p;
  const auto failed = ReadProfileText(broken, p, nullptr);
  ASSERT_TRUE(failed);
  // A failed read is marked unreadable, and its message is the source's error passed on unchanged.
  EXPECT_TRUE(failed->unreadable);
  EXPECT_EQ(failed->message, QStringLiteral("Input/output error"));
}

}  // namespace
