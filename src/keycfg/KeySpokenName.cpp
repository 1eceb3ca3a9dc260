/*
 * Builds what a screen reader says for keys. KeySpokenWordsOf fills the word patterns from the
 * state's texts. KeySpokenName picks one pattern by the key's AssignCode and fills in the 1-based
 * number and the text. DialogForKeyText names the current key for a dialog.
 */
#include "keycfg/KeySpokenName.h"

#include "keycfg/KeyCfgState.h"
#include "lang/TextTable.h"
#include "macro/KeyCodes.h"

namespace v72 {

KeySpokenWords KeySpokenWordsOf(const KeyCfgState& state) {
  return {state.QText(KeyTextAccessibleText), state.QText(KeySingleSpokenText), state.QText(KeyMacroSpokenText),
          state.QText(KeyMouseSpokenText),    state.QText(MouseLeftWordText),   state.QText(MouseMiddleWordText),
          state.QText(MouseRightWordText),    state.QText(KeyDefaultSpokenText), state.QText(KeyMacroOffSpokenText)};
}

QString DialogForKeyText(const KeyCfgState& state) {
  // CurrentKey counts from 0, so key index 2 is said as "3".
  return state.QText(ForKeyText).arg(state.Profile.CurrentKey + 1);
}

QString KeySpokenName(const KeyProfile& profile, std::size_t macroCount, int key, const QString& shownText,
                      const KeySpokenWords& words) {
  const QString number = QString::number(key + 1);
  const std::int32_t code = profile.AssignCode[static_cast<std::size_t>(SlotIndex(0, key))];
  // The two-argument arg fills %1 and %2 in one pass, so a "%1" inside the shown text is not
  // replaced again.
  const auto withText = [&](const QString& pattern) { return QString(pattern).arg(number, shownText); };
  if (code >= AssignMacroBase) {
    // A code past the library's end plays nothing the user chose: said as the plain text.
    if (static_cast<std::size_t>(code - AssignMacroBase) < macroCount) return withText(words.macro);
    return withText(words.plain);
  }
  switch (code) {
    case AssignSingleKey: return withText(words.single);
    // Macro Off says only the number, with no text.
    case AssignMacroOff: return QString(words.macroOff).arg(number);
    case AssignDefault: return withText(words.byDefault);
    case AssignMouseButton: {
      // The button is read from byte 0 of the action, where StoreMouseButton puts its code. An
      // unknown code falls back to the shown text.
      const std::uint8_t button = profile.Slot(0, key).action[0];
      const QString which = button == LeftMouseCode     ? words.left
                            : button == MiddleMouseCode ? words.middle
                            : button == RightMouseCode  ? words.right
                                                        : shownText;
      return QString(words.mouse).arg(number, which);
    }
    // Codes with no case of their own, such as 0, use the plain pattern.
    default: return withText(words.plain);
  }
}

}  // namespace v72
