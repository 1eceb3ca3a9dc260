#pragma once
// Folders of this user's own for what the programs keep between runs (the simulated keypad,
// the sent copies, the loader's lock): never a fixed name in a shared folder, never one
// another user could have made or pointed somewhere with a symbolic link. Plain POSIX, so the
// transfer libraries use it as well as the programs.

#include <memory>
#include <string>

namespace v72::paths {

struct PrivateFolder {
  std::string path;      // the folder, without a trailing slash; empty when there is none
  std::string error;     // why there is none, for the user
  std::string wanted;    // the folder that was asked for; empty when no variable names one
  // Something not of this user's own is in its place (or above it): nothing may be made there.
  bool unsafe = false;
  explicit operator bool() const { return !path.empty(); }

  // The folder that was checked, held open while any copy of this lives: files are made in it
  // with openat(Fd(), ...), or through Anchored(), never by looking `path` up again (another
  // user could have swapped a name on the way in between).
  int Fd() const { return fd ? *fd : -1; }
  // "/proc/self/fd/N": a path that reaches exactly the checked folder, for code that takes paths.
  std::string Anchored() const;
  std::shared_ptr<const int> fd;
};

// `path` (absolute) as a folder only this user can change: missing parts are made 0700; the
// folder itself must be a real folder (not a symbolic link) of this user, writable by nobody
// else; each folder above it belongs to this user or root and is writable by nobody else
// unless it is sticky (/tmp), and a link above it is followed only when it is this user's or
// root's. The walk goes folder by folder from descriptors, and what was checked is what is
// held open. With `create` false a missing folder is refused.
PrivateFolder MakePrivateFolder(const std::string& path, bool create = true);

// `name` inside the private folder `in` (made 0700 when missing) as a folder only this user
// can read: one that others may read or enter is narrowed to 0700, and so is every file of
// this user's in it; one of another user, or a link, is refused. Empty on success, else why.
std::string MakePrivateSubfolder(int in, const std::string& shown, const std::string& name);

// $XDG_STATE_HOME/veltrain712 (an absolute value only), else $HOME/.local/state/veltrain712;
// empty when neither names a folder.
std::string StateFolderPath();

// StateFolderPath(), made and checked.
PrivateFolder UserStateFolder();

}  // namespace v72::paths
