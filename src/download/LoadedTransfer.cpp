#include "LoadedTransfer.h"

#include <map>
#include <mutex>

#include <dlfcn.h>

namespace v72 {

namespace {

// Why the library could not be used; what the stand-in functions report.
std::string& LoadFailure() {
  static std::string why;
  return why;
}

int NoRegister(void*, unsigned int, unsigned int) { return 0; }
int NoSend(unsigned int, unsigned int, const unsigned char*) { return 0; }
const char* NoTarget() { return ""; }
const char* NoError() { return LoadFailure().c_str(); }
// -1 makes DownloadSession report TransferError, which here is the load failure.
int NoLock() { return -1; }
void NoUnlock() {}

template <typename F>
bool Find(void* handle, const char* name, F& into) {
  into = reinterpret_cast<F>(dlsym(handle, name));
  return into != nullptr;
}

TransferFunctions Load(const std::string& library) {
  const TransferFunctions none{&NoRegister, &NoSend, &NoTarget, &NoError, &NoLock, &NoUnlock};
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    // dlerror may return null, so the path itself is named instead.
    LoadFailure() = why ? why : library + ": cannot be loaded";
    return none;
  }
  TransferFunctions f{};
  if (!Find(handle, "RegisterTransferWindow", f.RegisterTransferWindow) ||
      !Find(handle, "SendTransferReport", f.SendTransferReport) || !Find(handle, "TransferTarget", f.TransferTarget) ||
      !Find(handle, "TransferError", f.TransferError) || !Find(handle, "LockTransferTarget", f.LockTransferTarget) ||
      !Find(handle, "UnlockTransferTarget", f.UnlockTransferTarget)) {
    LoadFailure() = library + ": not a transfer library (a function is missing)";
    dlclose(handle);
    return none;
  }
  // Kept loaded: the functions are used for the rest of the run.
  return f;
}

}  // namespace

TransferFunctions LoadedTransferFunctions(const std::string& library) {
  static std::mutex guard;
  static std::map<std::string, TransferFunctions> loaded;
  // The same guard covers both the lookup and the loading, so two callers never dlopen one path at
  // once.
  const std::lock_guard lock(guard);
  const auto known = loaded.find(library);
  if (known != loaded.end()) return known->second;
  return loaded.emplace(library, Load(library)).first->second;
}

}  // namespace v72
