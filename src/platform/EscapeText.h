#pragma once
// Text from outside (file names, environment values, profile texts) shown on a terminal:
// what would act on it instead of showing is written as an escape. No Qt, so the transfer
// libraries use it too.

#include <string>
#include <string_view>

namespace v72 {

// `bytes` is UTF-8 as far as it goes. Controls (escape sequences, line breaks, carriage
// returns), line separators, bidirectional overrides and marks, invisible characters (soft
// hyphen, zero width space, byte order mark, ...) and lone surrogates become \uXXXX;
// bytes that are not UTF-8 become \xNN; everything else is copied. `quoted` adds double
// quotes around it and escapes '"' and '\' inside.
std::string EscapeForTerminal(std::string_view bytes, bool quoted = false);

// `c` appended to `out` (a std::string or QByteArray) in UTF-8; a lone surrogate too, so an
// escaper can still name it. Nothing past U+10FFFF.
template <typename Bytes>
void AppendUtf8(Bytes& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace v72
