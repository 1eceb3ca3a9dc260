#pragma once
// A macro's name. Names are nearly always Latin-1, so such a name keeps one byte a unit:
// a library of 65,535 names of 255 units then takes half the memory. Any other name keeps
// its UTF-16 units as they are, lone surrogates included.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <functional>
#include <variant>

namespace v72 {

class MacroName {
 public:
  MacroName() = default;
  MacroName(std::u16string_view units);   // NOLINT: a name is made from its units
  MacroName(const std::u16string& units) : MacroName(std::u16string_view(units)) {}   // NOLINT
  MacroName(const char16_t* units) : MacroName(std::u16string_view(units)) {}   // NOLINT

  std::u16string Units() const;
  // Writes at most `room` units to `out` and returns them as a view there.
  std::u16string_view CopyUnits(char16_t* out, std::size_t room) const;
  std::size_t size() const;
  // The units when each is kept in one byte (Latin-1); null when the name keeps UTF-16 units.
  const std::string* Latin1() const { return std::get_if<std::string>(&units_); }
  bool empty() const { return size() == 0; }

  // One form per name (narrow exactly when every unit fits), so the forms compare directly.
  bool operator==(const MacroName&) const = default;
  std::size_t Hash() const;

 private:
  std::variant<std::string, std::u16string> units_;
};

struct MacroNameHash {
  std::size_t operator()(const MacroName& n) const { return n.Hash(); }
};

// An index of names that does not copy them.
template <typename Value>
using MacroNameIndex = std::unordered_map<std::reference_wrapper<const MacroName>, Value, MacroNameHash,
                                          std::equal_to<MacroName>>;

}  // namespace v72
