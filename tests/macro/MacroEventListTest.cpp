// The macro editor's event list: edits move whole events, line i stays byte i.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "macro/KeyCodes.h"
#include "profile/KeyProfile.h"
#include "macro/MacroEncoding.h"
#include "macro/MacroEventList.h"

using namespace v72;

namespace {

// A list of events named by their code's key (A = 1, B = 2, ...), loaded as the editor loads
// a stored macro.
MacroEventList ListOf(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> events) {
  KeyAction a = EmptyAction();
  std::size_t i = 0;
  for (auto [code, flags] : events) {
    a[i++] = code;
    a[i++] = flags;
  }
  MacroEventList list;
  // Going through DecodeForEditing means unnamed codes would be dropped here just as in the
  // editor.
  list.Load(DecodeForEditing(a));
  return list;
}

// A↓0.1 A↑0.2 B↓0.3 B↑0.4, the last marked.
MacroEventList Abab() { return ListOf({{1, 0x01}, {1, 0x82}, {2, 0x03}, {2, 0xC4}}); }

// All 16 slots: A..H pressed and released, the last marked.
MacroEventList Full() {
  return ListOf({{1, 0}, {1, 0x80}, {2, 0}, {2, 0x80}, {3, 0}, {3, 0x80}, {4, 0}, {4, 0x80},
                 {5, 0}, {5, 0x80}, {6, 0}, {6, 0x80}, {7, 0}, {7, 0x80}, {8, 0}, {8, 0xC0}});
}

// Copies the whole event area, zero tail included, so comparisons also prove that unused bytes
// were cleared.
std::vector<std::uint8_t> Bytes(const MacroEventList& l) { return {l.Events().begin(), l.Events().end()}; }

// Extends an expected head with zeros to EventBytes so it can be compared with Bytes.
std::vector<std::uint8_t> Padded(std::initializer_list<std::uint8_t> head) {
  std::vector<std::uint8_t> v(head);
  v.resize(EventBytes, 0);
  return v;
}

// Checks the list's invariant: an even line count; each event line rebuilt from code byte i and
// flags byte i+1; each delay line from flags byte i+1; every byte past the listed lines zero.
// KeyNameOfCode is dereferenced, so every listed code must have a name.
void ExpectLinesMatchBytes(const MacroEventList& l) {
  ASSERT_EQ(l.LineCount() % 2, 0u);
  for (std::size_t i = 0; i + 1 < l.LineCount(); i += 2) {
    EXPECT_EQ(l.Lines()[i], EventLineText(*KeyNameOfCode(l.Events()[i]), l.Events()[i + 1])) << i;
    EXPECT_EQ(l.Lines()[i + 1], DelayLineText(l.Events()[i + 1])) << i;
  }
  for (std::size_t i = l.LineCount(); i < EventBytes; ++i) EXPECT_EQ(l.Events()[i], 0) << i;
}

enum class Op { Up, Down, Delete, SetDelay, Insert };

// selected is the line index passed to the edit. newSelection is what MoveUp or MoveDown return,
// nullopt when nothing moved. bytes is the whole expected event area, and list builds the starting
// list, Abab unless given.
struct EditCase {
  const char* name;
  Op op;
  int selected;
  std::optional<std::size_t> newSelection;   // Up and Down
  bool changed;
  std::vector<std::uint8_t> bytes;
  MacroEventList (*list)() = Abab;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EventListEdits : public testing::TestWithParam<EditCase> {};

// changed comes from the returned optional for moves, the bool for Delete and SetDelay, and
// Inserted for Insert. SetDelay always writes 6.3 s and Insert always adds key C with code 3.
TEST_P(EventListEdits, ActOnWholeEvents) {
  const EditCase& c = GetParam();
  MacroEventList l = c.list();
  bool changed = false;
  switch (c.op) {
    case Op::Up: {
      const auto sel = l.MoveUp(c.selected);
      EXPECT_EQ(sel, c.newSelection);
      changed = sel.has_value();
      break;
    }
    case Op::Down: {
      const auto sel = l.MoveDown(c.selected);
      EXPECT_EQ(sel, c.newSelection);
      changed = sel.has_value();
      break;
    }
    case Op::Delete: changed = l.Delete(c.selected); break;
    case Op::SetDelay: changed = l.SetDelay(c.selected, 6.3); break;
    case Op::Insert: changed = l.Insert(c.selected, u"C", 3) == InsertResult::Inserted; break;
  }
  EXPECT_EQ(changed, c.changed);
  EXPECT_EQ(Bytes(l), c.bytes);
  ExpectLinesMatchBytes(l);
}

INSTANTIATE_TEST_SUITE_P(
    MacroEventList, EventListEdits,
    testing::Values(
        EditCase{"UpMovesTheEventWithItsDelay", Op::Up, 2, 0, true, Padded({1, 0x82, 1, 0x01, 2, 0x03, 2, 0xC4})},
        EditCase{"UpFromADelayLineMovesItsEvent", Op::Up, 3, 0, true, Padded({1, 0x82, 1, 0x01, 2, 0x03, 2, 0xC4})},
        EditCase{"UpOfTheFirstEventDoesNothing", Op::Up, 1, std::nullopt, false,
                 Padded({1, 0x01, 1, 0x82, 2, 0x03, 2, 0xC4})},
        EditCase{"DownMovesTheEventWithItsDelay", Op::Down, 4, 6, true, Padded({1, 0x01, 1, 0x82, 2, 0xC4, 2, 0x03})},
        EditCase{"DownFromADelayLineMovesItsEvent", Op::Down, 1, 2, true,
                 Padded({1, 0x82, 1, 0x01, 2, 0x03, 2, 0xC4})},
        EditCase{"DownOfTheLastEventDoesNothing", Op::Down, 7, std::nullopt, false,
                 Padded({1, 0x01, 1, 0x82, 2, 0x03, 2, 0xC4})},
        EditCase{"DeleteRemovesTheEventAndZeroesTheTail", Op::Delete, 2, std::nullopt, true,
                 Padded({1, 0x01, 2, 0x03, 2, 0xC4})},
        EditCase{"DeleteFromADelayLineRemovesItsEvent", Op::Delete, 5, std::nullopt, true,
                 Padded({1, 0x01, 1, 0x82, 2, 0xC4})},
        EditCase{"DeleteOnAFullListZeroesTheLastSlot", Op::Delete, 0, std::nullopt, true,
                 {1, 0x80, 2, 0, 2, 0x80, 3, 0, 3, 0x80, 4, 0, 4, 0x80, 5, 0, 5, 0x80, 6, 0, 6, 0x80, 7, 0,
                  7, 0x80, 8, 0, 8, 0xC0, 0, 0},
                 Full},
        EditCase{"DeleteWithoutSelectionDoesNothing", Op::Delete, -1, std::nullopt, false,
                 Padded({1, 0x01, 1, 0x82, 2, 0x03, 2, 0xC4})},
        EditCase{"DelayEditKeepsReleaseAndLastBits", Op::SetDelay, 7, std::nullopt, true,
                 Padded({1, 0x01, 1, 0x82, 2, 0x03, 2, 0xFF})},
        EditCase{"DelayEditOnAnEventLineWritesNothing", Op::SetDelay, 6, std::nullopt, false,
                 Padded({1, 0x01, 1, 0x82, 2, 0x03, 2, 0xC4})},
        EditCase{"InsertPutsPressAndReleaseBeforeTheEvent", Op::Insert, 2, std::nullopt, true,
                 Padded({1, 0x01, 3, 0x00, 3, 0x80, 1, 0x82, 2, 0x03, 2, 0xC4})},
        EditCase{"InsertFromADelayLineGoesBeforeItsEvent", Op::Insert, 1, std::nullopt, true,
                 Padded({3, 0x00, 3, 0x80, 1, 0x01, 1, 0x82, 2, 0x03, 2, 0xC4})}),
    [](const testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

// Insert refuses an empty list, a selection of -1 or past the last line (8 of 8 lines), a code of
// 0, and a list without room for two more events.
TEST(MacroEventList, InsertNeedsAListASelectionASendableKeyAndRoom) {
  MacroEventList empty;
  EXPECT_EQ(empty.Insert(0, u"C", 3), InsertResult::EmptyList);

  MacroEventList l = Abab();
  EXPECT_EQ(l.Insert(-1, u"C", 3), InsertResult::NoSelection);
  EXPECT_EQ(l.Insert(8, u"C", 3), InsertResult::NoSelection);
  EXPECT_EQ(l.Insert(0, u"Num =", 0), InsertResult::NotSendable);

  // 14 events (28 lines) take one more key; 15 events (30 lines) do not.
  MacroEventList fourteen = ListOf({{1, 0}, {1, 0x80}, {2, 0}, {2, 0x80}, {3, 0}, {3, 0x80}, {4, 0}, {4, 0x80},
                                    {5, 0}, {5, 0x80}, {6, 0}, {6, 0x80}, {7, 0}, {7, 0xC0}});
  ASSERT_EQ(fourteen.LineCount(), 28u);
  EXPECT_EQ(fourteen.Insert(26, u"H", 8), InsertResult::Inserted);
  EXPECT_EQ(fourteen.LineCount(), 32u);
  EXPECT_EQ(fourteen.Events()[26], 8);
  EXPECT_EQ(fourteen.Events()[29], 0x80);
  EXPECT_EQ(fourteen.Events()[30], 7);
  EXPECT_EQ(fourteen.Events()[31], 0xC0);
  ExpectLinesMatchBytes(fourteen);

  MacroEventList fifteen = ListOf({{1, 0}, {1, 0x80}, {2, 0}, {2, 0x80}, {3, 0}, {3, 0x80}, {4, 0}, {4, 0x80},
                                   {5, 0}, {5, 0x80}, {6, 0}, {6, 0x80}, {7, 0}, {7, 0x80}, {8, 0xC0}});
  // A refused insert must leave both the bytes and the line count untouched.
  const auto before = Bytes(fifteen);
  EXPECT_EQ(fifteen.Insert(0, u"I", 9), InsertResult::Full);
  EXPECT_EQ(Bytes(fifteen), before);
  EXPECT_EQ(fifteen.LineCount(), 30u);
}

// The optional words choose the new event text; inserted events get a zero delay, so both delay
// lines read "0.0".
TEST(MacroEventList, InsertedLinesUseTheLanguageWords) {
  MacroEventList l = Abab();
  ASSERT_EQ(l.Insert(0, u"C", 3, EventWords{u"ab", u"auf"}), InsertResult::Inserted);
  EXPECT_EQ(std::vector<std::u16string>(l.Lines().begin(), l.Lines().begin() + 4),
            (std::vector<std::u16string>{u"C  ab", u"0.0", u"C  auf", u"0.0"}));
}

// Deleting through the delay line (index 1) removes the single event, and the area returns to all
// zero.
TEST(MacroEventList, DeletingTheOnlyEventEmptiesListAndArea) {
  MacroEventList l = ListOf({{1, 0xC5}});
  ASSERT_EQ(l.LineCount(), 2u);
  EXPECT_TRUE(l.Delete(1));
  EXPECT_TRUE(l.Empty());
  EXPECT_EQ(l.Events(), EventArea{});
}

TEST(MacroEventList, DelayLinesAndReleaseLinesAreToldApart) {
  const MacroEventList l = Abab();
  EXPECT_EQ(l.DelayTenthsAt(3), 2);
  EXPECT_EQ(l.DelayTenthsAt(7), 4);
  EXPECT_EQ(l.DelayTenthsAt(2), std::nullopt);
  EXPECT_EQ(l.DelayTenthsAt(9), std::nullopt);
  EXPECT_EQ(l.DelayTenthsAt(-1), std::nullopt);
  const std::vector<bool> release = {false, false, true, false, false, false, true, false};
  for (std::size_t i = 0; i < release.size(); ++i) EXPECT_EQ(l.IsReleaseLine(i), release[i]) << i;
}

// The list keeps the loaded bytes, stale last bits included; FinalisedEvents clears that bit
// everywhere except on the last listed event, so 0x84 becomes 0xC4. An empty list gives all zeros.
TEST(MacroEventList, FinalisedEventsMarkOnlyTheLastListedEvent) {
  MacroEventList l = ListOf({{1, 0x41}, {1, 0xC2}, {2, 0x43}, {2, 0x84}});
  EXPECT_EQ(Bytes(l), Padded({1, 0x41, 1, 0xC2, 2, 0x43, 2, 0x84}));
  const EventArea f = l.FinalisedEvents();
  EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.end()), Padded({1, 0x01, 1, 0x82, 2, 0x03, 2, 0xC4}));
  MacroEventList none;
  EXPECT_EQ(none.FinalisedEvents(), EventArea{});
}

// While recording, AppendLine adds text and SetByte writes the byte at the same index. An odd line
// count blocks Delete and Insert, CloseLastEvent appends the missing "0.0" delay line, and a
// second call adds nothing once the count is even.
TEST(MacroEventList, AnUnfinishedRecordingIsNotEditedAndClosesWithItsDelayLine) {
  MacroEventList l;
  l.AppendLine(u"A  press");
  l.SetByte(0, 1);
  EXPECT_FALSE(l.Delete(0));
  EXPECT_EQ(l.Insert(0, u"C", 3), InsertResult::NoSelection);
  l.CloseLastEvent();
  EXPECT_EQ(l.Lines(), (std::vector<std::u16string>{u"A  press", u"0.0"}));
  l.CloseLastEvent();
  EXPECT_EQ(l.LineCount(), 2u);
}

}  // namespace

namespace {

struct ControlsCase {
  const char* name;
  int selected;
  LineControls controls;
};

void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.name; }

class EventListControls : public testing::TestWithParam<ControlsCase> {};

// Event lines set the first four fields and delay lines only the fifth, with the sixth carrying
// the delay in tenths; the fourth field is insert, as the empty-list case shows.
constexpr LineControls OnEvent{true, true, true, true, false, 0};
constexpr LineControls Nothing{};
LineControls OnDelay(int tenths) { return {false, false, false, false, true, tenths}; }

TEST_P(EventListControls, FollowTheSelectedLine) {
  const ControlsCase& c = GetParam();
  // Abab has 8 lines, so -1 and 8 both fall outside it and get every control off.
  EXPECT_EQ(Abab().ControlsFor(c.selected), c.controls);
}

// A↓0.1 A↑0.2 B↓0.3 B↑0.4: each line, and no line.
INSTANTIATE_TEST_SUITE_P(
    MacroEventList, EventListControls,
    testing::Values(ControlsCase{"FirstPress", 0, OnEvent}, ControlsCase{"FirstDelay", 1, OnDelay(1)},
                    ControlsCase{"Release", 2, OnEvent}, ControlsCase{"ReleaseDelay", 3, OnDelay(2)},
                    ControlsCase{"SecondPress", 4, OnEvent}, ControlsCase{"SecondDelay", 5, OnDelay(3)},
                    ControlsCase{"LastEvent", 6, OnEvent}, ControlsCase{"LastDelay", 7, OnDelay(4)},
                    ControlsCase{"NoSelection", -1, Nothing}, ControlsCase{"PastTheEnd", 8, Nothing}),
    [](const testing::TestParamInfo<ControlsCase>& i) { return std::string(i.param.name); });

TEST(MacroEventList, EmptyListTakesOnlyAnInsertAndAnUnfinishedOneNothing) {
  // An empty list offers only insert, while an unfinished recording with an odd line count offers
  // nothing at all.
  EXPECT_EQ(MacroEventList{}.ControlsFor(-1), (LineControls{false, false, false, true, false, 0}));
  MacroEventList recording;
  recording.AppendLine(u"A  press");
  recording.SetByte(0, 1);
  EXPECT_EQ(recording.ControlsFor(0), Nothing);
}

}  // namespace

namespace {

// Insert adds two events: it is offered while 14 events leave room, not with 15 or 16.
TEST(MacroEventList, InsertIsOfferedOnlyWhileAKeyFits) {
  // Lists are built with AppendLine and SetByte rather than Load, using code 1 with alternating
  // press and release flags. Remove is expected at every size; insert is expected only at 14
  // events.
  const std::pair<std::size_t, bool> cases[] = {{14, true}, {15, false}, {16, false}};
  for (const auto& [events, offered] : cases) {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> bytes;
    for (std::size_t i = 0; i < events; ++i) bytes.push_back({1, static_cast<std::uint8_t>(i % 2 ? 0x80 : 0)});
    MacroEventList l;
    for (const auto& [code, flags] : bytes) {
      l.AppendLine(u"A  press");
      l.SetByte(l.LineCount() - 1, code);
      l.AppendLine(u"0.0");
      l.SetByte(l.LineCount() - 1, flags);
    }
    ASSERT_EQ(l.LineCount(), 2 * events);
    EXPECT_EQ(l.ControlsFor(0).insert, offered) << events << " events";
    EXPECT_TRUE(l.ControlsFor(0).remove) << events << " events";
  }
}

}  // namespace
