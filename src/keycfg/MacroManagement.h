#pragma once
// The macro manager's commands without widgets: which keys use a macro, DELETE and ASSIGN.

#include <cstddef>
#include <string>
#include <vector>

namespace v72 {

struct KeyCfgState;
class ProfileState;

struct KeyUse {
  int mode = 0;   // 0..2
  int key = 0;    // 0..14
  bool operator==(const KeyUse&) const = default;
};

// The keys, in all three modes, whose AssignCode refers to macro i.
std::vector<KeyUse> KeysUsingMacro(const ProfileState& profile, std::size_t i);

// Which keys use macro i, for the manager's line under its list: "Keys 3, 7", "Key 3",
// "No key uses it"; keys of the other modes with their mode ("3 (mode B)").
std::u16string UsedByText(const KeyCfgState& state, std::size_t i);

// DELETE's question: names the macro and the keys that will lose it.
std::u16string DeleteQuestionText(const KeyCfgState& state, std::size_t i);

// DELETE: removes macro i; its keys are switched off and show text 41; later macros and their
// keys move down by one; ModifiedLevel 2; nothing stays selected. False without macro i.
bool DeleteMacro(KeyCfgState& state, std::size_t i);

// ASSIGN: moves macro i to the end of the library (its keys follow it), then gives it to the
// current key; ModifiedLevel 3; the moved macro is selected. False without macro i.
bool AssignMacro(KeyCfgState& state, std::size_t i);

}  // namespace v72
