#pragma once
// The macro editor's rules without widgets: what a showing starts from, how a captured key
// is inserted, and what OK stores for each MacroEditPurpose.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/KeyProfile.h"
#include "macro/MacroEncoding.h"
#include "macro/MacroEventList.h"

namespace v72 {

struct KeyCfgState;

// The name edit holds what a DisplayText holds.
inline constexpr int MacroNameMaxUnits = 255;

// The name an event line gives a stored code: the key's name, the mouse button's name, or
// "Code n" for a code that names no key. Stored events are never dropped from the list.
std::u16string StoredEventName(std::uint8_t code, const KeyNameSource& names = UsKeyNames());

// What the editor shows for stored bytes: every event up to the last used slot, in place, so
// that line i stands for byte i and OK stores the same bytes.
MacroEditView EditViewKeepingAll(const KeyAction& action, const EventWords& words = {},
                                 const KeyNameSource& names = UsKeyNames());

// The start of a showing: the event list, the name, the radio and the interval it shows.
// Purpose 0 shows the current key's macro (OK stores it when nothing is recorded) and starts
// empty on a single key, mouse button or default key; purposes 1 and 2 start empty; purpose
// 3 shows the macro selected in the manager.
struct EditorStart {
  std::u16string name;
  int radio = 1;
  double interval = 0.0;
  bool loaded = false;   // purpose 3 found its macro
};
EditorStart BeginEditing(KeyCfgState& state);

// Insert: puts the captured single key, pressed and released, before the event of line
// `selected`; into an empty list it becomes the first event.
enum class InsertOutcome { Inserted, NoSelection, Full, NotSendable, NothingCaptured };
InsertOutcome InsertCapturedKey(KeyCfgState& state, int selected);

// A press the edited macro never releases, found by the checks a download runs: the line of
// the press and a note for under the list ("L-Shift is pressed and never released").
struct UnreleasedPress {
  std::size_t line = 0;
  std::u16string note;
  bool operator==(const UnreleasedPress&) const = default;
};
std::vector<UnreleasedPress> UnreleasedPresses(const MacroEventList& list,
                                              const KeyNameSource& names = UsKeyNames());

// The note for a key the recording skipped: "F13 cannot be sent by the keypad; skipped".
// `format` is the language's ("%1" the key name); empty gives the English one.
std::u16string SkippedKeyNote(std::u16string_view keyName, std::u16string_view format = {});

// "n of 16 events", in the words of `format` (its %1 is the count).
// The question when the editor would close on work (Escape, Cancel, the window's close): what
// it shows now differs from what the showing began with. A recording take counts whatever it
// took; a take that took nothing from an empty list changes nothing.
struct EditorContent {
  std::u16string name;
  int radio = 1;
  double interval = 0.0;
  MacroEventList events;
};
bool EditorChanged(const EditorContent& start, const EditorContent& now);

std::u16string EventCountText(std::size_t lineCount, std::u16string_view format = u"%1 of 16 events");

// OK: what the editor asks to store and what became of it.
struct EditorInput {
  std::u16string name;
  int radio = 1;
  double interval = 0.0;
};
enum class StoreOutcome {
  Stored,
  EmptyName,      // the name edit takes the focus; no message
  NoEvents,       // a macro needs at least one event; nothing changed
  DuplicateName,  // message 34; nothing changed
  LibraryFull,    // no room within what a key can refer to (LibraryFullText, or for
                  // purpose 3 MoveRefusedText); nothing changed
  NoMacro,        // purpose 3 without a selected macro
};
// Stores by MacroEditPurpose, as one undo step (with EditAssignsCurrentKey, purpose 3 also gives
// the stored macro to the current key in that step). Nothing in the profile changes unless the
// result is Stored; then ModifiedLevel is 3, MacroRecorded is cleared and MacroEditorConfirmed
// is set.
StoreOutcome StoreEditedMacro(KeyCfgState& state, const EditorInput& input);

}  // namespace v72
