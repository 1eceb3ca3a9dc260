// This user's own folders: made 0700 where missing, refused where another user could have put
// something in their place (their folder, a link, a folder anyone may write), and a clear word
// when no variable names one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <vector>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/PrivateFolder.h"
#include "ScopedEnv.h"

using namespace v72::paths;

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What a case puts in place before asking for "<tmp>/state/veltrain712".
enum class Planted { Nothing, Owned, Link, Foreign, ForeignAbove, Writable, File, OwnLinkAbove, ForeignLinkAbove };

struct FolderCase {
  const char* name;
  Planted planted;
  bool ok;
  const char* says;   // the end of the error
  friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

class StateFolder : public ::testing::TestWithParam<FolderCase> {
 protected:
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  QTemporaryDir dir_;
};

TEST_P(StateFolder, IsThisUsersOwnOrRefused) {
  const FolderCase& c = GetParam();
  const bool foreign =
      c.planted == Planted::Foreign || c.planted == Planted::ForeignAbove || c.planted == Planted::ForeignLinkAbove;
  if (foreign && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const std::string state = Path("state"), wanted = state + "/veltrain712";
  QDir(dir_.path()).mkpath("elsewhere");
  switch (c.planted) {
    case Planted::Nothing: break;
    case Planted::Owned: ASSERT_EQ(::mkdir(state.c_str(), 0755), 0); ASSERT_EQ(::mkdir(wanted.c_str(), 0755), 0); break;
    case Planted::Link:
      ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
      ASSERT_EQ(::symlink(Path("elsewhere").c_str(), wanted.c_str()), 0);
      break;
    case Planted::Foreign:
      ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
      ASSERT_EQ(::mkdir(wanted.c_str(), 0700), 0);
      ASSERT_EQ(::chown(wanted.c_str(), 65534, 65534), 0);
      break;
    case Planted::ForeignAbove:   // sudo: HOME still names the user's folder
      ASSERT_EQ(::mkdir(state.c_str(), 0755), 0);
      ASSERT_EQ(::chown(state.c_str(), 65534, 65534), 0);
      break;
    case Planted::Writable:
      ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
      ASSERT_EQ(::mkdir(wanted.c_str(), 0700), 0);
      ASSERT_EQ(::chmod(wanted.c_str(), 0777), 0);
      break;
    case Planted::OwnLinkAbove:   // a link of this user's (or root's) above is followed
    case Planted::ForeignLinkAbove:   // another user's could be pointed anywhere at any moment
      ASSERT_EQ(::mkdir(Path("real").c_str(), 0700), 0);
      ASSERT_EQ(::symlink(Path("real").c_str(), state.c_str()), 0);
      if (c.planted == Planted::ForeignLinkAbove) ASSERT_EQ(::lchown(state.c_str(), 65534, 65534), 0);
      break;
    case Planted::File: {
      ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
      QFile file(QString::fromStdString(wanted));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      break;
    }
  }
  const ScopedEnv xdg("XDG_STATE_HOME", &state);
  const PrivateFolder f = UserStateFolder();
  EXPECT_EQ(static_cast<bool>(f), c.ok) << f.error;
  EXPECT_EQ(f.wanted, wanted);
  if (c.ok) {
    EXPECT_EQ(f.path, wanted);
    // What is held open is the folder that was checked.
    struct stat held {}, named {};
    ASSERT_EQ(::fstat(f.Fd(), &held), 0);
    ASSERT_EQ(::stat(wanted.c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino);
    if (c.planted == Planted::Nothing) {   // made for this user alone, the state folder too
      EXPECT_EQ(ModeOf(wanted), 0700u);
      EXPECT_EQ(ModeOf(state), 0700u);
    }
  } else {
    EXPECT_EQ(f.path, "");
    EXPECT_TRUE(f.error.ends_with(c.says)) << f.error;
    EXPECT_EQ(f.unsafe, c.planted != Planted::File);
  }
  EXPECT_TRUE(QDir(dir_.filePath("elsewhere")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateFolder,
    ::testing::Values(FolderCase{"made_when_missing", Planted::Nothing, true, ""},
                      FolderCase{"own_folder_kept", Planted::Owned, true, ""},
                      FolderCase{"symbolic_link", Planted::Link, false, "veltrain712 is a symbolic link, not a folder of this user"},
                      FolderCase{"another_users_folder", Planted::Foreign, false, "veltrain712 belongs to another user"},
                      FolderCase{"another_users_folder_above", Planted::ForeignAbove, false, "state belongs to another user"},
                      FolderCase{"writable_by_others", Planted::Writable, false, "veltrain712 can be changed by other users"},
                      FolderCase{"a_file_in_its_place", Planted::File, false, "veltrain712 is not a folder"},
                      FolderCase{"own_link_above", Planted::OwnLinkAbove, true, ""},
                      FolderCase{"another_users_link_above", Planted::ForeignLinkAbove, false,
                                 "state is a symbolic link of another user"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StateFolderPath, FollowsXdgStateHomeThenHomeAndIsEmptyWithoutEither) {
  const std::string state = "/x/state", relative = "rel/state", home = "/home/u";
  {
    const ScopedEnv xdg("XDG_STATE_HOME", &state), h("HOME", &home);
    EXPECT_EQ(StateFolderPath(), "/x/state/veltrain712");
  }
  {
    const ScopedEnv xdg("XDG_STATE_HOME", &relative), h("HOME", &home);
    EXPECT_EQ(StateFolderPath(), "/home/u/.local/state/veltrain712");
  }
  {
    const ScopedEnv xdg("XDG_STATE_HOME", &relative), h("HOME", nullptr);
    EXPECT_EQ(StateFolderPath(), "");
    const PrivateFolder f = UserStateFolder();
    EXPECT_FALSE(f);
    EXPECT_EQ(f.error, "neither XDG_STATE_HOME nor HOME is set");
  }
}

}  // namespace

namespace {

// Swaps two names back and forth (RENAME_EXCHANGE) until told to stop.
class Swapper {
 public:
  Swapper(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)), thread_([this] {
    while (!stop_.load()) ::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE);
  }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::string a_, b_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// A name swapped between a folder and a link while the walk checks it: the link is never
// followed, whether it names the folder itself or one above it (another user's link there).
TEST(StateFolderRace, AFolderSwappedForALinkMidWalkIsNeverFollowed) {
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  const std::string elsewhere = base + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((elsewhere + "/veltrain712").c_str(), 0700), 0);
  struct stat other {}, otherInside {};
  ASSERT_EQ(::stat(elsewhere.c_str(), &other), 0);
  ASSERT_EQ(::stat((elsewhere + "/veltrain712").c_str(), &otherInside), 0);
  ASSERT_EQ(::mkdir((base + "/state").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((base + "/state/veltrain712").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (base + "/swap").c_str()), 0);
  // Above the folder only another user's link is refused: root can plant one.
  const bool above = ::geteuid() == 0 && ::lchown((base + "/swap").c_str(), 65534, 65534) == 0;

  struct Case {
    const char* what;
    std::string path;
    ino_t never;
  };
  std::vector<Case> cases = {{"the folder itself", base + "/state", other.st_ino}};
  if (above) cases.push_back({"a folder above it", base + "/state/veltrain712", otherInside.st_ino});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int made = 0, refused = 0, followed = 0;
    {
      const Swapper swapper(base + "/state", base + "/swap");
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (std::chrono::steady_clock::now() < until && followed == 0) {
        const PrivateFolder f = MakePrivateFolder(c.path, false);
        if (!f) {
          ++refused;
          continue;
        }
        ++made;
        struct stat held {};
        ASSERT_EQ(::fstat(f.Fd(), &held), 0);
        if (held.st_ino == c.never) ++followed;
      }
    }
    EXPECT_EQ(followed, 0) << "the walk followed the swapped-in link (" << made << " made, " << refused << " refused)";
    EXPECT_GT(made + refused, 0);
    // Put the names back as they were for the next case.
    struct stat st {};
    if (::lstat((base + "/state").c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      ASSERT_EQ(::renameat2(AT_FDCWD, (base + "/state").c_str(), AT_FDCWD, (base + "/swap").c_str(), RENAME_EXCHANGE), 0);
  }
}
