#pragma once
// The words the text form of a profile is written in, shared by its reader and writer.

#include <array>
#include <cstdint>
#include <string_view>

#include "profile/KeyProfile.h"

namespace v72 {

// The first member of every text profile and the one version of the form this program reads.
inline constexpr std::string_view TextFormatMember = "veltrain712";
inline constexpr int TextFormatVersion = 1;
// The member of a JSON profile that names its schema (a YAML profile names it in a comment).
inline constexpr std::string_view SchemaMember = "$schema";

inline constexpr std::array<std::string_view, ModeCount> ModeNames = {"A", "B", "C"};

// Play modes by kind byte 0xA0..0xA2; other kinds are written as 0xNN.
inline constexpr std::array<std::string_view, 3> PlayNames = {"once", "while held", "until pressed again"};

// The assignments without a parameter, by AssignCode 0, 2 and 4.
inline constexpr std::string_view NothingWord = "nothing";
inline constexpr std::string_view MacroOffWord = "macro off";
inline constexpr std::string_view DefaultWord = "default";

// Mouse buttons by code 115..117, and the labels the mouse button dialog gives them.
inline constexpr std::array<std::string_view, 3> MouseWords = {"left", "middle", "right"};
inline constexpr std::array<const char16_t*, 3> MouseLabels = {u"L-Mouse", u"M-Mouse", u"R-Mouse"};

inline constexpr std::u16string_view MacroOffLabel = u"Macro Off";

// Seconds with one decimal for tenths 0..255: "0.0" .. "25.5".
inline constexpr int MaxDelayTenths = 0x3F;

}  // namespace v72
