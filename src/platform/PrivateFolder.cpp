/*
 * Turns a path from the environment into a folder this user alone controls, held open by
 * descriptor. MakePrivateFolder splits the absolute path into names, refusing ".." and dropping
 * empty and "." parts. It then walks down from an open "/" one name at a time with fstatat,
 * mkdirat and openat, and checks each opened folder with fstat, so the folder checked is the one
 * kept. Refused builds each failing result, and the refuse lambda closes the current descriptor
 * first. MakePrivateSubfolder works from such a descriptor, and UserStateFolder feeds
 * StateFolderPath's choice to MakePrivateFolder.
 */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace v72::paths {

namespace {

constexpr char SuiteFolder[] = "veltrain712";

// A result with an empty path, so operator bool is false; `unsafe` marks something not this user's
// in the way, as opposed to a missing or unreadable folder.
PrivateFolder Refused(const std::string& wanted, std::string why, bool unsafe) {
  PrivateFolder f;
  f.wanted = wanted;
  f.error = std::move(why);
  f.unsafe = unsafe;
  return f;
}

// Called straight after the failing call, before anything else can change errno.
std::string Why(const std::string& path, const char* what) { return path + " " + what + ": " + std::strerror(errno); }

// An unset variable and an empty one both count as absent.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

// Falls back to `path`, which is empty for a refused result.
std::string PrivateFolder::Anchored() const { return fd ? "/proc/self/fd/" + std::to_string(*fd) : path; }

PrivateFolder MakePrivateFolder(const std::string& path, bool create) {
  if (path.empty() || path[0] != '/') return Refused(path, "\"" + path + "\" is not an absolute path", true);
  std::vector<std::string> parts;
  // E.g. "/home//u/./state" gives home, u, state; a trailing slash leaves an empty last part,
  // which is dropped.
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t slash = path.find('/', at);
    const std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part == "..") return Refused(path, path + " is not a plain path (it holds \"..\")", true);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  // "/" or "/./" name no folder below the root.
  if (parts.empty()) return Refused(path, "/ is not a folder of this user", true);

  const uid_t me = ::geteuid();
  std::string folder;
  // O_PATH only anchors the *at calls below; each deeper folder replaces it in turn.
  int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return Refused(path, Why("/", "cannot be checked"), false);
  const auto refuse = [&](std::string why, bool unsafe) {
    ::close(at);
    return Refused(path, std::move(why), unsafe);
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const char* part = parts[i].c_str();
    folder += "/" + parts[i];
    const bool last = i + 1 == parts.size();
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW examines a link itself, so the link's owner is what is checked.
    if (::fstatat(at, part, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return refuse(Why(folder, "cannot be checked"), false);
      if (!create) return refuse(folder + " does not exist", false);
      // EEXIST covers a folder made by another process in between; the second fstatat checks
      // whatever stands there then.
      if (::mkdirat(at, part, 0700) != 0 && errno != EEXIST) return refuse(Why(folder, "cannot be made"), false);
      if (::fstatat(at, part, &st, AT_SYMLINK_NOFOLLOW) != 0) return refuse(Why(folder, "cannot be checked"), false);
    }
    // O_NOFOLLOW makes openat fail with ELOOP if the name became a link after the fstatat.
    int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    if (S_ISLNK(st.st_mode)) {
      if (last) return refuse(folder + " is a symbolic link, not a folder of this user", true);
      // Above it, links are fine (/home may be one) when nobody else can have pointed them:
      // this user's or root's, in a folder only they (or, sticky, the link's owner) change.
      if (st.st_uid != me && st.st_uid != 0) return refuse(folder + " is a symbolic link of another user", true);
      // Only here may openat follow a link; the folder it reaches is still checked by the fstat
      // below.
      flags &= ~O_NOFOLLOW;
    }
    const int next = ::openat(at, part, flags);
    if (next < 0 && (errno == ENOTDIR || errno == ELOOP)) return refuse(folder + " is not a folder", false);
    if (next < 0) return refuse(Why(folder, "cannot be checked"), false);
    ::close(at);
    at = next;
    // What was opened is what is checked, and what is used.
    if (::fstat(at, &st) != 0) return refuse(Why(folder, "cannot be checked"), false);
    if (!S_ISDIR(st.st_mode)) return refuse(folder + " is not a folder", false);
    if (last) {
      if (st.st_uid != me) return refuse(folder + " belongs to another user", true);
      if (st.st_mode & (S_IWGRP | S_IWOTH)) return refuse(folder + " can be changed by other users", true);
    } else {
      if (st.st_uid != me && st.st_uid != 0) return refuse(folder + " belongs to another user", true);
      // A sticky folder such as /tmp lets others add names but not replace this user's.
      if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
        return refuse(folder + " can be changed by other users", true);
    }
  }
  PrivateFolder f;
  f.path = f.wanted = folder;
  // Closed when the last copy of the result goes.
  f.fd = std::shared_ptr<const int>(new int(at), [](const int* fd) {
    ::close(*fd);
    delete fd;
  });
  return f;
}

std::string MakePrivateSubfolder(int in, const std::string& shown, const std::string& name) {
  if (::mkdirat(in, name.c_str(), 0700) != 0 && errno != EEXIST) return Why(shown, "cannot be made");
  // O_RDONLY rather than O_PATH, since fchmod and fdopendir below need a readable descriptor.
  const int fd = ::openat(in, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) return shown + " is not a folder";
  if (fd < 0) return Why(shown, "cannot be opened");
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0)
    why = Why(shown, "cannot be checked");
  else if (st.st_uid != ::geteuid())
    why = shown + " belongs to another user";
  else if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0)
    why = Why(shown, "cannot be made private");
  if (!why.empty()) {
    ::close(fd);
    return why;
  }
  // Files an older version (or a wider umask) left readable by others are narrowed too.
  if (DIR* dir = ::fdopendir(fd)) {
    while (const dirent* entry = ::readdir(dir)) {
      struct stat file {};
      // Only this user's regular files are narrowed, never links; every file is tried, but only
      // the first failure is kept as the reason.
      if (::fstatat(fd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode) &&
          file.st_uid == ::geteuid() && (file.st_mode & 077) != 0 &&
          ::fchmodat(fd, entry->d_name, file.st_mode & 0700, 0) != 0 && why.empty())
        why = Why(shown + "/" + entry->d_name, "cannot be made private");
    }
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  // Empty when the folder and every file in it could be made private.
  return why;
}

std::string StateFolderPath() {
  // A relative XDG_STATE_HOME is ignored and HOME is used instead.
  if (const char* state = Variable("XDG_STATE_HOME"); state && *state == '/')
    return std::string(state) + "/" + SuiteFolder;
  if (const char* home = Variable("HOME")) return std::string(home) + "/.local/state/" + SuiteFolder;
  return {};
}

PrivateFolder UserStateFolder() {
  const std::string wanted = StateFolderPath();
  if (wanted.empty()) return Refused({}, "neither XDG_STATE_HOME nor HOME is set", true);
  return MakePrivateFolder(wanted);
}

}  // namespace v72::paths
