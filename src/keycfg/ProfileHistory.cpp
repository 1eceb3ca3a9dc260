/*
 * Records each profile change as a QUndoCommand that holds only differences. These are the library
 * insertions and removals MacroLibrary notes during the op, plus the key slots and codes found to
 * differ from a snapshot. RecordStep wraps a command. UndoStep, RedoStep, MarkSaved and
 * ForgetSteps move the stack, then bring ModifiedLevel and the mark in line through
 * FollowCleanState. A RecordStep called inside another just runs its op, so the outer call
 * collects every change.
 */
#include "keycfg/ProfileHistory.h"

#include <QUndoStack>

#include <utility>

#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"

namespace v72 {

namespace {

class ProfileStep : public QUndoCommand {
 public:
  // The step keeps a reference to the state, which must outlive the stack.
  ProfileStep(KeyCfgState& state, StepName name, ProfileEdit edit)
      : state_(state), name_(std::move(name)), edit_(std::move(edit)) {
    setText(StepText(state_, name_));
  }
  // Pushed after the change was made: the first redo has nothing to do.
  void redo() override {
    // QUndoStack::push calls redo at once. std::exchange yields true only that first time, so the
    // change already made is not applied twice, for example inserting the same macro again.
    if (std::exchange(made_, false)) return;
    edit_.Apply(state_.Profile, true);
  }
  void undo() override { edit_.Apply(state_.Profile, false); }
  const StepName& Name() const { return name_; }

 private:
  KeyCfgState& state_;
  StepName name_;
  ProfileEdit edit_;
  bool made_ = true;
};

// The level and the mark follow the stack: clean is unmodified; anything else is modified.
void FollowCleanState(KeyCfgState& state, bool showMark) {
  ProfileState& p = state.Profile;
  // Clean is the profile as last saved, opened or created.
  if (state.History.Stack().isClean()) {
    p.ModifiedLevel = NotModified;
    p.ModifiedMarkShown = false;
    return;
  }
  // A step that set MacroDeletedLevel or higher keeps it; lower levels become KeyChangedLevel.
  if (p.ModifiedLevel < MacroDeletedLevel) p.ModifiedLevel = KeyChangedLevel;
  // RecordStep passes false, so a new step never shows the mark itself; undo, redo, save and
  // forget pass true.
  if (showMark) p.ModifiedMarkShown = true;
}

}  // namespace

void ProfileEdit::Apply(ProfileState& profile, bool forward) const {
  MacroLibrary& lib = profile.Library;
  const auto change = [&lib](const LibraryChange& c, bool insert) {
    if (insert) {
      lib.InsertAt(c.at, c.entry);
    } else {
      lib.RemoveAt(c.at);
    }
  };
  if (forward) {
    for (const LibraryChange& c : library) change(c, c.inserted);
  } else {
    // Undone in reverse order with each insert and removal swapped, so positions line up. Insert
    // at 3 then remove at 0 undoes as insert at 0, then remove at 3.
    for (auto it = library.rbegin(); it != library.rend(); ++it) change(*it, !it->inserted);
  }
  for (const SlotChange& s : slotChanges) profile.Profile.keySlots[s.index] = forward ? s.after : s.before;
  for (const CodeChange& c : codeChanges) profile.Profile.AssignCode[c.index] = forward ? c.after : c.before;
  // The level returns to what it was on that side of the step.
  profile.ModifiedLevel = forward ? levelAfter : levelBefore;
}

ProfileHistory::ProfileHistory() : stack_(std::make_unique<QUndoStack>()) { stack_->setUndoLimit(StepLimit); }

// A copy gets a fresh, empty stack rather than sharing the source's steps.
ProfileHistory::ProfileHistory(const ProfileHistory&) : ProfileHistory() {}

ProfileHistory& ProfileHistory::operator=(const ProfileHistory&) {
  // The same stack object stays: windows may be connected to it.
  stack_->clear();
  recording_ = false;
  return *this;
}

ProfileHistory::~ProfileHistory() = default;

bool RecordStep(KeyCfgState& state, const StepName& name, const std::function<bool()>& op) {
  ProfileHistory& history = state.History;
  // Already inside a step: the changes fall into the outer step's edit.
  if (history.recording_) return op();
  ProfileState& p = state.Profile;
  // A full snapshot of the key profile, compared after the op to find changed keys.
  const KeyProfile before = p.Profile;
  ProfileEdit edit;
  edit.levelBefore = p.ModifiedLevel;
  // While recording, the library appends each insertion and removal to edit.library; this is
  // switched off again right after the op.
  p.Library.NoteChangesIn(&edit.library);
  history.recording_ = true;
  const bool result = op();
  history.recording_ = false;
  p.Library.NoteChangesIn(nullptr);
  // Only positions whose slot or code differ are kept, each with its before and after value.
  for (std::size_t j = 0; j < before.keySlots.size(); ++j) {
    const auto index = static_cast<std::uint8_t>(j);
    if (before.keySlots[j] != p.Profile.keySlots[j]) edit.slotChanges.push_back({index, before.keySlots[j], p.Profile.keySlots[j]});
    if (before.AssignCode[j] != p.Profile.AssignCode[j])
      edit.codeChanges.push_back({index, before.AssignCode[j], p.Profile.AssignCode[j]});
  }
  // Nothing changed (Default on a key that has its default): no step, and not modified by it.
  if (edit.Empty()) {
    // An op may raise the level without changing anything; restoring it keeps a no-op command from
    // making the profile modified.
    p.ModifiedLevel = edit.levelBefore;
    return result;
  }
  edit.levelAfter = p.ModifiedLevel;
  // The stack takes ownership of the step; its first redo is skipped by made_.
  history.Stack().push(new ProfileStep(state, name, std::move(edit)));
  FollowCleanState(state, false);
  return result;
}

bool UndoStep(KeyCfgState& state) {
  QUndoStack& stack = state.History.Stack();
  if (!stack.canUndo()) return false;
  stack.undo();
  FollowCleanState(state, true);
  return true;
}

bool RedoStep(KeyCfgState& state) {
  QUndoStack& stack = state.History.Stack();
  if (!stack.canRedo()) return false;
  stack.redo();
  FollowCleanState(state, true);
  return true;
}

void MarkSaved(KeyCfgState& state) {
  state.History.Stack().setClean();
  FollowCleanState(state, true);
}

void ForgetSteps(KeyCfgState& state) {
  state.History.Stack().clear();
  FollowCleanState(state, true);
}

QString StepText(const KeyCfgState& state, const StepName& name) {
  QStringList args = name.args;
  // The textArg text, without its mnemonic, goes after the given args.
  if (name.textArg != 0) args << HintText(state.QText(name.textArg));
  const QString format = state.QText(name.format);
  // Only the first two args are used.
  if (args.size() >= 2) return format.arg(args[0], args[1]);
  if (args.size() == 1) return format.arg(args[0]);
  return format;
}

void RenameSteps(KeyCfgState& state) {
  QUndoStack& stack = state.History.Stack();
  for (int i = 0; i < stack.count(); ++i) {
    // setText needs a non-const step, and Name is read to word it again in the current language.
    auto* step = const_cast<ProfileStep*>(static_cast<const ProfileStep*>(stack.command(i)));
    step->setText(StepText(state, step->Name()));
  }
}

// The index modulo KeyCount is the key within its mode, shown from 1: KeyCount + 4 gives "5".
QString CurrentKeyNumber(const KeyCfgState& state) { return QString::number(state.Profile.CurrentIndex() % KeyCount + 1); }

}  // namespace v72
