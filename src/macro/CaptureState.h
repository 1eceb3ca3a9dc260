#pragma once
// What keystroke capture keeps between keystrokes: where captured keys go, the single key
// last captured and the recording in progress. Held by the program's state object.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "macro/KeyCodes.h"
#include "macro/MacroEventList.h"

namespace v72 {

// Values of CaptureState::CaptureTarget.
inline constexpr std::int32_t CaptureTargetMacro = 0;       // the macro editor records
inline constexpr std::int32_t CaptureTargetSingleKey = 1;   // a single key for the current key
inline constexpr std::int32_t CaptureTargetInsertKey = 2;   // a single key for the editor's Insert
inline constexpr std::int32_t CaptureTargetDone = 3;        // the single key dialog's OK was clicked

// A recorded press whose release has not come yet.
struct HeldKey {
  std::uint8_t code = 0;
  std::u16string name;
  bool operator==(const HeldKey&) const = default;
};

// What the recording was before a release was recorded: the X server reports each
// auto-repeat as a release and a press with the same time, and that press takes the
// release back.
struct RecordingBeforeRelease {
  std::uint8_t code = 0;
  std::uint32_t tick = 0;
  MacroEventList eventList;
  std::int32_t recordPos = 0;
  std::uint32_t lastEventTick = 0;
  bool delayPending = false;
  std::vector<HeldKey> heldKeys;
  int recordedEvents = 0;
};

struct CaptureState {
  bool CaptureOn = false;   // a key hook is installed
  std::int32_t CaptureTarget = CaptureTargetMacro;

  // The single key captured: code, press, code, release; all 0 before a key is captured.
  std::array<std::uint8_t, EventBytes> SingleKeyEvents{};
  KeyEvent LastKeyEvent;   // the captured single key, with its name

  // Recording into the macro editor's list.
  MacroEventList EventList;
  std::int32_t RecordPos = 0;        // after an event: the index of its flags byte
  std::int16_t KeysHeld = 0;         // recorded presses not yet released
  std::uint32_t LastEventTick = 0;   // tick of the last recorded event
  bool DelayPending = false;         // an event waits for its delay
  std::vector<HeldKey> HeldKeys;     // the recorded presses behind KeysHeld, in pressing order
  int RecordedEvents = 0;
  // Kept while the last keystroke was a recorded release; its storage is reused from release
  // to release, so recording copies into buffers it already has.
  RecordingBeforeRelease LastRelease;
  bool LastReleaseKept = false;
};

}  // namespace v72
