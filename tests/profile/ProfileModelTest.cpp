/*
 * Checks the in-memory profile model: a fresh ProfileState, writes to the current slot, how
 * FieldText cuts texts, macro removal and its effect on codes, Reset, and the default key table.
 * Slots are indexed mode by mode, 15 keys per mode. The current mode and key are clamped into
 * range, so no write lands outside the 45 slots. Codes from 10 up name library entries by index,
 * which is why removing an entry renumbers the codes after it.
 */
#include <gtest/gtest.h>

#include "profile/DefaultKeys.h"
#include "profile/ProfileState.h"
#include "profile/ProfileText.h"

using namespace v72;

TEST(ProfileModel, FreshProfileHas45EmptyNormalSlotsAndZeroCodes) {
  const ProfileState s;
  for (const KeySlot& slot : s.Profile.keySlots) {
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(slot.action[i], 0);
    // In an empty action, byte 32 is 0xA0 and byte 33, the interval, is 0.
    EXPECT_EQ(slot.action[32], 0xA0);
    EXPECT_EQ(slot.action[33], 0x00);
    EXPECT_EQ(slot.displayText, u"Normal");
  }
  for (std::int32_t c : s.Profile.AssignCode) EXPECT_EQ(c, 0);
  EXPECT_TRUE(s.Library.Empty());
  EXPECT_EQ(s.CurrentMode, 0);
  EXPECT_EQ(s.CurrentKey, 0);
  EXPECT_EQ(s.ModifiedLevel, 0);
  EXPECT_FALSE(s.ModifiedMarkShown);
  EXPECT_TRUE(s.ProfileFileName.empty());
}

TEST(ProfileModel, SetAssignCodeTouchesOnlyTheCurrentSlot) {
  ProfileState s;
  s.CurrentKey = 14;
  // Only slot 14 of mode 0, the current key, receives the code.
  EXPECT_TRUE(s.SetAssignCode(4));
  for (int j = 0; j < SlotCount; ++j) EXPECT_EQ(s.Profile.AssignCode[j], j == 14 ? 4 : 0) << j;
}

TEST(ProfileModel, OutOfRangeCurrentKeyNeverWritesOutsideTheProfile) {
  ProfileState s;
  s.CurrentKey = 99;
  s.CurrentMode = -3;
  s.SetAssignCode(7);
  // Key 99 clamps to 14 and mode -3 clamps to 0.
  EXPECT_EQ(s.Profile.AssignCode[SlotIndex(0, 14)], 7);
}

TEST(ProfileModel, WriteCurrentSlotStoresActionAndCutText) {
  ProfileState s;
  s.CurrentKey = 3;
  s.WriteCurrentSlot(SingleKeyAction(0x24), std::u16string(300, u'x'));
  EXPECT_EQ(s.Profile.Slot(0, 3).action, SingleKeyAction(0x24));
  // 300 units are cut to the field's 255.
  EXPECT_EQ(s.Profile.Slot(0, 3).displayText, std::u16string(255, u'x'));
}

struct CutCase {
  const char* what;
  std::u16string in;
  std::u16string out;
  friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }
};

class FieldTextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(FieldTextCut, KeepsAtMost255UnitsAndWholeCharacters) {
  EXPECT_EQ(FieldText(GetParam().in), GetParam().out);
}

const std::u16string k254(254, u'a');
// Worked example: 254 'a' plus a pair would end at unit 256, so the pair is dropped and 254 units
// remain. 253 'a' plus the pair ends at 255 and is kept, while the 'b' after it is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTextCut,
    ::testing::Values(CutCase{"empty", u"", u""}, CutCase{"exactly 255 fits", std::u16string(255, u'a'), std::u16string(255, u'a')},
                      CutCase{"256 is cut", std::u16string(256, u'a'), std::u16string(255, u'a')},
                      CutCase{"stops at a zero unit", std::u16string(u"ab\0cd", 5), u"ab"},
                      // A pair straddling the cut goes whole, not half.
                      CutCase{"pair across the cut", k254 + u"\U0001F600", k254},
                      CutCase{"pair ending at the cut", std::u16string(253, u'a') + u"\U0001F600" + u"b",
                              std::u16string(253, u'a') + u"\U0001F600"}),
    [](const auto& info) {
      std::string n = info.param.what;
      // Parameter names may hold only letters, digits and underscores, so spaces and other signs
      // become '_'.
      for (char& c : n) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Library [A, B, C, D, E] and a code on some keys of every mode.
class RemoveMacro : public ::testing::Test {
 protected:
  void SetUp() override {
    for (char16_t c : std::u16string(u"ABCDE")) {
      KeyAction body{};
      body[0] = 4;
      body[32] = 0xA1;
      body[33] = static_cast<std::uint8_t>(c);   // interval tells the macros apart
      s.Library.Append(std::u16string(1, c), body);
    }
    for (int m = 0; m < 3; ++m)
      for (int k = 0; k < 5; ++k) {
        // Key k in every mode uses entry k through code 10 + k and copies that entry's body and
        // name.
        s.Profile.AssignCode[SlotIndex(m, k)] = 10 + k;
        s.Profile.Slot(m, k).action = s.Library.At(k).body;
        s.Profile.Slot(m, k).displayText = s.Library.At(k).name.Units();
      }
    // Code 4 is below 10, so it names no macro and removal must leave it alone.
    s.Profile.AssignCode[SlotIndex(0, 9)] = 4;
  }
  ProfileState s;
};

TEST_F(RemoveMacro, SwitchesOffItsKeysAndRenumbersLaterOnesInAllModes) {
  // Removing index 2 (C, code 12) sets keys with code 12 to 0 and moves codes 13 and 14 down to 12
  // and 13.
  ASSERT_TRUE(s.RemoveMacro(2));
  ASSERT_EQ(s.Library.Count(), 4u);
  EXPECT_EQ(s.Library.At(2).name, u"D");
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(s.Profile.AssignCode[SlotIndex(m, 0)], 10);
    EXPECT_EQ(s.Profile.AssignCode[SlotIndex(m, 1)], 11);
    EXPECT_EQ(s.Profile.AssignCode[SlotIndex(m, 2)], 0);
    EXPECT_EQ(s.Profile.AssignCode[SlotIndex(m, 3)], 12);
    EXPECT_EQ(s.Profile.AssignCode[SlotIndex(m, 4)], 13);
    const KeySlot& off = s.Profile.Slot(m, 2);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(off.action[i], 0);
    EXPECT_EQ(off.action[32], 0xA0);
    EXPECT_EQ(off.action[33], u'C');   // the interval stays
    // Keys that are switched off get the default text RemoveMacro is given.
    EXPECT_EQ(off.displayText, u"Macro Disappear");
    EXPECT_EQ(s.Profile.Slot(m, 3).displayText, u"D");   // later keys keep their macro
  }
  EXPECT_EQ(s.Profile.AssignCode[SlotIndex(0, 9)], 4);
  EXPECT_EQ(s.ModifiedLevel, 2);
}

TEST_F(RemoveMacro, FirstEntryLeavesNoKeyDisappearedButTheOnesUsingIt) {
  // An empty text is written as given rather than replaced.
  s.RemoveMacro(0, u"");
  EXPECT_EQ(s.Profile.Slot(1, 0).displayText, u"");   // a language pack without the text
  // Removing entry 0 shifts B's code from 11 to 10.
  EXPECT_EQ(s.Profile.AssignCode[SlotIndex(1, 1)], 10);
  EXPECT_EQ(s.Profile.Slot(1, 1).displayText, u"B");
}

TEST_F(RemoveMacro, NoSuchEntryChangesNothing) {
  const ProfileState before = s;
  // Index 5 is past the five entries.
  EXPECT_FALSE(s.RemoveMacro(5));
  EXPECT_EQ(s.Profile, before.Profile);
  EXPECT_EQ(s.Library, before.Library);
  EXPECT_EQ(s.ModifiedLevel, 0);
}

TEST(ProfileModel, ResetIsNewWithTheGivenText) {
  ProfileState s;
  s.Library.Append(u"m", EmptyAction());
  s.CurrentKey = 2;
  s.WriteCurrentSlot(SingleKeyAction(5), u"E");
  s.SetAssignCode(1);
  s.ModifiedLevel = 3;
  s.ModifiedMarkShown = true;
  // Reset empties the library, clears the modified state and writes the given text into every
  // slot.
  s.Reset(u"Normal-de");
  EXPECT_TRUE(s.Library.Empty());
  EXPECT_EQ(s.ModifiedLevel, 0);
  EXPECT_FALSE(s.ModifiedMarkShown);
  for (const KeySlot& slot : s.Profile.keySlots) {
    EXPECT_EQ(slot.action, EmptyAction());
    EXPECT_EQ(slot.displayText, u"Normal-de");
  }
  for (std::int32_t c : s.Profile.AssignCode) EXPECT_EQ(c, 0);
}

// The whole table of default keys, row by row.
TEST(ProfileModel, DefaultKeysAreTheTableOf15) {
  const std::pair<std::uint8_t, std::u16string> table[KeyCount] = {
      {2, u"B"},  {17, u"Q"}, {7, u"G"},  {36, u"0"},  {27, u"1"},        {28, u"2"},       {5, u"E"},     {23, u"W"},
      {18, u"R"}, {1, u"A"},  {19, u"S"}, {4, u"D"},   {100, u"L-Shift"}, {99, u"L-Ctrl"}, {41, u"Space"}};
  for (int k = 0; k < KeyCount; ++k) {
    EXPECT_EQ(DefaultKeys[static_cast<std::size_t>(k)].code, table[k].first) << "key " << k;
    EXPECT_EQ(std::u16string(DefaultKeys[static_cast<std::size_t>(k)].name), table[k].second) << "key " << k;
  }
}

TEST(ProfileModel, AppendCutsTheNameTo255UnitsWithoutHalfCharacters) {
  MacroLibrary library;
  library.Append(std::u16string(300, u'n'), EmptyAction());
  library.Append(std::u16string(254, u'p') + u"\U0001F600", EmptyAction());   // the pair would end at 256
  // Text after an embedded zero unit is dropped, as FieldText does.
  library.Append(std::u16string(u"ab\0cd", 5), EmptyAction());
  ASSERT_EQ(library.Count(), 3u);
  EXPECT_EQ(library.At(0).name, std::u16string(255, u'n'));
  EXPECT_EQ(library.At(1).name, std::u16string(254, u'p'));
  EXPECT_EQ(library.At(2).name, u"ab");
}

TEST(ProfileModel, ModeAndKeyPastTheirLastStayInTheProfile) {
  struct Case {
    std::int16_t mode, key;
    int slot;
  };
  // Mode clamps into 0..2 and key into 0..14 independently, so (3, 0) becomes (2, 0) and (-1, 15)
  // becomes (0, 14).
  for (const Case c : {Case{3, 0, SlotIndex(2, 0)}, Case{99, 14, SlotIndex(2, 14)}, Case{-1, 15, SlotIndex(0, 14)},
                       Case{2, 7, SlotIndex(2, 7)}}) {
    ProfileState s;
    s.CurrentMode = c.mode;
    s.CurrentKey = c.key;
    EXPECT_EQ(s.CurrentIndex(), c.slot) << c.mode << "," << c.key;
    s.SetAssignCode(9);
    s.WriteCurrentSlot(SingleKeyAction(4), u"x");
    // Only the clamped slot changes; every other slot keeps code 0 and the text "Normal".
    for (int j = 0; j < SlotCount; ++j) {
      EXPECT_EQ(s.Profile.AssignCode[static_cast<std::size_t>(j)], j == c.slot ? 9 : 0) << j;
      EXPECT_EQ(s.Profile.keySlots[static_cast<std::size_t>(j)].displayText, j == c.slot ? u"x" : u"Normal") << j;
    }
  }
}

TEST(ProfileModel, DefaultActionIsPressReleaseOfTheDefaultKey) {
  // DefaultKeys[0] has code 2, and the expected bytes are the action the model builds for it.
  const KeyAction a = SingleKeyAction(DefaultKeys[0].code);
  const KeyAction expected = {0x02, 0x00, 0x02, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA3, 0};
  EXPECT_EQ(a, expected);
  EXPECT_EQ(std::u16string(DefaultKeys[14].name), u"Space");
  // 0x29 is 41, the code the table test lists for Space.
  EXPECT_EQ(DefaultKeys[14].code, 0x29);
}
