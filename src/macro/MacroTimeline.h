#pragma once
// A macro over time: each key one bar from its press to its release, on a row of its own
// (modifiers on top), at the times the events' delays give. What the editor's timeline draws
// and what a drag on it changes; no widgets.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macro/MacroEncoding.h"

namespace v72 {

enum class BarKind { Key, Modifier, MouseButton };

struct TimelineBar {
  std::uint8_t code = 0;
  int row = 0;
  int start = 0;          // tenths of a second from the first event
  int length = 0;         // tenths
  int pressEvent = -1;    // its press's slot; -1 for a release nothing pressed
  int releaseEvent = -1;  // its release's slot; -1 for a press never released (open to the end)
  BarKind kind = BarKind::Key;

  bool Open() const { return releaseEvent < 0; }
  bool operator==(const TimelineBar&) const = default;
};

struct TimelineRow {
  std::uint8_t code = 0;
  std::u16string name;
  BarKind kind = BarKind::Key;
  bool operator==(const TimelineRow&) const = default;
};

struct MacroTimeline {
  std::vector<TimelineRow> rows;
  std::vector<TimelineBar> bars;
  std::vector<int> eventTimes;    // tenths at which each event is sent
  std::vector<int> barOfEvent;    // the bar each event starts or ends
  int length = 0;                 // the sum of the delays, in tenths
  int interval = 0;               // tenths before the macro plays again
  bool repeats = false;           // the play mode plays it again

  // The bar list line `line` belongs to (an event line or its delay line); none for no line.
  std::optional<std::size_t> BarOfLine(int line) const;
  // The list line that stands for the bar: its press, or its release when nothing pressed it.
  int LineOfBar(std::size_t bar) const;
};

// How a stored code is called: the key's name, the mouse button's, "Code n".
using CodeNamer = std::function<std::u16string(std::uint8_t code)>;

// The first `eventCount` events of `events`, played with `kind` and `interval`.
MacroTimeline BuildTimeline(std::span<const std::uint8_t, EventBytes> events, std::size_t eventCount,
                            std::uint8_t kind, MacroInterval interval, const CodeNamer& name);

enum class BarEnd { Start, End };

// What dragging an end of a bar by `deltaTenths` changes: the delay line of the event before
// that end (the only delay that places it) and its new delay, kept within 0.0..6.3 s. None
// when no delay places that end (the first event, the end of a bar never released).
struct DelayChange {
  int line = 0;     // the delay line
  int tenths = 0;
  bool operator==(const DelayChange&) const = default;
};
std::optional<DelayChange> DragChange(const MacroTimeline& timeline, std::span<const std::uint8_t, EventBytes> events,
                                      std::size_t bar, BarEnd end, int deltaTenths);

// The words a timeline describes itself in; a language pack supplies its own.
struct TimelineWords {
  std::u16string held = u"%1 held %2 s from %3 s";
  std::u16string neverReleased = u"%1 pressed at %2 s and never released";
  std::u16string releasedOnly = u"%1 released at %2 s without a press";
  std::u16string mouseButton = u"%1 (mouse button)";
  std::u16string again = u"plays again after %1 s";
};

// "A held 0.4 s from 0.0 s".
std::u16string DescribeBar(const MacroTimeline& timeline, std::size_t bar, const TimelineWords& words = {});
// Every bar in time order, "; " between them, then the repeat.
std::u16string DescribeTimeline(const MacroTimeline& timeline, const TimelineWords& words = {});

// "%1".."%9" of `format` replaced by `args`, in one pass (an argument's own "%2" stays).
std::u16string FillIn(std::u16string_view format, std::initializer_list<std::u16string_view> args);

}  // namespace v72
