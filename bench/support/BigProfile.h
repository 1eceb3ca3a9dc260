#pragma once
// The largest profile the format allows: 65,535 macros, byte by byte from the documented
// layout (not by the writer under test). Short names ("Macro i") are the usual case; long
// names fill 255 of the name field's 256 units, the worst case for the model and the window.

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "ProfileFixture.h"

namespace bench {

inline constexpr int BigMacroCount = 0xFFFF;
inline constexpr std::size_t LongNameUnits = 255;

inline std::u16string BigMacroName(int i, bool longName) {
  std::u16string name = u"Macro " + QString::number(i).toStdU16String();
  if (!longName) return name;
  name += u' ';
  // Letters that differ from macro to macro, so no two names share a long prefix.
  for (std::size_t k = name.size(); k < LongNameUnits; ++k)
    name += static_cast<char16_t>(u'a' + (static_cast<std::size_t>(i) * 7 + k) % 26);
  return name;
}

inline fixture::ProfileBytes BigProfile(bool longNames) {
  fixture::ProfileBytes f(BigMacroCount);
  for (int i = 0; i < BigMacroCount; ++i) {
    f.name(i, BigMacroName(i, longNames));
    f.body(i, std::vector<std::uint8_t>(34, static_cast<std::uint8_t>(i)));
  }
  return f;
}

}  // namespace bench
