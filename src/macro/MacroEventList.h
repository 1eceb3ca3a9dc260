#pragma once
// The macro editor's event list: line i stands for byte i of the event area, an event line
// (even) followed by its delay line (odd). Every edit moves whole events, code and flags
// together, so a selected delay line acts on the event it belongs to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro/KeyNames.h"
#include "macro/MacroEncoding.h"

namespace v72 {

inline constexpr std::size_t MaxEventLines = EventBytes;   // 16 events, 2 lines each

enum class InsertResult {
  Inserted,
  EmptyList,     // nothing to insert before
  NoSelection,
  Full,          // no room for a press and a release: "Out of 8 keys data, can not insert"
  NotSendable,   // the captured key has no device code
};

// What the editor's controls may do while a line is selected.
struct LineControls {
  bool up = false;
  bool down = false;
  bool remove = false;
  bool insert = false;
  bool delay = false;     // the delay spin edit
  int delayTenths = 0;    // what the delay spin edit shows while enabled

  bool operator==(const LineControls&) const = default;
};

class MacroEventList {
 public:
  const std::vector<std::u16string>& Lines() const { return lines_; }
  const EventArea& Events() const { return events_; }
  std::size_t LineCount() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }

  // No lines, 32 zero bytes.
  void Clear();
  // The lines and packed events of a stored macro.
  void Load(const MacroEditView& view);

  // Whether line `line` is an event line of a release (drawn with the key-up icon).
  bool IsReleaseLine(std::size_t line) const;
  static bool IsDelayLine(std::size_t line) { return (line & 1u) != 0; }
  // The event line of the event that `selected` belongs to; none without a selection.
  std::optional<std::size_t> EventLineOf(int selected) const;
  // The delay of a selected delay line, in tenths; none when no delay line is selected.
  std::optional<int> DelayTenthsAt(int selected) const;

  // For the selected line (-1 for none): an event line moves, goes and takes an insert
  // before it; a delay line is edited in the delay spin edit; an empty list takes an insert.
  LineControls ControlsFor(int selected) const;

  // Each returns the line to select afterwards, none when nothing changed.
  std::optional<std::size_t> MoveUp(int selected);
  std::optional<std::size_t> MoveDown(int selected);
  // Removes the selected event and its delay; the later events move down, the tail becomes 0.
  bool Delete(int selected);
  // Puts `code` pressed and released, each with delay 0, before the selected event.
  InsertResult Insert(int selected, std::u16string_view keyName, std::uint8_t code,
                      const EventWords& words = {});
  // Rewrites the delay of a selected delay line (release and last-event bits kept); false,
  // and nothing written, when the selection is not a delay line.
  bool SetDelay(int selected, double seconds);

  // When the list ends in an event line, appends that event's delay line.
  void CloseLastEvent();
  // The event bytes with the last-event bit placed for the current lines.
  EventArea FinalisedEvents() const;

  // For the recorder: appends one line / writes one byte of the event area.
  void AppendLine(std::u16string line) { lines_.push_back(std::move(line)); }
  void SetByte(std::size_t i, std::uint8_t value) { events_.at(i) = value; }
  void OrByte(std::size_t i, std::uint8_t bits) { events_.at(i) |= bits; }

 private:
  void SwapEvents(std::size_t a, std::size_t b);   // event lines a and b with their delays

  std::vector<std::u16string> lines_;
  EventArea events_{};
};

}  // namespace v72
