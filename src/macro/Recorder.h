#pragma once
// What happens to a captured keystroke: by CaptureTarget it becomes the single key or an event
// of the macro being recorded. Pure logic; the tick is the keystroke's millisecond time.
//
// A recording never leaves a key pressed: a press is taken only while the event area keeps
// room for it and for the releases of every recorded key still held, and Stop appends the
// releases of keys still held. At most 6 recorded keys are held at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "macro/CaptureState.h"
#include "macro/KeyCodes.h"
#include "macro/KeyNames.h"
#include "macro/MacroEncoding.h"

namespace v72 {

inline constexpr std::uint32_t WM_KEYHOOKEVENT = 27238;
inline constexpr int MaxKeysHeld = 6;
inline constexpr std::int32_t PrintScreenUsage = 0x46;

inline constexpr char16_t NotSendableText[] = u"cannot be sent by the keypad";

// Decodes a posted keystroke. Print Screen (virtual key 44) is reported by its release alone:
// unless its flags are those of a plain press they become a release of E0 37, and its name
// is "Prnt Scrn".
KeyEvent DecodeHookKeystroke(std::uint32_t virtualKey, std::uint32_t flags,
                             const KeyNameSource& names = UsKeyNames());

// Rec: an empty list and event area, nothing held, no event timed yet.
void StartRecording(CaptureState& state);

// Records one decoded keystroke at `tick`; returns the change in the number of list lines
// (negative when a press at the time of the release just recorded takes that release back).
int RecordKeystroke(CaptureState& state, const KeyEvent& key, std::uint32_t tick, const EventWords& words = {});

// Stop: the releases of recorded keys still held are appended, then the last event's delay
// line. `stopTick` is when Stop came, in the keystrokes' time: the first of those releases
// comes then, so the time a key was held stays in the macro; without it they follow the last
// event at once.
void StopRecording(CaptureState& state, const EventWords& words = {},
                   std::optional<std::uint32_t> stopTick = std::nullopt);

// A new showing of the single key dialog: nothing captured.
void ClearSingleKey(CaptureState& state);

// Single-key capture: the captured key is the last key pressed, or a lone Print Screen
// release. Auto-repeats and other releases change nothing. True when the captured key changed.
bool CaptureSingleKeystroke(CaptureState& state, const KeyEvent& key);

// Whether a single key has been captured (a known key or a named foreign one), and whether the
// keypad can send it.
bool SingleKeyCaptured(const CaptureState& state);
bool SingleKeySendable(const CaptureState& state);
// What the single key dialog shows: the key's name, with "cannot be sent by the keypad" for
// a key without a device code; empty before a key is captured.
std::u16string SingleKeyLabel(const CaptureState& state, std::u16string_view notSendableFormat = {});

// The single key as the key's own action: press, then release marked last, kind SingleKeyKind,
// `interval` kept in byte 33.
KeyAction SingleKeyActionOf(const CaptureState& state, std::uint8_t interval);

struct KeystrokeOutcome {
  bool decoded = false;          // the key is known (usage not 0)
  bool singleKeyChanged = false;
  int linesAdded = 0;             // negative when a repeat took a release back
  bool skippedNotSendable = false;   // a recorded press of a key without a device code
  std::u16string keyName;
};

// The handler of WM_KEYHOOKEVENT: decodes and routes by CaptureTarget. A key the keypad's
// tables do not know (Mute, Calculator, the browser keys) comes with virtual key 0, scan code
// 0 and its `foreignName`: its press becomes the single key, which cannot be sent, or is
// skipped by a recording with the note; it is never dropped unsaid.
KeystrokeOutcome HandleKeyHookEvent(CaptureState& state, std::uint32_t virtualKey, std::uint32_t flags,
                                    std::uint32_t tick, const EventWords& words = {},
                                    const KeyNameSource& names = UsKeyNames(), std::u16string_view foreignName = {});

}  // namespace v72
