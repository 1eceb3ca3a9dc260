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

}  // namespace v72
