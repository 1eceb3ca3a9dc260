#pragma once
// What a file carries beside its bytes and mode: extended attributes, its access control
// list among them (the kernel keeps it as "system.posix_acl_access"). Read from the file a
// save replaces and put on its replacement.

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <sys/types.h>

namespace v72 {

inline constexpr char AccessAclAttribute[] = "system.posix_acl_access";
inline constexpr char DefaultAclAttribute[] = "system.posix_acl_default";

struct FileAttributes {
  std::vector<std::pair<QByteArray, QByteArray>> entries;   // name, value
  QStringList unreadable;                                    // names whose value could not be read
  const QByteArray* Find(QByteArrayView name) const;
};

// The attributes of `path` itself (a link is not followed). A file system without them has none.
FileAttributes ReadFileAttributes(const QByteArray& path);

// The permission bits an ACL in the kernel's attribute layout stands for (owner, mask or
// group, other), as `ls` shows them; nothing when the bytes are no ACL.
std::optional<mode_t> AclPermissionBits(QByteArrayView acl);
// The group bits the owning group really has under an ACL: its entry limited by the mask.
// A file that loses its ACL gets these, never the mask's wider ones.
std::optional<mode_t> AclOwningGroupBits(QByteArrayView acl);

// Puts every attribute but the ACL on the open file `fd`; names that could not be set (or
// read) are added to `lost`. A value the file already has is left as it is.
void CopyAttributes(int fd, const FileAttributes& from, QStringList& lost);

}  // namespace v72
