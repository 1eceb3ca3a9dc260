/*
 * Copy and Paste of keys. CopyKey stores a mode-0 key's slot and AssignCode in state.Copied,
 * adding the macro's name when the code is a macro code. PasteKey writes that copy into the target
 * key as one undo step. For a macro it finds the library entry again by name, since positions can
 * shift between the two calls. Without a prior Copy, Paste returns NothingCopied.
 */
#include "keycfg/KeyClipboard.h"

#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"
#include "keycfg/ProfileHistory.h"
#include "lang/TextTable.h"

namespace v72 {

namespace {

constexpr int PasteWord = PasteKeyText;

// The library macro a copied macro key names now: the same position when it still holds that
// name, else the first of that name.
std::optional<std::size_t> MacroOf(const MacroLibrary& library, const CopiedKey& copied) {
  if (!copied.macro) return std::nullopt;
  // Signed 64-bit arithmetic, so a code below AssignMacroBase gives a negative value instead of
  // wrapping as a size_t.
  const std::int64_t was = static_cast<std::int64_t>(copied.code) - AssignMacroBase;
  // The old position is tried first, so that among duplicate names the copied entry wins when it
  // has not moved.
  if (was >= 0 && static_cast<std::size_t>(was) < library.Count() &&
      library.At(static_cast<std::size_t>(was)).name == *copied.macro)
    return static_cast<std::size_t>(was);
  for (std::size_t i = 0; i < library.Count(); ++i)
    if (library.At(i).name == *copied.macro) return i;
  return std::nullopt;
}

}  // namespace

void CopyKey(KeyCfgState& state, int key) {
  const ProfileState& p = state.Profile;
  const auto j = static_cast<std::size_t>(SlotIndex(0, key));
  CopiedKey copied{p.Profile.keySlots[j], p.Profile.AssignCode[j], std::nullopt};
  const std::int64_t m = static_cast<std::int64_t>(copied.code) - AssignMacroBase;
  // Only codes at or above AssignMacroBase are treated as macro keys.
  if (m >= 0) {
    // A code beyond the library (a file may hold one) names no macro: Paste says so.
    copied.macro = static_cast<std::size_t>(m) < p.Library.Count() ? p.Library.At(static_cast<std::size_t>(m)).name
                                                                    : MacroName();
    // A code of -1 makes PasteKey return MacroGone at once, without searching the library by name.
    if (static_cast<std::size_t>(m) >= p.Library.Count()) copied.code = -1;
  }
  state.Copied = std::move(copied);
}

PasteOutcome PasteKey(KeyCfgState& state, int key) {
  if (!state.Copied) return PasteOutcome::NothingCopied;
  const CopiedKey& copied = *state.Copied;
  ProfileState& p = state.Profile;
  // The target becomes mode 0's current key before any check, so CurrentKeyNumber and
  // WriteCurrentSlot refer to it. This happens even when the paste is then refused as MacroGone.
  p.CurrentMode = 0;
  p.CurrentKey = static_cast<std::int16_t>(key);
  std::optional<std::size_t> macro;
  if (copied.macro) {
    macro = copied.code < 0 ? std::nullopt : MacroOf(p.Library, copied);
    if (!macro) return PasteOutcome::MacroGone;
  }
  RecordStep(state, {KeyStepText, {CurrentKeyNumber(state)}, PasteWord}, [&] {
    // A macro key gets the library's present body, not the bytes copied, so edits made since Copy
    // are pasted. The label stays the copied one, and the AssignCode uses the position found now.
    if (macro) {
      p.WriteCurrentSlot(p.Library.At(*macro).body, copied.slot.displayText);
      p.SetAssignCode(AssignMacroBase + static_cast<std::int32_t>(*macro));
    } else {
      p.WriteCurrentSlot(copied.slot.action, copied.slot.displayText);
      p.SetAssignCode(copied.code);
    }
    p.ModifiedLevel = KeyChangedLevel;
    return true;
  });
  return PasteOutcome::Pasted;
}

}  // namespace v72
