#pragma once
// Every change of the profile is one named step on one undo stack (Qt's undo framework). A
// step keeps only what changed: the slots and codes of the keys that differ and the macros
// that went into or out of the library, so a thousand steps on a library of 65,535 macros
// cost little. The profile is unmodified (no "*") exactly at the stack's clean state: New,
// Open and a successful Save set it, and undoing back to it removes the mark.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"

class QUndoStack;

namespace v72 {

struct KeyCfgState;
class ProfileState;

// A step's name in the words of the language: text `format` with `args`, and when `textArg`
// is not 0 that text (without its mnemonic) as the last argument. Kept as numbers so that the
// names follow a change of language.
struct StepName {
  int format = 0;
  QStringList args;
  int textArg = 0;
};

// What one step changed, enough to go either way.
struct SlotChange {
  std::uint8_t index = 0;
  KeySlot before, after;
};
struct CodeChange {
  std::uint8_t index = 0;
  std::int32_t before = 0, after = 0;
};
struct ProfileEdit {
  std::vector<LibraryChange> library;   // in the order they were made
  std::vector<SlotChange> slotChanges;
  std::vector<CodeChange> codeChanges;
  std::int32_t levelBefore = 0, levelAfter = 0;

  bool Empty() const { return library.empty() && slotChanges.empty() && codeChanges.empty(); }
  // forward: as after the step; else as before it.
  void Apply(ProfileState& profile, bool forward) const;
};

class ProfileHistory {
 public:
  // Steps kept; the oldest go first.
  static constexpr int StepLimit = 1000;

  ProfileHistory();
  // A copied or assigned state starts without steps: each step belongs to its own profile.
  ProfileHistory(const ProfileHistory&);
  ProfileHistory& operator=(const ProfileHistory&);
  ~ProfileHistory();

  QUndoStack& Stack() const { return *stack_; }

 private:
  friend bool RecordStep(KeyCfgState&, const StepName&, const std::function<bool()>&);
  std::unique_ptr<QUndoStack> stack_;
  bool recording_ = false;   // a step is being made: a command inside it is part of it
};

// Runs `op` (which changes the profile, or returns false and changes nothing) as one step named
// `name`; a step that changed nothing is not kept. Returns what `op` returned. Commands run
// inside another's step are part of that step.
bool RecordStep(KeyCfgState& state, const StepName& name, const std::function<bool()>& op);

// Ctrl+Z and Ctrl+Shift+Z: false when there is no step to undo or redo.
bool UndoStep(KeyCfgState& state);
bool RedoStep(KeyCfgState& state);

// The profile as it is now was saved: the clean state.
void MarkSaved(KeyCfgState& state);
// A profile replaced as a whole (New, Open): no steps, clean.
void ForgetSteps(KeyCfgState& state);

// A step's name in the language now.
QString StepText(const KeyCfgState& state, const StepName& name);
// The steps' names after a change of language.
void RenameSteps(KeyCfgState& state);

// The key number (1..15) of the current key, for the steps' names.
QString CurrentKeyNumber(const KeyCfgState& state);

}  // namespace v72
