// The atomic writer's promises: it never replaces what the user may not write, its temporary
// is nobody else's from the first byte, a failed rename or a kill never passes for a save,
// the data and the rename reach the disk, and nothing is left beside the target.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "Unprivileged.h"
#include "platform/SafeFile.h"

using namespace v72;

namespace {

struct NamedTemporaries {
  explicit NamedTemporaries(bool named) { UseUnnamedTemporaries(!named); }
  ~NamedTemporaries() { UseUnnamedTemporaries(true); }
};

bool SetImmutable(const QByteArray& path, bool on) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

class AtomicWrite : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The folder is the user's, as a user's own profile folder is.
    ASSERT_TRUE(unprivileged::GiveToUser(dir.path()));
  }
  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QByteArray at(const char* name) const { return QFile::encodeName(path(name)); }
  // A file of the user's (or root's) with `mode`.
  void Put(const char* name, const QByteArray& bytes, mode_t mode, bool users = true) {
    ASSERT_TRUE(fixture::writeRaw(at(name), bytes));
    ASSERT_EQ(::chmod(at(name).constData(), mode), 0);
    if (users) {
      ASSERT_TRUE(unprivileged::GiveToUser(path(name)));
    }
  }
  QStringList Entries(const QString& folder = {}) const {
    return QDir(folder.isEmpty() ? dir.path() : folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  struct stat Stat(const char* name) const {
    struct stat st {};
    EXPECT_EQ(::lstat(at(name).constData(), &st), 0) << name;
    return st;
  }
  QTemporaryDir dir;
};

// A file the user may not write stays as it is, whoever could replace the folder's entry.
TEST_F(AtomicWrite, AFileTheUserMayNotWriteIsNotReplaced) {
  struct Case {
    const char* what;
    mode_t mode;
    bool users;
  };
  const Case cases[] = {{"own read-only file", 0444, true}, {"root's file in the user's folder", 0644, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.users && !unprivileged::IsRoot()) continue;   // only root can plant another user's file
    Put("p.V72", "old", c.mode, c.users);
    const struct stat before = Stat("p.V72");
    for (bool named : {false, true}) {
      const NamedTemporaries temporaries(named);
      QString reason;
      unprivileged::Scope user;
      ASSERT_TRUE(user.ok());
      EXPECT_FALSE(WriteFileAtomically(path("p.V72"), "new", reason));
      user.Leave();
      EXPECT_EQ(reason, "the file is not writable");
      EXPECT_EQ(fixture::readRaw(at("p.V72")), "old");
      EXPECT_EQ(Stat("p.V72").st_ino, before.st_ino);
      EXPECT_EQ(Stat("p.V72").st_uid, before.st_uid);
      EXPECT_EQ(Entries(), QStringList{"p.V72"});
    }
    ASSERT_EQ(::unlink(at("p.V72").constData()), 0);
  }
}

TEST_F(AtomicWrite, AFolderThatCannotTakeTheNewFileIsNamedAsTheReason) {
  ASSERT_EQ(::mkdir(at("ro").constData(), 0755), 0);
  ASSERT_TRUE(unprivileged::GiveToUser(path("ro")));
  Put("ro/p.V72", "old", 0644);
  ASSERT_EQ(::chmod(at("ro").constData(), 0555), 0);
  for (bool named : {false, true}) {
    const NamedTemporaries temporaries(named);
    QString reason;
    unprivileged::Scope user;
    ASSERT_TRUE(user.ok());
    EXPECT_FALSE(WriteFileAtomically(path("ro/p.V72"), "new", reason));
    user.Leave();
    EXPECT_EQ(reason, "the folder " + path("ro") + " cannot take a new file: Permission denied");
    EXPECT_EQ(fixture::readRaw(at("ro/p.V72")), "old");
    EXPECT_EQ(Entries(path("ro")), QStringList{"p.V72"});
  }
}

// Mode kept; owner and group kept where the saver may give them, and a word when the group
// is lost.
TEST_F(AtomicWrite, TheOldFilesModeOwnerAndGroupAreKeptOrTheLossIsSaid) {
  if (!unprivileged::IsRoot()) GTEST_SKIP() << "needs root to plant files of two users";
  struct Case {
    const char* what;
    mode_t mode;
    bool users;       // the file is the user's (else root's)
    bool asUser;      // saved by the user (else by root)
    uid_t owner;      // afterwards
    bool groupLost;
  };
  const Case cases[] = {
      {"root saves the user's file", 0640, true, false, unprivileged::NobodyUid, false},
      {"the user saves its own file", 0604, true, true, unprivileged::NobodyUid, false},
      {"the user saves root's file it may write", 0666, false, true, unprivileged::NobodyUid, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("p.V72", "old", c.mode, c.users);
    QString reason;
    SaveLosses lost;
    {
      unprivileged::Scope user;
      if (!c.asUser) user.Leave();
      ASSERT_TRUE(WriteFileAtomically(path("p.V72"), "new", reason, &lost)) << reason.toStdString();
    }
    EXPECT_EQ(fixture::readRaw(at("p.V72")), "new");
    EXPECT_EQ(Stat("p.V72").st_mode & 07777, c.mode);
    EXPECT_EQ(Stat("p.V72").st_uid, c.owner);
    EXPECT_EQ(lost.group, c.groupLost);
    EXPECT_EQ(SaveLossNote(lost).isEmpty(), !c.groupLost);
    EXPECT_EQ(Entries(), QStringList{"p.V72"});
    ASSERT_EQ(::unlink(at("p.V72").constData()), 0);
  }
}

// Save As -> Replace onto a link that names nothing makes the file it names; the link stays.
TEST_F(AtomicWrite, ALinkIsWrittenThroughEvenWhenItsFileIsMissing) {
  ASSERT_EQ(::symlink("made.V72", at("link.V72").constData()), 0);
  ASSERT_EQ(::symlink("link.V72", at("chain.V72").constData()), 0);
  QString reason;
  ASSERT_TRUE(WriteFileAtomically(path("chain.V72"), "new", reason)) << reason.toStdString();
  EXPECT_EQ(fixture::readRaw(at("made.V72")), "new");
  EXPECT_TRUE(S_ISLNK(Stat("link.V72").st_mode));
  EXPECT_TRUE(S_ISLNK(Stat("chain.V72").st_mode));
  EXPECT_EQ(Entries(), (QStringList{"chain.V72", "link.V72", "made.V72"}));
}

// A rename that fails is a failed save: never "saved" while the old file stays.
TEST_F(AtomicWrite, ARenameThatFailsIsAFailedSaveAndLeavesNothing) {
  struct Case {
    const char* what;
    // Done while the save is writing, between its checks and its rename.
    std::function<bool(AtomicWrite&)> spoil;
    QString reason;
    QByteArray after;   // the old file's bytes afterwards; empty: it is gone
  };
  const Case cases[] = {
      {"a folder took the target's place",
       [](AtomicWrite& t) {
         return ::unlink(t.at("p.V72").constData()) == 0 && ::mkdir(t.at("p.V72").constData(), 0700) == 0 &&
                fixture::writeRaw(t.at("p.V72/inside"), "x");
       },
       SystemReason(EISDIR), {}},
      {"the old file became immutable", [](AtomicWrite& t) { return SetImmutable(t.at("p.V72"), true); },
       SystemReason(EPERM), "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool named : {false, true}) {
      Put("p.V72", "old", 0644);
      const NamedTemporaries temporaries(named);
      bool spoiled = false;
      QString reason;
      const bool saved = WriteFileAtomically(
          path("p.V72"),
          [&](const ChunkWriter& write) { return write("new") && (spoiled = c.spoil(*this)); }, reason);
      SetImmutable(at("p.V72"), false);
      if (!spoiled) {
        QDir(path("p.V72")).removeRecursively();
        QFile::remove(path("p.V72"));
        continue;   // no immutable flag here (not root, or the file system lacks it)
      }
      EXPECT_FALSE(saved);
      EXPECT_EQ(reason, c.reason);
      if (!c.after.isEmpty()) EXPECT_EQ(fixture::readRaw(at("p.V72")), c.after);
      EXPECT_EQ(Entries(), QStringList{"p.V72"});
      QDir(path("p.V72")).removeRecursively();
      QFile::remove(path("p.V72"));
    }
  }
}

TEST_F(AtomicWrite, TemporariesThatEarlierSavesLeftAreRemovedButNotOnesInUse) {
  Put(".p.V72.tmpabc12", "left by a killed save", 0600);
  Put(".p.V72.tmpdef34", "being written", 0600);
  Put(".q.V72.tmpabc12", "another file's", 0600);
  Put(".p.V72.tmp-x", "not a temporary's name", 0600);
  const int inUse = ::open(at(".p.V72.tmpdef34").constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(inUse, 0);
  ASSERT_EQ(::flock(inUse, LOCK_EX), 0);
  for (bool named : {false, true}) {
    const NamedTemporaries temporaries(named);
    QString reason;
    unprivileged::Scope user;
    ASSERT_TRUE(WriteFileAtomically(path("p.V72"), "new", reason)) << reason.toStdString();
  }
  ::close(inUse);
  EXPECT_EQ(Entries(), (QStringList{".p.V72.tmp-x", ".p.V72.tmpdef34", ".q.V72.tmpabc12", "p.V72"}));
}

// The clean-up takes only this user's own leftovers: another user's file of a temporary's
// name stays, in a folder the user may list and in one it may only write (0333), where the
// temporaries have names known in advance and the clean-up finds them by those names.
TEST_F(AtomicWrite, OnlyThisUsersOwnLeftoverTemporariesAreRemovedListedOrNot) {
  if (!unprivileged::IsRoot()) GTEST_SKIP() << "needs root to plant another user's temporary";
  for (bool listable : {true, false}) {
    SCOPED_TRACE(listable ? "a folder the user may list" : "a folder the user may only write (0333)");
    const QString folder = path(listable ? "listed" : "unlisted");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(unprivileged::GiveToUser(folder));
    const QString own = folder + (listable ? "/.p.V72.tmpabc12" : "/.p.V72.tmp0");
    const QString others = folder + (listable ? "/.p.V72.tmpdef34" : "/.p.V72.tmp1");
    ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(own), "left by the user's killed save"));
    ASSERT_TRUE(unprivileged::GiveToUser(own));
    ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(others), "root's"));   // root's own
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), listable ? 0700 : 0333), 0);
    for (bool named : {false, true}) {
      const NamedTemporaries temporaries(named);
      QString reason;
      SaveLosses lost;
      unprivileged::Scope user;
      ASSERT_TRUE(WriteFileAtomically(folder + "/p.V72", "new", reason, &lost)) << reason.toStdString();
      user.Leave();
      EXPECT_EQ(lost.folderNotFlushed, !listable);
      EXPECT_EQ(SaveLossNote(lost).isEmpty(), listable);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    EXPECT_EQ(Entries(folder), (QStringList{QFileInfo(others).fileName(), "p.V72"}));
    EXPECT_EQ(fixture::readRaw(QFile::encodeName(others)), "root's");
  }
}

// Another user watching the folder opens every new name at once: a profile of mode 0600
// must never be read through a temporary.
TEST_F(AtomicWrite, AWatcherInTheFolderNeverReadsAPrivateProfileThroughTheTemporary) {
  if (!unprivileged::IsRoot()) GTEST_SKIP() << "needs root to act as two users";
  // The saver is root here, the watcher the unprivileged user. The profile is there (and
  // private) before the watcher starts.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  Put("secret.V72", "s", 0600, false);
  int stop[2], result[2];
  ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(result, O_CLOEXEC), 0);
  const QByteArray folder = QFile::encodeName(dir.path());
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.constData(), IN_CREATE | IN_MOVED_TO), 0);
  const pid_t watcher = ::fork();
  ASSERT_GE(watcher, 0);
  if (watcher == 0) {
    ::close(stop[1]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(unprivileged::NobodyGid) != 0 ||
        ::setuid(unprivileged::NobodyUid) != 0)
      ::_exit(90);
    long read = 0;
    alignas(inotify_event) char events[4096];
    pollfd fds[2] = {{watch, POLLIN, 0}, {stop[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) >= 0 && !(fds[1].revents & (POLLIN | POLLHUP))) {
      const ssize_t n = ::read(watch, events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->len == 0) continue;
        const int fd = ::openat(AT_FDCWD, (folder + "/" + e->name).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) continue;
        char byte;
        ::usleep(2000);   // let the saver write
        if (::read(fd, &byte, 1) == 1 && byte == 's') ++read;
        ::close(fd);
      }
    }
    (void)!::write(result[1], &read, sizeof read);
    ::_exit(0);
  }
  ::close(stop[0]);
  ::close(result[1]);
  const QByteArray secret(2 << 20, 's');
  for (bool named : {false, true}) {
    const NamedTemporaries temporaries(named);
    for (int i = 0; i < 20; ++i) {
      QString reason;
      ASSERT_TRUE(WriteFileAtomically(path("secret.V72"), secret, reason)) << reason.toStdString();
    }
  }
  ::close(stop[1]);
  long read = -1;
  EXPECT_EQ(::read(result[0], &read, sizeof read), static_cast<ssize_t>(sizeof read));
  int status = 0;
  ::waitpid(watcher, &status, 0);
  ::close(result[0]);
  ::close(watch);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read, 0) << "the watcher read the profile through a temporary";
}

// A save in a process of its own, traced by strace; skipped where tracing is not allowed.
class TracedSave : public AtomicWrite {
 protected:
  // strace's trace of `tool [--named] PATH SIZE` run as the user; its exit code in `exit`.
  QString Trace(const QStringList& straceArgs, bool named, qint64 size, int& exit) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) return QStringLiteral("SKIP: needs strace (scripts/deps.sh)");
    QStringList args = straceArgs;
    if (unprivileged::IsRoot()) args << "-u" << "nobody";
    args << "--" << QStringLiteral(ATOMIC_WRITE_TOOL);
    if (named) args << "--named";
    args << path("p.V72") << QString::number(size);
    QProcess p;
    // LeakSanitizer cannot run under ptrace; what is checked here is the trace.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? QStringLiteral("detect_leaks=0")
                                                              : asan + QStringLiteral(":detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(strace, args);
    EXPECT_TRUE(p.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (err.contains("Operation not permitted") && err.contains("ptrace")) return QStringLiteral("SKIP: no ptrace here");
    exit = p.exitCode();
    return err;
  }
};

// The bytes reach the disk before the rename makes them the file, and the rename after.
TEST_F(TracedSave, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt) {
  Put("p.V72", "old", 0644);
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
    int exit = -1;
    const QString trace = Trace({"-qq", "-y", "-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2"},
                                named, 4096, exit);
    if (trace.startsWith("SKIP")) GTEST_SKIP() << trace.toStdString();
    ASSERT_EQ(exit, 0) << trace.toStdString();
    // The temporary's descriptor, as openat returned it.
    const QRegularExpression opened(named ? R"(openat\(.*\.p\.V72\.tmp.*O_CREAT.*= (\d+)<)" : R"(openat\(.*O_TMPFILE.*= (\d+)<)");
    const QRegularExpressionMatch temporary = opened.match(trace);
    ASSERT_TRUE(temporary.hasMatch()) << trace.toStdString();
    const qsizetype fileSync = trace.indexOf(QRegularExpression("fsync\\(" + temporary.captured(1) + "<"));
    const qsizetype rename = trace.indexOf(QRegularExpression(R"(renameat2?\()"));
    const qsizetype folderSync = trace.indexOf(QRegularExpression("fsync\\(\\d+<" + QRegularExpression::escape(dir.path()) + ">\\)"));
    EXPECT_GE(fileSync, 0) << "the temporary is never flushed\n" << trace.toStdString();
    EXPECT_GT(rename, fileSync) << trace.toStdString();
    EXPECT_GT(folderSync, rename) << "the folder is not flushed after the rename\n" << trace.toStdString();
  }
}

// A save killed at its fsync leaves the old file and nothing beside it; with a named
// temporary (file systems without unnamed files) the next save takes it away.
TEST_F(TracedSave, ASaveKilledAtItsFsyncLeavesNothingBesideTheTarget) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
    Put("p.V72", "old", 0600);
    int exit = -1;
    const QString trace = Trace({"-qq", "-e", "trace=fsync", "-e", "inject=fsync:signal=KILL"}, named, 8 << 20, exit);
    if (trace.startsWith("SKIP")) GTEST_SKIP() << trace.toStdString();
    EXPECT_TRUE(trace.contains("killed by SIGKILL")) << trace.toStdString();
    EXPECT_EQ(fixture::readRaw(at("p.V72")), "old");
    if (!named) EXPECT_EQ(Entries(), QStringList{"p.V72"});
    QString reason;
    unprivileged::Scope user;
    ASSERT_TRUE(WriteFileAtomically(path("p.V72"), "new", reason)) << reason.toStdString();
    user.Leave();
    EXPECT_EQ(Entries(), QStringList{"p.V72"});
  }
}

}  // namespace
