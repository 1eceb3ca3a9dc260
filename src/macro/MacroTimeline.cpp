/*
 * Turns a macro's encoded events into a timeline of bars on rows, and maps between those bars and
 * the event list's lines. BuildTimeline walks the slots in order, summing delays into times and
 * closing each release onto the latest open press of its code. It then moves modifier rows to the
 * top. BarOfLine and LineOfBar use barOfEvent, counting two list lines per event. DragChange turns
 * a drag on a bar end into a new delay for one delay line. DescribeBar and DescribeTimeline build
 * text through FillIn.
 */
#include "macro/MacroTimeline.h"

#include <algorithm>

#include "macro/KeyCodes.h"

namespace v72 {

namespace {

// Device codes 99..106: Left Control .. Right GUI.
constexpr std::uint8_t FirstModifierCode = 99;
constexpr std::uint8_t LastModifierCode = 106;

// The modifier range is tested before the mouse range; every other code counts as a key.
BarKind KindOfCode(std::uint8_t code) {
  if (code >= FirstModifierCode && code <= LastModifierCode) return BarKind::Modifier;
  if (code >= LeftMouseCode && code <= RightMouseCode) return BarKind::MouseButton;
  return BarKind::Key;
}

}  // namespace

std::optional<std::size_t> MacroTimeline::BarOfLine(int line) const {
  if (line < 0) return std::nullopt;
  const auto event = static_cast<std::size_t>(line / 2);
  if (event >= barOfEvent.size() || barOfEvent[event] < 0) return std::nullopt;
  return static_cast<std::size_t>(barOfEvent[event]);
}

int MacroTimeline::LineOfBar(std::size_t bar) const {
  const TimelineBar& b = bars.at(bar);
  return 2 * (b.pressEvent >= 0 ? b.pressEvent : b.releaseEvent);
}

MacroTimeline BuildTimeline(std::span<const std::uint8_t, EventBytes> events, std::size_t eventCount,
                            std::uint8_t kind, MacroInterval interval, const CodeNamer& name) {
  MacroTimeline t;
  eventCount = std::min(eventCount, MaxEvents);
  t.interval = interval;
  t.repeats = kind == RepeatWhileDown || kind == RepeatUntilPressed;
  // -1 marks an event that has no bar.
  t.barOfEvent.assign(eventCount, -1);
  // Rows in order of first appearance; modifiers go above the rest afterwards.
  std::vector<TimelineRow> rows;
  // Searches linearly and adds a row the first time a code appears. The name is empty when no
  // namer is given.
  auto rowOf = [&](std::uint8_t code) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].code == code) return static_cast<int>(r);
    rows.push_back({code, name ? name(code) : std::u16string(), KindOfCode(code)});
    return static_cast<int>(rows.size() - 1);
  };
  int time = 0;
  for (std::size_t slot = 0; slot < eventCount; ++slot) {
    const MacroEvent e = EventAt(events, slot);
    // The time is recorded before this event's delay is added, because that delay is the wait
    // until the next event.
    t.eventTimes.push_back(time);
    const int row = rowOf(e.code);
    if (!e.Release()) {
      t.bars.push_back({e.code, row, time, 0, static_cast<int>(slot), -1, KindOfCode(e.code)});
      t.barOfEvent[slot] = static_cast<int>(t.bars.size() - 1);
    } else {
      // A release ends the latest press of its key still held.
      auto held = std::find_if(t.bars.rbegin(), t.bars.rend(),
                               [&](const TimelineBar& b) { return b.code == e.code && b.Open() && b.pressEvent >= 0; });
      if (held != t.bars.rend()) {
        held->releaseEvent = static_cast<int>(slot);
        held->length = time - held->start;
        // Turns the reverse iterator into a forward index. With 4 bars and held at rbegin()+1, the
        // distance is 3, minus 1 gives index 2.
        t.barOfEvent[slot] = static_cast<int>(std::distance(held, t.bars.rend()) - 1);
      } else {
        // A release with no open press becomes a bar that starts at the release and has pressEvent
        // -1.
        t.bars.push_back({e.code, row, time, 0, -1, static_cast<int>(slot), KindOfCode(e.code)});
        t.barOfEvent[slot] = static_cast<int>(t.bars.size() - 1);
      }
    }
    time += e.DelayTenths();
  }
  t.length = time;
  // Bars never released run on to the end of the macro.
  for (TimelineBar& b : t.bars)
    if (b.Open()) b.length = t.length - b.start;
  // Modifiers on top, each group in order of appearance.
  std::vector<int> newRow(rows.size());
  int next = 0;
  // The modifier pass runs first, then the rest. Each keeps its first-appearance order, and newRow
  // maps old indices to new ones.
  for (bool modifiers : {true, false})
    for (std::size_t r = 0; r < rows.size(); ++r)
      if ((rows[r].kind == BarKind::Modifier) == modifiers) {
        newRow[r] = next++;
        t.rows.push_back(rows[r]);
      }
  for (TimelineBar& b : t.bars) b.row = newRow[static_cast<std::size_t>(b.row)];
  return t;
}

std::optional<DelayChange> DragChange(const MacroTimeline& timeline, std::span<const std::uint8_t, EventBytes> events,
                                      std::size_t bar, BarEnd end, int deltaTenths) {
  if (bar >= timeline.bars.size()) return std::nullopt;
  const TimelineBar& b = timeline.bars[bar];
  const int event = end == BarEnd::Start ? b.pressEvent : b.releaseEvent;
  // The first event starts the macro; nothing before it to lengthen.
  if (event <= 0) return std::nullopt;
  const std::size_t before = static_cast<std::size_t>(event - 1);
  const int old = EventAt(events, before).DelayTenths();
  const int tenths = std::clamp(old + deltaTenths, 0, MaxDelayTenths);
  return DelayChange{static_cast<int>(2 * before + 1), tenths};
}

std::u16string FillIn(std::u16string_view format, std::initializer_list<std::u16string_view> args) {
  std::u16string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only "%1" to "%9" with an argument are replaced. "%0" and "%4" with three arguments are
    // copied as they stand.
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] >= u'1' && format[i + 1] <= u'9') {
      const auto n = static_cast<std::size_t>(format[i + 1] - u'1');
      if (n < args.size()) {
        out += *(args.begin() + n);
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::u16string DescribeBar(const MacroTimeline& timeline, std::size_t bar, const TimelineWords& words) {
  const TimelineBar& b = timeline.bars.at(bar);
  std::u16string name = timeline.rows.at(static_cast<std::size_t>(b.row)).name;
  if (b.kind == BarKind::MouseButton) name = FillIn(words.mouseButton, {name});
  // A bar with no press reports only the time it was released.
  if (b.pressEvent < 0) return FillIn(words.releasedOnly, {name, TenthsText(b.start)});
  if (b.Open()) return FillIn(words.neverReleased, {name, TenthsText(b.start)});
  return FillIn(words.held, {name, TenthsText(b.length), TenthsText(b.start)});
}

std::u16string DescribeTimeline(const MacroTimeline& timeline, const TimelineWords& words) {
  std::u16string out;
  for (std::size_t i = 0; i < timeline.bars.size(); ++i) {
    if (i) out += u"; ";
    out += DescribeBar(timeline, i, words);
  }
  // An empty timeline gets no repeat text, even when the macro repeats.
  if (timeline.repeats && !timeline.bars.empty()) out += u"; " + FillIn(words.again, {TenthsText(timeline.interval)});
  return out;
}

}  // namespace v72
