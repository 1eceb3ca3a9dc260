#pragma once
// What each assignment word of the text form stands for: the AssignCode it gives, the action
// it produces and the label it shows, as the key menu's commands store them.

#include <cstdint>
#include <optional>
#include <string>

#include "profile/KeyProfile.h"
#include "profile/MacroName.h"

namespace v72 {

enum class KeyWord { Nothing, SingleKey, MacroOff, MouseButton, Default, Macro };

struct KeyMeaning {
  KeyWord word = KeyWord::Nothing;
  std::uint8_t code = 0;       // the key or button of SingleKey and MouseButton
  std::uint8_t interval = 0;   // byte 33, for every word but Macro
};

// The word an AssignCode names; none for codes no command produces (5..9) and for a macro
// the library does not hold.
std::optional<KeyWord> WordOfCode(std::int32_t code, std::size_t macroCount);

// The action a word stores on key `key` (0..14); a macro's is its body.
KeyAction WordAction(const KeyMeaning& meaning, int key, const KeyAction* macroBody);

// The label a word shows; a macro's is its name.
std::u16string WordLabel(const KeyMeaning& meaning, int key, const MacroName* macroName);

// The meaning of `action` under `word` when the word produces exactly these bytes.
std::optional<KeyMeaning> MatchAction(KeyWord word, const KeyAction& action, int key, const KeyAction* macroBody);

}  // namespace v72
