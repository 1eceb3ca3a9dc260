// A save replaces the file's bytes and nothing else: its ACL (built here byte by byte in the
// kernel's layout), its extended attributes and its set-group-ID bit stay, and its mode is
// not widened to the ACL's mask. What cannot stay is said. Saved as an ordinary user; the
// ACL names a second user.

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "Unprivileged.h"
#include "platform/FileAttributes.h"
#include "platform/SafeFile.h"

using namespace v72;

namespace {

constexpr std::uint32_t OtherUser = 4242;   // the second user; no account is needed for an ACL entry

// One entry of the kernel's ACL attribute: tag, permissions, id, little-endian.
void Entry(QByteArray& acl, std::uint16_t tag, std::uint16_t perm, std::uint32_t id = 0xFFFFFFFFu) {
  const std::uint8_t b[8] = {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(perm), std::uint8_t(perm >> 8),
                             std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(id >> 16), std::uint8_t(id >> 24)};
  acl.append(reinterpret_cast<const char*>(b), 8);
}

// user::rw- user:OTHER:rw- group::--- mask::rw- other::---: `ls` shows 0660, the group has nothing.
QByteArray OwnerAndOtherUserAcl() {
  QByteArray acl("\x02\x00\x00\x00", 4);
  Entry(acl, 0x01, 6);
  Entry(acl, 0x02, 6, OtherUser);
  Entry(acl, 0x04, 0);
  Entry(acl, 0x10, 6);
  Entry(acl, 0x20, 0);
  return acl;
}

QByteArray Attribute(const QByteArray& path, const char* name) {
  char value[4096];
  const ssize_t n = ::lgetxattr(path.constData(), name, value, sizeof value);
  return n < 0 ? QByteArray() : QByteArray(value, n);
}

struct NamedTemporaries {
  explicit NamedTemporaries(bool named) { UseUnnamedTemporaries(!named); }
  ~NamedTemporaries() { UseUnnamedTemporaries(true); }
};

class SaveKeeps : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(unprivileged::GiveToUser(dir.path()));
    file = QFile::encodeName(dir.filePath("p.V72"));
  }
  // The user's file with `mode`, then the attributes.
  void Put(mode_t mode) {
    ASSERT_TRUE(fixture::writeRaw(file, "old"));
    ASSERT_TRUE(unprivileged::GiveToUser(dir.filePath("p.V72")));
    ASSERT_EQ(::chmod(file.constData(), mode), 0);
  }
  bool Set(const char* name, const QByteArray& value) {
    return ::lsetxattr(file.constData(), name, value.constData(), value.size(), 0) == 0;
  }
  mode_t Mode() const {
    struct stat st {};
    EXPECT_EQ(::lstat(file.constData(), &st), 0);
    return st.st_mode & 07777;
  }
  QTemporaryDir dir;
  QByteArray file;
};

TEST_F(SaveKeeps, TheAclAndExtendedAttributesStayAndTheModeIsNotWidened) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
    Put(0600);
    {
      unprivileged::Scope user;
      ASSERT_TRUE(user.ok());
      if (!Set(AccessAclAttribute, OwnerAndOtherUserAcl()) || !Set("user.origin", "keypad room"))
        GTEST_SKIP() << "the file system here keeps no ACL or user attributes";
    }
    ASSERT_EQ(Mode(), 0660u);   // the group bits are the mask
    const NamedTemporaries temporaries(named);
    QString reason;
    SaveLosses lost;
    {
      unprivileged::Scope user;
      ASSERT_TRUE(WriteFileAtomically(dir.filePath("p.V72"), "new", reason, &lost)) << reason.toStdString();
    }
    EXPECT_EQ(fixture::readRaw(file), "new");
    EXPECT_EQ(Attribute(file, AccessAclAttribute), OwnerAndOtherUserAcl());
    EXPECT_EQ(Attribute(file, "user.origin"), "keypad room");
    EXPECT_EQ(Mode(), 0660u);
    EXPECT_FALSE(lost.Any()) << SaveLossNote(lost).toStdString();
    // Read by the standard tool as well, where it is installed.
    const QString getfacl = QStandardPaths::findExecutable("getfacl");
    if (!getfacl.isEmpty()) {
      QProcess p;
      p.start(getfacl, {"-n", "-p", dir.filePath("p.V72")});
      ASSERT_TRUE(p.waitForFinished(10000));
      const QString out = QString::fromUtf8(p.readAllStandardOutput());
      EXPECT_TRUE(out.contains("user:4242:rw-")) << out.toStdString();
      EXPECT_TRUE(out.contains("group::---")) << out.toStdString();
    }
    ASSERT_EQ(::unlink(file.constData()), 0);
  }
}

// A file without an ACL keeps none, even in a folder whose default ACL gives new files one.
TEST_F(SaveKeeps, AFolderDefaultAclDoesNotWidenAFileThatHadNone) {
  Put(0600);
  QByteArray folderAcl("\x02\x00\x00\x00", 4);
  Entry(folderAcl, 0x01, 7);
  Entry(folderAcl, 0x02, 7, OtherUser);
  Entry(folderAcl, 0x04, 5);
  Entry(folderAcl, 0x10, 7);
  Entry(folderAcl, 0x20, 5);
  const QByteArray folder = QFile::encodeName(dir.path());
  if (::lsetxattr(folder.constData(), DefaultAclAttribute, folderAcl.constData(), folderAcl.size(), 0) != 0)
    GTEST_SKIP() << "the file system here keeps no ACL";
  QString reason;
  SaveLosses lost;
  {
    unprivileged::Scope user;
    ASSERT_TRUE(WriteFileAtomically(dir.filePath("p.V72"), "new", reason, &lost)) << reason.toStdString();
  }
  EXPECT_EQ(Attribute(file, AccessAclAttribute), QByteArray());
  EXPECT_EQ(Mode(), 0600u);
  EXPECT_FALSE(lost.Any());
  // A new file gets what the folder gives new files, not the umask's bits.
  const QByteArray made = QFile::encodeName(dir.filePath("new.V72"));
  {
    unprivileged::Scope user;
    ASSERT_TRUE(WriteFileAtomically(dir.filePath("new.V72"), "new", reason, &lost)) << reason.toStdString();
  }
  struct stat st {};
  ASSERT_EQ(::stat(made.constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_FALSE(Attribute(made, AccessAclAttribute).isEmpty());
}

// What the saver may not give is said, and the group bits never grow past what the group had.
TEST_F(SaveKeeps, WhatCannotBeKeptIsSaid) {
  if (!unprivileged::IsRoot()) GTEST_SKIP() << "needs root to plant what an ordinary user cannot keep";
  struct Case {
    const char* what;
    mode_t mode;
    gid_t group;             // the file's group
    const char* attribute;   // set by root on the file; null: none
    bool groupLost, specialBits, attributeLost;
    mode_t after;
  };
  const gid_t users = unprivileged::NobodyGid;
  const Case cases[] = {
      {"a set-group-ID bit of the user's own group", 02660, users, nullptr, false, false, false, 02660},
      // root's group: the user is not in it, so neither the group nor the bit can stay
      {"a set-group-ID bit of a group the user is not in", 02666, 0, nullptr, true, true, false, 0666},
      {"a sticky bit", 01644, users, nullptr, false, false, false, 01644},
      {"a security attribute only root sets", 0666, users, "security.mark", false, false, true, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fixture::writeRaw(file, "old"));
    ASSERT_EQ(::chown(file.constData(), unprivileged::NobodyUid, c.group), 0);
    ASSERT_EQ(::chmod(file.constData(), c.mode), 0);
    if (c.attribute && !Set(c.attribute, "x")) {
      ::unlink(file.constData());
      continue;   // a file system without this kind
    }
    QString reason;
    SaveLosses lost;
    {
      unprivileged::Scope user;
      ASSERT_TRUE(WriteFileAtomically(dir.filePath("p.V72"), "new", reason, &lost)) << reason.toStdString();
    }
    EXPECT_EQ(lost.group, c.groupLost);
    EXPECT_EQ(lost.specialBits, c.specialBits);
    EXPECT_FALSE(lost.acl);
    EXPECT_EQ(lost.attributes, c.attributeLost ? QStringList{c.attribute} : QStringList{});
    EXPECT_EQ(Mode(), c.after);
    EXPECT_EQ(SaveLossNote(lost).isEmpty(), !(c.groupLost || c.specialBits || c.attributeLost));
    ASSERT_EQ(::unlink(file.constData()), 0);
  }
}

// An ACL whose layout the kernel would refuse cannot be set; then the group gets its own
// entry's bits, never the mask's.
TEST(AclBits, TheOwningGroupGetsItsEntryLimitedByTheMask) {
  EXPECT_EQ(AclOwningGroupBits(OwnerAndOtherUserAcl()), mode_t(0));
  EXPECT_EQ(AclPermissionBits(OwnerAndOtherUserAcl()), mode_t(0660));
  QByteArray noMask("\x02\x00\x00\x00", 4);
  Entry(noMask, 0x01, 6);
  Entry(noMask, 0x04, 4);
  Entry(noMask, 0x20, 4);
  EXPECT_EQ(AclOwningGroupBits(noMask), mode_t(040));
  EXPECT_EQ(AclPermissionBits(noMask), mode_t(0644));
  EXPECT_FALSE(AclPermissionBits(QByteArray("\x01\x00\x00\x00", 4)));   // another version
  EXPECT_FALSE(AclPermissionBits(noMask.chopped(1)));                   // cut short
  EXPECT_FALSE(AclPermissionBits(QByteArray()));
}

TEST(SaveLossNote, NamesEveryLossInOneSentence) {
  SaveLosses lost;
  EXPECT_EQ(SaveLossNote(lost), QString());
  lost.group = lost.acl = true;
  lost.attributes = QStringList{"user.a", "security.b"};
  EXPECT_EQ(SaveLossNote(lost),
            "The file was saved, but not all it had could be kept: its group (it now belongs to your group); its access "
            "control list (ACL); its extended attributes user.a, security.b.");
}

}  // namespace
