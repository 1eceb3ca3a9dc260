#pragma once
// The macro editor's own undo: each change of its event list (a move, a delete, a delay, an
// insert, a recording take) is a step, from the editor's showing to its OK or Cancel. The
// editor and anything else that edits the list (a timeline's drag) go through these entry
// points, so every way of changing an event is undone the same way.

#include <cstddef>
#include <optional>
#include <vector>

#include "macro/MacroEventList.h"

namespace v72 {

class EventListHistory {
 public:
  static constexpr std::size_t StepLimit = 1000;

  // The list's own operations, each one step when it changes the list.
  std::optional<std::size_t> MoveUp(MacroEventList& list, int selected);
  std::optional<std::size_t> MoveDown(MacroEventList& list, int selected);
  bool Delete(MacroEventList& list, int selected);
  // The delay of event line `selected` + 1 (a delay line): changes of the same delay one after
  // another (a spin box's steps, a drag) are one step.
  bool SetDelay(MacroEventList& list, int selected, double seconds);
  // Any other change, made by its maker: `before` is the list before it, `line` the line to
  // select when it is undone or redone (-1 for none). Nothing changed: no step.
  void Changed(const MacroEventList& before, const MacroEventList& after, int line);

  // The list as before (after) the last step undone (redone); returns the line to select,
  // none when there was no step.
  std::optional<int> Undo(MacroEventList& list);
  std::optional<int> Redo(MacroEventList& list);
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Anything at all to undo: the list differs from where the showing began.
  bool Empty() const { return steps_.empty(); }
  void Clear();

 private:
  struct Step {
    MacroEventList before, after;
    int line = -1;
    int delayLine = -1;   // a delay step, merged with the next one on the same line
  };
  void Push(Step step);

  std::vector<Step> steps_;
  std::size_t done_ = 0;
};

// Whether two lists show and store the same.
bool SameEvents(const MacroEventList& a, const MacroEventList& b);

}  // namespace v72
