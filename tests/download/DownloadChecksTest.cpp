// Checks before a download: key actions written byte by byte from the documented layout
// (16 events of code + flags, kind at 32, interval at 33; flags: 0x80 release, 0x40 last,
// low 6 bits the delay) and the findings each should give.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "download/DownloadChecks.h"
#include "profile/KeyProfile.h"
#include "profile/ProfileFile.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"

using namespace v72;

namespace v72 {
// gtest finds this overload by argument-dependent lookup, since it sits in the namespace of
// DownloadFinding, and uses it to print a finding in failure messages; the check is printed as its
// integer value.
void PrintTo(const DownloadFinding& f, std::ostream* os) {
  *os << "{check " << static_cast<int>(f.check) << ", key " << f.key << ", event " << f.event << ", code "
      << int(f.code) << (f.release ? ", release" : "") << ", macro " << f.macro << "}";
}
}  // namespace v72

namespace {

// Event pairs from slot 0, the rest zero, then kind and interval.
KeyAction Action(std::initializer_list<std::uint8_t> events, std::uint8_t kind, std::uint8_t interval = 0) {
  // The action starts all zero, so every slot the list does not reach stays empty. The list is raw
  // bytes, code then flags for each event, filling slots 0 to 31 in order.
  KeyAction a{};
  std::size_t i = 0;
  for (std::uint8_t b : events) a[i++] = b;
  // Kind and interval are written after the events at their fixed places, 32 and 33.
  a[32] = kind;
  a[33] = interval;
  return a;
}

// Each expected finding names key 3, because the test puts the action in keySlots[2] and findings
// count keys from 1. Macro -1 means no macro is involved. Stuck findings are always for a press.
DownloadFinding Stuck(int event, std::uint8_t code) { return {DownloadCheck::StuckKey, 3, event, code, false, -1}; }
DownloadFinding Zero(int event, bool release) { return {DownloadCheck::ZeroCode, 3, event, 0, release, -1}; }
DownloadFinding Unsendable(int event, std::uint8_t code, bool release) {
  return {DownloadCheck::UnsendableCode, 3, event, code, release, -1};
}

// The name is both what PrintTo shows and the generated test name, so it must be unique and a
// valid gtest identifier.
struct ActionCase {
  const char* name;
  KeyAction action;   // given to key 3
  std::vector<DownloadFinding> expected;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class ActionChecks : public testing::TestWithParam<ActionCase> {};

// The default profile differs only in key slot 2. The whole findings vector is compared, so order
// counts: TwoStuck expects event 1 (code 2) before event 2 (code 1).
TEST_P(ActionChecks, FindingsOfKey3) {
  KeyProfile profile;
  profile.keySlots[2].action = GetParam().action;
  EXPECT_EQ(CheckDownload(profile), GetParam().expected);
}

// Codes: 1 A, 2 B, 100 Left Shift, 115 left mouse button.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionChecks,
    testing::Values(
        ActionCase{"EmptyAction", Action({}, 0xA0), {}},
        ActionCase{"SingleKeyA", Action({0x01, 0x00, 0x01, 0xC0}, 0xA3), {}},
        ActionCase{"MouseButtonAssignment", Action({0x73, 0x00}, 0xA3), {}},
        ActionCase{"PressAndReleaseA", Action({0x01, 0x02, 0x01, 0xC0}, 0xA0, 15), {}},
        ActionCase{"PressedTwiceReleasedOnce", Action({0x01, 0x00, 0x01, 0x00, 0x01, 0xC0}, 0xA0), {}},
        ActionCase{"PressAOnly", Action({0x01, 0x40}, 0xA0), {Stuck(1, 0x01)}},
        ActionCase{"ShiftHeldOverA",
                   Action({0x64, 0x00, 0x01, 0x00, 0x01, 0xC0}, 0xA0), {Stuck(1, 100)}},
        ActionCase{"ReleaseAfterTheLastEventIsNeverPlayed",
                   Action({0x01, 0x40, 0x01, 0x80}, 0xA0), {Stuck(1, 0x01)}},
        ActionCase{"NoLastBitPlaysToTheLastUsedSlot",
                   Action({0x01, 0x00, 0x02, 0x00, 0x02, 0x80}, 0xA2), {Stuck(1, 0x01)}},
        ActionCase{"RepeatWhileDownBPressedTwiceNeverReleased",
                   Action({0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0xC0}, 0xA1),
                   {Stuck(1, 0x02)}},
        ActionCase{"TwoStuck", Action({0x02, 0x00, 0x01, 0x40}, 0xA0), {Stuck(1, 0x02), Stuck(2, 0x01)}},
        ActionCase{"GapInsideMacro",
                   Action({0x01, 0x00, 0x00, 0x00, 0x01, 0xC0}, 0xA0), {Zero(2, false)}},
        ActionCase{"CodeZeroWithDelay", Action({0x00, 0x05}, 0xA0), {Zero(1, false)}},
        // A key with a usage but no device code (F13) is recorded with code 0.
        ActionCase{"SingleKeyWithCodeZero",
                   Action({0x00, 0x00, 0x00, 0xC0}, 0xA3), {Zero(1, false), Zero(2, true)}},
        ActionCase{"CodeAboveTheMouseButtons",
                   Action({0xC8, 0x00, 0xC8, 0xC0}, 0xA0), {Unsendable(1, 0xC8, false), Unsendable(2, 0xC8, true)}},
        ActionCase{"SingleAssignmentOfCode118", Action({0x76, 0x00}, 0xA3), {Unsendable(1, 0x76, false)}},
        ActionCase{"MouseButtonInsideAMacro",
                   Action({0x73, 0x00, 0x73, 0xC0}, 0xA0), {Unsendable(1, 0x73, false), Unsendable(2, 0x73, true)}},
        ActionCase{"UnknownPlayMode",
                   Action({0x01, 0x00, 0x01, 0xC0}, 0x00), {{DownloadCheck::UnknownPlayMode, 3, 0, 0x00, false, -1}}},
        ActionCase{"SixteenEventsAllReleased",
                   Action({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0,
                           1, 0x80, 2, 0x80, 3, 0x80, 4, 0x80, 5, 0x80, 6, 0x80, 7, 0x80, 8, 0xC0}, 0xA0),
                   {}},
        ActionCase{"SixteenPressesWithoutLastBit",
                   Action({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0,
                           9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16, 0}, 0xA0),
                   {Stuck(1, 1), Stuck(2, 2), Stuck(3, 3), Stuck(4, 4), Stuck(5, 5), Stuck(6, 6), Stuck(7, 7),
                    Stuck(8, 8), Stuck(9, 9), Stuck(10, 10), Stuck(11, 11), Stuck(12, 12), Stuck(13, 13),
                    Stuck(14, 14), Stuck(15, 15), Stuck(16, 16)}}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// Profiles as a file holds them, read by the loader's reader: codes at 32 + 2 * slot, the
// key records from 128, 546 bytes apart, the text at 34 in each.
struct ProfileCase {
  // Options carry what the check cannot read from the file itself: how many library macros exist
  // and which texts mark a deleted macro.
  const char* name;
  fixture::ProfileBytes file;
  DownloadCheckOptions options;
  std::vector<DownloadFinding> expected;
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class ProfileChecks : public testing::TestWithParam<ProfileCase> {};

// Parsing is asserted first so a fixture that cannot be read stops the case before any findings
// are compared.
TEST_P(ProfileChecks, Findings) {
  KeyProfile profile;
  ASSERT_TRUE(ParseProfile(GetParam().file.bytes(), profile, nullptr));
  EXPECT_EQ(CheckDownload(profile, GetParam().options), GetParam().expected);
}

// With n macros, a key code that refers to library entry n or beyond is missing. Code 13 is entry
// 3: with three macros it is reported as macro 3, and with four it is the last entry and passes.
// With no count given, as in LibraryUnknown, nothing is reported.
DownloadCheckOptions WithMacros(std::size_t n) {
  DownloadCheckOptions o;
  o.macroCount = n;
  return o;
}

// The pack's German text is listed alongside the default one. KeyLeftOnADeletedMacro finds the
// default text even with empty options.
DownloadCheckOptions WithPackText() {
  DownloadCheckOptions o;
  o.disappearTexts = {u"Makro entfernt", u"Macro Disappear"};
  return o;
}

// One raw 34-byte key action: a press of code 1 that carries the last bit (0x40), kind 0xA0 at 32
// and interval 0 at 33. It gives the same Stuck(1, 0x01) as the table case PressAOnly.
const std::vector<std::uint8_t> kStuckA = {0x01, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0};

// Fixture indices count from 0 and findings count keys from 1, so displayText(4) is reported as
// key 5 and action(14) as key 15. The same stuck action at 15 and 44, and the deleted-macro text
// at 30, give nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileChecks,
    testing::Values(
        ProfileCase{"FreshProfile", fixture::ProfileBytes(), {}, {}},
        ProfileCase{"KeyLeftOnADeletedMacro",
                    fixture::ProfileBytes().displayText(4, u"Macro Disappear"), {},
                    {{DownloadCheck::DeletedMacro, 5, 0, 0, false, -1}}},
        ProfileCase{"DeletedMacroInTheLanguageOfAPack",
                    fixture::ProfileBytes().displayText(14, u"Makro entfernt"), WithPackText(),
                    {{DownloadCheck::DeletedMacro, 15, 0, 0, false, -1}}},
        ProfileCase{"DisappearTextOnAnAssignedKeyIsJustItsName",
                    fixture::ProfileBytes(1).displayText(4, u"Macro Disappear").code(4, 10), WithMacros(1), {}},
        ProfileCase{"CodePointsPastTheLibrary",
                    fixture::ProfileBytes(3).code(6, 13), WithMacros(3),
                    {{DownloadCheck::MissingMacro, 7, 0, 0, false, 3}}},
        ProfileCase{"CodeOfTheLastEntry", fixture::ProfileBytes(4).code(6, 13), WithMacros(4), {}},
        ProfileCase{"LibraryUnknown", fixture::ProfileBytes(0).code(6, 13), {}, {}},
        ProfileCase{"StuckKeyOnKey15", fixture::ProfileBytes().action(14, kStuckA), {},
                    {{DownloadCheck::StuckKey, 15, 1, 0x01, false, -1}}},
        // Only mode 0 is sent.
        ProfileCase{"OtherModesAreNotSent",
                    fixture::ProfileBytes().action(15, kStuckA).action(44, kStuckA).displayText(30, u"Macro Disappear"),
                    {}, {}}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

// The expected texts fix the exact wording: two spaces before press or release, code 0x73 named as
// the left mouse button, codes without a name shown in decimal, the zero-based macro index 3 shown
// as macro 4, and the play mode shown in lowercase hex.
TEST(FindingText, NamesTheKeyTheEventAndTheKeyName) {
  struct Case {
    DownloadFinding finding;
    QString text;
  };
  const Case cases[] = {
      {{DownloadCheck::StuckKey, 3, 2, 0x01, false, -1},
       "Key 3, event 2 (A  press): A is pressed and never released; it would stay down on the computer"},
      {{DownloadCheck::StuckKey, 1, 1, 0x73, false, -1},
       "Key 1, event 1 (left mouse button  press): left mouse button is pressed and never released; it would "
       "stay down on the computer"},
      {{DownloadCheck::ZeroCode, 12, 4, 0, true, -1},
       "Key 12, event 4 (code 0  release): key code 0 is no key; the keypad has nothing to send for it"},
      {{DownloadCheck::UnsendableCode, 2, 16, 0xC8, false, -1},
       "Key 2, event 16 (code 200  press): code 200 is not one the keypad can play here (keys 1-114; mouse "
       "buttons 115-117 only as a key's single assignment)"},
      {{DownloadCheck::DeletedMacro, 5, 0, 0, false, -1}, "Key 5: its macro was deleted; the key does nothing"},
      {{DownloadCheck::MissingMacro, 7, 0, 0, false, 3},
       "Key 7: it is set to macro 4 of the macro list, which the profile does not hold"},
      {{DownloadCheck::UnknownPlayMode, 9, 0, 0x07, false, -1},
       "Key 9: play mode 0x07 is none the keypad knows (0xa0-0xa3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindingText(c.finding), c.text);
}

// Counting stops at the first event whose flags carry 0x40, and that event is included. Without
// such an event, counting runs to the last slot with any nonzero byte. {01 40, 01 80} stops at
// event 1 and gives 1. {01 00, 00 00, 00 03} has no last bit, and its last nonzero byte is event
// 3's delay, so it gives 3.
TEST(PlayedEventCount, EndsAtTheLastBitOrTheLastUsedSlot) {
  EXPECT_EQ(PlayedEventCount(Action({}, 0xA0)), 0);
  EXPECT_EQ(PlayedEventCount(Action({0x01, 0x40, 0x01, 0x80}, 0xA0)), 1);
  EXPECT_EQ(PlayedEventCount(Action({0x01, 0x00, 0x00, 0x00, 0x00, 0x03}, 0xA0)), 3);
  KeyAction full = Action({}, 0xA0);
  // Only the flag byte of the sixteenth event is set, and that is enough for it to count, so the
  // result is 16 with no code anywhere.
  full[31] = 0x80;   // only slot 15's flags
  EXPECT_EQ(PlayedEventCount(full), 16);
}

}  // namespace

namespace {

// A single finding gets the singular heading. Each listed finding is followed by a blank line, and
// the closing question explains why the download cannot be checked afterwards.
TEST(FindingsQuestion, ListsUpToTheLimitAndCountsTheRest) {
  const DownloadFinding stuck{DownloadCheck::StuckKey, 3, 1, 0x01, false, -1};
  EXPECT_EQ(FindingsQuestion({stuck}),
            "This profile has a key that may not work as meant:\n\n"
            "Key 3, event 1 (A  press): A is pressed and never released; it would stay down on the computer\n\n"
            "The keypad cannot be read back: what is sent now is what its keys will do. Download anyway?");
  // Five identical findings with a limit of 2: only two entries are listed, which the count of
  // "Key 3, event 1" checks, and the other 5 - 2 = 3 are summed up in one line.
  const std::vector<DownloadFinding> many(5, stuck);
  const QString text = FindingsQuestion(many, 2);
  EXPECT_TRUE(text.startsWith("This profile has 5 things that may not work as meant:\n\n"));
  EXPECT_EQ(text.count("Key 3, event 1"), 2);
  EXPECT_TRUE(text.contains("\n... and 3 more\n"));
}

}  // namespace
