// Preloaded into a program under test: open() of a name holding "throw-on-open" throws, as
// an error nobody foresaw deep inside the program would; every other open goes on to the C
// library.

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <cstring>
#include <stdexcept>

namespace {

using Open = int (*)(const char*, int, ...);

int Forward(const char* name, const char* path, int flags, va_list args) {
  if (path && std::strstr(path, "throw-on-open")) throw std::runtime_error("open interrupted by the test");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) mode = va_arg(args, mode_t);
  const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
  return next(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = Forward("open", path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = Forward("open64", path, flags, args);
  va_end(args);
  return fd;
}
