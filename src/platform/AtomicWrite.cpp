// The atomic writer: a private temporary beside the target, written, flushed, and renamed
// over the target only when whole. It keeps the promises of QSaveFile (which cannot name a
// file whose name is not UTF-8): a target the user may not write is refused, the old file's
// mode is kept, a link is written through, and nothing is left behind.

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "platform/LocalPath.h"
#include "platform/SafeFile.h"

namespace v72 {

namespace {

bool unnamedTemporaries = true;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* p, qint64 left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<std::size_t>(std::min<qint64>(left, 1 << 20)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// The file a chain of links ends at, even when it does not exist yet: Save onto a dangling
// link makes the file the link names, and the link stays.
bool FollowLinks(QByteArray& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    QByteArray to(static_cast<qsizetype>(std::max<off_t>(st.st_size, 0)) + 256, '\0');
    const ssize_t n = ::readlink(path.constData(), to.data(), static_cast<std::size_t>(to.size()));
    if (n < 0) return false;
    to.truncate(n);
    if (to.isEmpty()) {
      errno = ENOENT;
      return false;
    }
    if (!to.startsWith('/')) {
      const qsizetype slash = path.lastIndexOf('/');
      if (slash >= 0) to.prepend(path.left(slash + 1));
    }
    path = to;
  }
  errno = ELOOP;
  return false;
}

// The mode a new file gets: 0666 less the umask, read without changing it.
mode_t NewFileMode() {
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return 0666 & ~static_cast<mode_t>(mask);
  }
  return 0600;   // unknown: the narrower choice
}

// Temporaries are ".NAME.tmpXXXX": a save killed before its rename can have left one.
QByteArray TemporaryPrefix(const QByteArray& name) { return "." + name.left(200) + ".tmp"; }

// Removes temporaries of this target that earlier saves left behind. A save in progress
// holds a lock on its temporary, so only abandoned ones go.
void RemoveStaleTemporaries(int dirFd, const QByteArray& prefix) {
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!name.startsWith(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 13) continue;
    if (!std::all_of(name.begin() + prefix.size(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }))
      continue;
    Fd fd(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, name.constData(), 0);
  }
  ::closedir(dir);
}

QString FolderRefuses(const QByteArray& folder, int errnum) {
  return QString::fromLatin1(FolderCannotTakeReason).arg(DisplayPath(PathFromBytes(folder)), SystemReason(errnum));
}

}  // namespace

void UseUnnamedTemporaries(bool use) { unnamedTemporaries = use; }

bool WriteFileAtomically(const QString& path, const std::function<bool(const ChunkWriter&)>& produce, QString& reason,
                         QString* note) {
  const auto fail = [&](int errnum) {
    reason = SystemReason(errnum);
    return false;
  };
  QByteArray target = PathBytes(path);
  if (target.isEmpty()) return fail(ENOENT);
  if (!FollowLinks(target)) return fail(errno);
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  const QByteArray name = target.mid(slash + 1);
  if (name.isEmpty() || name == "." || name == "..") return fail(EISDIR);

  // Everything below works from the folder's descriptor: what is checked is what is written.
  Fd dirFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  bool canSyncFolder = true;
  if (dirFd.Get() < 0 && errno == EACCES) {
    dirFd.Reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    canSyncFolder = false;
  }
  if (dirFd.Get() < 0) return fail(errno);

  struct stat st {};
  const bool exists = ::fstatat(dirFd.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    reason = QString::fromLatin1(NotRegularFileReason);
    return false;
  }
  // As QSaveFile: a file the user may not write is not replaced behind its back.
  if (exists && ::faccessat(dirFd.Get(), name.constData(), W_OK, AT_EACCESS) != 0) {
    reason = errno == EACCES ? QString::fromLatin1(NotWritableReason) : SystemReason(errno);
    return false;
  }

  const QByteArray prefix = TemporaryPrefix(name);
  RemoveStaleTemporaries(dirFd.Get(), prefix);

  // Unnamed where the file system allows: nobody can open it, and a kill leaves nothing.
  // Either way it is this user's alone (0600) from its first byte.
  Fd fd;
  QByteArray temporary;
  if (unnamedTemporaries && canSyncFolder && ::access("/proc/self/fd", X_OK) == 0)
    fd.Reset(::openat(dirFd.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  const bool unnamed = fd.Get() >= 0;
  if (!unnamed) {
    for (int attempt = 0; fd.Get() < 0 && attempt < 100; ++attempt) {
      temporary = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
      fd.Reset(::openat(dirFd.Get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
      if (fd.Get() < 0 && errno != EEXIST) return (reason = FolderRefuses(folder, errno), false);
    }
    if (fd.Get() < 0) return fail(EEXIST);
  }
  // Held until the end, so another save's clean-up never takes a temporary in use.
  ::flock(fd.Get(), LOCK_EX | LOCK_NB);
  const auto abandon = [&](int errnum) {
    fd.Reset();
    if (!temporary.isEmpty()) ::unlinkat(dirFd.Get(), temporary.constData(), 0);
    return fail(errnum);
  };

  int writeError = 0;
  const ChunkWriter write = [&](QByteArrayView chunk) {
    if (WriteAll(fd.Get(), chunk.data(), chunk.size())) return true;
    writeError = errno;
    return false;
  };
  if (!produce(write) || writeError != 0) return abandon(writeError != 0 ? writeError : EIO);

  // The old file's mode, owner and group; a new file's mode as any other new file's.
  if (::fchmod(fd.Get(), exists ? (st.st_mode & 07777) : NewFileMode()) != 0) return abandon(errno);
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
      ::fchown(fd.Get(), st.st_uid, st.st_gid) != 0) {
    // Another user's file: it becomes this user's. The group stays when this user is in it.
    if (::fchown(fd.Get(), static_cast<uid_t>(-1), st.st_gid) != 0 && note) *note = QString::fromLatin1(GroupNotKeptNote);
    // The ids changed: set-id bits go, as the kernel drops them on a change of owner.
    ::fchmod(fd.Get(), st.st_mode & 0777);
  }
  if (::fsync(fd.Get()) != 0) return abandon(errno);

  if (unnamed) {
    // Linked in under a temporary name (a link cannot replace a name), then renamed.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
      if (::linkat(AT_FDCWD, self.constData(), dirFd.Get(), temporary.constData(), AT_SYMLINK_FOLLOW) == 0) break;
      const int errnum = errno;
      temporary.clear();
      if (errnum != EEXIST) return (fd.Reset(), reason = FolderRefuses(folder, errnum), false);
    }
    if (temporary.isEmpty()) return abandon(EEXIST);
  }
  if (::close(fd.Release()) != 0) return abandon(errno);
  if (::renameat(dirFd.Get(), temporary.constData(), dirFd.Get(), name.constData()) != 0) {
    const int errnum = errno;
    ::unlinkat(dirFd.Get(), temporary.constData(), 0);
    return fail(errnum);
  }
  // The rename itself is on disk only when the folder is.
  if (canSyncFolder && ::fsync(dirFd.Get()) != 0 && errno != EINVAL) return fail(errno);
  return true;
}

bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString& reason, QString* note) {
  return WriteFileAtomically(path, [bytes](const ChunkWriter& write) { return write(bytes); }, reason, note);
}

}  // namespace v72
