#pragma once
// The programs' last line of defence: an exception that reaches the entry is said, and the
// program ends with a status that is never success, so a script never takes a crash for a
// finished run.

#include <cstdio>
#include <functional>
#include <string>

namespace v72 {

// The status of a run that ended on an unexpected error (sysexits' EX_SOFTWARE).
inline constexpr int ExitUnexpectedError = 70;

// Runs `body` and returns its status. An exception that leaves it is written to `err` as
// "PROGRAM: unexpected error: WHAT", handed to `show` (when set; e.g. a message box), and
// the result is ExitUnexpectedError.
int RunGuarded(const char* program, const std::function<int()>& body, std::FILE* err,
               const std::function<void(const std::string& what)>& show = {});

}  // namespace v72
