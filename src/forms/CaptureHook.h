#pragma once
// Keystroke capture for a dialog: while it is on, every keystroke of the program is swallowed
// and handed to the dialog that asked for it.

#include <cstdint>

class QObject;

namespace v72 {

struct KeyCfgState;

// Turns capture on for `target` (unless it is on already).
void BeginCapture(KeyCfgState& state, QObject* target);
// Turns capture off; nothing happens when it is off.
void EndCapture(KeyCfgState& state);
// Now, in the time of the captured keystrokes (where a Stop by the mouse ends a recording).
std::uint32_t CaptureNowTick();
// Capture is on, yet the desktop keeps its own shortcuts (a Wayland compositor that does not
// let a window inhibit them).
bool SystemKeysReachDesktop();

// What the capturing dialog says then.
inline constexpr int SystemKeysNoteText = 410;

}  // namespace v72
