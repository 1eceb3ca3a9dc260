#pragma once
// What a screen reader says for the macro editor's event list, row by row: a delay row is
// "delay 0.4 seconds after A press", an event row "A press, event 3 of 6", and the delay spin
// edit is named by the event whose delay it edits.

#include <QString>

namespace v72 {

class MacroEventList;
struct KeyCfgState;

struct EventSpokenWords {
  QString delay = QStringLiteral("delay %1 seconds after %2");   // %1 the seconds, %2 the event
  QString event = QStringLiteral("%1, event %2 of %3");         // %1 the event, %2 its place, %3 how many
  QString spin = QStringLiteral("Delay after %1");               // %1 the event
};
EventSpokenWords EventSpokenWordsOf(const KeyCfgState& state);

// Line `line` of the list as it is said; empty past the end.
QString SpokenLine(const MacroEventList& list, int line, const EventSpokenWords& words);

// The delay spin edit's name while line `selected` is a delay line; empty otherwise.
QString DelaySpinName(const MacroEventList& list, int selected, const EventSpokenWords& words);

}  // namespace v72
