// The main window's rules without widgets: key commands, the key menu's checks and macro
// section, the caption and its mark, message texts, the command line.

#include <gtest/gtest.h>

#include "profile/DefaultKeys.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"
#include "keycfg/MainCaption.h"
#include "keycfg/MainOptions.h"

using namespace v72;

namespace {

// Builds a KeyAction from index/value pairs and leaves every other byte zero, so an expected
// action only has to list its nonzero bytes; for example, Bytes({{32, 0xA0}}) is all zeros except
// byte 32.
KeyAction Bytes(std::initializer_list<std::pair<int, std::uint8_t>> set) {
  KeyAction a{};
  for (auto [i, v] : set) a[static_cast<std::size_t>(i)] = v;
  return a;
}

// A number counts only when it is 1 to 15 and comes right after exactly "TntLabel" or
// "bsSkinButton". A 16, a 0, a missing or non-digit suffix, a sign, or any other prefix all give
// 0.
TEST(KeyNumberOf, ReadsTheNumberAfterTheControlsPrefix) {
  const std::pair<const char*, int> cases[] = {
      {"TntLabel1", 1},  {"TntLabel15", 15}, {"bsSkinButton7", 7}, {"bsSkinButton12", 12},
      {"TntLabel16", 0}, {"TntLabel0", 0},   {"TntLabel", 0},      {"TntLabelx", 0},
      {"bsSkinPanel_Labbg3", 0}, {"TntLabel+3", 0}, {"Label3", 0},
  };
  for (auto [name, k] : cases) EXPECT_EQ(KeyNumberOf(QString::fromLatin1(name)), k) << name;
}

// "Macro0" and a name with no number both give 0, so a result of 0 cannot tell them apart.
TEST(MacroNumberOf, IsZeroForAnythingButANumber) {
  EXPECT_EQ(MacroNumberOf("Macro0"), 0u);
  EXPECT_EQ(MacroNumberOf("Macro267"), 267u);
  EXPECT_EQ(MacroNumberOf("Macrox"), 0u);
  EXPECT_EQ(MacroNumberOf("MoreMacros"), 0u);
}

// Each case expects the key's default code at bytes 0 and 2, 0xC0 at byte 3 and 0xA3 at byte 32.
// For example, key 14 gets 0x29 with the text "Space", and key 12 gets 0x64 with "L-Shift".
TEST(KeyCommands, DefaultWritesTheKeysDefaultKeyAndMarksTheKeyChanged) {
  struct Case {
    int key;
    std::uint8_t code;
    std::u16string text;
  };
  for (const Case& c : {Case{0, 0x02, u"B"}, Case{14, 0x29, u"Space"}, Case{12, 0x64, u"L-Shift"}}) {
    KeyCfgState s;
    s.Profile.CurrentKey = static_cast<std::int16_t>(c.key);
    // A macro with an interval of 1.5 s before: byte 33 must not survive.
    s.Profile.WriteCurrentSlot(Bytes({{0, 9}, {1, 0x45}, {32, 0xA1}, {33, 15}}), u"old");
    ApplyDefault(s);
    const KeySlot& slot = s.Profile.Profile.Slot(0, c.key);
    EXPECT_EQ(slot.action, Bytes({{0, c.code}, {2, c.code}, {3, 0xC0}, {32, 0xA3}})) << c.key;
    EXPECT_EQ(slot.displayText, c.text);
    EXPECT_EQ(s.Profile.Profile.AssignCode[static_cast<std::size_t>(c.key)], AssignDefault);
    EXPECT_EQ(s.Profile.ModifiedLevel, KeyChangedLevel);
  }
}

TEST(KeyCommands, MacroOffLeavesTheEmptyActionAndText18) {
  KeyCfgState s;
  s.Profile.CurrentKey = 4;
  s.Profile.WriteCurrentSlot(SingleKeyAction(5), u"E");
  // The single-key action written just before must be gone afterwards: only byte 32 is left,
  // holding 0xA0.
  ApplyMacroOff(s);
  EXPECT_EQ(s.Profile.Profile.Slot(0, 4).action, Bytes({{32, 0xA0}}));
  EXPECT_EQ(s.Profile.Profile.Slot(0, 4).displayText, u"Macro Off");
  EXPECT_EQ(s.Profile.Profile.AssignCode[4], AssignMacroOff);
  EXPECT_EQ(s.Profile.ModifiedLevel, KeyChangedLevel);
}

TEST(KeyCommands, AssignLibraryMacroCopiesNameBytesAndCode) {
  KeyCfgState s;
  // The library holds two entries, so index 1 is "walk" and index 2 is past the end, which makes
  // the second assignment return false and leaves the slot as it is.
  s.Profile.Library.Append(u"a", Bytes({{0, 4}, {32, 0xA0}}));
  s.Profile.Library.Append(u"walk", Bytes({{0, 26}, {1, 3}, {2, 26}, {3, 0xC0}, {32, 0xA2}, {33, 7}}));
  s.Profile.CurrentKey = 2;
  EXPECT_TRUE(AssignLibraryMacro(s, 1));
  EXPECT_EQ(s.Profile.Profile.Slot(0, 2).action, s.Profile.Library.At(1).body);
  EXPECT_EQ(s.Profile.Profile.Slot(0, 2).displayText, u"walk");
  // The expected code of 11 for library index 1 matches CheckFor treating 12 as macro 2, which
  // gives a code of 10 plus the index.
  EXPECT_EQ(s.Profile.Profile.AssignCode[2], 11);
  EXPECT_FALSE(AssignLibraryMacro(s, 2));
}

TEST(KeyMenuChecks, FollowTheAssignCode) {
  struct Case {
    std::int32_t code;
    KeyMenuItem item;
    std::size_t macro;
  };
  // With 3 macros, codes 1 to 4 check the fixed items and 11 to 13 would be the macros. So 12
  // checks macro 2, while 13 (past the third macro), 0, 5, 9 and -1 check nothing.
  const Case cases[] = {
      {0, KeyMenuItem::None, 0},        {1, KeyMenuItem::SingleKey, 0}, {2, KeyMenuItem::MacroOff, 0},
      {3, KeyMenuItem::MouseButton, 0}, {4, KeyMenuItem::Default, 0},   {5, KeyMenuItem::None, 0},
      {9, KeyMenuItem::None, 0},        {12, KeyMenuItem::Macro, 2},    {13, KeyMenuItem::None, 0},   // 3 macros
      {-1, KeyMenuItem::None, 0},
  };
  for (const Case& c : cases) {
    const KeyMenuCheck check = CheckFor(c.code, 3);
    EXPECT_EQ(check.item, c.item) << c.code;
    if (c.item == KeyMenuItem::Macro) {
      EXPECT_EQ(check.macro, c.macro);
    }
  }
}

// One row of the macro menu plan: the macro count n, the number of menu items expected, the first
// index expected to be visible, and whether a More entry is expected.
struct PlanCase {
  std::size_t n;
  std::size_t items;
  std::size_t firstVisible;   // index of the first visible macro
  bool more;
};

TEST(MacroMenu, ShowsTheLastTwelveAndMoreBeyondThem) {
  // The item count is n but capped at 268, which is 256 plus the twelve visible ones. The first
  // visible index is n - 12 once n passes 12; for n = 300, items stop at 268 and visibility starts
  // at 288.
  const PlanCase cases[] = {
      {0, 0, 0, false}, {1, 1, 0, false}, {12, 12, 0, false}, {13, 13, 1, true},
      {256, 256, 244, true}, {268, 268, 256, true},
      // Beyond 268 the first 256 items are all hidden; the last twelve still get items.
      {269, 268, 257, true}, {300, 268, 288, true}, {65535, 268, 65523, true},
  };
  for (const PlanCase& c : cases) {
    const MacroMenuPlan plan = PlanMacroMenu(c.n);
    EXPECT_EQ(plan.items.size(), c.items) << c.n;
    EXPECT_EQ(plan.more, c.more) << c.n;
    std::size_t visible = 0;
    for (std::size_t j = 0; j < plan.items.size(); ++j) {
      const MacroMenuItem& item = plan.items[j];
      if (j > 0) {
        EXPECT_LT(plan.items[j - 1].index, item.index);   // list order, no repeats
      }
      // An item is visible exactly when its index is at or after firstVisible, so the loop also
      // counts min(n, 12) visible items.
      EXPECT_EQ(item.visible, item.index >= c.firstVisible) << c.n << " item " << item.index;
      if (item.visible) ++visible;
    }
    EXPECT_EQ(visible, std::min<std::size_t>(c.n, 12)) << c.n;
  }
}

TEST(MenuItemText, ShowsProfileTextsLiterally) {
  EXPECT_EQ(MenuItemText("a&b"), "a&&b");
  // The & is doubled so it is not taken as a mnemonic. The tab becomes the visible tab symbol,
  // wrapped in directional isolate marks.
  EXPECT_EQ(MenuItemText("x\ty"), QString::fromUtf16(u"\u2068x\u2409y\u2069"));   // never the shortcut column
  EXPECT_EQ(MenuItemText("<b>x</b>"), "<b>x</b>");
}

TEST(HintText, DropsTheMnemonic) {
  EXPECT_EQ(HintText("&Help"), "Help");
  EXPECT_EQ(HintText(QString::fromUtf8("ヘルプ(&H)")), QString::fromUtf8("ヘルプ"));
  EXPECT_EQ(HintText("R&&D"), "R&D");
  EXPECT_EQ(HintText("Save"), "Save");
  // A lone & has nothing after it to underline, so it stays as it is.
  EXPECT_EQ(HintText("&"), "&");
}

TEST(Caption, IsThePrefixTheFileNameAndOneMark) {
  ProfileState p;
  const QString prefix = "Norvex Gaming Keyboard Veltrain 712 - ";
  EXPECT_EQ(MainCaption(p), prefix);
  p.ProfileFileName = u"/home/u/games/fps.V72";
  EXPECT_EQ(MainCaption(p), prefix + "fps.V72");
  // MarkModified returns true only on the first call after ModifiedLevel becomes nonzero. A later
  // call, even one at another level, returns false, and the caption still carries a single "*".
  EXPECT_FALSE(MarkModified(p));   // not modified
  p.ModifiedLevel = MacroDeletedLevel;
  EXPECT_TRUE(MarkModified(p));
  EXPECT_FALSE(MarkModified(p));   // once
  p.ModifiedLevel = KeyChangedLevel;
  EXPECT_FALSE(MarkModified(p));
  EXPECT_EQ(MainCaption(p), prefix + "fps.V72*");
  // A backslash is part of a file name here.
  p.ProfileFileName = u"/tmp/a\\b.V72";
  EXPECT_EQ(StripDirectory(QString::fromStdU16String(p.ProfileFileName)), "a\\b.V72");
  EXPECT_EQ(StripDirectory("plain.V72"), "plain.V72");
}

TEST(MessageTexts, FallBackToTheBuiltInTextWhenThePackLacksOne) {
  KeyCfgState s;
  // With no pack loaded, the built-in text is used. A loaded pack whose slots are empty also falls
  // back for every listed number, until the slot that MessageSlotOf gives is filled.
  EXPECT_EQ(s.Text(49), u"Normal");   // no pack
  s.Language.LanguageLoaded = true;   // a pack with no message texts
  for (int n : {18, 21, 35, 49, 50, 51, 52, 53}) EXPECT_FALSE(s.Text(n).empty()) << n;
  EXPECT_EQ(s.Text(53), u"Warning");
  s.Language.MessageTexts[static_cast<std::size_t>(MessageSlotOf(53))] = u"Warnung";
  EXPECT_EQ(s.Text(53), u"Warnung");
}

TEST(MainOptions, LastFileOptionsAndErrors) {
  MainOptions o;
  QString error;
  // Arguments after the program name are files. "--" ends option parsing, so "-odd.V72" counts as
  // a file, and an unknown option fails with an error that names it.
  ASSERT_TRUE(ParseMainOptions({"KeyCfgTool", "a.V72", "b.V72"}, o, error));
  EXPECT_EQ(o.files, QStringList({"a.V72", "b.V72"}));
  ASSERT_TRUE(ParseMainOptions({"KeyCfgTool", "--version"}, o, error));
  EXPECT_TRUE(o.version);
  ASSERT_TRUE(ParseMainOptions({"KeyCfgTool", "-h"}, o, error));
  EXPECT_TRUE(o.help);
  ASSERT_TRUE(ParseMainOptions({"KeyCfgTool", "--", "-odd.V72"}, o, error));
  EXPECT_EQ(o.files, QStringList({"-odd.V72"}));
  EXPECT_FALSE(ParseMainOptions({"KeyCfgTool", "--bogus"}, o, error));
  EXPECT_TRUE(error.contains("--bogus"));
}

}  // namespace
