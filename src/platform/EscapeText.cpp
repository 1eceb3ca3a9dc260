#include "platform/EscapeText.h"

#include <cstdint>
#include <cstdio>

namespace v72 {

namespace {

bool ActsOnTheTerminal(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xD800 && c <= 0xDFFF);
}

// Marks that show nothing or turn the text's direction: two names that look alike on the
// terminal must not be two different names. Joiners stay, as scripts and emoji need them.
bool Invisible(std::uint32_t c) {
  return c == 0x00AD || c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200E || c == 0x200F ||
         (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The length of the UTF-8 sequence at `s` and its code point; 0 when it is not one. Encoded
// surrogates are taken (texts from UTF-16 may hold lone ones); they are escaped anyway.
std::size_t Decode(std::string_view s, std::uint32_t& c) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b0 = b(0);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t n;
  std::uint32_t min;
  if ((b0 & 0xE0) == 0xC0) n = 2, c = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) n = 3, c = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) n = 4, c = b0 & 0x07, min = 0x10000;
  else return 0;
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  return c < min || c > 0x10FFFF ? 0 : n;
}

void AppendHex(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

}  // namespace

std::string EscapeForTerminal(std::string_view bytes, bool quoted) {
  std::string out;
  out.reserve(bytes.size() + 2);
  if (quoted) out += '"';
  while (!bytes.empty()) {
    std::uint32_t c = 0;
    const std::size_t n = Decode(bytes, c);
    if (n == 0) {
      AppendHex(out, "\\x%02x", static_cast<std::uint8_t>(bytes[0]));
      bytes.remove_prefix(1);
      continue;
    }
    if (quoted && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (ActsOnTheTerminal(c) || Invisible(c)) {
      AppendHex(out, "\\u%04x", c);
    } else {
      out.append(bytes.substr(0, n));
    }
    bytes.remove_prefix(n);
  }
  if (quoted) out += '"';
  return out;
}

}  // namespace v72
