#pragma once
// File modes do not bind root: permission cases run as an ordinary user. Run by root, the
// test takes the identity of "nobody" for a scope (effective ids only, so it can come back);
// run by anyone else, it already is one and nothing changes.

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace unprivileged {

inline constexpr uid_t NobodyUid = 65534;
inline constexpr gid_t NobodyGid = 65534;

inline bool IsRoot() { return ::geteuid() == 0; }
// The user the test acts as inside a Scope.
inline uid_t User() { return IsRoot() ? NobodyUid : ::geteuid(); }
inline gid_t Group() { return IsRoot() ? NobodyGid : ::getegid(); }

// Gives `path` to the user of the Scope (root only; otherwise it is the user's already).
inline bool GiveToUser(const QString& path) {
  return !IsRoot() || ::lchown(QFile::encodeName(path).constData(), NobodyUid, NobodyGid) == 0;
}

class Scope {
 public:
  Scope() {
    if (!IsRoot()) return;
    // Supplementary groups too: root's would let the user into root's group.
    ok_ = ::setgroups(0, nullptr) == 0 && ::setegid(NobodyGid) == 0 && ::seteuid(NobodyUid) == 0;
    entered_ = true;
  }
  ~Scope() { Leave(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  bool ok() const { return ok_; }
  void Leave() {
    if (!entered_) return;
    entered_ = false;
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
  }

 private:
  bool ok_ = true;
  bool entered_ = false;
};

}  // namespace unprivileged
