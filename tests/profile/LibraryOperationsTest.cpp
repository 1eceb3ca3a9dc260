// Library operations: names compared as stored, moving a macro to the end, capacity.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "profile/LibraryOperations.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileState.h"

using namespace v72;

namespace {

// Sets bytes 0 and 2 to the code, byte 1 to 0x00 and byte 3 to 0xC0, and puts the interval at
// IntervalByte. Different codes therefore give actions that compare unequal.
KeyAction Body(std::uint8_t code, std::uint8_t interval) {
  KeyAction a = EmptyAction();
  a[0] = code, a[1] = 0x00, a[2] = code, a[3] = 0xC0, a[IntervalByte] = interval;
  return a;
}

// Entries get codes 1, 2, 3 and so on in order, so each body differs and tests can tell entries
// apart.
MacroLibrary Library(std::initializer_list<std::u16string> names) {
  MacroLibrary l;
  std::uint8_t code = 1;
  for (const auto& n : names) l.Append(n, Body(code++, 0));
  return l;
}

}  // namespace

// Matching ignores case, including Ä against ä, but a trailing space prevents a match. Both names
// are cut to 255 UTF-16 units first, so longB (255 'X' + 'B') matches longA (255 'x' + 'A'). The
// `except` index is skipped. An empty name, or an empty library, matches nothing.
TEST(FindMacroByName, ComparesWithoutRegardToCaseAfterTheFieldCut) {
  const std::u16string longA = std::u16string(255, u'x') + u"A";
  const std::u16string longB = std::u16string(255, u'X') + u"B";
  const MacroLibrary lib = Library({u"Jump", u"ÄRGER", longA, u"Dash"});
  struct Case {
    std::u16string name;
    std::optional<std::size_t> except;
    std::optional<std::size_t> found;
  };
  const Case cases[] = {
      {u"jump", std::nullopt, 0},
      {u"JUMP", std::nullopt, 0},
      {u"Jump ", std::nullopt, std::nullopt},
      {u"ärger", std::nullopt, 1},
      {longB, std::nullopt, 2},               // equal once both are cut to 255 units
      {u"dash", 3, std::nullopt},             // the entry being edited keeps its own name
      {u"dash", 0, 3},
      {u"Run", std::nullopt, std::nullopt},
      {u"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindMacroByName(lib, c.name, c.except), c.found);
  EXPECT_EQ(FindMacroByName(MacroLibrary{}, u"x"), std::nullopt);
}

// Since AssignMacroBase + 65526 - 1 equals 0xFFFF, the base is 10. With 65525 entries one more may
// be appended; at 65526 no more may be.
TEST(CanAppendMacro, StopsWhereAKeysCodeWouldNoLongerFitSixteenBits) {
  EXPECT_EQ(MaxAssignableMacros, 65526u);
  // Two limits under two names, one in each header: what a file holds, what a key can use.
  EXPECT_EQ(MaxMacroCount, 0xFFFFu);
  EXPECT_LT(MaxAssignableMacros, MaxMacroCount);
  EXPECT_EQ(AssignMacroBase + static_cast<std::int64_t>(MaxAssignableMacros) - 1, 0xFFFF);
  std::vector<MacroEntry> entries(MaxAssignableMacros - 1, MacroEntry{u"m", EmptyAction()});
  MacroLibrary lib;
  lib.AppendAll(std::move(entries));
  EXPECT_TRUE(CanAppendMacro(lib));
  lib.Append(u"last", EmptyAction());
  EXPECT_FALSE(CanAppendMacro(lib));
  EXPECT_TRUE(CanAppendMacro(MacroLibrary{}));
}

// Given a base of 10, codes 10, 11 and 12 refer to library entries A, B and C. Code 1 is a single
// key, not a macro. Each slot's body and display text mirror its entry.
class MoveMacroToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    s.Library = Library({u"A", u"B", u"C"});
    s.Profile.AssignCode[SlotIndex(0, 3)] = 10;   // A
    s.Profile.AssignCode[SlotIndex(2, 3)] = 10;   // A in mode 2
    s.Profile.AssignCode[SlotIndex(0, 4)] = 12;   // C
    s.Profile.AssignCode[SlotIndex(1, 0)] = 11;   // B
    s.Profile.AssignCode[SlotIndex(0, 5)] = 1;    // a single key
    for (int j : {SlotIndex(0, 3), SlotIndex(2, 3)}) s.Profile.keySlots[j] = {Body(1, 0), u"A"};
    s.Profile.keySlots[SlotIndex(0, 4)] = {Body(3, 0), u"C"};
    s.Profile.keySlots[SlotIndex(1, 0)] = {Body(2, 0), u"B"};
  }
  ProfileState s;
};

// Moving index 0 returns its new index, 2. A's keys take code 12 and the edited body and name. B
// drops from 11 to 10 and C from 12 to 11, but C's slot body and text stay the same. Code 1 is
// untouched, and ModifiedLevel becomes KeyChangedLevel.
TEST_F(MoveMacroToEndTest, RewritesEveryKeyThatUsedItAndRenumbersTheRest) {
  const KeyAction edited = Body(9, 7);
  EXPECT_EQ(MoveMacroToEnd(s, 0, u"A2", edited), 2u);

  ASSERT_EQ(s.Library.Count(), 3u);
  EXPECT_EQ(s.Library.At(0).name, u"B");
  EXPECT_EQ(s.Library.At(1).name, u"C");
  EXPECT_EQ(s.Library.At(2), (MacroEntry{u"A2", edited}));
  for (int j : {SlotIndex(0, 3), SlotIndex(2, 3)}) {
    EXPECT_EQ(s.Profile.AssignCode[j], 12) << j;
    EXPECT_EQ(s.Profile.keySlots[j], (KeySlot{edited, u"A2"})) << j;
  }
  EXPECT_EQ(s.Profile.AssignCode[SlotIndex(0, 4)], 11);
  EXPECT_EQ(s.Profile.keySlots[SlotIndex(0, 4)], (KeySlot{Body(3, 0), u"C"}));
  EXPECT_EQ(s.Profile.AssignCode[SlotIndex(1, 0)], 10);
  EXPECT_EQ(s.Profile.AssignCode[SlotIndex(0, 5)], 1);
  EXPECT_EQ(s.ModifiedLevel, KeyChangedLevel);
}

// The last entry stays last, so the order and C's code 12 are unchanged.
TEST_F(MoveMacroToEndTest, TheLastMacroKeepsTheOrder) {
  EXPECT_EQ(MoveMacroToEnd(s, 2, u"C", Body(3, 0)), 2u);
  EXPECT_EQ(s.Library, Library({u"A", u"B", u"C"}));
  EXPECT_EQ(s.Profile.AssignCode[SlotIndex(0, 4)], 12);
  EXPECT_EQ(s.Profile.keySlots[SlotIndex(0, 4)].displayText, u"C");
}

// A 300-unit name is stored cut to 255, and the key displays the stored name.
TEST_F(MoveMacroToEndTest, KeysShowTheNameAsStored) {
  const std::u16string longName(300, u'n');
  ASSERT_EQ(MoveMacroToEnd(s, 1, longName, Body(2, 0)), 2u);
  EXPECT_EQ(s.Library.At(2).name.size(), 255u);
  EXPECT_EQ(s.Profile.keySlots[SlotIndex(1, 0)].displayText, s.Library.At(2).name);
}

// Index 3 is past the three entries, so the call returns nullopt and the profile, library and
// ModifiedLevel all stay as they were.
TEST_F(MoveMacroToEndTest, NoSuchEntryChangesNothing) {
  const ProfileState before = s;
  EXPECT_EQ(MoveMacroToEnd(s, 3, u"X", Body(1, 0)), std::nullopt);
  EXPECT_EQ(s.Profile, before.Profile);
  EXPECT_EQ(s.Library, before.Library);
  EXPECT_EQ(s.ModifiedLevel, before.ModifiedLevel);
}

// A file may hold 65535 macros; a key can refer to the first 65526 (codes up to 0xFFFF).
TEST(MoveMacroToEnd, StaysWithinWhatAKeysCodeCanName) {
  // The counts are 65526, 65527 and 65535. With 65526 entries, entry 0 moves to index 65525, whose
  // code is 10 + 65525 = 0xFFFF. Any larger count would need a code above 16 bits, so the move is
  // refused and nothing changes.
  for (const std::size_t count : {MaxAssignableMacros, MaxAssignableMacros + 1, std::size_t{0xFFFF}}) {
    ProfileState s;
    s.Library.AppendAll(std::vector<MacroEntry>(count, MacroEntry{u"m", EmptyAction()}));
    s.Profile.AssignCode[SlotIndex(0, 1)] = 10;
    const bool fits = count <= MaxAssignableMacros;
    EXPECT_EQ(CanMoveMacroToEnd(s.Library), fits) << count;
    const ProfileState before = s;
    const std::optional<std::size_t> t = MoveMacroToEnd(s, 0, u"moved", Body(4, 0));
    if (fits) {
      EXPECT_EQ(t, count - 1);
      EXPECT_EQ(s.Profile.AssignCode[SlotIndex(0, 1)], 0xFFFF);
    } else {
      EXPECT_EQ(t, std::nullopt) << count;
      EXPECT_EQ(s.Profile, before.Profile) << count;
      EXPECT_EQ(s.Library, before.Library) << count;
    }
  }
}

// Both the full-library message and the refused-move message must state the count held, the
// first-65526 limit, and that deleting macros makes room.
TEST(LibraryMessages, SayHowManyMacrosTheLibraryHoldsAndThatDeletingMakesRoom) {
  for (const std::u16string& text : {LibraryFullText(65535), MoveRefusedText(65535)}) {
    EXPECT_NE(text.find(u"holds 65535 macros"), std::u16string::npos);
    EXPECT_NE(text.find(u"first 65526"), std::u16string::npos);
    EXPECT_NE(text.find(u"Deleting macros makes room"), std::u16string::npos);
  }
}
