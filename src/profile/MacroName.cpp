/*
 * Stores a name as one byte per unit when every UTF-16 unit is below 0x100, else as its UTF-16
 * units; Units and CopyUnits widen back, so both forms read alike.
 */
#include "profile/MacroName.h"

#include <algorithm>

namespace v72 {

MacroName::MacroName(std::u16string_view units) {
  // An empty name passes all_of and is always narrow, so every name has exactly one form.
  if (std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x100; }))
    units_.emplace<std::string>(units.begin(), units.end());
  else
    units_.emplace<std::u16string>(units);
}

std::u16string MacroName::Units() const {
  std::u16string wide(size(), u'\0');
  CopyUnits(wide.data(), wide.size());
  return wide;
}

std::u16string_view MacroName::CopyUnits(char16_t* out, std::size_t room) const {
  // Room 3 for "Keys" writes "Key"; no terminator is written.
  const std::size_t n = std::min(size(), room);
  if (const auto* narrow = std::get_if<std::string>(&units_))
    std::transform(narrow->begin(), narrow->begin() + static_cast<std::ptrdiff_t>(n), out,
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  else
    std::get<std::u16string>(units_).copy(out, n);
  return {out, n};
}

// The variant's hash includes which form is held, which agrees with == since each name has one
// form.
std::size_t MacroName::Hash() const { return std::hash<decltype(units_)>()(units_); }

std::size_t MacroName::size() const {
  return std::visit([](const auto& s) { return s.size(); }, units_);
}

}  // namespace v72
