/*
 * Reads a file's extended attributes by listing their names and then fetching each value. It
 * decodes POSIX ACL attribute bytes into mode bits and writes attributes onto an open file.
 * ReadValue's query-size-then-read loop serves the reads of the listing, the source values and the
 * target's current values. ParseAcl feeds both ACL bit functions. CopyAttributes leaves the two
 * ACL attributes out.
 */
#include "platform/FileAttributes.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace v72 {

namespace {

// The kernel's layout: a 4-byte version (2), then entries of tag (16 bits), permissions
// (16 bits) and id (32 bits), all little-endian.
constexpr unsigned AclVersion = 2;
// Only these four tags are picked out. Entries with any other tag, such as named users or groups,
// are passed over.
constexpr unsigned TagUserObj = 0x01, TagGroupObj = 0x04, TagMask = 0x10, TagOther = 0x20;

unsigned Le16(QByteArrayView b, qsizetype at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
         static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

struct AclBits {
  int user = -1, group = -1, mask = -1, other = -1;
};

std::optional<AclBits> ParseAcl(QByteArrayView acl) {
  // A header of 4 bytes must be followed by whole 8-byte entries. For example, 28 bytes (4 + 3 ×
  // 8) is accepted and 30 is refused.
  if (acl.size() < 4 || (acl.size() - 4) % 8 != 0) return std::nullopt;
  // The 32-bit little-endian version is rebuilt from its two 16-bit halves.
  if ((Le16(acl, 0) | Le16(acl, 2) << 16) != AclVersion) return std::nullopt;
  AclBits bits;
  for (qsizetype at = 4; at < acl.size(); at += 8) {
    // Only the low three rwx bits are kept. When a tag repeats, the later entry wins.
    const unsigned tag = Le16(acl, at), perm = Le16(acl, at + 2) & 7;
    if (tag == TagUserObj) bits.user = static_cast<int>(perm);
    if (tag == TagGroupObj) bits.group = static_cast<int>(perm);
    if (tag == TagMask) bits.mask = static_cast<int>(perm);
    if (tag == TagOther) bits.other = static_cast<int>(perm);
  }
  // The mask may be absent, but the owner, owning group and other entries must all be present.
  if (bits.user < 0 || bits.group < 0 || bits.other < 0) return std::nullopt;
  return bits;
}

// One attribute's value, sized by asking first; the size can change between the calls.
template <typename Get>
bool ReadValue(Get get, QByteArray& value) {
  // Retries up to four times when the value grows between the size query and the read (ERANGE).
  // Any other error fails at once.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    value.resize(size);
    const ssize_t got = get(value.data(), static_cast<std::size_t>(value.size()));
    if (got >= 0) {
      // The value may have shrunk since the size was asked, so it is cut to the bytes actually
      // read.
      value.truncate(got);
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

}  // namespace

const QByteArray* FileAttributes::Find(QByteArrayView name) const {
  for (const auto& [n, v] : entries)
    if (n == name) return &v;
  return nullptr;
}

FileAttributes ReadFileAttributes(const QByteArray& path) {
  FileAttributes out;
  QByteArray names;
  // Any failure to list the names yields an empty result, with no entries and nothing unreadable.
  if (!ReadValue([&](char* p, std::size_t n) { return ::llistxattr(path.constData(), p, n); }, names)) return out;
  // The list is NUL-separated and ends with a NUL, so the split yields a trailing empty piece.
  for (const QByteArray& name : names.split('\0')) {
    if (name.isEmpty()) continue;
    QByteArray value;
    if (ReadValue([&](char* p, std::size_t n) { return ::lgetxattr(path.constData(), name.constData(), p, n); }, value))
      out.entries.emplace_back(name, value);
    else if (errno != ENODATA)
      out.unreadable << QString::fromUtf8(name);
  }
  return out;
}

std::optional<mode_t> AclPermissionBits(QByteArrayView acl) {
  const std::optional<AclBits> bits = ParseAcl(acl);
  if (!bits) return std::nullopt;
  // With a mask, the group bits are the mask's. For owner 6, group 4, mask 7 and other 0, the
  // result is 0760.
  const int group = bits->mask >= 0 ? bits->mask : bits->group;
  return static_cast<mode_t>(bits->user << 6 | group << 3 | bits->other);
}

std::optional<mode_t> AclOwningGroupBits(QByteArrayView acl) {
  const std::optional<AclBits> bits = ParseAcl(acl);
  if (!bits) return std::nullopt;
  // In the same example, group 4 & mask 7 gives 4, that is 040.
  return static_cast<mode_t>((bits->mask >= 0 ? bits->group & bits->mask : bits->group) << 3);
}

void CopyAttributes(int fd, const FileAttributes& from, QStringList& lost) {
  // Names that could not be read from the source also count as lost.
  lost << from.unreadable;
  for (const auto& [name, value] : from.entries) {
    if (name == AccessAclAttribute || name == DefaultAclAttribute) continue;
    QByteArray now;
    const char* const key = name.constData();   // a lambda may not name a structured binding (clang 14)
    // If reading the target's value fails, the attribute is simply written.
    if (ReadValue([&](char* p, std::size_t n) { return ::fgetxattr(fd, key, p, n); }, now) && now == value)
      continue;
    // A flag of 0 creates the attribute or replaces its value.
    if (::fsetxattr(fd, name.constData(), value.constData(), static_cast<std::size_t>(value.size()), 0) != 0)
      lost << QString::fromUtf8(name);
  }
}

}  // namespace v72
