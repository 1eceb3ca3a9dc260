/*
 * The macro editor's logic, without widgets, working on the shared list state.Capture.EventList.
 * BeginEditing must run at each showing: it clears the editor flags and the list, then loads it
 * from the current key or the selected library macro according to MacroEditPurpose.
 * InsertCapturedKey adds the captured key, while UnreleasedPresses and EventCountText report on
 * the list. StoreEditedMacro turns the list, the radio choice and the interval into a key action.
 * It stores that as a library macro in one undo step and sets MacroEditorConfirmed.
 */
#include "keycfg/MacroEditing.h"

#include <algorithm>

#include "download/DownloadChecks.h"
#include "keycfg/KeyCfgState.h"
#include "macro/KeyCodes.h"
#include "profile/LibraryOperations.h"
#include "profile/ProfileText.h"
#include "macro/Recorder.h"
#include "keycfg/KeyCommands.h"
#include "keycfg/ProfileHistory.h"
#include "lang/TextTable.h"
#include "macro/EventListHistory.h"
#include "platform/PlainText.h"

namespace v72 {

namespace {


// Value-initialised, so any byte the event area does not reach stays 0; the kind and interval
// bytes are written after the events are copied.
KeyAction BodyOf(const EventArea& events, int radio, double interval) {
  KeyAction body{};
  std::copy(events.begin(), events.end(), body.begin());
  body[KindByte] = KindFromRadio(radio);
  body[IntervalByte] = IntervalFromSeconds(interval);
  return body;
}

}  // namespace

std::u16string StoredEventName(std::uint8_t code, const KeyNameSource& names) {
  // The name comes from the key name source first, then the three mouse names; any other code N
  // gives "Code N".
  if (std::optional<std::u16string> name = KeyNameOfCode(code, names)) return *name;
  switch (code) {
    case LeftMouseCode: return u"L-Mouse";
    case MiddleMouseCode: return u"M-Mouse";
    case RightMouseCode: return u"R-Mouse";
    default: {
      // to_string yields only ASCII digits, so widening each byte to char16_t is exact.
      const std::string digits = std::to_string(code);
      return u"Code " + std::u16string(digits.begin(), digits.end());
    }
  }
}

MacroEditView EditViewKeepingAll(const KeyAction& action, const EventWords& words, const KeyNameSource& names) {
  MacroEditView view;
  std::size_t used = 0;
  // Finds the last slot with a nonzero code or flags. Empty slots before it are kept, so events in
  // slots 0 and 3 give used = 4, and slots 1 and 2 appear as lines too.
  for (std::size_t slot = 0; slot < MaxEvents; ++slot) {
    const MacroEvent e = EventAt(action, slot);
    if (e.code != 0 || e.flags != 0) used = slot + 1;
  }
  for (std::size_t slot = 0; slot < used; ++slot) {
    const MacroEvent e = EventAt(action, slot);
    // Each event takes two list lines, the event and its delay, and two bytes: the code at 2*slot
    // and the flags after it.
    view.lines.push_back(EventLineText(StoredEventName(e.code, names), e.flags, words));
    view.lines.push_back(DelayLineText(e.flags));
    view.events[2 * slot] = e.code;
    view.events[2 * slot + 1] = e.flags;
  }
  view.radio = RadioFromKind(action[KindByte]);
  view.interval = IntervalSeconds(action[IntervalByte]);
  return view;
}

EditorStart BeginEditing(KeyCfgState& state) {
  // Both flags are cleared at every showing, so a previous OK or Rec does not carry over.
  state.MacroEditorConfirmed = false;
  state.MacroRecorded = false;
  MacroEventList& list = state.Capture.EventList;
  // Cleared first, so purposes that load nothing, and a skipped load, start from an empty list.
  list.Clear();
  EditorStart start;
  const EventWords words = state.EditorWords();
  switch (state.MacroEditPurpose) {
    case EditForCurrentKey: {
      // A single key, a mouse button or a default key is no macro: loaded, its lone press
      // would be stored as a macro that never lets go.
      const std::int32_t code = state.Profile.Profile.AssignCode[static_cast<std::size_t>(state.Profile.CurrentIndex())];
      const KeyAction& action = state.Profile.CurrentSlot().action;
      if (action[KindByte] == SingleKeyKind || code == AssignSingleKey || code == AssignMouseButton ||
          code == AssignDefault)
        break;
      const MacroEditView view = EditViewKeepingAll(action, words, state.Names());
      list.Load(view);
      start.radio = view.radio;
      start.interval = view.interval;
      break;
    }
    case EditLibraryMacro: {
      const MacroLibrary& library = state.Profile.Library;
      // An out-of-range selection, including -1, leaves the list empty and start.loaded false.
      if (state.SelectedMacro < 0 || static_cast<std::size_t>(state.SelectedMacro) >= library.Count()) break;
      const MacroEntry& macro = library.At(static_cast<std::size_t>(state.SelectedMacro));
      const MacroEditView view = EditViewKeepingAll(macro.body, words, state.Names());
      list.Load(view);
      start.name = macro.name.Units();
      start.radio = view.radio;
      start.interval = view.interval;
      // Only the library path sets loaded and the name.
      start.loaded = true;
      break;
    }
    default:
      break;
  }
  return start;
}

InsertOutcome InsertCapturedKey(KeyCfgState& state, int selected) {
  const CaptureState& capture = state.Capture;
  if (!SingleKeyCaptured(capture)) return InsertOutcome::NothingCaptured;
  const std::uint8_t code = capture.LastKeyEvent.code;
  const std::u16string& name = capture.LastKeyEvent.name;
  const EventWords words = state.EditorWords();
  MacroEventList& list = state.Capture.EventList;
  if (list.Empty()) {
    // A code of 0 cannot be sent, so it is refused before any line is written.
    if (code == 0) return InsertOutcome::NotSendable;
    // The first event of an empty macro: the list model inserts only before an event.
    list.AppendLine(EventLineText(name, 0x00, words));
    list.AppendLine(DelayLineText(0));
    list.AppendLine(EventLineText(name, ReleaseBit, words));
    list.AppendLine(DelayLineText(0));
    // The bytes pair up per event as code then flags: bytes 0..3 hold code, 0, code, ReleaseBit.
    list.SetByte(0, code);
    list.SetByte(1, 0x00);
    list.SetByte(2, code);
    list.SetByte(3, ReleaseBit);
    return InsertOutcome::Inserted;
  }
  switch (list.Insert(selected, name, code, words)) {
    case InsertResult::Inserted: return InsertOutcome::Inserted;
    case InsertResult::Full: return InsertOutcome::Full;
    case InsertResult::NotSendable: return InsertOutcome::NotSendable;
    // An empty list cannot reach Insert after the branch above; it is mapped with NoSelection all
    // the same.
    case InsertResult::EmptyList:
    case InsertResult::NoSelection: return InsertOutcome::NoSelection;
  }
  return InsertOutcome::NoSelection;
}

std::vector<UnreleasedPress> UnreleasedPresses(const MacroEventList& list, const KeyNameSource& names) {
  std::vector<UnreleasedPress> out;
  if (list.LineCount() % 2 != 0) return out;   // a recording: Stop still owes its releases
  KeyAction action = EmptyAction();
  // The finalised events are copied into an empty action, so CheckKeyAction checks them as they
  // would be stored.
  const EventArea events = list.FinalisedEvents();
  std::copy(events.begin(), events.end(), action.begin());
  for (const DownloadFinding& f : CheckKeyAction(1, action)) {
    if (f.check != DownloadCheck::StuckKey || f.event < 1) continue;
    out.push_back({static_cast<std::size_t>(f.event - 1) * 2, StoredEventName(f.code, names) + u" is pressed and never released"});
  }
  return out;
}

std::u16string SkippedKeyNote(std::u16string_view keyName, std::u16string_view format) {
  // With no format, an English note is built from the key name and NotSendableText.
  if (format.empty()) return std::u16string(keyName) + u" " + NotSendableText + u"; skipped";
  std::u16string text(format);
  // Only the first "%1" is replaced; a format without one is returned as it is.
  if (const std::size_t at = text.find(u"%1"); at != std::u16string::npos) text.replace(at, 2, keyName);
  return text;
}

std::u16string EventCountText(std::size_t lineCount, std::u16string_view format) {
  // Halving rounded up counts an odd line count's last event line; for example, 5 lines give 3.
  const std::string n = std::to_string((lineCount + 1) / 2);
  std::u16string text(format);
  if (const std::size_t at = text.find(u"%1"); at != std::u16string::npos) text.replace(at, 2, std::u16string(n.begin(), n.end()));
  return text;
}

bool EditorChanged(const EditorContent& start, const EditorContent& now) {
  // The spin box shows tenths: compare what would be stored.
  return start.name != now.name || start.radio != now.radio ||
         IntervalFromSeconds(start.interval) != IntervalFromSeconds(now.interval) ||
         !SameEvents(start.events, now.events);
}

StoreOutcome StoreEditedMacro(KeyCfgState& state, const EditorInput& input) {
  // The first two checks return before the list is touched.
  if (input.name.empty()) return StoreOutcome::EmptyName;
  MacroEventList& list = state.Capture.EventList;
  // A macro without events would be stored, named and given to keys that then do nothing.
  if (list.Empty()) return StoreOutcome::NoEvents;
  // This runs before the body is built, and the later refusals (NoMacro, DuplicateName,
  // LibraryFull) still find the list as it is after this call.
  list.CloseLastEvent();
  const KeyAction body = BodyOf(list.FinalisedEvents(), input.radio, input.interval);
  ProfileState& p = state.Profile;
  const std::u16string name = FieldText(input.name);
  const QString shownName = ShownName(QString::fromStdU16String(name));

  if (state.MacroEditPurpose == EditLibraryMacro) {
    const std::int32_t s = state.SelectedMacro;
    if (s < 0 || static_cast<std::size_t>(s) >= p.Library.Count()) return StoreOutcome::NoMacro;
    // Another macro's name would make two entries that only their position tells apart. A
    // name kept as it was is no new clash, even when a file holds it twice.
    if (name != p.Library.At(static_cast<std::size_t>(s)).name &&
        FindMacroByName(p.Library, name, static_cast<std::size_t>(s)))
      return StoreOutcome::DuplicateName;
    // Tested before RecordStep, so a refused store records no step.
    if (!CanMoveMacroToEnd(p.Library)) return StoreOutcome::LibraryFull;
    const bool assign = state.EditAssignsCurrentKey;
    // When the edit also assigns the macro, the step is named after the key; otherwise it is named
    // after the macro.
    const StepName step = assign ? StepName{KeyStepText, {CurrentKeyNumber(state), shownName}}
                                 : StepName{EditMacroStepText, {shownName}};
    RecordStep(state, step, [&] {
      // The edited macro moves to the library's end with its new name and body, and the selection
      // follows it. AssignLibraryMacro is called inside this step's lambda.
      const std::optional<std::size_t> t = MoveMacroToEnd(p, static_cast<std::size_t>(s), name, body);
      state.SelectedMacro = static_cast<std::int32_t>(*t);
      if (assign) AssignLibraryMacro(state, *t);
      return true;
    });
  } else {
    // Tested before anything is written: a refused name leaves the key as it was.
    if (FindMacroByName(p.Library, name)) return StoreOutcome::DuplicateName;
    if (!CanAppendMacro(p.Library)) return StoreOutcome::LibraryFull;
    const bool forKey = state.MacroEditPurpose == EditForCurrentKey;
    const StepName step = forKey ? StepName{KeyStepText, {CurrentKeyNumber(state), shownName}}
                                 : StepName{NewMacroStepText, {shownName}};
    RecordStep(state, step, [&] {
      p.Library.Append(name, body);
      if (forKey) {
        p.WriteCurrentSlot(body, name);
        // The appended macro is the last entry, so its index is Count() - 1; with 4 macros before
        // the append, the code is AssignMacroBase + 4.
        p.SetAssignCode(AssignMacroBase + static_cast<std::int32_t>(p.Library.Count() - 1));
      }
      // Set for menu and manager macros too, although no key is written then.
      p.ModifiedLevel = KeyChangedLevel;
      return true;
    });
  }
  state.MacroRecorded = false;
  // Set only on this success path; the dialog's opener reads it and clears it.
  state.MacroEditorConfirmed = true;
  return StoreOutcome::Stored;
}

}  // namespace v72
