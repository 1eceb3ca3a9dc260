#pragma once
// KeyCfgTool's one state object: the profile with its edit state, the language, the file names
// the Open and Save dialogs carry between commands, and the requests and results the dialogs
// hand each other. Forms receive it when they are created; tests build a fresh one.

#include <cstdint>
#include <string>

#include <optional>

#include "keycfg/ProfileHistory.h"
#include "macro/CaptureState.h"
#include "macro/EventListHistory.h"
#include "lang/Language.h"
#include "macro/MacroEncoding.h"
#include "profile/ProfileState.h"
#include "profiletext/AnyProfileFile.h"
#include "macro/XkbKeyNames.h"

namespace v72 {

inline constexpr char16_t ApplicationTitle[] = u"Norvex Gaming Keyboard Veltrain 712";
inline constexpr char16_t CaptionPrefix[] = u"Norvex Gaming Keyboard Veltrain 712 - ";

// What the macro editor's OK stores into.
enum MacroEditPurposes : std::int32_t {
  EditForCurrentKey = 0,     // the key menu's "New Macro..."
  EditNewFromMenu = 1,       // the main menu's "New Macro"
  EditNewFromManager = 2,    // the macro manager's NEW
  EditLibraryMacro = 3,      // the macro manager's EDIT (and the key menu's macro items)
};

// A key as Copy took it: its slot and code; for a macro key, the macro's name, by which Paste
// finds the same library macro again.
struct CopiedKey {
  KeySlot slot;
  std::int32_t code = 0;
  std::optional<MacroName> macro;
};

struct KeyCfgState {
  ProfileState Profile;
  LanguageState Language;
  // The profile's undo stack: every change of the profile is a step on it.
  ProfileHistory History;
  // What the key menu's Copy (Ctrl+C) took last.
  std::optional<CopiedKey> Copied;

  // The Open and Save dialogs' file names. SaveFileName is the file Save writes; empty means
  // the profile has no file yet.
  std::u16string OpenFileName;
  std::u16string SaveFileName;
  // The kind of the file opened or saved last: Save keeps it.
  ProfileKind SaveKind = ProfileKind::V72;
  // What a profile without a file is called in the caption and the questions (the copy last
  // sent names its time); empty for a new one.
  std::u16string UntitledName;

  std::int32_t MacroEditPurpose = EditForCurrentKey;
  // A key menu macro item's editing: the editor's OK also gives the macro to the current key,
  // in the same step.
  bool EditAssignsCurrentKey = false;
  // Set by the macro editor only after its OK stored the macro; whoever opened it clears it.
  bool MacroEditorConfirmed = false;
  // 1 while the macro manager is shown to assign a macro to the current key (its ASSIGN button).
  std::int32_t ShowAssignButton = 0;
  // The macro manager's list selection, -1 for none.
  std::int32_t SelectedMacro = -1;
  // Keystroke capture: its target, the single key and the macro editor's event list.
  CaptureState Capture;
  // The macro editor's own undo of its event list (Capture.EventList), from its showing to
  // its OK or Cancel.
  EventListHistory EditorHistory;
  // Rec was clicked in this showing of the macro editor.
  bool MacroRecorded = false;
  // Where key names come from, chosen on first use (the display's or the system's layout) and
  // following the display's when it changes; without one, the US names.
  KeyNameChoice KeyNames;
  const KeyNameSource& Names() const { return KeyNames.Source(); }

  // The text code shows for a number: the pack's text, or the built-in text when there is no
  // pack or the pack lacks it (an empty question or label helps nobody). TextOrBuiltIn.
  std::u16string Text(int number) const;
  // The words after a key's name in event lines: texts 56 and 57 with a pack.
  EventWords EditorWords() const;
  QString QText(int number) const { return QString::fromStdU16String(Text(number)); }
};

}  // namespace v72
