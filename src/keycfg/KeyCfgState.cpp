/*
 * Language-dependent lookups of the state: texts through TextOrBuiltIn, and the press and release
 * words of the macro editor.
 */
#include "keycfg/KeyCfgState.h"

#include "lang/TextTable.h"

namespace v72 {

std::u16string KeyCfgState::Text(int number) const { return TextOrBuiltIn(Language, number); }

EventWords KeyCfgState::EditorWords() const {
  constexpr int PressWord = 56;
  constexpr int ReleaseWord = 57;
  EventWords words;
  // With no pack loaded, the words keep EventWords' own defaults.
  if (!Language.LanguageLoaded) return words;
  words.press = Text(PressWord);
  words.release = Text(ReleaseWord);
  return words;
}

}  // namespace v72
