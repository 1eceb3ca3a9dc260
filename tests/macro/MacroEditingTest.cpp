// The macro dialogs' rules without widgets: the editor's OK per purpose with its refusals, the
// list it starts from, Insert, the manager's DELETE and ASSIGN, single key and mouse button.

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "macro/EvdevKeys.h"
#include "keycfg/KeyAssignments.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"
#include "macro/KeyCodes.h"
#include "profile/LibraryOperations.h"
#include "keycfg/MacroEditing.h"
#include "keycfg/MacroManagement.h"
#include "platform/PlainText.h"
#include "macro/Recorder.h"

using namespace v72;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 34-byte action from its events, kind and interval.
KeyAction Action(const Bytes& events, std::uint8_t kind = 0xA0, std::uint8_t interval = 0) {
  KeyAction a{};
  for (std::size_t i = 0; i < events.size(); ++i) a[i] = events[i];
  a[32] = kind;
  a[33] = interval;
  return a;
}

// A key captured as the single key dialog captures it.
void Capture(KeyCfgState& s, std::uint16_t evdev) {
  const WindowsKey key = *WindowsKeyOfEvdev(evdev);
  s.Capture.CaptureTarget = CaptureTargetSingleKey;
  ClearSingleKey(s.Capture);
  HandleKeyHookEvent(s.Capture, key.virtualKey, KeystrokeFlags(Keystroke::Press, key), 1);
  HandleKeyHookEvent(s.Capture, key.virtualKey, KeystrokeFlags(Keystroke::Release, key), 2);
}

// Records press/release pairs through the recorder, 200 ms apart.
void Record(KeyCfgState& s, std::initializer_list<std::uint16_t> keys) {
  s.Capture.CaptureTarget = CaptureTargetMacro;
  s.MacroRecorded = true;
  StartRecording(s.Capture);
  std::uint32_t tick = 1000;
  for (std::uint16_t k : keys) {
    const WindowsKey key = *WindowsKeyOfEvdev(k);
    HandleKeyHookEvent(s.Capture, key.virtualKey, KeystrokeFlags(Keystroke::Press, key), tick += 200);
    HandleKeyHookEvent(s.Capture, key.virtualKey, KeystrokeFlags(Keystroke::Release, key), tick += 200);
  }
  StopRecording(s.Capture);
}

class Editing : public ::testing::Test {
 protected:
  void SetUp() override {
    s.Profile.Library.Append(u"Alpha", Action({1, 0x00, 1, 0xC0}, 0xA0, 5));
    s.Profile.Library.Append(u"Beta", Action({2, 0x00, 2, 0xC0}, 0xA1, 7));
    s.Profile.Library.Append(u"Gamma", Action({3, 0x00, 3, 0xC0}, 0xA2, 9));
  }
  void Use(int mode, int key, std::int32_t code) {
    s.Profile.Profile.AssignCode[static_cast<std::size_t>(mode * 15 + key)] = code;
    s.Profile.Profile.keySlots[static_cast<std::size_t>(mode * 15 + key)].action = s.Profile.Library.At(static_cast<std::size_t>(code - 10)).body;
    s.Profile.Profile.keySlots[static_cast<std::size_t>(mode * 15 + key)].displayText = s.Profile.Library.At(static_cast<std::size_t>(code - 10)).name.Units();
  }
  const KeySlot& Slot(int mode, int key) const { return s.Profile.Profile.keySlots[static_cast<std::size_t>(mode * 15 + key)]; }
  std::int32_t Code(int mode, int key) const { return s.Profile.Profile.AssignCode[static_cast<std::size_t>(mode * 15 + key)]; }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> n;
    for (const MacroEntry& e : s.Profile.Library.Entries()) n.push_back(e.name.Units());
    return n;
  }

  KeyCfgState s;
};

// Purpose 0: the recording goes into the key and the library, the key refers to it.
TEST_F(Editing, ForCurrentKeyStoresKeyAndLibraryEntry) {
  s.Profile.CurrentKey = 4;
  s.MacroEditPurpose = EditForCurrentKey;
  BeginEditing(s);
  Record(s, {KEY_W, KEY_A});
  ASSERT_EQ(StoreEditedMacro(s, {u"Walk", 2, 1.5}), StoreOutcome::Stored);
  // W press 0.2 s, W release 0.2 s, A press 0.2 s, A release (last).
  const KeyAction want = Action({23, 0x02, 23, 0x82, 1, 0x02, 1, 0xC0}, 0xA1, 15);
  EXPECT_EQ(Slot(0, 4).action, want);
  EXPECT_EQ(Slot(0, 4).displayText, u"Walk");
  EXPECT_EQ(Code(0, 4), 13);
  ASSERT_EQ(s.Profile.Library.Count(), 4u);
  EXPECT_EQ(s.Profile.Library.At(3).name, u"Walk");
  EXPECT_EQ(s.Profile.Library.At(3).body, want);
  EXPECT_EQ(s.Profile.ModifiedLevel, KeyChangedLevel);
  EXPECT_TRUE(s.MacroEditorConfirmed);
  EXPECT_FALSE(s.MacroRecorded);
}

// Purpose 0 shows the key's events; OK without recording stores exactly them, events the
// keypad tables cannot name included.
TEST_F(Editing, ForCurrentKeyWithoutRecordingStoresTheKeysOwnEvents) {
  s.Profile.CurrentKey = 2;
  s.Profile.Profile.keySlots[2].action = Action({1, 0x03, 0, 0x00, 116, 0x05, 1, 0xC0}, 0xA2, 30);
  s.MacroEditPurpose = EditForCurrentKey;
  const EditorStart start = BeginEditing(s);
  EXPECT_EQ(start.radio, 3);
  EXPECT_DOUBLE_EQ(start.interval, 3.0);
  EXPECT_EQ(s.Capture.EventList.Lines(),
            (std::vector<std::u16string>{u"A  press", u"0.3", u"Code 0  press", u"0.0", u"M-Mouse  press", u"0.5",
                                         u"A  release", u"0.0"}));
  ASSERT_EQ(StoreEditedMacro(s, {u"Keep", start.radio, start.interval}), StoreOutcome::Stored);
  EXPECT_EQ(Slot(0, 2).action, Action({1, 0x03, 0, 0x00, 116, 0x05, 1, 0xC0}, 0xA2, 30));
}

// Refusals of purpose 0 leave the key, its code, the library and the level as they were.
TEST_F(Editing, ForCurrentKeyRefusalsChangeNothing) {
  struct Case {
    std::u16string name;
    StoreOutcome outcome;
  };
  for (const Case& c : {Case{u"", StoreOutcome::EmptyName}, Case{u"bETA", StoreOutcome::DuplicateName},
                        Case{std::u16string(300, u'a'), StoreOutcome::Stored}}) {
    KeyCfgState fresh;
    fresh.Profile.Library = s.Profile.Library;
    fresh.Profile.Library.Append(std::u16string(255, u'A'), Action({}));
    fresh.Profile.CurrentKey = 1;
    fresh.Profile.Profile.AssignCode[1] = 4;
    const KeySlot before = fresh.Profile.Profile.keySlots[1];
    fresh.MacroEditPurpose = EditForCurrentKey;
    BeginEditing(fresh);
    Record(fresh, {KEY_B});
    const StoreOutcome got = StoreEditedMacro(fresh, {c.name, 1, 0.0});
    // A name of 300 units is cut to the 255 that are stored, and then equals another.
    const StoreOutcome want = c.name.size() == 300 ? StoreOutcome::DuplicateName : c.outcome;
    EXPECT_EQ(got, want);
    EXPECT_EQ(fresh.Profile.Profile.keySlots[1], before);
    EXPECT_EQ(fresh.Profile.Profile.AssignCode[1], 4);
    EXPECT_EQ(fresh.Profile.Library.Count(), 4u);
    EXPECT_EQ(fresh.Profile.ModifiedLevel, NotModified);
    EXPECT_FALSE(fresh.MacroEditorConfirmed);
    // The recording is still there for the next OK.
    EXPECT_TRUE(fresh.MacroRecorded);
    EXPECT_EQ(fresh.Capture.EventList.LineCount(), 4u);
  }
}

// Purposes 1 and 2 add to the library only.
TEST_F(Editing, NewMacroPurposesAppendOnly) {
  for (std::int32_t purpose : {EditNewFromMenu, EditNewFromManager}) {
    KeyCfgState fresh;
    fresh.Profile.Library = s.Profile.Library;
    fresh.MacroEditPurpose = purpose;
    BeginEditing(fresh);
    EXPECT_TRUE(fresh.Capture.EventList.Empty());
    Record(fresh, {KEY_C});
    EXPECT_EQ(StoreEditedMacro(fresh, {u"gamma", 1, 0.0}), StoreOutcome::DuplicateName);
    ASSERT_EQ(StoreEditedMacro(fresh, {u"Delta", 1, 25.5}), StoreOutcome::Stored);
    EXPECT_EQ(fresh.Profile.Library.At(3).body, Action({3, 0x02, 3, 0xC0}, 0xA0, 255));
    EXPECT_EQ(fresh.Profile.Profile, KeyProfile());
    EXPECT_EQ(fresh.Profile.ModifiedLevel, KeyChangedLevel);
  }
}

// Purpose 3 moves the edited macro to the end; every key that used it follows.
TEST_F(Editing, EditMovesTheMacroToTheEndWithItsKeys) {
  Use(0, 0, 10);   // Alpha
  Use(1, 3, 10);
  Use(0, 1, 12);   // Gamma
  s.SelectedMacro = 0;
  s.MacroEditPurpose = EditLibraryMacro;
  const EditorStart start = BeginEditing(s);
  EXPECT_EQ(start.name, u"Alpha");
  EXPECT_DOUBLE_EQ(start.interval, 0.5);
  EXPECT_EQ(s.Capture.EventList.Lines(), (std::vector<std::u16string>{u"A  press", u"0.0", u"A  release", u"0.0"}));
  ASSERT_EQ(StoreEditedMacro(s, {u"ALPHA", start.radio, 0.8}), StoreOutcome::Stored);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Beta", u"Gamma", u"ALPHA"}));
  const KeyAction moved = Action({1, 0x00, 1, 0xC0}, 0xA0, 8);
  for (auto [mode, key] : {std::pair{0, 0}, std::pair{1, 3}}) {
    EXPECT_EQ(Code(mode, key), 12);
    EXPECT_EQ(Slot(mode, key).action, moved);
    EXPECT_EQ(Slot(mode, key).displayText, u"ALPHA");
  }
  EXPECT_EQ(Code(0, 1), 11);
  EXPECT_EQ(s.SelectedMacro, 2);
  EXPECT_TRUE(s.MacroEditorConfirmed);
}

TEST_F(Editing, EditRefusesAnotherMacrosNameAndAMissingSelection) {
  Use(0, 0, 10);
  const MacroLibrary before = s.Profile.Library;
  s.MacroEditPurpose = EditLibraryMacro;
  s.SelectedMacro = 0;
  BeginEditing(s);
  EXPECT_EQ(StoreEditedMacro(s, {u"gamma", 1, 0.0}), StoreOutcome::DuplicateName);
  s.SelectedMacro = -1;
  EXPECT_EQ(StoreEditedMacro(s, {u"Other", 1, 0.0}), StoreOutcome::NoMacro);
  EXPECT_EQ(s.Profile.Library, before);
  EXPECT_EQ(Code(0, 0), 10);
  EXPECT_FALSE(s.MacroEditorConfirmed);
}

// A key that holds one key or a mouse button has no macro to edit: its lone press stored as
// a macro would never be let go.
TEST_F(Editing, ForAKeyWithoutAMacroStartsEmpty) {
  struct Case {
    const char* name;
    void (*assign)(KeyCfgState&);
  };
  const Case cases[] = {
      {"right mouse button", [](KeyCfgState& k) { StoreMouseButton(k, 2); }},
      {"default key", [](KeyCfgState& k) { ApplyDefault(k); }},
      {"single key", [](KeyCfgState& k) {
         Capture(k, KEY_Q);
         StoreSingleKey(k, u"Q");
       }},
  };
  for (const Case& c : cases) {
    KeyCfgState k;
    k.Profile.CurrentKey = 6;
    c.assign(k);
    k.MacroEditPurpose = EditForCurrentKey;
    const EditorStart start = BeginEditing(k);
    EXPECT_TRUE(k.Capture.EventList.Empty()) << c.name;
    EXPECT_EQ(start.radio, 1) << c.name;
    // Nothing to store: a macro needs an event, and the key keeps what it has.
    const KeySlot before = k.Profile.Profile.keySlots[6];
    ASSERT_EQ(StoreEditedMacro(k, {u"Mine", 1, 0.0}), StoreOutcome::NoEvents) << c.name;
    EXPECT_EQ(k.Profile.Profile.keySlots[6], before) << c.name;
    EXPECT_TRUE(k.Profile.Library.Empty()) << c.name;
  }
}

// A file may hold names that differ only in case, or twice the same name: each stays editable.
TEST_F(Editing, EditKeepsANameThatAnotherMacroAlsoHas) {
  s.Profile.Library.Append(u"alpha", Action({4, 0x00, 4, 0xC0}));
  s.Profile.Library.Append(u"Beta", Action({5, 0x00, 5, 0xC0}));
  struct Case {
    std::int32_t selected;
    std::u16string name;
    StoreOutcome outcome;
  };
  for (const Case& c : {Case{3, u"alpha", StoreOutcome::Stored}, Case{0, u"Alpha", StoreOutcome::Stored},
                        Case{4, u"Beta", StoreOutcome::Stored}, Case{0, u"ALPHA", StoreOutcome::DuplicateName},
                        Case{0, u"beta", StoreOutcome::DuplicateName}}) {
    KeyCfgState k;
    k.Profile.Library = s.Profile.Library;
    k.MacroEditPurpose = EditLibraryMacro;
    k.SelectedMacro = c.selected;
    BeginEditing(k);
    EXPECT_EQ(StoreEditedMacro(k, {c.name, 1, 0.0}), c.outcome) << c.selected;
    if (c.outcome == StoreOutcome::Stored) {
      EXPECT_EQ(k.Profile.Library.At(4).name, c.name) << c.selected;
    }
  }
}

TEST_F(Editing, EditRefusesAMoveBeyondWhatAKeyCanReferTo) {
  s.Profile.Library.AppendAll(std::vector<MacroEntry>(MaxAssignableMacros + 1 - s.Profile.Library.Count(),
                                                      MacroEntry{u"m", Action({})}));
  Use(0, 0, 10);
  const ProfileState before = s.Profile;
  s.MacroEditPurpose = EditLibraryMacro;
  s.SelectedMacro = 0;
  BeginEditing(s);
  EXPECT_EQ(StoreEditedMacro(s, {u"Alpha", 1, 0.0}), StoreOutcome::LibraryFull);
  EXPECT_EQ(s.Profile.Library, before.Library);
  EXPECT_EQ(s.Profile.Profile, before.Profile);
  EXPECT_FALSE(s.MacroEditorConfirmed);
  EXPECT_FALSE(AssignMacro(s, 0));
  EXPECT_EQ(s.Profile.Library, before.Library);
  EXPECT_EQ(s.Profile.Profile, before.Profile);
}

TEST(UnreleasedPresses, NameThePressesTheMacroNeverReleases) {
  MacroEventList list;
  // L-Shift press, A press, A release: Shift stays down.
  list.Load(EditViewKeepingAll(Action({100, 0, 1, 0, 1, 0xC0})));
  const std::vector<UnreleasedPress> found = UnreleasedPresses(list);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 0u);
  EXPECT_EQ(found[0].note, *KeyNameOfCode(100) + u" is pressed and never released");
  MacroEventList whole;
  whole.Load(EditViewKeepingAll(Action({100, 0, 1, 0, 1, 0x80, 100, 0xC0})));
  EXPECT_TRUE(UnreleasedPresses(whole).empty());
  // Down moves the release of A below the Shift release: still released, nothing to say.
  ASSERT_TRUE(whole.MoveDown(4));
  EXPECT_TRUE(UnreleasedPresses(whole).empty());
  // Delete of the Shift release leaves Shift down.
  ASSERT_TRUE(whole.Delete(4));
  ASSERT_EQ(UnreleasedPresses(whole).size(), 1u);
  EXPECT_EQ(UnreleasedPresses(whole)[0].line, 0u);
}

TEST_F(Editing, NewMacrosAreRefusedWhenTheLibraryIsFull) {
  for (std::size_t i = s.Profile.Library.Count(); i < MaxAssignableMacros; ++i) s.Profile.Library.Append(u"m", Action({}));
  for (std::int32_t purpose : {EditForCurrentKey, EditNewFromMenu, EditNewFromManager}) {
    s.MacroEditPurpose = purpose;
    BeginEditing(s);
    Capture(s, KEY_Q);
    ASSERT_EQ(InsertCapturedKey(s, -1), InsertOutcome::Inserted);
    EXPECT_EQ(StoreEditedMacro(s, {u"One more", 1, 0.0}), StoreOutcome::LibraryFull);
    EXPECT_EQ(s.Profile.Library.Count(), MaxAssignableMacros);
    EXPECT_EQ(s.Profile.Profile.AssignCode[0], 0);
  }
}

// Insert puts the captured key before the selected event, or starts an empty list with it.
TEST_F(Editing, InsertTakesTheCapturedKey) {
  s.MacroEditPurpose = EditNewFromMenu;
  BeginEditing(s);
  Capture(s, KEY_Q);
  ASSERT_EQ(InsertCapturedKey(s, -1), InsertOutcome::Inserted);
  EXPECT_EQ(s.Capture.EventList.Lines(), (std::vector<std::u16string>{u"Q  press", u"0.0", u"Q  release", u"0.0"}));
  EXPECT_EQ(s.Capture.EventList.Events(), (EventArea{17, 0x00, 17, 0x80}));
  Capture(s, KEY_W);
  ASSERT_EQ(InsertCapturedKey(s, 1), InsertOutcome::Inserted);   // a delay line acts on its event
  EXPECT_EQ(s.Capture.EventList.Events(), (EventArea{23, 0x00, 23, 0x80, 17, 0x00, 17, 0x80}));
  EXPECT_EQ(s.Capture.EventList.LineCount(), 8u);
  // 28 lines take one more key, 32 lines do not.
  while (s.Capture.EventList.LineCount() < 28) ASSERT_EQ(InsertCapturedKey(s, 0), InsertOutcome::Inserted);
  EXPECT_EQ(InsertCapturedKey(s, 0), InsertOutcome::Inserted);
  EXPECT_EQ(s.Capture.EventList.LineCount(), 32u);
  EXPECT_EQ(InsertCapturedKey(s, 0), InsertOutcome::Full);
  ClearSingleKey(s.Capture);
  EXPECT_EQ(InsertCapturedKey(s, 0), InsertOutcome::NothingCaptured);
}

TEST(EventCount, SaysEventsOfSixteen) {
  EXPECT_EQ(EventCountText(0), u"0 of 16 events");
  EXPECT_EQ(EventCountText(3), u"2 of 16 events");   // recording: the last event has no delay line yet
  EXPECT_EQ(EventCountText(32), u"16 of 16 events");
}

// DELETE: renumbering, switched-off keys keep their interval, nothing stays selected.
TEST_F(Editing, DeleteSwitchesOffItsKeysAndRenumbersTheRest) {
  Use(0, 0, 11);   // Beta, interval 7
  Use(2, 9, 11);
  Use(0, 1, 12);   // Gamma
  Use(0, 2, 10);   // Alpha
  s.SelectedMacro = 1;
  EXPECT_EQ(DeleteQuestionText(s, 1),
            u"Delete the macro \"Beta\"?\nThese keys use it and will do nothing: key 1, key 10 of mode C.");
  EXPECT_EQ(DeleteQuestionText(s, 1).find(u"Gamma"), std::u16string::npos);
  ASSERT_TRUE(DeleteMacro(s, 1));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alpha", u"Gamma"}));
  for (auto [mode, key] : {std::pair{0, 0}, std::pair{2, 9}}) {
    EXPECT_EQ(Code(mode, key), 0);
    EXPECT_EQ(Slot(mode, key).action, Action({}, 0xA0, 7));
    EXPECT_EQ(Slot(mode, key).displayText, u"Macro Disappear");
  }
  EXPECT_EQ(Code(0, 1), 11);
  EXPECT_EQ(Code(0, 2), 10);
  EXPECT_EQ(s.SelectedMacro, -1);
  EXPECT_EQ(s.Profile.ModifiedLevel, MacroDeletedLevel);
  EXPECT_FALSE(DeleteMacro(s, 2));
}

TEST_F(Editing, DeleteQuestionOfAnUnusedMacro) {
  EXPECT_EQ(DeleteQuestionText(s, 2), u"Delete the macro \"Gamma\"?\nNo key uses it.");
  Use(0, 14, 12);
  EXPECT_EQ(DeleteQuestionText(s, 2), u"Delete the macro \"Gamma\"?\nThis key uses it and will do nothing: key 15.");
}

// ASSIGN: [A, B, C], key 3 uses A, key 4 uses C, current key 5; ASSIGN A gives [B, C, A].
TEST_F(Editing, AssignMovesTheMacroToTheEndAndGivesItToTheCurrentKey) {
  Use(0, 2, 10);
  Use(0, 3, 12);
  s.Profile.CurrentKey = 4;
  ASSERT_TRUE(AssignMacro(s, 0));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Beta", u"Gamma", u"Alpha"}));
  const KeyAction alpha = Action({1, 0x00, 1, 0xC0}, 0xA0, 5);
  for (int key : {2, 4}) {
    EXPECT_EQ(Code(0, key), 12);
    EXPECT_EQ(Slot(0, key).action, alpha);
    EXPECT_EQ(Slot(0, key).displayText, u"Alpha");
  }
  EXPECT_EQ(Code(0, 3), 11);
  EXPECT_EQ(s.SelectedMacro, 2);
  EXPECT_EQ(s.Profile.ModifiedLevel, KeyChangedLevel);
  // The last macro keeps its place.
  ASSERT_TRUE(AssignMacro(s, 2));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Beta", u"Gamma", u"Alpha"}));
  EXPECT_FALSE(AssignMacro(s, 3));
}

// Single key, target 1: press, release marked last, the key's interval kept.
TEST(SingleKeyStore, KeepsTheIntervalAndFallsBackToTheKeyName) {
  for (const std::u16string& text : {std::u16string(u"Jump"), std::u16string()}) {
    KeyCfgState s;
    s.Profile.CurrentKey = 6;
    s.Profile.Profile.keySlots[6].action = Action({5, 0x00, 5, 0xC0}, 0xA1, 15);
    Capture(s, KEY_SPACE);
    ASSERT_TRUE(StoreSingleKey(s, text));
    EXPECT_EQ(s.Profile.Profile.keySlots[6].action, Action({41, 0x00, 41, 0xC0}, 0xA3, 15));
    EXPECT_EQ(s.Profile.Profile.keySlots[6].displayText, text.empty() ? u"Space" : text);
    EXPECT_EQ(s.Profile.Profile.AssignCode[6], AssignSingleKey);
    EXPECT_EQ(s.Profile.ModifiedLevel, KeyChangedLevel);
  }
}

TEST(SingleKeyStore, NothingSendableStoresNothing) {
  KeyCfgState s;
  EXPECT_FALSE(StoreSingleKey(s, u"x"));
  Capture(s, KEY_KPEQUAL);   // a key with a name but no device code
  EXPECT_FALSE(StoreSingleKey(s, u"x"));
  EXPECT_EQ(s.Profile.Profile, KeyProfile());
  EXPECT_EQ(s.Profile.ModifiedLevel, NotModified);
}

TEST(MouseButtonStore, ByteZeroKindAndFixedText) {
  struct Case {
    int button;
    std::uint8_t code;
    std::u16string text;
  };
  for (const Case& c : {Case{0, 0x73, u"L-Mouse"}, Case{1, 0x74, u"M-Mouse"}, Case{2, 0x75, u"R-Mouse"}}) {
    KeyCfgState s;
    s.Profile.CurrentKey = 9;
    s.Profile.Profile.keySlots[9].action = Action({1, 0, 1, 0xC0}, 0xA0, 15);
    StoreMouseButton(s, c.button);
    EXPECT_EQ(s.Profile.Profile.keySlots[9].action, Action({c.code}, 0xA3, 0));
    EXPECT_EQ(s.Profile.Profile.keySlots[9].displayText, c.text);
    EXPECT_EQ(s.Profile.Profile.AssignCode[9], AssignMouseButton);
    EXPECT_EQ(s.Profile.ModifiedLevel, KeyChangedLevel);
  }
}

}  // namespace

namespace {

TEST(ShownName, IsolatesBidiAndShowsControlsAsSymbols) {
  struct Case {
    const char16_t* text;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"Walk", u"Walk"},
      {u"\u0633\u0631\u064A\u0639", u"\u0633\u0631\u064A\u0639"},   // right to left, no control
      // Every bidi control shows as its abbreviation, so none can reorder the name.
      {u"\u202Eexe.txt", u"\u2068\u2039RLO\u203Aexe.txt\u2069"},
      {u"a\u202Ab\u202Bc\u202Cd\u202De", u"\u2068a\u2039LRE\u203Ab\u2039RLE\u203Ac\u2039PDF\u203Ad\u2039LRO\u203Ae\u2069"},
      {u"\u2066x\u2067y\u2068z\u2069", u"\u2068\u2039LRI\u203Ax\u2039RLI\u203Ay\u2039FSI\u203Az\u2039PDI\u203A\u2069"},
      {u"\u200Ea\u200Fb\u061C", u"\u2068\u2039LRM\u203Aa\u2039RLM\u203Ab\u2039ALM\u203A\u2069"},
      {u"Top\nBottom", u"\u2068Top\u240ABottom\u2069"},
      {u"\x1b[31mred", u"\u2068\u241B[31mred\u2069"},
      {u"a\u2028b\x7f", u"\u2068a\uFFFDb\u2421\u2069"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(ShownName(text), QString::fromUtf16(c.shown)) << text.toStdString();
  }
}

}  // namespace
