#include "platform/GuardedRun.h"

#include <exception>

#include "platform/EscapeText.h"

namespace v72 {

int RunGuarded(const char* program, const std::function<int()>& body, std::FILE* err,
               const std::function<void(const std::string& what)>& show) {
  std::string what;
  try {
    return body();
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "an exception of unknown type";
  }
  // The text may carry bytes from outside (a path, a name): never raw on a terminal.
  std::fprintf(err, "%s: unexpected error: %s\n", program, EscapeForTerminal(what).c_str());
  std::fflush(err);
  if (show) show(what);
  return ExitUnexpectedError;
}

}  // namespace v72
