/*
 * Keeps the editor's texts and the 32 event bytes in lockstep: each edit moves lines and bytes by
 * the same two or four positions. Before an edit, EventLineOf turns the selected line into its
 * even event line. Edits return the line to select or a result code, and change nothing when a
 * check fails. The last-event bit is not maintained while editing; FinalisedEvents places it on a
 * copy.
 */
#include "macro/MacroEventList.h"

#include <algorithm>
#include <utility>

namespace v72 {

void MacroEventList::Clear() {
  lines_.clear();
  events_.fill(0);
}

void MacroEventList::Load(const MacroEditView& view) {
  // More than 32 lines would outrun the event area, so the extra ones are dropped.
  lines_.assign(view.lines.begin(), view.lines.begin() + std::min(view.lines.size(), MaxEventLines));
  events_ = view.events;
}

bool MacroEventList::IsReleaseLine(std::size_t line) const {
  // The flags byte of event line n is byte n + 1; the bound turns lines past the event area into
  // false.
  return !IsDelayLine(line) && line + 1 < EventBytes && (events_[line + 1] & ReleaseBit) != 0;
}

std::optional<std::size_t> MacroEventList::EventLineOf(int selected) const {
  // Edits need whole events: while a recording leaves the last event without its delay
  // line, the list is not edited.
  if (selected < 0 || static_cast<std::size_t>(selected) >= lines_.size() || lines_.size() % 2 != 0)
    return std::nullopt;
  return static_cast<std::size_t>(selected) & ~std::size_t{1};
}

std::optional<int> MacroEventList::DelayTenthsAt(int selected) const {
  if (selected < 0 || static_cast<std::size_t>(selected) >= lines_.size() || !IsDelayLine(selected))
    return std::nullopt;
  // A delay line's index is its event's flags byte, so the low six bits of that byte are the
  // delay.
  return events_[static_cast<std::size_t>(selected)] & DelayMask;
}

LineControls MacroEventList::ControlsFor(int selected) const {
  LineControls c;
  const std::optional<std::size_t> event = EventLineOf(selected);
  // Up, down and delete are enabled only when the event line itself is selected, even though the
  // edits also accept a delay line.
  const bool onEvent = event && *event == static_cast<std::size_t>(selected);
  c.up = c.down = c.remove = onEvent;
  // Insert adds a press and a release: offered only while both fit, before any key is captured.
  c.insert = (onEvent || Empty()) && LineCount() + 4 <= EventBytes;
  if (const std::optional<int> tenths = DelayTenthsAt(selected)) {
    c.delay = true;
    c.delayTenths = *tenths;
  }
  return c;
}

void MacroEventList::SwapEvents(std::size_t a, std::size_t b) {
  std::swap(lines_[a], lines_[b]);
  std::swap(lines_[a + 1], lines_[b + 1]);
  std::swap(events_[a], events_[b]);
  std::swap(events_[a + 1], events_[b + 1]);
}

std::optional<std::size_t> MacroEventList::MoveUp(int selected) {
  const std::optional<std::size_t> s = EventLineOf(selected);
  if (!s || *s < 2) return std::nullopt;
  SwapEvents(*s, *s - 2);
  return *s - 2;
}

std::optional<std::size_t> MacroEventList::MoveDown(int selected) {
  const std::optional<std::size_t> s = EventLineOf(selected);
  // The last event has no later event to swap with.
  if (!s || *s + 2 >= lines_.size()) return std::nullopt;
  SwapEvents(*s, *s + 2);
  return *s + 2;
}

bool MacroEventList::Delete(int selected) {
  const std::optional<std::size_t> s = EventLineOf(selected);
  if (!s) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*s), lines_.begin() + static_cast<std::ptrdiff_t>(*s + 2));
  std::copy(events_.begin() + static_cast<std::ptrdiff_t>(*s + 2), events_.end(),
            events_.begin() + static_cast<std::ptrdiff_t>(*s));
  events_[EventBytes - 2] = 0;
  events_[EventBytes - 1] = 0;
  return true;
}

InsertResult MacroEventList::Insert(int selected, std::u16string_view keyName, std::uint8_t code,
                                    const EventWords& words) {
  if (lines_.empty()) return InsertResult::EmptyList;
  const std::optional<std::size_t> s = EventLineOf(selected);
  if (!s) return InsertResult::NoSelection;
  if (code == 0) return InsertResult::NotSendable;
  // The checks run in this order, so an empty list reports EmptyList even when the code is 0.
  if (lines_.size() + 4 > MaxEventLines) return InsertResult::Full;

  const std::u16string inserted[] = {EventLineText(keyName, 0x00, words), DelayLineText(0),
                                     EventLineText(keyName, ReleaseBit, words), DelayLineText(0)};
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*s), std::begin(inserted), std::end(inserted));
  // The last four bytes are free (at most 14 events before the insert) and drop out.
  std::copy_backward(events_.begin() + static_cast<std::ptrdiff_t>(*s), events_.end() - 4, events_.end());
  events_[*s] = code;
  events_[*s + 1] = 0x00;
  events_[*s + 2] = code;
  events_[*s + 3] = ReleaseBit;
  return InsertResult::Inserted;
}

bool MacroEventList::SetDelay(int selected, double seconds) {
  if (!DelayTenthsAt(selected)) return false;
  const auto i = static_cast<std::size_t>(selected);
  // The byte is rewritten first, so the line text is made from the stored, clamped value.
  events_[i] = DelayFromSeconds(seconds, events_[i]);
  lines_[i] = DelayLineText(events_[i]);
  return true;
}

void MacroEventList::CloseLastEvent() {
  // With an odd count, the count itself is the index of the last event's flags byte, so that
  // byte's delay becomes the new line's text.
  if (lines_.size() % 2 != 0 && lines_.size() < EventBytes) lines_.push_back(DelayLineText(events_[lines_.size()]));
}

EventArea MacroEventList::FinalisedEvents() const {
  EventArea events = events_;
  // Works on a copy, so the list's own bytes are left as they were.
  FinaliseEvents(events, lines_.size());
  return events;
}

}  // namespace v72
