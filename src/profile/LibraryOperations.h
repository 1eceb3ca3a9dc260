#pragma once
// Operations on the macro library that keep the keys which use its entries consistent.

#include <cstddef>
#include <optional>
#include <string_view>

#include "KeyProfile.h"
#include "MacroLibrary.h"
#include "ProfileState.h"

namespace v72 {

// A key stores its AssignCode in 16 bits in the file, so macro i (code 10 + i) must stay
// below 65536: at most 65526 macros. The reader still accepts files with more.
inline constexpr std::size_t MaxMacroCount = 65536 - AssignMacroBase;

inline constexpr char16_t MacroLibraryFullText[] =
    u"The profile already holds 65526 macros, the most a key can refer to. "
    u"Delete a macro before adding another.";

// The entry whose name equals `name` without regard to letter case, compared as the names
// are stored (cut to what a text field holds); entry `except` is skipped.
std::optional<std::size_t> FindMacroByName(const MacroLibrary& library, std::u16string_view name,
                                           std::optional<std::size_t> except = std::nullopt);

// Whether one more macro can be added.
bool CanAppendMacro(const MacroLibrary& library);

// Removes entry i (switching off and renumbering the keys as RemoveMacro does), appends
// `name` and `body` as the last entry t, and gives every key that used entry i the new body,
// the stored name and code 10 + t. Raises ModifiedLevel to 3. Returns t; none, and nothing
// changed, when there is no entry i.
std::optional<std::size_t> MoveMacroToEnd(ProfileState& state, std::size_t i, std::u16string_view name,
                                          const KeyAction& body);

}  // namespace v72
