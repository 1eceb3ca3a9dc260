// The built V72CmdLoader with file names and values from outside: names that are not UTF-8,
// file URLs, FIFOs in the sent record, and texts that would act on the terminal. Arguments
// go to the program as raw bytes (QProcess would re-encode them).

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

// Each test gets a temporary folder with run and state subfolders. Env points the loader's
// XDG_RUNTIME_DIR and XDG_STATE_HOME into it, so the sent record lives under state.
class LoaderFileEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Paths are kept as local 8-bit bytes, so names that are not UTF-8 can be built by
    // concatenation and passed unchanged.
    folder = QFile::encodeName(dir.path());
    QDir(dir.path()).mkpath("run");
    QDir(dir.path()).mkpath("state/veltrain712/sent");
  }
  void TearDown() override { fixture::removeRawEntries(folder); }
  // A minimal environment: a UTF-8 C locale and the offscreen Qt platform, so no display is
  // needed. V72_KEYPAD is added only when a keypad is given.
  std::vector<QByteArray> Env(const QByteArray& keypad = {}) const {
    std::vector<QByteArray> env{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "QT_QPA_PLATFORM=offscreen",
                                "XDG_RUNTIME_DIR=" + folder + "/run", "XDG_STATE_HOME=" + folder + "/state"};
    if (!keypad.isEmpty()) env.push_back("V72_KEYPAD=" + keypad);
    return env;
  }
  QTemporaryDir dir;
  QByteArray folder;
};

// Both the record file and the profile copy are symlinks to a FIFO, and reading a FIFO blocks
// until a writer appears. A status of -1 means the run never ended.
TEST_F(LoaderFileEdges, LastSentWithAFifoBehindALinkEndsAtOnce) {
  const QByteArray sent = folder + "/state/veltrain712/sent";
  ASSERT_EQ(::mkfifo((folder + "/fifo").constData(), 0600), 0);
  ASSERT_EQ(::symlink((folder + "/fifo").constData(), (sent + "/20270101T000000000Z-1.json").constData()), 0);
  ASSERT_EQ(::symlink((folder + "/fifo").constData(), (sent + "/20270101T000000000Z-2.V72").constData()), 0);
  // This record is well formed but names the linked .V72, so the profile copy is reached through a
  // link as well.
  ASSERT_TRUE(fixture::writeRaw(sent + "/20270101T000000000Z-2.json",
                                R"({"time":"2027-01-01T00:00:00.000Z","target":"keypad","source":"","profile":"20270101T000000000Z-2.V72"})"));
  const Outcome r = RunLoader({"--last-sent"}, Env());
  ASSERT_NE(r.status, -1) << "V72CmdLoader --last-sent waited on a FIFO";
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.contains("Skipped the damaged sent copy " + sent + "/20270101T000000000Z-1.json: not a regular file\n"))
      << r.err.constData();
  EXPECT_TRUE(r.err.contains("Skipped the damaged sent copy " + sent + "/20270101T000000000Z-2.V72: not a regular file\n"))
      << r.err.constData();
  ::unlink((sent + "/20270101T000000000Z-1.json").constData());
  ::unlink((sent + "/20270101T000000000Z-2.V72").constData());
  ::unlink((sent + "/20270101T000000000Z-2.json").constData());
}

// A profile whose name is Latin-1 opens by its path and by both file URL forms, prints, and
// downloads; the terminal shows the odd byte as \xe9.
TEST_F(LoaderFileEdges, ANameThatIsNotUtf8PrintsAndDownloads) {
  const QByteArray name = folder + "/lat\xe9in.V72";
  ASSERT_TRUE(fixture::writeRaw(name, fixture::ProfileBytes().displayText(0, u"Latin").qbytes()));
  for (const QByteArray& arg : {name, "file://" + folder + "/lat%E9in.V72", "file://localhost" + folder + "/lat%e9in.V72"}) {
    const Outcome print = RunLoader({"--print", arg}, Env());
    EXPECT_EQ(print.status, 0) << arg.constData() << ": " << print.err.constData();
    EXPECT_TRUE(print.out.contains("Key 1: \"Latin\"")) << arg.constData();
  }
  // A "sim:" value writes to a simulated keypad file, which must come out 768 bytes long.
  const Outcome load = RunLoader({"--no-gui", name}, Env("sim:" + folder + "/k.bin"));
  EXPECT_EQ(load.status, 0) << load.err.constData();
  EXPECT_TRUE(load.err.contains("V72CmdLoader: Writing " + folder + "/lat\\xe9in.V72 to the simulated keypad " + folder +
                                "/k.bin\n"))
      << load.err.constData();
  EXPECT_EQ(fixture::readRaw(folder + "/k.bin").size(), 768);
}

// Every message that quotes a path or a user's value shows it escaped: no escape sequence,
// line break, line separator or override reaches the terminal raw.
TEST_F(LoaderFileEdges, HostileNamesAndValuesReachTheTerminalEscaped) {
  // The raw bytes are ESC [2J, a newline, U+2028 and U+202E in UTF-8. `shown` is how each must
  // look once escaped.
  const QByteArray hostile = "x\x1b[2J\ny\xe2\x80\xa8z\xe2\x80\xae";
  const QByteArray shown = "x\\u001b[2J\\u000ay\\u2028z\\u202e";
  ASSERT_TRUE(fixture::writeRaw(folder + "/" + hostile + ".V72", fixture::ProfileBytes().qbytes()));
  ASSERT_TRUE(fixture::writeRaw(folder + "/" + hostile + ".bin", QByteArray(5, 'k')));
  struct Case {
    const char* name;
    std::vector<QByteArray> args;
    QByteArray keypad;
    QByteArray says;
  };
  // Each case puts the hostile text into a different message: the write notice, an unparsed
  // V72_KEYPAD value, a missing file, a 5-byte file that is not a keypad memory, and a failed
  // profile read.
  const Case cases[] = {
      {"writing", {"--no-gui", folder + "/" + hostile + ".V72"}, "sim:" + folder + "/" + hostile + ".sim",
       "Writing " + folder + "/" + shown + ".V72 to the simulated keypad " + folder + "/" + shown + ".sim\n"},
      {"keypad not understood", {"--no-gui", folder + "/" + hostile + ".V72"}, hostile,
       "V72_KEYPAD=\"" + shown + "\" is not understood"},
      {"print-keypad missing", {"--print-keypad", folder + "/" + hostile + ".none"}, {},
       "Cannot read the simulated keypad " + folder + "/" + shown + ".none: No such file or directory\n"},
      {"print-keypad not a keypad", {"--print-keypad", folder + "/" + hostile + ".bin"}, {},
       folder + "/" + shown + ".bin is not a simulated keypad's memory"},
      {"read failure", {"--print", folder + "/" + hostile + ".none"}, {},
       ".V72 File open for read failed\nV72CmdLoader: " + folder + "/" + shown + ".none: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = RunLoader(c.args, Env(c.keypad));
    ASSERT_NE(r.status, -1) << c.name;
    // On failure stderr is shown as hex, so invisible bytes can be read.
    EXPECT_TRUE(r.err.contains(c.says)) << c.name << ": " << r.err.toHex(' ').constData();
    EXPECT_FALSE(r.err.contains('\x1b')) << c.name;
    EXPECT_FALSE(r.err.contains("\xe2\x80\xa8")) << c.name;
    EXPECT_FALSE(r.err.contains("\xe2\x80\xae")) << c.name;
  }
}

// The record's folder comes from the user's environment.
TEST_F(LoaderFileEdges, NothingSentYetNamesTheFolderEscaped) {
  std::vector<QByteArray> env = Env();
  // Env() without a keypad pushes XDG_STATE_HOME last, so back() is that entry.
  env.back() = "XDG_STATE_HOME=" + folder + "/s\x1b[2J\n";
  const Outcome r = RunLoader({"--last-sent"}, env);
  EXPECT_EQ(r.status, 0);
  // The record folder is XDG_STATE_HOME plus /veltrain712/sent, and the user-supplied part must be
  // escaped.
  EXPECT_EQ(r.out, "Nothing has been sent yet (the record is kept in " + folder +
                       "/s\\u001b[2J\\u000a/veltrain712/sent).\n");
}

}  // namespace
