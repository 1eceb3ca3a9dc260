// The simulated keypad (a 768-byte memory file) and the report log.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EscapeText.h"
#include "platform/PrivateFolder.h"
#include "padlink/Transport.h"

namespace v72::transfer {

namespace {

std::string Why(const std::string& what, const std::string& path) {
  return what + " " + EscapeForTerminal(path) + ": " + std::strerror(errno);
}

// mkdir -p for the folder of `path`.
void MakeParents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
}

class FdTransport : public Transport {
 public:
  explicit FdTransport(int fd) : fd_(fd) {}
  ~FdTransport() override { ::close(fd_); }
  LockResult Lock(std::string& error) override { return LockDescriptor(fd_, Target(), error); }
  void Unlock() override { ::flock(fd_, LOCK_UN); }

 protected:
  int fd_;
};

class SimulatedKeypad : public FdTransport {
 public:
  SimulatedKeypad(int fd, std::string path) : FdTransport(fd), path_(std::move(path)) {}
  bool Send(const std::uint8_t* report) override {
    const std::size_t address = report[1] | (report[2] << 8);
    if (report[0] != 3 || address + 4 > KeypadMemorySize) return false;
    ssize_t n;
    do n = ::pwrite(fd_, report + 3, 4, static_cast<off_t>(address));
    while (n < 0 && errno == EINTR);
    return n == 4;
  }
  std::string Target() const override { return "simulated keypad " + EscapeForTerminal(path_); }

 private:
  std::string path_;
};

class ReportLog : public FdTransport {
 public:
  ReportLog(int fd, std::string path) : FdTransport(fd), path_(std::move(path)) {}
  bool Send(const std::uint8_t* report) override {
    // Unbuffered, one write per report, so a reader of a FIFO sees each as it is sent.
    ssize_t n;
    do n = ::write(fd_, report, ReportSize);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(ReportSize);
  }
  std::string Target() const override { return "report log " + EscapeForTerminal(path_); }
  // A character device as the log (/dev/null, /dev/full, a terminal) is nobody's keypad and
  // is shared by every process on the system: not reserved.
  LockResult Lock(std::string& error) override {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode)) return LockResult::Locked;
    return FdTransport::Lock(error);
  }

 private:
  std::string path_;
};

}  // namespace

std::string DefaultSimulatedKeypadPath() {
  const std::string state = paths::StateFolderPath();
  return state.empty() ? state : state + "/keypad.bin";
}

namespace {

// `flags` adds to the open; the memory file itself is checked the same either way.
// `name` is opened in `dirFd` (AT_FDCWD: as a path); `path` names it to the user.
Opened OpenKeypadMemory(int dirFd, const std::string& name, const std::string& path, int flags) {
  const int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW))
    return {nullptr, "The simulated keypad " + EscapeForTerminal(path) + " is a symbolic link; it is not followed"};
  if (fd < 0) return {nullptr, Why("Cannot open the simulated keypad", path)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {nullptr, "The simulated keypad " + EscapeForTerminal(path) + " is not a regular file"};
  }
  // A new memory starts zeroed; an existing one keeps what earlier downloads wrote. Any
  // other file (a profile named by mistake, say) is left alone.
  if (st.st_size != 0 && st.st_size != static_cast<off_t>(KeypadMemorySize)) {
    ::close(fd);
    return {nullptr, "The simulated keypad " + EscapeForTerminal(path) + " is not a keypad memory file (768 bytes)"};
  }
  if (st.st_size == 0 && ::ftruncate(fd, KeypadMemorySize) != 0) {
    Opened failed{nullptr, Why("Cannot size the simulated keypad", path)};
    ::close(fd);
    return failed;
  }
  return {std::make_unique<SimulatedKeypad>(fd, path), {}};
}

}  // namespace

Opened OpenSimulatedKeypad(const std::string& path) {
  if (path.empty()) return {nullptr, "sim: needs a path, as in sim:/tmp/keypad.bin"};
  MakeParents(path);
  return OpenKeypadMemory(AT_FDCWD, path, path, 0);
}

Opened OpenDefaultSimulatedKeypad() {
  // Nobody named this file: it is only ever one in this user's own folder, never one another
  // user could have put there (a fixed name in /tmp, a link in place of the folder or file).
  const paths::PrivateFolder folder = paths::UserStateFolder();
  if (!folder)
    return {nullptr, "There is no folder of this user for the simulated keypad: " + EscapeForTerminal(folder.error) +
                         ". Name one with XDG_STATE_HOME, or a file with V72_KEYPAD=sim:PATH"};
  // In the folder that was checked, by its descriptor: never a name looked up again.
  return OpenKeypadMemory(folder.Fd(), "keypad.bin", folder.path + "/keypad.bin", O_NOFOLLOW);
}

Opened OpenReportLog(const std::string& path) {
  if (path.empty()) return {nullptr, "log: needs a path, as in log:/tmp/reports.bin"};
  // Without O_NONBLOCK a FIFO nobody reads would hang the open for ever.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0 && errno == ENXIO) {
    // ENXIO is the answer for a FIFO nobody reads and for a socket alike.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
      return {nullptr, "Nothing reads the report log FIFO " + EscapeForTerminal(path)};
    if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
      return {nullptr, "The report log " + EscapeForTerminal(path) + " is a socket; name a file or a FIFO"};
  }
  if (fd < 0) return {nullptr, Why("Cannot open the report log", path)};
  // Reports are then written blocking, one at a time, as on any file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {std::make_unique<ReportLog>(fd, path), {}};
}

}  // namespace v72::transfer
