/*
 * Searches the macro library by name and moves a macro to the end while repointing the keys that
 * used it; also builds the messages shown when the library is full. A key refers to a macro by
 * AssignMacroBase plus its index, so any change of position must rewrite those codes.
 */
#include "profile/LibraryOperations.h"

#include <QString>

#include <string>

#include "profile/ProfileText.h"

namespace v72 {

namespace {

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The digits are ASCII, so widening each char gives the same digits in UTF-16.
std::u16string Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::optional<std::size_t> FindMacroByName(const MacroLibrary& library, std::u16string_view name,
                                           std::optional<std::size_t> except) {
  // Compared through QString so letter case folds by Qt's rules; the wanted name is cut as stored
  // names are. The first match in order is returned.
  const QString wanted = ToQString(FieldText(name));
  for (std::size_t i = 0; i < library.Count(); ++i) {
    if (except && *except == i) continue;
    if (ToQString(library.At(i).name.Units()).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  }
  return std::nullopt;
}

std::u16string LibraryFullText(std::size_t macroCount) {
  return u"The profile holds " + Number(macroCount) + u" macros; a key can use only the first " +
         Number(MaxAssignableMacros) + u", so no macro can be added. Deleting macros makes room.";
}

std::u16string MoveRefusedText(std::size_t macroCount) {
  return u"The macro cannot move to the end of the list: the profile holds " + Number(macroCount) +
         u" macros, and a key can use only the first " + Number(MaxAssignableMacros) +
         u". Deleting macros makes room.";
}

// An append makes the new last index Count, so Count must stay below the limit.
bool CanAppendMacro(const MacroLibrary& library) { return library.Count() < MaxAssignableMacros; }

// A move keeps Count unchanged, so Count equal to the limit still leaves the last index within
// reach.
bool CanMoveMacroToEnd(const MacroLibrary& library) { return library.Count() <= MaxAssignableMacros; }

std::optional<std::size_t> MoveMacroToEnd(ProfileState& state, std::size_t i, std::u16string_view name,
                                          const KeyAction& body) {
  if (i >= state.Library.Count() || !CanMoveMacroToEnd(state.Library)) return std::nullopt;
  // Copied before RemoveMacro rewrites the keys, so it still shows which keys used entry i.
  const auto codes = state.Profile.AssignCode;
  state.RemoveMacro(i);
  state.Library.Append(name, body);
  const std::size_t t = state.Library.Count() - 1;
  // With base 10, i 3 and 20 entries: old code 13, t 19, matching keys get 29.
  const std::int64_t oldCode = AssignMacroBase + static_cast<std::int64_t>(i);
  for (std::size_t j = 0; j < codes.size(); ++j) {
    if (codes[j] != oldCode) continue;
    KeySlot& slot = state.Profile.keySlots[j];
    slot.action = body;
    // The stored name, already cut by Append, becomes the key's display text.
    slot.displayText = state.Library.At(t).name.Units();
    state.Profile.AssignCode[j] = static_cast<std::int32_t>(AssignMacroBase + t);
  }
  state.ModifiedLevel = KeyChangedLevel;
  return t;
}

}  // namespace v72
