#pragma once
// Operations on the macro library that keep the keys which use its entries consistent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "profile/ProfileState.h"

namespace v72 {

// A key stores its AssignCode in 16 bits in the file, so a macro a key refers to (code
// 10 + i) must stand among the first 65526. A file may hold more (ProfileFile.h's
// MaxMacroCount); those beyond can be kept but not given to a key.
inline constexpr std::size_t MaxAssignableMacros = 65536 - AssignMacroBase;

// NEW and the editor's OK when nothing more can be added: how many the library holds.
std::u16string LibraryFullText(std::size_t macroCount);
// EDIT's OK, ASSIGN and the key menu when the macro cannot move to the end.
std::u16string MoveRefusedText(std::size_t macroCount);

// The entry whose name equals `name` without regard to letter case, compared as the names
// are stored (cut to what a text field holds); entry `except` is skipped.
std::optional<std::size_t> FindMacroByName(const MacroLibrary& library, std::u16string_view name,
                                           std::optional<std::size_t> except = std::nullopt);

// Whether one more macro can be added.
bool CanAppendMacro(const MacroLibrary& library);
// Whether a macro can move to the end, where it stays within what a key can refer to.
bool CanMoveMacroToEnd(const MacroLibrary& library);

// Removes entry i (switching off and renumbering the keys as RemoveMacro does), appends
// `name` and `body` as the last entry t, and gives every key that used entry i the new body,
// the stored name and code 10 + t. Raises ModifiedLevel to 3. Returns t; none, and nothing
// changed, when there is no entry i or the end is beyond what a key can refer to.
std::optional<std::size_t> MoveMacroToEnd(ProfileState& state, std::size_t i, std::u16string_view name,
                                          const KeyAction& body);

}  // namespace v72
