#pragma once
// Text from outside (file names, environment values, profile texts) shown on a terminal:
// what would act on it instead of showing is written as an escape. No Qt, so the transfer
// libraries use it too.

#include <string>
#include <string_view>

namespace v72 {

// `bytes` is UTF-8 as far as it goes. Controls (escape sequences, line breaks, carriage
// returns), line separators, bidirectional overrides and lone surrogates become \uXXXX;
// bytes that are not UTF-8 become \xNN; everything else is copied. `quoted` adds double
// quotes around it and escapes '"' and '\' inside.
std::string EscapeForTerminal(std::string_view bytes, bool quoted = false);

}  // namespace v72
