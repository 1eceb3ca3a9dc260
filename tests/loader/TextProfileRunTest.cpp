// The built V72CmdLoader with text profiles: the hand-written example downloads the same
// memory as the .V72 sample, and every bad text file is refused by --check, the download and
// --convert alike with its line and column, nothing sent and nothing written.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "RawLoaderRun.h"

namespace {

class LoaderText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = QFile::encodeName(dir.path());
    QDir(dir.path()).mkpath("run");
    QDir(dir.path()).mkpath("state");
  }
  std::vector<QByteArray> Env(const QByteArray& keypad = {}) const {
    std::vector<QByteArray> env{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "QT_QPA_PLATFORM=offscreen",
                                "XDG_RUNTIME_DIR=" + folder + "/run", "XDG_STATE_HOME=" + folder + "/state"};
    if (!keypad.isEmpty()) env.push_back("V72_KEYPAD=" + keypad);
    return env;
  }
  bool Write(const QByteArray& name, const QByteArray& bytes) const {
    return fixture::writeRaw(folder + "/" + name, bytes);
  }
  QTemporaryDir dir;
  QByteArray folder;
};

TEST_F(LoaderText, TheHandWrittenExampleDownloadsAsTheV72SampleDoes) {
  const QByteArray examples = V72_TEST_SOURCE_DIR "/examples";
  const Outcome text = RunLoader({"--no-gui", examples + "/macros.v72.yaml"}, Env("sim:" + folder + "/text.bin"));
  ASSERT_EQ(text.status, 0) << text.err.toStdString();
  const Outcome v72 = RunLoader({"--no-gui", examples + "/macros.V72"}, Env("sim:" + folder + "/v72.bin"));
  ASSERT_EQ(v72.status, 0) << v72.err.toStdString();
  const QByteArray memory = fixture::readRaw(folder + "/v72.bin");
  EXPECT_EQ(memory.size(), 768);
  EXPECT_EQ(fixture::readRaw(folder + "/text.bin"), memory);

  // And the example converts to the sample's bytes; the sample's text reads back to them too.
  ASSERT_EQ(RunLoader({"--convert", examples + "/macros.v72.yaml", folder + "/ex.V72"}, Env()).status, 0);
  EXPECT_EQ(fixture::readRaw(folder + "/ex.V72"), fixture::readRaw(examples + "/macros.V72"));
  ASSERT_EQ(RunLoader({"--convert", examples + "/macros.V72", folder + "/s.v72.yaml"}, Env()).status, 0);
  ASSERT_EQ(RunLoader({"--convert", folder + "/s.v72.yaml", folder + "/s.V72"}, Env()).status, 0);
  EXPECT_EQ(fixture::readRaw(folder + "/s.V72"), fixture::readRaw(examples + "/macros.V72"));
  const Outcome check = RunLoader({"--check", folder + "/s.v72.yaml"}, Env());
  EXPECT_EQ(check.status, 0);
  EXPECT_TRUE(check.out.contains("a text profile, 3 macros")) << check.out.toStdString();
}

TEST_F(LoaderText, EveryBadTextFileIsRefusedWithItsPlaceAndNothingIsSentOrWritten) {
  std::string events;
  for (int i = 0; i < 17; ++i) events += "      - [A, press]\n";
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"key16", "veltrain712: 1\nmodes:\n  A:\n    16: default\n", "line 4, column 5: expected a key number"},
      {"events17", "veltrain712: 1\nmacros:\n  - name: m\n    events:\n" + events, "line 21, column 9: a 17th event"},
      {"delay", "veltrain712: 1\nmacros:\n  - name: m\n    events: [[A, press, 6.4]]\n", "line 4, column 25"},
      {"name300", "veltrain712: 1\nmacros:\n  - name: " + std::string(300, 'n') + "\n", "line 3, column 11: a macro name of 300"},
      {"missing", "veltrain712: 1\nmodes: {A: {1: {macro: x}}}\n", "line 2, column 24: no macro of the library"},
      {"shared", "veltrain712: 1\nmodes: {A: {1: {macro: m}}}\nmacros: [{name: m}, {name: m}]\n",
       "line 2, column 24: more than one macro has this name"},
      {"broken", "veltrain712: 1\nmodes: {A: {}\n", "line 3, column 1: not valid YAML"},
      {"tab", "veltrain712: 1\nmodes:\n\tA: {}\n", "line 3, column 1: not valid YAML: tab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = QByteArray(c.name) + ".v72.yaml";
    ASSERT_TRUE(Write(file, QByteArray::fromStdString(c.text)));
    const QByteArray path = folder + "/" + file;
    const std::pair<std::vector<QByteArray>, QByteArray> runs[] = {
        {{"--check", path}, {}},
        {{"--no-gui", path}, "sim:" + folder + "/keypad.bin"},
        {{"--convert", path, folder + "/out.V72"}, {}},
    };
    for (const auto& [args, keypad] : runs) {
      const Outcome r = RunLoader(args, Env(keypad));
      EXPECT_EQ(r.status, 3) << args[0].toStdString();
      EXPECT_TRUE(r.err.contains("Unsupported file\nV72CmdLoader: " + path + ": ")) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_EQ(fixture::readRaw(folder + "/keypad.bin").count('\0'), fixture::readRaw(folder + "/keypad.bin").size())
        << "a report reached the keypad";
    EXPECT_FALSE(QFile::exists(QFile::decodeName(folder + "/out.V72")));
  }
}

// A FIFO named as a text profile is refused at its start when it is opened, before a byte is
// read, as KeyCfgTool refuses it. The gigabyte is known to be text by its first bytes and is
// refused at its start too.
TEST_F(LoaderText, AFifoAndAFileOfAGigabyteAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((folder + "/fifo.v72.yaml").constData(), 0600), 0);
  const int fd = ::open((folder + "/huge.v72.yaml").constData(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "veltrain712: 1\n", 15), 15);
  ASSERT_EQ(::ftruncate(fd, 1ll << 30), 0);   // sparse: no gigabyte written
  ::close(fd);
  const std::pair<const char*, const char*> cases[] = {
      {"/fifo.v72.yaml", ".V72 File open for read failed\nV72CmdLoader: %1: line 1, column 1: not a regular file"},
      {"/huge.v72.yaml", "Unsupported file\nV72CmdLoader: %1: line 1, column 1: the file is larger than 268435456 bytes"},
  };
  for (const auto& [name, says] : cases) {
    const QByteArray path = folder + name;
    const std::vector<QByteArray> runs[] = {{"--check", path}, {"--no-gui", path}, {"--convert", path, folder + "/out.V72"}};
    for (const std::vector<QByteArray>& args : runs) {
      const Outcome r = RunLoader(args, Env("sim:" + folder + "/keypad.bin"));
      EXPECT_EQ(r.status, 3) << name << args[0].toStdString();
      EXPECT_TRUE(r.err.contains(QString::fromLatin1(says).arg(QString::fromLocal8Bit(path)).toUtf8()))
          << r.err.toStdString();
    }
  }
  EXPECT_EQ(fixture::readRaw(folder + "/keypad.bin").count('\0'), fixture::readRaw(folder + "/keypad.bin").size())
      << "a report reached the keypad";
  EXPECT_FALSE(QFile::exists(QFile::decodeName(folder + "/out.V72")));
}

TEST_F(LoaderText, ConvertReadsStandardInputAndWritesStandardOutputByContent) {
  // A .V72 on standard input becomes text on standard output, and back.
  ASSERT_TRUE(Write("a.V72", fixture::ProfileBytes(1).name(0, u"m").code(0, 10).qbytes()));
  const Outcome text = RunLoader({"--convert", folder + "/a.V72", "-"}, Env());
  ASSERT_EQ(text.status, 0) << text.err.toStdString();
  // Key 1 names macro 1 but holds other bytes than its body: both are kept.
  EXPECT_TRUE(text.out.contains("    1: {macro: \"m\", bytes: \"")) << text.out.toStdString();
  ASSERT_TRUE(Write("t", text.out));   // no extension: the kind is told by the content
  const Outcome back = RunLoader({"--convert", folder + "/t", folder + "/b.V72"}, Env());
  ASSERT_EQ(back.status, 0) << back.err.toStdString();
  EXPECT_EQ(fixture::readRaw(folder + "/b.V72"), fixture::readRaw(folder + "/a.V72"));
}

}  // namespace

namespace {

// --convert onto another user's file that the saver may write: the text and the .V72 writer
// both say what the new file could not keep (here its group and its set-group-ID bit).
TEST_F(LoaderText, ConvertSaysWhatTheReplacedFileCouldNotKeep) {
  if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv to act as a user";
  const QByteArray users = folder + "/users";
  ASSERT_EQ(::mkdir(users.constData(), 0755), 0);
  ASSERT_EQ(::chown(users.constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
  for (const char* name : {"out.v72.yaml", "out.V72"}) {
    SCOPED_TRACE(name);
    const QByteArray out = users + "/" + name;
    ASSERT_TRUE(fixture::writeRaw(out, "root's"));
    ASSERT_EQ(::chmod(out.constData(), 02666), 0);
    const Outcome r = RunLoader({"--reuid=65534", "--regid=65534", "--clear-groups", V72_TEST_BIN_DIR "/V72CmdLoader",
                                 "--convert", V72_TEST_SOURCE_DIR "/examples/macros.V72", out},
                                Env(), "/usr/bin/setpriv");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "V72CmdLoader: " + out +
                         ": The file was saved, but not all it had could be kept: its group (it now belongs to your "
                         "group); its set-user-ID, set-group-ID or sticky bit.\n");
    struct stat st {};
    ASSERT_EQ(::stat(out.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_uid, 65534u);
  }
}

}  // namespace
