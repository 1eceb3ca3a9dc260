// The timeline's model: macros built byte by byte from the event layout (code, then flags:
// release 0x80, last 0x40, delay in tenths) become bars on rows at the times their delays give;
// a drag on a bar's end changes the one delay before that end; the timeline describes itself.

#include <gtest/gtest.h>

#include <QString>

#include "macro/KeyCodes.h"
#include "macro/MacroTimeline.h"

using namespace v72;

namespace {

// Device codes as they sit in each event's code byte; LMouse gets its name from Name below, every
// other code from KeyNameOfCode.
constexpr std::uint8_t A = 1, B = 2, C = 3, LCtrl = 99, LShift = 100, LMouse = 115;
// Flag bits of an event's second byte; the six low bits left over hold the delay after the event
// in tenths, so 63 (6.3 s) is the largest delay.
constexpr std::uint8_t Up = 0x80, Last = 0x40;

// Goes through QString so gtest compares and prints row names and descriptions as UTF-8 text.
std::string Utf8(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// The name lookup handed to BuildTimeline: the mouse button is named here, any other code goes to
// KeyNameOfCode and falls back to "?" when that gives nothing.
std::u16string Name(std::uint8_t code) {
  if (code == LMouse) return u"L-Mouse";
  return KeyNameOfCode(code).value_or(u"?");
}

struct Built {
  EventArea events{};
  std::size_t count = 0;
};
// Writes each (code, flags) pair at bytes 2n and 2n+1 of a zeroed event area and counts the pairs;
// every byte after the last pair stays zero.
Built Events(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> list) {
  Built b;
  for (const auto& [code, flags] : list) {
    b.events[2 * b.count] = code;
    b.events[2 * b.count + 1] = flags;
    ++b.count;
  }
  return b;
}

// One expectation: the event bytes and play settings fed to BuildTimeline, then the rows, bars,
// total length in tenths and repeat flag it should give back.
struct Case {
  const char* what;
  Built macro;
  std::uint8_t kind;
  std::uint8_t interval;
  std::vector<std::string> rows;   // names, top to bottom
  // Each bar reads {code, row, start, length, press event, release event, kind}, with times in
  // tenths; -1 marks a press or release the bar lacks.
  std::vector<TimelineBar> bars;
  int length;
  bool repeats;
};

const BarKind K = BarKind::Key, M = BarKind::Modifier, Mouse = BarKind::MouseButton;

// An event happens at the sum of the delays before it, and the length adds every delay, the last
// event's too. In the Shift case A presses at 0, Shift at 2, A releases at 2+2=4, B presses at
// 4+3=7 and releases at 8, Shift releases at 9. So A's bar is 0..4 and Shift's starts at 2 with
// length 7.
std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"one tap", Events({{A, 4}, {A, Up | Last | 1}}), PlayOnce, 0, {"A"}, {{A, 0, 0, 4, 0, 1, K}}, 5, false},
      {"a chord: Ctrl+C",
       Events({{LCtrl, 0}, {C, 2}, {C, Up | 1}, {LCtrl, Up | Last}}),
       PlayOnce, 0, {"Left Ctrl", "C"}, {{LCtrl, 0, 0, 3, 0, 3, M}, {C, 1, 0, 2, 1, 2, K}}, 3, false},
      {"a modifier held across keys, on top though it came second",
       Events({{A, 2}, {LShift, 2}, {A, Up | 3}, {B, 1}, {B, Up | 1}, {LShift, Up | Last}}),
       PlayOnce, 0, {"Left Shift", "A", "B"},
       {{A, 1, 0, 4, 0, 2, K}, {LShift, 0, 2, 7, 1, 5, M}, {B, 2, 7, 1, 3, 4, K}}, 9, false},
      {"a key never released runs open to the end",
       Events({{A, 3}, {A, Up | 1}, {B, Last | 2}}),
       PlayOnce, 0, {"A", "B"}, {{A, 0, 0, 3, 0, 1, K}, {B, 1, 4, 2, 2, -1, K}}, 6, false},
      {"a release nothing pressed",
       Events({{A, Up | 2}, {B, 1}, {B, Up | Last}}),
       PlayOnce, 0, {"A", "B"}, {{A, 0, 0, 0, -1, 0, K}, {B, 1, 2, 1, 1, 2, K}}, 3, false},
      {"a mouse button", Events({{LMouse, 1}, {LMouse, Up | Last}}), PlayOnce, 0, {"L-Mouse"},
       {{LMouse, 0, 0, 1, 0, 1, Mouse}}, 1, false},
      {"the same key twice keeps one row", Events({{A, 1}, {A, Up | 1}, {A, 2}, {A, Up | Last}}), PlayOnce, 0,
       {"A"}, {{A, 0, 0, 1, 0, 1, K}, {A, 0, 2, 2, 2, 3, K}}, 4, false},
      {"repeat while down shows its interval", Events({{A, 4}, {A, Up | Last | 1}}), RepeatWhileDown, 15, {"A"},
       {{A, 0, 0, 4, 0, 1, K}}, 5, true},
      {"repeat until pressed again", Events({{A, 4}, {A, Up | Last | 1}}), RepeatUntilPressed, 255, {"A"},
       {{A, 0, 0, 4, 0, 1, K}}, 5, true},
      {"a single key's kind plays once", Events({{A, 0}, {A, Up | Last}}), SingleKeyKind, 9, {"A"},
       {{A, 0, 0, 0, 0, 1, K}}, 0, false},
      {"the empty macro", Events({}), PlayOnce, 0, {}, {}, 0, false},
  };
  // Sixteen events: eight keys tapped, the longest delays.
  Case sixteen{"16 events", {}, PlayOnce, 0, {}, {}, 0, false};
  // Each key takes four bytes, press then release, both delayed 63. Key k presses at 126k tenths
  // and is held for 63, and only the eighth key's release carries Last.
  for (std::uint8_t k = 0; k < 8; ++k) {
    const std::uint8_t code = static_cast<std::uint8_t>(A + k);
    sixteen.macro.events[4 * k] = code;
    sixteen.macro.events[4 * k + 1] = 63;
    sixteen.macro.events[4 * k + 2] = code;
    sixteen.macro.events[4 * k + 3] = Up | 63 | (k == 7 ? Last : 0);
    sixteen.rows.push_back(std::string(1, static_cast<char>('A' + k)));
    sixteen.bars.push_back({code, k, 126 * k, 63, 2 * k, 2 * k + 1, K});
  }
  // The bytes were written directly rather than through Events, so the count is set here.
  sixteen.macro.count = 16;
  // Sixteen delays of 63 tenths each: 1008.
  sixteen.length = 16 * 63;
  cases.push_back(sixteen);
  return cases;
}

TEST(MacroTimeline, BarsRowsStartsAndLengths) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const MacroTimeline t = BuildTimeline(c.macro.events, c.macro.count, c.kind, c.interval, Name);
    std::vector<std::string> rows;
    for (const TimelineRow& r : t.rows) rows.push_back(Utf8(r.name));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(t.bars, c.bars);
    EXPECT_EQ(t.length, c.length);
    EXPECT_EQ(t.repeats, c.repeats);
    EXPECT_EQ(t.interval, c.interval);
    // One time per event.
    ASSERT_EQ(t.eventTimes.size(), c.macro.count);
    // Every event belongs to the bar it starts or ends, both ways.
    for (std::size_t e = 0; e < c.macro.count; ++e) {
      const std::optional<std::size_t> bar = t.BarOfLine(static_cast<int>(2 * e));
      ASSERT_TRUE(bar.has_value()) << e;
      EXPECT_EQ(t.BarOfLine(static_cast<int>(2 * e + 1)), bar) << "a delay line goes with its event";
      const TimelineBar& b = t.bars[*bar];
      EXPECT_TRUE(b.pressEvent == static_cast<int>(e) || b.releaseEvent == static_cast<int>(e));
    }
    // For every bar, LineOfBar must give a line that BarOfLine maps back to that same bar.
    for (std::size_t i = 0; i < t.bars.size(); ++i) EXPECT_EQ(t.BarOfLine(t.LineOfBar(i)), i);
  }
}

TEST(MacroTimeline, NoLineNoBar) {
  const Built m = Events({{A, 4}, {A, Up | Last | 1}});
  const MacroTimeline t = BuildTimeline(m.events, m.count, PlayOnce, 0, Name);
  EXPECT_EQ(t.BarOfLine(-1), std::nullopt);
  EXPECT_EQ(t.BarOfLine(4), std::nullopt);
}

TEST(MacroTimeline, ADragChangesTheOneDelayBeforeTheEndInTenthsWithinRange) {
  // A held from 0.0 to 0.4, L-Shift from 0.2 to 0.9, B from 0.7 to 0.8.
  const Built m = Events({{A, 2}, {LShift, 2}, {A, Up | 3}, {B, 1}, {B, Up | 1}, {LShift, Up | Last}});
  const MacroTimeline t = BuildTimeline(m.events, m.count, PlayOnce, 0, Name);
  struct DragCase {
    const char* what;
    std::size_t bar;
    BarEnd end;
    int delta;
    std::optional<DelayChange> change;
  };
  // DelayChange holds the flags byte to change, 2 × event + 1 for the event just before the
  // dragged end, and the new delay in tenths, clamped to 0..63. A's end is its release, event 2,
  // so the delay is event 1's in byte 3: 2 + 3 = 5. Shift's end is event 5, and event 4's delay in
  // byte 9 is 1; 1 + 100 clamps to 63.
  const DragCase cases[] = {
      {"A's end later: the delay after L-Shift's press", 0, BarEnd::End, 3, DelayChange{3, 5}},
      {"A's end earlier", 0, BarEnd::End, -1, DelayChange{3, 1}},
      {"A's end earlier than it can go stops at 0.0", 0, BarEnd::End, -9, DelayChange{3, 0}},
      {"L-Shift's start: the delay after A's press", 1, BarEnd::Start, 1, DelayChange{1, 3}},
      {"L-Shift's end beyond 6.3 s stops there", 1, BarEnd::End, 100, DelayChange{9, 63}},
      {"B's start", 2, BarEnd::Start, 2, DelayChange{5, 5}},
      {"A's start is the macro's start", 0, BarEnd::Start, 2, std::nullopt},
      {"no such bar", 7, BarEnd::End, 1, std::nullopt},
  };
  // Bars follow press order: 0 is A, 1 is L-Shift, 2 is B.
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DragChange(t, m.events, c.bar, c.end, c.delta), c.change);
  }
  // An open bar's end has no release to move.
  const Built open = Events({{A, 3}, {A, Up | 1}, {B, Last | 2}});
  const MacroTimeline o = BuildTimeline(open.events, open.count, PlayOnce, 0, Name);
  // B's bar has no release, so its end has nothing to drag. Its start is event 2, whose preceding
  // delay sits in byte 3 (A's release, 1) and becomes 2.
  EXPECT_EQ(DragChange(o, open.events, 1, BarEnd::End, 1), std::nullopt);
  EXPECT_EQ(DragChange(o, open.events, 1, BarEnd::Start, 1), (DelayChange{3, 2}));
}

TEST(MacroTimeline, DescribesItselfInWords) {
  const Built m = Events({{A, 2}, {LShift, 2}, {A, Up | 3}, {B, 1}, {B, Up | 1}, {LShift, Up | Last}});
  // Bars in press order, joined by "; ", with seconds given to one decimal.
  EXPECT_EQ(Utf8(DescribeTimeline(BuildTimeline(m.events, m.count, PlayOnce, 0, Name))),
            "A held 0.4 s from 0.0 s; Left Shift held 0.7 s from 0.2 s; B held 0.1 s from 0.7 s");
  // B's release at 0 has no press, the mouse button presses at 1 and releases at 1+2=3, and A
  // presses at 4 and has no release; an interval of 15 reads as 1.5 s.
  const Built odd = Events({{B, Up | 1}, {LMouse, 2}, {LMouse, Up | 1}, {A, Last}});
  EXPECT_EQ(Utf8(DescribeTimeline(BuildTimeline(odd.events, odd.count, RepeatWhileDown, 15, Name))),
            "B released at 0.0 s without a press; L-Mouse (mouse button) held 0.2 s from 0.1 s; "
            "A pressed at 0.4 s and never released; plays again after 1.5 s");
  // The pack's words, with its own order of the values.
  TimelineWords words;
  // The pack's template may reorder the placeholders: %1 is the name, %2 the time held and %3 the
  // start, as the expected text shows.
  words.held = u"%3 s: %1 %2 s";
  // Bar 0 is A, held 4 tenths from 0. FillIn below fills each placeholder once, so a value that
  // reads "%2" is not filled in again.
  EXPECT_EQ(Utf8(DescribeBar(BuildTimeline(m.events, m.count, PlayOnce, 0, Name), 0, words)), "0.0 s: A 0.4 s");
  // A name holding "%2" stays as it is.
  EXPECT_EQ(Utf8(FillIn(u"%1 held %2", {u"%2", u"x"})), "%2 held x");
}

}  // namespace
