#include "macro/Recorder.h"

#include <algorithm>

namespace v72 {

namespace {

constexpr std::int32_t LastRecordPos = static_cast<std::int32_t>(EventBytes) - 1;
constexpr int MaxRecordedEvents = static_cast<int>(MaxEvents);

bool IsRelease(const KeyEvent& key) { return (key.flags & KeystrokeReleaseBit) != 0; }

std::vector<HeldKey>::iterator FindHeld(CaptureState& s, std::uint8_t code) {
  return std::find_if(s.HeldKeys.begin(), s.HeldKeys.end(), [code](const HeldKey& h) { return h.code == code; });
}

// Gives the previous event its delay (the time up to this one) and starts timing this one.
int TimingStep(CaptureState& s, std::uint32_t tick) {
  int lines = 0;
  if (s.DelayPending) {
    const std::uint8_t tenths = RecordedDelayTenths(s.LastEventTick, tick);
    s.EventList.AppendLine(DelayLineText(tenths));
    s.EventList.OrByte(static_cast<std::size_t>(s.RecordPos), tenths);
    ++s.RecordPos;
    lines = 1;
  }
  // A tick of 0 is a time like any other; only a pending delay says one has been taken.
  s.LastEventTick = tick;
  s.DelayPending = true;
  return lines;
}

int AppendEvent(CaptureState& s, std::u16string_view name, std::uint8_t code, EventFlags flags,
                std::uint32_t tick, const EventWords& words) {
  const int lines = TimingStep(s, tick);
  s.EventList.AppendLine(EventLineText(name, flags, words));
  s.EventList.SetByte(static_cast<std::size_t>(s.RecordPos), code);
  s.EventList.SetByte(static_cast<std::size_t>(s.RecordPos) + 1, flags);
  ++s.RecordPos;
  ++s.RecordedEvents;
  return lines + 1;
}

void SyncKeysHeld(CaptureState& s) { s.KeysHeld = static_cast<std::int16_t>(s.HeldKeys.size()); }

void KeepBeforeRelease(CaptureState& s, std::uint8_t code, std::uint32_t tick) {
  RecordingBeforeRelease& b = s.LastRelease;
  b.code = code;
  b.tick = tick;
  b.eventList = s.EventList;
  b.recordPos = s.RecordPos;
  b.lastEventTick = s.LastEventTick;
  b.delayPending = s.DelayPending;
  b.heldKeys = s.HeldKeys;
  b.recordedEvents = s.RecordedEvents;
  s.LastReleaseKept = true;
}

// Takes the last recorded release back; returns the change in list lines (negative).
int Restore(CaptureState& s, const RecordingBeforeRelease& before) {
  const int lines = static_cast<int>(before.eventList.LineCount()) - static_cast<int>(s.EventList.LineCount());
  s.EventList = before.eventList;
  s.RecordPos = before.recordPos;
  s.LastEventTick = before.lastEventTick;
  s.DelayPending = before.delayPending;
  s.HeldKeys = before.heldKeys;
  s.RecordedEvents = before.recordedEvents;
  SyncKeysHeld(s);
  return lines;
}

}  // namespace

KeyEvent DecodeHookKeystroke(std::uint32_t virtualKey, std::uint32_t flags, const KeyNameSource& names) {
  if (virtualKey == PrintScreenVirtualKey && flags != 0x01370000u && flags != 0x41370000u) flags = 0xC1370001u;
  KeyEvent key = DecodeKeyEvent(virtualKey, flags, names);
  if (virtualKey == PrintScreenVirtualKey) key.name = PrntScrnName;
  return key;
}

void StartRecording(CaptureState& s) {
  s.EventList.Clear();
  s.RecordPos = 0;
  s.KeysHeld = 0;
  s.HeldKeys.clear();
  s.RecordedEvents = 0;
  s.LastEventTick = 0;
  s.DelayPending = false;
  s.LastReleaseKept = false;
}

int RecordKeystroke(CaptureState& s, const KeyEvent& key, std::uint32_t tick, const EventWords& words) {
  if (key.usage == 0) return 0;
  // Only the keystroke right after a release can pair with it.
  const bool afterRelease = s.LastReleaseKept;
  s.LastReleaseKept = false;
  if (key.transition == TransitionRepeat) return 0;
  // A release and a press of one key at the same time are one auto-repeat, however the
  // platform flagged them: the key was never let go.
  if (!IsRelease(key) && afterRelease && s.LastRelease.code == key.code && s.LastRelease.tick == tick)
    return Restore(s, s.LastRelease);
  if (s.RecordPos >= LastRecordPos || s.RecordedEvents >= MaxRecordedEvents) return 0;
  // A key without a device code would be stored as an empty slot, which ends the macro.
  if (key.code == 0) return 0;

  const int held = static_cast<int>(s.HeldKeys.size());
  if (!IsRelease(key)) {
    // A second press of a held key is a repeat the platform did not flag.
    if (FindHeld(s, key.code) != s.HeldKeys.end()) return 0;
    if (held >= MaxKeysHeld) return 0;
    // Room for this press, its release and the releases of the keys already held.
    if (s.RecordedEvents + 2 + held > MaxRecordedEvents) return 0;
    const int lines = AppendEvent(s, key.name, key.code, 0x00, tick, words);
    s.HeldKeys.push_back(HeldKey{key.code, key.name});
    SyncKeysHeld(s);
    return lines;
  }

  const auto it = FindHeld(s, key.code);
  if (it != s.HeldKeys.end()) {
    KeepBeforeRelease(s, key.code, tick);
    s.HeldKeys.erase(it);
    SyncKeysHeld(s);
    return AppendEvent(s, key.name, key.code, ReleaseBit, tick, words);
  }
  // The keyboard reports Print Screen by its release alone; record it while that leaves
  // room for the releases still owed.
  if (key.usage == PrintScreenUsage && s.RecordedEvents + 1 + held <= MaxRecordedEvents)
    return AppendEvent(s, key.name, key.code, ReleaseBit, tick, words);
  // The release of a key pressed before Rec, or of a press that was not recorded.
  return 0;
}

void StopRecording(CaptureState& s, const EventWords& words, std::optional<std::uint32_t> stopTick) {
  // Release the keys still held, the last pressed first, when Stop came. A Stop stamped before
  // the last event (clocks apart) releases right after it.
  std::uint32_t at = s.LastEventTick;
  if (stopTick && static_cast<std::int32_t>(*stopTick - s.LastEventTick) > 0) at = *stopTick;
  while (!s.HeldKeys.empty()) {
    const HeldKey key = s.HeldKeys.back();
    s.HeldKeys.pop_back();
    AppendEvent(s, key.name, key.code, ReleaseBit, at, words);
  }
  SyncKeysHeld(s);
  s.EventList.CloseLastEvent();
  s.LastEventTick = 0;
  s.DelayPending = false;
  s.LastReleaseKept = false;
}

void ClearSingleKey(CaptureState& s) {
  s.LastKeyEvent = KeyEvent{};
  s.SingleKeyEvents.fill(0);
}

bool CaptureSingleKeystroke(CaptureState& s, const KeyEvent& key) {
  if (key.usage == 0 || key.transition == TransitionRepeat) return false;
  if (IsRelease(key) && key.usage != PrintScreenUsage) return false;
  s.LastKeyEvent = key;
  s.SingleKeyEvents.fill(0);
  if (key.code != 0) {
    s.SingleKeyEvents[0] = key.code;
    s.SingleKeyEvents[1] = 0x00;
    s.SingleKeyEvents[2] = key.code;
    s.SingleKeyEvents[3] = ReleaseBit;
  }
  return true;
}

bool SingleKeyCaptured(const CaptureState& s) { return s.LastKeyEvent.usage != 0 || !s.LastKeyEvent.name.empty(); }

bool SingleKeySendable(const CaptureState& s) { return SingleKeyCaptured(s) && s.LastKeyEvent.code != 0; }

std::u16string SingleKeyLabel(const CaptureState& s, std::u16string_view notSendableFormat) {
  if (!SingleKeyCaptured(s)) return {};
  if (SingleKeySendable(s)) return s.LastKeyEvent.name;
  if (notSendableFormat.empty()) return s.LastKeyEvent.name + u" (" + NotSendableText + u")";
  std::u16string text(notSendableFormat);
  if (const std::size_t at = text.find(u"%1"); at != std::u16string::npos) text.replace(at, 2, s.LastKeyEvent.name);
  return text;
}

KeyAction SingleKeyActionOf(const CaptureState& s, std::uint8_t interval) {
  KeyAction action{};
  std::copy_n(s.SingleKeyEvents.begin(), 4, action.begin());
  action[3] |= LastEventBit;
  action[KindByte] = SingleKeyKind;
  action[IntervalByte] = interval;
  return action;
}

KeystrokeOutcome HandleKeyHookEvent(CaptureState& s, std::uint32_t virtualKey, std::uint32_t flags,
                                    std::uint32_t tick, const EventWords& words, const KeyNameSource& names,
                                    std::u16string_view foreignName) {
  KeystrokeOutcome outcome;
  if (virtualKey == 0 && ((flags >> 16) & 0x1FF) == 0 && !foreignName.empty()) {
    // Only its first press is said; repeats and the release change nothing.
    if (flags & (KeystrokePreviousBit | KeystrokeReleaseBit)) return outcome;
    outcome.decoded = true;
    outcome.keyName = std::u16string(foreignName);
    if (s.CaptureTarget == CaptureTargetSingleKey || s.CaptureTarget == CaptureTargetInsertKey) {
      s.LastKeyEvent = KeyEvent{};
      s.LastKeyEvent.flags = flags;
      s.LastKeyEvent.name = outcome.keyName;
      s.SingleKeyEvents.fill(0);
      outcome.singleKeyChanged = true;
    } else {
      outcome.skippedNotSendable = true;
    }
    return outcome;
  }
  const KeyEvent key = DecodeHookKeystroke(virtualKey, flags, names);
  if (key.usage == 0) return outcome;   // a key the keypad's tables do not know
  outcome.decoded = true;
  if (s.CaptureTarget == CaptureTargetSingleKey || s.CaptureTarget == CaptureTargetInsertKey)
    outcome.singleKeyChanged = CaptureSingleKeystroke(s, key);
  else {
    outcome.linesAdded = RecordKeystroke(s, key, tick, words);
    outcome.skippedNotSendable = key.code == 0 && !IsRelease(key) && key.transition != TransitionRepeat;
  }
  outcome.keyName = key.name;
  return outcome;
}

}  // namespace v72
