#pragma once
// What the single key and mouse button dialogs store into the current key.

#include <string>

namespace v72 {

struct KeyCfgState;

// Single key, target 1: press and release of the captured key (release marked last), kind
// SingleKeyKind, the key's interval kept; the display text is `text`, or the key's name when
// `text` is empty; AssignCode 1; ModifiedLevel 3. False, and nothing written, when no key the
// keypad can send was captured.
bool StoreSingleKey(KeyCfgState& state, const std::u16string& text);

// Mouse button 0 LEFT, 1 MIDDLE, 2 RIGHT: byte 0 the button's code, kind SingleKeyKind, all else
// 0; "L-Mouse", "M-Mouse" or "R-Mouse"; AssignCode 3; ModifiedLevel 3.
void StoreMouseButton(KeyCfgState& state, int button);

}  // namespace v72
