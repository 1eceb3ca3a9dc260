// The per-target download lock.

#include <cerrno>
#include <cstring>
#include <sys/file.h>

#include "Transport.h"

namespace v72::transfer {

LockResult LockDescriptor(int fd, const std::string& what, std::string& error) {
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return LockResult::Locked;
  if (errno == EWOULDBLOCK) return LockResult::Busy;
  error = "Cannot reserve the " + what + ": " + std::strerror(errno);
  return LockResult::Failed;
}

}  // namespace v72::transfer
