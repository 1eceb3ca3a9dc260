/*
 * Translates between a key's stored assignment code, the assignment word the text form writes, and
 * the action bytes and label that word puts on a key. WordOfCode turns a stored code into a word.
 * WordAction and WordLabel build the bytes and the label a word produces on a given key.
 * MatchAction works the other way: it recovers a word's meaning from stored bytes, and succeeds
 * only when rebuilding that meaning gives the same bytes again.
 */
#include "profiletext/KeyWords.h"

#include <algorithm>

#include "macro/KeyCodes.h"
#include "profile/DefaultKeys.h"
#include "profiletext/TextProfileWords.h"

namespace v72 {

std::optional<KeyWord> WordOfCode(std::int32_t code, std::size_t macroCount) {
  switch (code) {
    case AssignNormal: return KeyWord::Nothing;
    case AssignSingleKey: return KeyWord::SingleKey;
    case AssignMacroOff: return KeyWord::MacroOff;
    case AssignMouseButton: return KeyWord::MouseButton;
    case AssignDefault: return KeyWord::Default;
    default: break;
  }
  // Macro codes are AssignMacroBase plus the macro's index. With macroCount 3, only
  // AssignMacroBase..AssignMacroBase+2 name a macro. The first test keeps the subtraction from
  // going negative before the cast.
  if (code >= AssignMacroBase && static_cast<std::size_t>(code - AssignMacroBase) < macroCount) return KeyWord::Macro;
  return std::nullopt;
}

KeyAction WordAction(const KeyMeaning& m, int key, const KeyAction* macroBody) {
  KeyAction a{};
  switch (m.word) {
    case KeyWord::Nothing:
    case KeyWord::MacroOff:
      a[KindByte] = PlayOnce;
      break;
    case KeyWord::SingleKey:
      a = SingleKeyAction(m.code);
      break;
    case KeyWord::Default:
      // `key` indexes DefaultKeys directly, so it must be a valid key index.
      a = SingleKeyAction(DefaultKeys[static_cast<std::size_t>(key)].code);
      break;
    case KeyWord::MouseButton:
      a[0] = m.code;
      a[KindByte] = SingleKeyKind;
      break;
    case KeyWord::Macro:
      // A macro's action is its whole body, so its interval byte is the body's own and is not
      // overwritten below. With no body, it gives EmptyAction.
      return macroBody ? *macroBody : EmptyAction();
  }
  // Every word except Macro carries the interval in the same byte.
  a[IntervalByte] = m.interval;
  return a;
}

std::u16string WordLabel(const KeyMeaning& m, int key, const MacroName* macroName) {
  switch (m.word) {
    case KeyWord::Nothing: return std::u16string(NormalText);
    case KeyWord::MacroOff: return std::u16string(MacroOffLabel);
    case KeyWord::Default: return DefaultKeys[static_cast<std::size_t>(key)].name;
    case KeyWord::SingleKey: return KeyNameOfCode(m.code, UsKeyNames()).value_or(std::u16string());
    case KeyWord::MouseButton:
      // A button code outside the mouse range gives an empty label rather than reading past
      // MouseLabels.
      return m.code >= LeftMouseCode && m.code <= RightMouseCode ? MouseLabels[m.code - LeftMouseCode] : u"";
    case KeyWord::Macro: return macroName ? macroName->Units() : std::u16string();
  }
  return {};
}

std::optional<KeyMeaning> MatchAction(KeyWord word, const KeyAction& action, int key, const KeyAction* macroBody) {
  // Non-macro words take the interval from the stored bytes, so the rebuild at the next check can
  // reproduce it.
  KeyMeaning m{word, 0, word == KeyWord::Macro ? std::uint8_t{0} : action[IntervalByte]};
  if (word == KeyWord::SingleKey) m.code = action[0];
  if (word == KeyWord::MouseButton) {
    m.code = action[0];
    if (m.code < LeftMouseCode || m.code > RightMouseCode) return std::nullopt;
  }
  // Any stray byte makes the rebuilt action differ, so those bytes are not read as this word.
  if (WordAction(m, key, macroBody) != action) return std::nullopt;
  return m;
}

}  // namespace v72
