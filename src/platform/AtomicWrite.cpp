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
#include <sys/xattr.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "platform/FileAttributes.h"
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
// In a folder this user may write but not list, temporaries take the first free one of a few
// names known in advance, so that a later save finds what a killed one left without a listing.
constexpr int UnlistedNames = 16;
QByteArray UnlistedName(const QByteArray& prefix, int i) { return prefix + QByteArray::number(i, 36); }

// Removes `name` when it is an abandoned temporary of this user's: a regular file, this
// user's (never another's, whatever the folder allows), and locked by no save in progress.
void RemoveIfAbandoned(int dirFd, const QByteArray& name) {
  Fd fd(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, name.constData(), 0);
}

void RemoveStaleTemporaries(int dirFd, const QByteArray& prefix) {
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) {
    for (int i = 0; i < UnlistedNames; ++i) RemoveIfAbandoned(dirFd, UnlistedName(prefix, i));
    return;
  }
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!name.startsWith(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 13) continue;
    if (!std::all_of(name.begin() + prefix.size(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }))
      continue;
    RemoveIfAbandoned(dirFd, name);
  }
  ::closedir(dir);
}

// A name in the folder reached through its descriptor, so that what is read is what was checked.
QByteArray ThroughFolder(int dirFd, const QByteArray& folder, const QByteArray& name) {
  if (::access("/proc/self/fd", X_OK) == 0) {
    QByteArray at = "/proc/self/fd/" + QByteArray::number(dirFd);
    return name.isEmpty() ? at : at + '/' + name;
  }
  return name.isEmpty() ? folder : folder + '/' + name;
}

// The replacement gets the old file's owner, group, attributes, mode and ACL, in that order:
// a change of owner clears what follows it, and the ACL sets the group bits of the mode.
void KeepWhatTheFileHad(int fd, const struct stat& old, const FileAttributes& attributes, SaveLosses& lost) {
  mode_t mode = old.st_mode & 07777;
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Another user's file: it becomes this user's. The group stays when this user is in it.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) lost.group = true;
    // A set-user-ID bit would now run as this user, a set-group-ID bit as this user's group:
    // they go, as the kernel drops them on a change of owner, and the loss is said.
    mode &= ~static_cast<mode_t>(S_ISUID);
    if (lost.group) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  CopyAttributes(fd, attributes, lost.attributes);
  const QByteArray* acl = attributes.Find(AccessAclAttribute);
  // One the folder's default ACL gave the new file is not the old file's.
  if (!acl) ::fremovexattr(fd, AccessAclAttribute);
  ::fchmod(fd, mode);
  if (acl && ::fsetxattr(fd, AccessAclAttribute, acl->constData(), static_cast<std::size_t>(acl->size()), 0) != 0) {
    lost.acl = true;
    // With an ACL the mode's group bits are its mask; the owning group alone gets what it had.
    if (const std::optional<mode_t> group = AclOwningGroupBits(*acl)) ::fchmod(fd, (mode & ~mode_t(070)) | *group);
  }
  struct stat now {};
  // The kernel drops a set-group-ID bit silently for a group the saver is not in.
  if (::fstat(fd, &now) == 0 && ((now.st_mode ^ old.st_mode) & 07000) != 0) lost.specialBits = true;
}

// A new file's mode as any other new file's: the umask's, or the folder's default ACL's.
mode_t NewFileModeIn(int fd, int dirFd, const QByteArray& folder) {
  if (::fgetxattr(fd, AccessAclAttribute, nullptr, 0) >= 0) {
    char acl[4096];
    const ssize_t n = ::getxattr(ThroughFolder(dirFd, folder, {}).constData(), DefaultAclAttribute, acl, sizeof acl);
    if (n > 0)
      if (const std::optional<mode_t> bits = AclPermissionBits(QByteArrayView(acl, n))) return 0666 & *bits;
  }
  return NewFileMode();
}

QString FolderRefuses(const QByteArray& folder, int errnum) {
  return QString::fromLatin1(FolderCannotTakeReason).arg(DisplayPath(PathFromBytes(folder)), SystemReason(errnum));
}

}  // namespace

void UseUnnamedTemporaries(bool use) { unnamedTemporaries = use; }

namespace {

bool WriteAtomically(const QString& path, const std::function<bool(const ChunkWriter&)>& produce, QString& reason,
                     SaveLosses* losses, bool privateFile) {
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

  const FileAttributes attributes = exists ? ReadFileAttributes(ThroughFolder(dirFd.Get(), folder, name)) : FileAttributes();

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
      temporary = !canSyncFolder && attempt < UnlistedNames
                      ? UnlistedName(prefix, attempt)
                      : prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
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

  // The old file's mode, owner, group, ACL and attributes; a new file's mode as any other's.
  SaveLosses lost;
  if (privateFile) {
    // Nobody else's to read, whatever the folder or an older version of the file allowed.
    ::fremovexattr(fd.Get(), AccessAclAttribute);
    if (::fchmod(fd.Get(), exists ? (st.st_mode & 0700) | 0600 : 0600) != 0) return abandon(errno);
  } else if (exists) {
    KeepWhatTheFileHad(fd.Get(), st, attributes, lost);
  } else if (::fchmod(fd.Get(), NewFileModeIn(fd.Get(), dirFd.Get(), folder)) != 0) {
    return abandon(errno);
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
  // A folder that cannot be opened cannot be flushed: the user hears that the new name may
  // not yet be on disk.
  lost.folderNotFlushed = !canSyncFolder;
  if (losses) *losses = lost;
  return true;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const std::function<bool(const ChunkWriter&)>& produce, QString& reason,
                         SaveLosses* losses) {
  return WriteAtomically(path, produce, reason, losses, false);
}

bool WritePrivateFileAtomically(const QString& path, QByteArrayView bytes, QString& reason) {
  return WriteAtomically(path, [bytes](const ChunkWriter& write) { return write(bytes); }, reason, nullptr, true);
}

bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString& reason, SaveLosses* losses) {
  return WriteFileAtomically(path, [bytes](const ChunkWriter& write) { return write(bytes); }, reason, losses);
}

}  // namespace v72
