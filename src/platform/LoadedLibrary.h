#pragma once
// A shared library opened when it is first needed rather than linked: a linked library, and
// every library it brings, is loaded at each start, wanted or not.

#include <dlfcn.h>

namespace v72 {

// Open for the rest of the run, its symbols kept to itself; null when it cannot be opened
// (dlerror() says why). `file` is a path, or a name found as the dynamic linker finds it.
inline void* OpenLibrary(const char* file) { return ::dlopen(file, RTLD_NOW | RTLD_LOCAL); }

// `into` set to the function `name` of `library`; false when the library has none.
template <typename Function>
bool FindFunction(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(::dlsym(library, name));
  return into != nullptr;
}

}  // namespace v72
