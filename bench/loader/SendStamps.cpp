// Preloaded into the loader by loader_timing: stamps each write to the report log (the FIFO
// named by V72_STAMP_FIFO) at the moment the transport makes it, before the reader on the other
// end runs, and hands the stamp (CLOCK_MONOTONIC, nanoseconds, 8 bytes) to descriptor
// V72_STAMP_FD. Everything else goes to the C library's write untouched.

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

WriteFunction RealWrite() {
  static const auto real = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
  return real;
}

struct Log {
  dev_t dev = 0;
  ino_t ino = 0;
  int stampFd = -1;
};

const Log& TheLog() {
  static const Log log = [] {
    Log l;
    struct stat st {};
    const char* fifo = std::getenv("V72_STAMP_FIFO");
    const char* fd = std::getenv("V72_STAMP_FD");
    if (fifo && fd && ::stat(fifo, &st) == 0) {
      l.dev = st.st_dev;
      l.ino = st.st_ino;
      l.stampFd = std::atoi(fd);
    }
    return l;
  }();
  return log;
}

bool IsTheLog(int fd) {
  const Log& log = TheLog();
  struct stat st {};
  return log.stampFd >= 0 && fd != log.stampFd && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) &&
         st.st_dev == log.dev && st.st_ino == log.ino;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (IsTheLog(fd)) {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t ns = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    RealWrite()(TheLog().stampFd, &ns, sizeof ns);
  }
  return RealWrite()(fd, data, size);
}
