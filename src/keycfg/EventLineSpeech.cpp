/*
 * Builds what a screen reader says for each row of the macro event list and for the delay spin
 * edit. Texts come from the language pack through EventSpokenWordsOf. LineAt returns a null string
 * for a missing row, and both callers return empty when they get one.
 */
#include "keycfg/EventLineSpeech.h"

#include "keycfg/KeyCfgState.h"
#include "lang/TextTable.h"
#include "macro/MacroEventList.h"

namespace v72 {

namespace {

QString LineAt(const MacroEventList& list, int line) {
  // A negative index or one past the end gives a null QString.
  if (line < 0 || static_cast<std::size_t>(line) >= list.LineCount()) return {};
  // The list lines its columns up with spaces; a listener needs one.
  return QString::fromStdU16String(list.Lines()[static_cast<std::size_t>(line)]).simplified();
}

}  // namespace

EventSpokenWords EventSpokenWordsOf(const KeyCfgState& state) {
  return {state.QText(DelayLineSpokenText), state.QText(EventLineSpokenText), state.QText(DelaySpinSpokenText)};
}

QString SpokenLine(const MacroEventList& list, int line, const EventSpokenWords& words) {
  const QString text = LineAt(list, line);
  if (text.isNull()) return {};
  // A delay row is spoken with the event row just before it.
  if (MacroEventList::IsDelayLine(static_cast<std::size_t>(line)))
    return QString(words.delay).arg(text, LineAt(list, line - 1));
  // Events and delays alternate: a list of n lines holds (n + 1) / 2 events.
  const auto events = static_cast<int>((list.LineCount() + 1) / 2);
  return QString(words.event).arg(text, QString::number(line / 2 + 1), QString::number(events));
}

QString DelaySpinName(const MacroEventList& list, int selected, const EventSpokenWords& words) {
  if (selected < 0 || !MacroEventList::IsDelayLine(static_cast<std::size_t>(selected))) return {};
  const QString event = LineAt(list, selected - 1);
  // The event row and the delay row must both exist, or the name stays empty.
  if (event.isNull() || LineAt(list, selected).isNull()) return {};
  return QString(words.spin).arg(event);
}

}  // namespace v72
