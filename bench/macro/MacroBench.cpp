// The recorder and the editor's event list over 1,000,000 synthetic keystrokes / edits.
// Counter ns_per_event: time per keystroke (or per edit), shown in seconds with an SI prefix.

#include <benchmark/benchmark.h>

#include <linux/input-event-codes.h>

#include <cstdint>
#include <vector>

#include "macro/CaptureState.h"
#include "macro/EvdevKeys.h"
#include "macro/MacroEventList.h"
#include "macro/Recorder.h"

namespace {

using namespace v72;

constexpr std::size_t EventCount = 1'000'000;

struct Posted {
  std::uint32_t virtualKey;
  std::uint32_t flags;
  std::uint32_t tick;
};

// Press, two auto-repeats and release of keys across the board, 70 ms apart, as the key hook
// posts them: native scan codes through the evdev table.
std::vector<Posted> Keystrokes() {
  const std::uint16_t keys[] = {KEY_A, KEY_W, KEY_S, KEY_D, KEY_LEFTCTRL, KEY_SPACE, KEY_ENTER, KEY_KPENTER,
                                KEY_F5, KEY_RIGHT, KEY_SYSRQ, KEY_RIGHTSHIFT, KEY_1, KEY_KP7, KEY_ESC, KEY_TAB};
  std::vector<Posted> out;
  out.reserve(EventCount);
  std::uint32_t tick = 0xFFFF0000u;   // wraps on the way
  for (std::size_t i = 0; out.size() < EventCount; ++i) {
    const WindowsKey k = *WindowsKeyOfEvdev(keys[i % std::size(keys)]);
    for (Keystroke s : {Keystroke::Press, Keystroke::AutoRepeat, Keystroke::AutoRepeat, Keystroke::Release})
      if (out.size() < EventCount) out.push_back({k.virtualKey, KeystrokeFlags(s, k), tick += 70});
  }
  return out;
}

// Decode and record, starting a new recording whenever one is full (Rec, keys, Stop).
void BM_RecordKeystrokes(benchmark::State& state) {
  const std::vector<Posted> keys = Keystrokes();
  CaptureState capture;
  for (auto _ : state) {
    StartRecording(capture);
    for (const Posted& k : keys) {
      HandleKeyHookEvent(capture, k.virtualKey, k.flags, k.tick);
      if (capture.RecordedEvents == static_cast<int>(MaxEvents)) {
        StopRecording(capture);
        StartRecording(capture);
      }
    }
    StopRecording(capture);
    benchmark::DoNotOptimize(capture.EventList.Events());
  }
  state.counters["ns_per_event"] =
      benchmark::Counter(static_cast<double>(EventCount), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordKeystrokes)->Unit(benchmark::kMillisecond);

// The single key dialog's capture of the same keystrokes.
void BM_CaptureSingleKey(benchmark::State& state) {
  const std::vector<Posted> keys = Keystrokes();
  CaptureState capture;
  capture.CaptureTarget = CaptureTargetSingleKey;
  for (auto _ : state) {
    for (const Posted& k : keys) HandleKeyHookEvent(capture, k.virtualKey, k.flags, k.tick);
    benchmark::DoNotOptimize(capture.SingleKeyEvents);
  }
  state.counters["ns_per_event"] =
      benchmark::Counter(static_cast<double>(EventCount), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_CaptureSingleKey)->Unit(benchmark::kMillisecond);

// Up, Down, Insert, Delete and delay edits on a full list, one edit per "event".
void BM_EventListEdits(benchmark::State& state) {
  KeyAction full = EmptyAction();
  for (std::size_t i = 0; i < MaxEvents; ++i) {
    full[2 * i] = static_cast<std::uint8_t>(1 + i / 2);
    full[2 * i + 1] = static_cast<std::uint8_t>((i % 2 ? ReleaseBit : 0) | (i % 8));
  }
  const MacroEditView view = DecodeForEditing(full);
  for (auto _ : state) {
    MacroEventList list;
    list.Load(view);
    for (std::size_t i = 0; i < EventCount; ++i) {
      const int line = static_cast<int>((i * 7) % list.LineCount());
      switch (i % 5) {
        case 0: list.MoveUp(line); break;
        case 1: list.MoveDown(line); break;
        case 2: list.SetDelay(line | 1, static_cast<double>(i % 64) / 10.0); break;
        case 3: list.Delete(line); break;
        case 4: list.Insert(line, u"Q", 20); break;
      }
      if (list.LineCount() < 4) list.Load(view);
    }
    benchmark::DoNotOptimize(list.FinalisedEvents());
  }
  state.counters["ns_per_event"] =
      benchmark::Counter(static_cast<double>(EventCount), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventListEdits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
