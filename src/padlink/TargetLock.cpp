// The per-target download lock, and the loader's own lock file.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EscapeText.h"
#include "padlink/Transport.h"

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

LockResult LockFile(const std::string& path, const std::string& what, int& fd, std::string& error) {
  return LockFileAt(AT_FDCWD, path, path, what, fd, error);
}

LockResult LockFileAt(int dirFd, const std::string& name, const std::string& path, const std::string& what, int& fd,
                      std::string& error) {
  fd = -1;
  // Nothing is ever written into it: the lock is the kernel's, so a holder killed at any
  // moment (even between making the file and taking the lock) leaves nothing that blocks.
  const int opened = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (opened < 0) {
    error = "Cannot open the " + what + " " + EscapeForTerminal(path) + ": " + std::strerror(errno);
    return LockResult::Failed;
  }
  struct stat st {};
  if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "The " + what + " " + EscapeForTerminal(path) + " is not a regular file";
    ::close(opened);
    return LockResult::Failed;
  }
  const LockResult result = LockDescriptor(opened, what, error);
  if (result == LockResult::Locked) fd = opened;
  else ::close(opened);
  return result;
}

}  // namespace v72::transfer
