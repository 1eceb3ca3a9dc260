#pragma once
// Copy and Paste of keys: a key's whole assignment and label onto another key, one undo step.
// A macro key names the same library macro afterwards; the macro itself is not copied.

#include <cstddef>

namespace v72 {

struct KeyCfgState;

// Takes key `key` (0..14, mode 0) as it is now.
void CopyKey(KeyCfgState& state, int key);

enum class PasteOutcome {
  Pasted,
  NothingCopied,
  MacroGone,   // the copied key's macro is no longer in the library: nothing pasted
};
// Gives key `key` (0..14, mode 0; it becomes the current key) the copied key's action, label
// and code. A macro key gets the library macro of the copied name as it is now (its position
// may have moved since the copy).
PasteOutcome PasteKey(KeyCfgState& state, int key);

}  // namespace v72
