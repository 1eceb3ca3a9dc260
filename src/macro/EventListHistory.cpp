/*
 * Keeps an undo and redo history of whole-list snapshots for the macro editor's event list. Each
 * editing call copies the list, lets MacroEventList make the change, and records a before and
 * after pair only when the lines or events really differ. steps_ holds the snapshots in order and
 * done_ counts those in effect, so Undo steps back through it and Redo steps forward.
 */
#include "macro/EventListHistory.h"

namespace v72 {

bool SameEvents(const MacroEventList& a, const MacroEventList& b) {
  return a.Lines() == b.Lines() && a.Events() == b.Events();
}

void EventListHistory::Push(Step step) {
  steps_.resize(done_);   // a new change ends what could be redone
  // At StepLimit the oldest step is dropped, so the history never holds more than StepLimit steps.
  if (steps_.size() >= StepLimit) steps_.erase(steps_.begin());
  steps_.push_back(std::move(step));
  done_ = steps_.size();
}

std::optional<std::size_t> EventListHistory::MoveUp(MacroEventList& list, int selected) {
  MacroEventList before = list;
  const std::optional<std::size_t> to = list.MoveUp(selected);
  if (to) Changed(before, list, static_cast<int>(*to));
  return to;
}

std::optional<std::size_t> EventListHistory::MoveDown(MacroEventList& list, int selected) {
  MacroEventList before = list;
  const std::optional<std::size_t> to = list.MoveDown(selected);
  if (to) Changed(before, list, static_cast<int>(*to));
  return to;
}

bool EventListHistory::Delete(MacroEventList& list, int selected) {
  MacroEventList before = list;
  if (!list.Delete(selected)) return false;
  Changed(before, list, -1);
  return true;
}

bool EventListHistory::SetDelay(MacroEventList& list, int selected, double seconds) {
  MacroEventList before = list;
  if (!list.SetDelay(selected, seconds)) return false;
  if (SameEvents(before, list)) return true;
  // Repeated delay edits on the same line, with nothing undone in between, fold into one step by
  // replacing its after list. One Undo then restores the delay from before the first of them.
  if (done_ > 0 && done_ == steps_.size() && steps_.back().delayLine == selected) {
    steps_.back().after = list;
    return true;
  }
  Push({std::move(before), list, selected, selected});
  return true;
}

void EventListHistory::Changed(const MacroEventList& before, const MacroEventList& after, int line) {
  if (SameEvents(before, after)) return;
  Push({before, after, line, -1});
}

std::optional<int> EventListHistory::Undo(MacroEventList& list) {
  if (!CanUndo()) return std::nullopt;
  Step& step = steps_[--done_];
  list = step.before;
  return step.line;
}

std::optional<int> EventListHistory::Redo(MacroEventList& list) {
  if (!CanRedo()) return std::nullopt;
  Step& step = steps_[done_++];
  list = step.after;
  return step.line;
}

void EventListHistory::Clear() {
  steps_.clear();
  done_ = 0;
}

}  // namespace v72
