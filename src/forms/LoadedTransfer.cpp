#include "forms/LoadedTransfer.h"

#include <map>
#include <mutex>

#include <dlfcn.h>

#include <QFileInfo>

#include "platform/LoadedLibrary.h"
#include "platform/SystemPaths.h"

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
int NoLock() { return -1; }
void NoUnlock() {}

// The program's own copy, named by its path: a search by name would depend on who calls
// dlopen (a sanitizer's wrapper, say, has no RUNPATH of ours).
std::string OwnCopy(const std::string& library) {
  const QString folder = paths::FolderOf(paths::ExecutablePath());
  if (folder.isEmpty()) return library;
  const QString path = folder + QStringLiteral("/../" V72_PRIVATE_LIBDIR "/") + QString::fromStdString(library);
  return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath().toStdString() : library;
}

TransferFunctions Load(const std::string& library) {
  const TransferFunctions none{&NoRegister, &NoSend, &NoTarget, &NoError, &NoLock, &NoUnlock};
  void* handle = OpenLibrary(OwnCopy(library).c_str());
  if (!handle) {
    const char* why = dlerror();
    LoadFailure() = why ? why : library + ": cannot be loaded";
    return none;
  }
  TransferFunctions f{};
  if (!FindFunction(handle, "RegisterTransferWindow", f.RegisterTransferWindow) ||
      !FindFunction(handle, "SendTransferReport", f.SendTransferReport) ||
      !FindFunction(handle, "TransferTarget", f.TransferTarget) || !FindFunction(handle, "TransferError", f.TransferError) ||
      !FindFunction(handle, "LockTransferTarget", f.LockTransferTarget) ||
      !FindFunction(handle, "UnlockTransferTarget", f.UnlockTransferTarget)) {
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
  const std::lock_guard lock(guard);
  const auto known = loaded.find(library);
  if (known != loaded.end()) return known->second;
  return loaded.emplace(library, Load(library)).first->second;
}

}  // namespace v72
