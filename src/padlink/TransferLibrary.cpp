/*
 * Keeps one transport per process in a function-local static shared by every entry point.
 * RegisterTransferWindow must come first: it drops any earlier transport, and its lock with it,
 * opens the one V72_KEYPAD names, and records its target or error. Send, lock and unlock then act
 * on that transport and fail while none is open. TransferTarget and TransferError return pointers
 * into the shared strings, which a later registration or lock attempt can replace.
 */
#include "padlink/TransferLibrary.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "padlink/Transport.h"

namespace {

// The library serves one program's user-interface thread: one transport per process.
struct Library {
  std::unique_ptr<v72::transfer::Transport> transport;
  std::string target;
  std::string error;
};

Library& State() {
  static Library library;
  return library;
}

}  // namespace

extern "C" int RegisterTransferWindow(void*, unsigned int, unsigned int) {
  Library& lib = State();
  lib.transport.reset();   // its lock goes with it
  v72::transfer::Opened opened = v72::transfer::OpenTransport(std::getenv("V72_KEYPAD"));
  lib.transport = std::move(opened.transport);
  lib.error = std::move(opened.error);
  // Cleared on failure, so TransferTarget never names a transport that is gone.
  lib.target = lib.transport ? lib.transport->Target() : std::string();
  return lib.transport ? 1 : 0;
}

extern "C" int SendTransferReport(unsigned int, unsigned int, const unsigned char* report) {
  Library& lib = State();
  // A null report, or no transport, gives 0 without calling Send.
  return lib.transport && report && lib.transport->Send(report) ? 1 : 0;
}

extern "C" int LockTransferTarget(void) {
  Library& lib = State();
  if (!lib.transport) {
    lib.error = "No transport is open";
    return -1;
  }
  switch (lib.transport->Lock(lib.error)) {
    case v72::transfer::LockResult::Locked: return 1;
    case v72::transfer::LockResult::Busy: return 0;
    case v72::transfer::LockResult::Failed: return -1;
  }
  // Reached only by a value outside the three enumerators.
  return -1;
}

extern "C" void UnlockTransferTarget(void) {
  if (Library& lib = State(); lib.transport) lib.transport->Unlock();
}

extern "C" const char* TransferTarget(void) { return State().target.c_str(); }
extern "C" const char* TransferError(void) { return State().error.c_str(); }
