// What a screen reader says for the keys and the event list's rows: the kind of a key's
// assignment with its text, a delay row with its unit and event, an event row with its place.

#include <gtest/gtest.h>

#include "keycfg/EventLineSpeech.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeySpokenName.h"
#include "macro/KeyCodes.h"
#include "macro/MacroEventList.h"

using namespace v72;

namespace {

TEST(KeySpokenName, SaysTheKindOfEachAssignment) {
  KeyProfile p;
  auto set = [&](int key, std::int32_t code, std::uint8_t byte0 = 0) {
    p.AssignCode[static_cast<std::size_t>(key)] = code;
    p.Slot(0, key).action[0] = byte0;
  };
  set(0, AssignSingleKey, 0x14);
  set(1, AssignMouseButton, RightMouseCode);
  set(2, AssignMacroBase + 1);
  set(3, AssignMacroBase + 2);   // past the library's end
  set(4, AssignDefault, 0x08);
  set(5, AssignMouseButton, LeftMouseCode);
  set(6, AssignMouseButton, MiddleMouseCode);
  set(14, AssignMacroOff);
  struct Case {
    int key;
    const char* shown;
    const char* said;
  };
  const Case cases[] = {
      {0, "Q", "Key 1: single key Q"},
      {1, "R-Mouse", "Key 2: mouse button right"},
      {2, "G", "Key 3: macro G"},           // not to be heard as the key G
      {3, "Gone", "Key 4: Gone"},
      {4, "E", "Key 5: default key E"},
      {5, "renamed", "Key 6: mouse button left"},
      {6, "M-Mouse", "Key 7: mouse button middle"},
      {7, "Normal", "Key 8: Normal"},
      {14, "Macro Off", "Key 15: macro off"},
      {2, "%2 50%", "Key 3: macro %2 50%"},   // a text with markers is said as it is
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeySpokenName(p, 2, c.key, QString::fromUtf8(c.shown), KeySpokenWords{}), QString::fromUtf8(c.said)) << c.key;
}

TEST(KeySpokenName, UsesThePacksWords) {
  KeyCfgState state;
  KeySpokenWords de = KeySpokenWordsOf(state);
  de.macro = QStringLiteral("Taste %1: Makro %2");
  KeyProfile p;
  p.AssignCode[0] = AssignMacroBase;
  EXPECT_EQ(KeySpokenName(p, 1, 0, QStringLiteral("Gruß"), de), QStringLiteral("Taste 1: Makro Gruß"));
  state.Profile.CurrentKey = 11;
  EXPECT_EQ(DialogForKeyText(state), QStringLiteral("For key 12"));
}

MacroEventList ListOf(std::vector<std::u16string> lines) {
  MacroEditView view;
  view.lines = std::move(lines);
  MacroEventList list;
  list.Load(view);
  return list;
}

TEST(EventLineSpeech, DelaysSayTheirUnitAndEventEventsTheirPlace) {
  const MacroEventList list = ListOf({u"A  press", u"0.4", u"Left Shift  press", u"0.0", u"A  release", u"1.5"});
  const EventSpokenWords words;
  const char* expected[] = {"A press, event 1 of 3", "delay 0.4 seconds after A press",
                            "Left Shift press, event 2 of 3", "delay 0.0 seconds after Left Shift press",
                            "A release, event 3 of 3", "delay 1.5 seconds after A release"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SpokenLine(list, i, words), QString::fromUtf8(expected[i])) << i;
  EXPECT_EQ(SpokenLine(list, 6, words), QString());
  EXPECT_EQ(SpokenLine(list, -1, words), QString());

  EXPECT_EQ(DelaySpinName(list, 3, words), QStringLiteral("Delay after Left Shift press"));
  for (int row : {-1, 0, 2, 7}) EXPECT_EQ(DelaySpinName(list, row, words), QString()) << row;

  // While recording, the last event has no delay line yet.
  const MacroEventList recording = ListOf({u"A  press", u"0.4", u"A  release"});
  EXPECT_EQ(SpokenLine(recording, 2, words), QStringLiteral("A release, event 2 of 2"));
}

}  // namespace
