/*
 * Checks that a MacroName gives back exactly the UTF-16 units it was built from, through Units,
 * size and CopyUnits, and that equality and MacroNameHash depend only on those units. The cases
 * lie on both sides of 0xFF, so both forms a name can be kept in are exercised.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "profile/MacroName.h"

namespace {

using v72::MacroName;

// Every kind of unit comes back as it went in, whichever form the name is kept in.
TEST(MacroName, KeepsEveryUnitInEitherForm) {
  const std::u16string cases[] = {
      u"",
      u"Macro 1",
      std::u16string(255, u'x'),
      u"caf\u00e9 \u00ff\u0001",          // Latin-1 up to 0xFF
      u"\u0100 past Latin-1",
      u"\u65e5\u672c",                     // CJK
      u"pair \xd83d\xde00",               // a surrogate pair
      std::u16string(u"lone \xd800 x"),    // a lone surrogate
  };
  for (const std::u16string& units : cases) {
    // Each unit is narrowed to a char, so the trace is only a label and does not show wide units
    // faithfully.
    SCOPED_TRACE(std::string(units.begin(), units.end()));
    const MacroName name(units);
    EXPECT_EQ(name.Units(), units);
    EXPECT_EQ(name.size(), units.size());
    char16_t buffer[256];
    EXPECT_EQ(name.CopyUnits(buffer, 256), std::u16string_view(units));
  }
}

TEST(MacroName, ComparesAndHashesByItsUnits) {
  const MacroName a(u"caf\u00e9"), b(std::u16string(u"caf\u00e9")), c(u"cafe"), d(u"caf\u0113");
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == d);
  EXPECT_EQ(a.Hash(), b.Hash());
  // a and b hold the same units, so the set keeps only one of them and ends with three entries.
  const std::unordered_set<MacroName, v72::MacroNameHash> names{a, b, c, d};
  EXPECT_EQ(names.size(), 3u);
}

TEST(MacroName, CopiesNoMoreThanTheRoomGiven) {
  const MacroName narrow(std::u16string(300, u'a')), wide(std::u16string(300, u'\u0101'));
  char16_t buffer[8] = {};
  // A sentinel just past the room given shows that CopyUnits writes no sixth unit, whichever form
  // the name is in.
  buffer[5] = u'!';
  EXPECT_EQ(narrow.CopyUnits(buffer, 5), std::u16string(5, u'a'));
  EXPECT_EQ(buffer[5], u'!');
  EXPECT_EQ(wide.CopyUnits(buffer, 5), std::u16string(5, u'\u0101'));
  EXPECT_EQ(buffer[5], u'!');
}

}  // namespace
