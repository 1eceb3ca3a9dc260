#include "KeyCfgState.h"

#include "TextTable.h"

namespace v72 {

std::u16string MessageTextOrBuiltIn(const LanguageState& language, int number) {
  if (number >= FirstOwnTextNumber) return OwnTextOf(language, number);
  std::u16string text = MessageText(language, number);
  if (text.empty()) text = std::u16string(BuiltInText(number));
  return text;
}

std::u16string KeyCfgState::Text(int number) const { return MessageTextOrBuiltIn(Language, number); }

}  // namespace v72
