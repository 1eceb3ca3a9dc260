// Undo and redo of the profile: every command is one step that goes back to the bytes before
// it, the clean state follows Save, New and Open, and Copy and Paste of keys. The property
// test runs random sequences of every command and compares the saved bytes, .V72 and text.

#include <gtest/gtest.h>

#include <QUndoStack>

#include <random>

#include "keycfg/KeyAssignments.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyClipboard.h"
#include "keycfg/KeyCommands.h"
#include "keycfg/MacroEditing.h"
#include "keycfg/MacroManagement.h"
#include "keycfg/MainCaption.h"
#include "keycfg/ProfileHistory.h"
#include "macro/EventListHistory.h"
#include "profile/ProfileFile.h"
#include "profiletext/TextProfileWriter.h"

using namespace v72;

namespace {

// The same code goes in bytes 0 and 2, with fixed values in bytes 1 and 3. Kind and interval go in
// their named bytes and everything else stays zero, so two macros differ only in code, kind and
// interval.
KeyAction Macro(std::uint8_t code, std::uint8_t kind = PlayOnce, std::uint8_t interval = 0) {
  KeyAction a{};
  a[0] = code;
  a[1] = 0x03;
  a[2] = code;
  a[3] = 0xC0;
  a[KindByte] = kind;
  a[IntervalByte] = interval;
  return a;
}

// A profile as a file leaves it: macros A, B, C; key 1 uses B, key 2 uses C, key 3 of mode B
// uses A, key 4 holds a single key.
void Start(KeyCfgState& state) {
  // The library order is A, B, C, and AssignCode counts from 10 by library position: A is 10, B is
  // 11, C is 12. Each key's slot holds a copy of its macro's action and name, as a loaded file
  // has.
  ProfileState& p = state.Profile;
  p.Library.Append(u"A", Macro(4));
  p.Library.Append(u"B", Macro(5, RepeatWhileDown, 7));
  p.Library.Append(u"C", Macro(6));
  p.Profile.keySlots[0] = {Macro(5, RepeatWhileDown, 7), u"B"};
  p.Profile.AssignCode[0] = 11;
  p.Profile.keySlots[1] = {Macro(6), u"C"};
  p.Profile.AssignCode[1] = 12;
  p.Profile.keySlots[SlotIndex(1, 2)] = {Macro(4), u"A"};
  p.Profile.AssignCode[SlotIndex(1, 2)] = 10;
  // The single key's action is built by hand and marked with SingleKeyKind, and its key gets
  // AssignSingleKey.
  KeyAction single{};
  single[0] = 7;
  single[2] = 7;
  single[3] = 0xC0;
  single[KindByte] = SingleKeyKind;
  p.Profile.keySlots[3] = {single, u"G"};
  p.Profile.AssignCode[3] = AssignSingleKey;
}

// A Saved value compares equal only when both the .V72 bytes and the text bytes match.
struct Saved {
  QByteArray v72, text;
  bool operator==(const Saved&) const = default;
};
// Captures what Save would write in both formats, so tests compare whole profiles rather than
// single fields.
Saved Bytes(const KeyCfgState& state) {
  return {SerializeProfile(state.Profile.Profile, state.Profile.Library),
          ProfileTextBytes(state.Profile.Profile, state.Profile.Library)};
}

// Always selects mode 0, so commands act on that mode's keys. A key index k is named "Key k+1" in
// step names.
void SetKey(KeyCfgState& state, int key) {
  state.Profile.CurrentMode = 0;
  state.Profile.CurrentKey = static_cast<std::int16_t>(key);
}

// Sets the capture state that StoreSingleKey runs on: the last key event's code, name and usage
// (code + 3), and the single-key event bytes.
void Capture(KeyCfgState& state, std::uint8_t code, const char16_t* name) {
  state.Capture.LastKeyEvent = {};
  state.Capture.LastKeyEvent.usage = code + 3;
  state.Capture.LastKeyEvent.code = code;
  state.Capture.LastKeyEvent.name = name;
  state.Capture.SingleKeyEvents = {};
  state.Capture.SingleKeyEvents[0] = code;
  state.Capture.SingleKeyEvents[2] = code;
  state.Capture.SingleKeyEvents[3] = 0x80;
}

// The editor's OK for `purpose` on events of `code` (macro `selected` for purpose 3).
StoreOutcome Edit(KeyCfgState& state, std::int32_t purpose, const std::u16string& name, std::uint8_t code,
                  int selected = -1) {
  // The purpose and the selected macro must be set before BeginEditing, which prepares the editor
  // for them.
  state.MacroEditPurpose = purpose;
  state.SelectedMacro = selected;
  BeginEditing(state);
  // Editing a library macro keeps the events BeginEditing loaded, unless they are empty. Every
  // other purpose always gets the fresh four-line press and release list.
  if (purpose != EditLibraryMacro || state.Capture.EventList.Empty()) {
    MacroEventList& list = state.Capture.EventList;
    list.Clear();
    list.AppendLine(u"K  press");
    list.AppendLine(u"0.2");
    list.AppendLine(u"K  release");
    list.AppendLine(u"0.0");
    // SetByte writes each line's byte: the code on both event lines, and fixed values on the two
    // delay lines.
    list.SetByte(0, code);
    list.SetByte(1, 2);
    list.SetByte(2, code);
    list.SetByte(3, 0x80);
  }
  // Stores the edit with the given name, radio choice 2 and interval 1.5, and returns
  // StoreEditedMacro's outcome.
  return StoreEditedMacro(state, {name, 2, 1.5});
}

// Each command on key 3 must change the saved bytes, mark the profile modified and push one named
// step. Undoing it must restore the bytes and clear both the modified level and the mark.
TEST(Undo, EachKeyCommandIsOneNamedStepThatRestoresTheKeyAndItsMark) {
  KeyCfgState state;
  Start(state);
  const Saved start = Bytes(state);
  struct Case {
    const char* name;
    std::function<void(KeyCfgState&)> run;
    QString step;
  };
  const Case cases[] = {
      {"Macro Off", [](KeyCfgState& s) { ApplyMacroOff(s); }, "Key 3: Macro Off"},
      {"Default", [](KeyCfgState& s) { ApplyDefault(s); }, "Key 3: Default"},
      {"a library macro", [](KeyCfgState& s) { AssignLibraryMacro(s, 2); }, "Key 3: C"},
      {"a single key", [](KeyCfgState& s) { Capture(s, 9, u"F"); StoreSingleKey(s, u""); }, "Key 3: F"},
      {"a mouse button", [](KeyCfgState& s) { StoreMouseButton(s, 1); }, "Key 3: M-Mouse"},
      {"a new macro for the key", [](KeyCfgState& s) { Edit(s, EditForCurrentKey, u"New", 8); }, "Key 3: New"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the start bytes, because the previous case was undone. A new command
    // drops whatever waited to be redone.
    SetKey(state, 2);
    c.run(state);
    EXPECT_NE(Bytes(state), start);
    EXPECT_TRUE(state.Profile.IsModified());
    EXPECT_EQ(state.History.Stack().undoText(), c.step);
    ASSERT_TRUE(UndoStep(state));
    EXPECT_EQ(Bytes(state), start);
    EXPECT_FALSE(state.Profile.IsModified());
    EXPECT_FALSE(state.Profile.ModifiedMarkShown);
    // After the undo, the same step is offered for redo under the same name.
    EXPECT_EQ(state.History.Stack().redoText(), c.step);
  }
}

// Save moves the clean point, so undoing past it marks the profile modified again and redoing back
// to it clears the mark.
TEST(Undo, TheMarkFollowsTheCleanStateThatSaveSets) {
  KeyCfgState state;
  SetKey(state, 0);
  ApplyMacroOff(state);
  MarkModified(state.Profile);
  EXPECT_TRUE(MainCaption(state).endsWith('*'));
  MarkSaved(state);   // a successful Save
  EXPECT_FALSE(MainCaption(state).endsWith('*'));
  EXPECT_FALSE(state.Profile.IsModified());
  ASSERT_TRUE(UndoStep(state));   // before the save: modified again
  EXPECT_TRUE(MainCaption(state).endsWith('*'));
  // After undoing past the save, the modified level is above 1 again.
  EXPECT_GT(state.Profile.ModifiedLevel, 1);
  ASSERT_TRUE(RedoStep(state));   // back at the saved profile
  EXPECT_FALSE(MainCaption(state).endsWith('*'));
  EXPECT_EQ(state.Profile.ModifiedLevel, NotModified);
  SetKey(state, 1);
  ApplyDefault(state);
  // Forgetting the steps leaves nothing to undo, and the profile counts as unmodified.
  ForgetSteps(state);   // New or Open
  EXPECT_FALSE(state.History.Stack().canUndo());
  EXPECT_FALSE(state.Profile.IsModified());
}

// On a fresh key, the first Default changes the key and is one step. The second finds the default
// already in place, so it pushes no step and leaves the profile clean.
TEST(Undo, ACommandThatChangesNothingIsNoStepAndNoChange) {
  KeyCfgState state;
  SetKey(state, 4);
  ApplyDefault(state);
  MarkSaved(state);
  ApplyDefault(state);   // the key has its default already
  EXPECT_EQ(state.History.Stack().count(), 1);
  EXPECT_FALSE(state.Profile.IsModified());
}

// Deleting B switches key 1 off (code 0). Key 2 moves from 12 to 11 because C moves up one place.
// A single undo restores every key and every number.
TEST(Undo, DeletingAMacroIsUndoneWithItsKeysAndNumbers) {
  KeyCfgState state;
  Start(state);
  const Saved start = Bytes(state);
  ASSERT_TRUE(DeleteMacro(state, 1));   // B: key 1 switched off, key 2 follows C down
  EXPECT_EQ(state.Profile.Profile.AssignCode[0], 0);
  EXPECT_EQ(state.Profile.Profile.AssignCode[1], 11);
  EXPECT_EQ(state.History.Stack().undoText(), "Delete macro B");
  ASSERT_TRUE(UndoStep(state));
  EXPECT_EQ(Bytes(state), start);
}

// With EditAssignsCurrentKey set, editing macro A and giving it to key 6 moves the edited macro to
// the end of the three (code 12). It is still one step, named after the key.
TEST(Undo, AMacroEditedFromTheKeyMenuAndGivenToTheKeyIsOneStep) {
  KeyCfgState state;
  Start(state);
  const Saved start = Bytes(state);
  SetKey(state, 5);
  state.EditAssignsCurrentKey = true;
  ASSERT_EQ(Edit(state, EditLibraryMacro, u"A2", 9, 0), StoreOutcome::Stored);
  state.EditAssignsCurrentKey = false;
  EXPECT_EQ(state.Profile.Profile.AssignCode[5], 12);   // A moved to the end
  EXPECT_EQ(state.History.Stack().count(), 1);
  EXPECT_EQ(state.History.Stack().undoText(), "Key 6: A2");
  ASSERT_TRUE(UndoStep(state));
  EXPECT_EQ(Bytes(state), start);
}

TEST(Undo, TheStepsAreLimited) {
  KeyCfgState state;
  // Keys 0 and 1 alternate between Default and Macro Off, so every command changes its key and
  // pushes a step. The stack keeps only StepLimit of them.
  for (int i = 0; i < ProfileHistory::StepLimit + 20; ++i) {
    SetKey(state, i % 2);
    if (i % 4 < 2) ApplyDefault(state); else ApplyMacroOff(state);
  }
  EXPECT_EQ(state.History.Stack().count(), ProfileHistory::StepLimit);
  // The oldest steps were dropped, so undoing everything left cannot reach the starting profile,
  // and it still counts as modified.
  while (UndoStep(state)) {}
  // The oldest steps are gone: this is not the start, and it says so.
  EXPECT_TRUE(state.Profile.IsModified());
}

// Random sequences of every command, undone to the start and redone to the end, give the
// saved bytes of the start and of the end exactly.
TEST(Undo, RandomSequencesUndoneGiveTheStartsBytesAndRedoneTheEnds) {
  // Sixty fixed seeds make every failure repeatable, and SCOPED_TRACE reports which seed failed.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // pick returns a value from 0 to n-1, taken as the generator's output modulo n.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    KeyCfgState state;
    Start(state);
    const Saved start = Bytes(state);
    std::vector<Saved> after;   // after each step
    // Each sequence runs 5 to 44 real steps.
    const int length = 5 + pick(40);
    // A shared counter builds every generated name: the letter cycles a to z, and the run of
    // trailing letters grows by one every 26. No two counts give the same name.
    int names = 0;
    while (static_cast<int>(after.size()) < length) {
      // A command counts only if the stack grew, because commands that change nothing or are
      // refused push no step.
      const int before = state.History.Stack().count();
      SetKey(state, pick(KeyCount));
      // The library size is read before the command, and the cases that pick a macro are skipped
      // when the library is empty.
      const std::size_t n = state.Profile.Library.Count();
      switch (pick(11)) {
        case 0: ApplyDefault(state); break;
        case 1: ApplyMacroOff(state); break;
        case 2: if (n) AssignLibraryMacro(state, static_cast<std::size_t>(pick(static_cast<int>(n)))); break;
        // Stores a single key, chosen at random either with an empty text or with "Text".
        case 3: Capture(state, static_cast<std::uint8_t>(1 + pick(100)), u"X"); StoreSingleKey(state, pick(2) ? u"" : u"Text"); break;
        case 4: StoreMouseButton(state, pick(3)); break;
        case 5: Edit(state, pick(3), u"M" + std::u16string(1, static_cast<char16_t>(u'a' + names++ % 26)) + std::u16string(names / 26, u'z'), static_cast<std::uint8_t>(1 + pick(100))); break;
        case 6: if (n) Edit(state, EditLibraryMacro, u"E" + std::u16string(1, static_cast<char16_t>(u'a' + names++ % 26)) + std::u16string(names / 26, u'y'), static_cast<std::uint8_t>(1 + pick(100)), pick(static_cast<int>(n))); break;
        case 7: if (n) DeleteMacro(state, static_cast<std::size_t>(pick(static_cast<int>(n)))); break;
        case 8: if (n) AssignMacro(state, static_cast<std::size_t>(pick(static_cast<int>(n)))); break;
        case 9: CopyKey(state, pick(KeyCount)); break;
        case 10: PasteKey(state, pick(KeyCount)); break;
      }
      // Bytes are recorded only after real steps, so after[i] is the state that step i left.
      if (state.History.Stack().count() > before) after.push_back(Bytes(state));
    }
    const Saved end = Bytes(state);
    // Walks back from the last step, checking each recorded state before undoing the step that
    // made it.
    for (int i = length - 1; i >= 0; --i) {
      ASSERT_EQ(Bytes(state), after[static_cast<std::size_t>(i)]) << "before undoing step " << i;
      ASSERT_TRUE(UndoStep(state));
    }
    EXPECT_EQ(Bytes(state), start);
    EXPECT_FALSE(state.Profile.IsModified());
    // Redo runs until nothing is left, which must reach exactly the bytes of the end.
    while (RedoStep(state)) {}
    EXPECT_EQ(Bytes(state), end);
  }
}

// Pasting copies the whole slot and the assignment code as a single step named "Key 8: Paste".
// Undoing it leaves the key's slot empty again.
TEST(KeyClipboard, PasteGivesTheWholeAssignmentAndLabelAsOneStep) {
  KeyCfgState state;
  Start(state);
  CopyKey(state, 3);   // the single key G
  ASSERT_EQ(PasteKey(state, 7), PasteOutcome::Pasted);
  EXPECT_EQ(state.Profile.Profile.keySlots[7], state.Profile.Profile.keySlots[3]);
  EXPECT_EQ(state.Profile.Profile.AssignCode[7], AssignSingleKey);
  EXPECT_EQ(state.History.Stack().undoText(), "Key 8: Paste");
  ASSERT_TRUE(UndoStep(state));
  EXPECT_EQ(state.Profile.Profile.keySlots[7], KeySlot{});
}

// The clipboard follows the macro itself, not its number. After A is deleted, C has code 11, and
// the paste uses that code and label without adding a copy of the macro. Once C is gone, the paste
// is refused and nothing changes.
TEST(KeyClipboard, AMacroKeyNamesTheSameLibraryMacroWhereverItMoved) {
  KeyCfgState state;
  Start(state);
  CopyKey(state, 1);   // C, macro 2
  ASSERT_TRUE(DeleteMacro(state, 0));   // C is macro 1 now
  ASSERT_EQ(PasteKey(state, 9), PasteOutcome::Pasted);
  EXPECT_EQ(state.Profile.Profile.AssignCode[9], 11);
  EXPECT_EQ(state.Profile.Profile.keySlots[9].displayText, u"C");
  EXPECT_EQ(state.Profile.Library.Count(), 2u);   // no copy of the macro
  ASSERT_TRUE(DeleteMacro(state, 1));   // C is gone
  const Saved before = Bytes(state);
  EXPECT_EQ(PasteKey(state, 10), PasteOutcome::MacroGone);
  EXPECT_EQ(Bytes(state), before);
}

// Pasting with nothing copied reports NothingCopied and pushes no step.
TEST(KeyClipboard, NothingCopiedPastesNothing) {
  KeyCfgState state;
  EXPECT_EQ(PasteKey(state, 0), PasteOutcome::NothingCopied);
  EXPECT_EQ(state.History.Stack().count(), 0);
}

TEST(MacroEditor, AMacroWithoutEventsIsRefusedAndNothingStored) {
  // Each new-macro purpose starts from an empty list on a fresh state, so storing is refused,
  // nothing changes, no step is pushed and the editor is not marked confirmed.
  for (const std::int32_t purpose : {EditForCurrentKey, EditNewFromMenu, EditNewFromManager}) {
    SCOPED_TRACE(purpose);
    KeyCfgState state;
    SetKey(state, 0);
    state.MacroEditPurpose = purpose;
    BeginEditing(state);
    const Saved before = Bytes(state);
    EXPECT_EQ(StoreEditedMacro(state, {u"Lost", 1, 0.0}), StoreOutcome::NoEvents);
    EXPECT_EQ(Bytes(state), before);
    EXPECT_FALSE(state.MacroEditorConfirmed);
    EXPECT_EQ(state.History.Stack().count(), 0);
  }
}

// EditorChanged compares the name, the radio choice, the interval to the tenth and the events,
// including a list emptied by a take.
TEST(MacroEditor, ChangedSeesATakeANameADelayAndAPlayMode) {
  EditorContent start{u"Walk", 1, 0.5, {}};
  start.events.AppendLine(u"W  press");
  start.events.AppendLine(u"0.1");
  start.events.SetByte(0, 23);
  start.events.SetByte(1, 1);
  EXPECT_FALSE(EditorChanged(start, start));
  EditorContent c = start;
  c.name = u"Walk2";
  EXPECT_TRUE(EditorChanged(start, c));
  c = start;
  c.radio = 3;
  EXPECT_TRUE(EditorChanged(start, c));
  c = start;
  c.interval = 0.6;
  EXPECT_TRUE(EditorChanged(start, c));
  c = start;
  c.interval = 0.5000001;   // the same tenths
  EXPECT_FALSE(EditorChanged(start, c));
  c = start;
  ASSERT_TRUE(c.events.SetDelay(1, 0.4));
  EXPECT_TRUE(EditorChanged(start, c));
  c = start;
  c.events.Clear();   // a take that took nothing, over a macro
  EXPECT_TRUE(EditorChanged(start, c));
}

TEST(EventListHistory, EveryEditIsUndoneAndRedoneAndDelaysOnOneLineAreOneStep) {
  MacroEventList list;
  // Appends an event line followed by a 0.0 delay line, and sets the code byte on the event line.
  const auto event = [&list](const char16_t* name, std::uint8_t code) {
    const std::size_t at = list.LineCount();
    list.AppendLine(name);
    list.AppendLine(u"0.0");
    list.SetByte(at, code);
  };
  event(u"A  press", 4);
  event(u"A  release", 4);
  list.OrByte(3, 0x80);
  event(u"B  press", 5);
  event(u"B  release", 5);
  list.OrByte(7, 0x80);
  const MacroEventList start = list;
  EventListHistory history;
  // Moving event 0 down is the first step.
  ASSERT_TRUE(history.MoveDown(list, 0));
  const MacroEventList moved = list;
  // Three delay changes on the same line merge into a single step, as the second undo below shows.
  ASSERT_TRUE(history.SetDelay(list, 1, 0.3));
  ASSERT_TRUE(history.SetDelay(list, 1, 0.4));
  ASSERT_TRUE(history.SetDelay(list, 1, 0.5));
  const MacroEventList delayed = list;
  ASSERT_TRUE(history.Delete(list, 4));
  ASSERT_TRUE(history.Undo(list));
  EXPECT_TRUE(SameEvents(list, delayed));
  ASSERT_TRUE(history.Undo(list));   // the three delays at once
  EXPECT_TRUE(SameEvents(list, moved));
  ASSERT_TRUE(history.Undo(list));
  EXPECT_TRUE(SameEvents(list, start));
  // The first undo returned the deleted line and the next two undid the delays and the move, so
  // nothing is left to undo.
  EXPECT_FALSE(history.Undo(list));
  ASSERT_TRUE(history.Redo(list));
  // Two redos bring back the move and the delays. The delete stays on the redo stack.
  ASSERT_TRUE(history.Redo(list));
  EXPECT_TRUE(SameEvents(list, delayed));
  // A take is one step.
  MacroEventList take;
  // A take that replaces the whole list is recorded as one step, so a single undo restores the
  // list from before it.
  history.Changed(list, take, -1);
  list = take;
  ASSERT_TRUE(history.Undo(list));
  EXPECT_TRUE(SameEvents(list, delayed));
  // The undone take can still be redone.
  EXPECT_TRUE(history.CanRedo());
}

}  // namespace
