// The built V72CmdLoader from the outside: what it sends, what it says, how it exits.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "GzipFixture.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"

using fixture::ProfileBytes;

namespace {

// Byte i of key k: a macro of 16 events, 8 keys each pressed and released (codes 1..114,
// a delay on every event, the last-event bit on event 16), a play mode and an interval; so
// every key's bytes differ and the checks before the download find nothing to ask about.
std::uint8_t KeyByte(int key, int i) {
  if (i == 32) return static_cast<std::uint8_t>(0xA0 + key % 3);
  if (i == 33) return static_cast<std::uint8_t>(key * 16 + 33);
  const int slot = i / 2;
  if (i % 2 == 0) return static_cast<std::uint8_t>(1 + (key * 8 + slot / 2) % 114);
  return static_cast<std::uint8_t>((slot % 2 ? 0x80 : 0) | (slot == 15 ? 0x40 : 0) | (1 + (key + slot) % 63));
}

// Keys of mode 0 with distinct bytes; mode 1 key 0 starts with BB CC (it reaches 550-551).
ProfileBytes Profile() {
  ProfileBytes f(1);
  for (int key = 0; key < 15; ++key) {
    std::vector<std::uint8_t> a(34);
    for (int i = 0; i < 34; ++i) a[i] = KeyByte(key, i);
    f.action(key, a);
  }
  f.actionByte(15, 0, 0xBB).actionByte(15, 1, 0xCC);
  return f;
}

class LoaderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Profile().writeTo(path("p.V72")));
    QDir(dir.path()).mkdir("run");
    QDir(dir.path()).mkdir("state");
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  static constexpr char kLock[] = "state/veltrain712/V72CmdLoader.lock";

  using Adjust = std::function<void(QProcessEnvironment&)>;
  // `state` names the XDG_STATE_HOME below the temporary folder (another user's, sudo, ...);
  // `adjust` changes the environment further; `program` runs instead of the loader (strace).
  QProcess* Start(const QString& keypad, const QStringList& args, const QString& state = "state",
                  const Adjust& adjust = {}, const QString& program = {}) {
    auto* p = new QProcess;
    processes.emplace_back(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir(dir.path()).mkpath(state);
    env.insert("XDG_RUNTIME_DIR", path("run"));
    env.insert("XDG_STATE_HOME", path(state));
    if (keypad.isNull()) env.remove("V72_KEYPAD");
    else env.insert("V72_KEYPAD", keypad);
    if (adjust) adjust(env);
    p->setProcessEnvironment(env);
    // Whatever this test was started with (a background job ignores SIGINT, nohup SIGHUP),
    // the loader starts as from a terminal.
    p->setChildProcessModifier([] {
      for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
    });
    p->start(program.isEmpty() ? QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader") : program, args);
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  struct Result {
    int status;
    QByteArray err;
    QByteArray out;
  };
  Result Finish(QProcess* p) {
    EXPECT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(60000));
    return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, p->readAllStandardError(),
            p->readAllStandardOutput()};
  }
  Result Run(const QString& keypad, const QStringList& args, const QString& state = "state", const Adjust& adjust = {}) {
    return Finish(Start(keypad, args, state, adjust));
  }

  // Until `loader` holds the kernel's lock on its lock file (as /proc/locks lists it).
  void WaitForLock(QProcess* loader) {
    const auto held = [&] { return HoldsLock(loader->processId(), path(kLock)); };
    for (int i = 0; i < 200 && !held(); ++i) QThread::msleep(20);
    ASSERT_TRUE(held());
  }
  static bool HoldsLock(qint64 pid, const QString& file) {
    struct stat st {};
    if (::stat(file.toLocal8Bit().constData(), &st) != 0) return false;
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly)) return false;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": type, pid, device:inode.
    for (const QByteArray& line : locks.readAll().split('\n')) {
      const QList<QByteArray> f = line.simplified().split(' ');
      if (f.size() >= 6 && f[1] == "FLOCK" && f[4].toLongLong() == pid &&
          f[5].split(':').value(2).toULongLong() == st.st_ino)
        return true;
    }
    return false;
  }
  // Until the signal handlers of `loader` are in place (/proc/PID/status, SigCgt).
  static void WaitForSignalHandler(QProcess* loader, int signal) {
    const auto caught = [&] {
      QFile status(QString("/proc/%1/status").arg(loader->processId()));
      if (!status.open(QIODevice::ReadOnly)) return false;
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1) != 0;
      return false;
    };
    for (int i = 0; i < 250 && !caught(); ++i) QThread::msleep(20);
    ASSERT_TRUE(caught());
  }

  QTemporaryDir dir;
  std::vector<std::unique_ptr<QProcess>> processes;
};

// What a full download leaves in the keypad: each key at its address, and the two bytes
// after keys 6, 13 and 14 (the first two of the next record) in the spare bytes.
QByteArray ExpectedMemory() {
  QByteArray m(768, '\0');
  const auto keyByte = [](int key, int i) { return static_cast<char>(KeyByte(key, i)); };
  for (int key = 0; key < 15; ++key) {
    const int at = key < 7 ? 4 + 34 * key : key < 14 ? 260 + 34 * (key - 7) : 516;
    for (int i = 0; i < 34; ++i) m[at + i] = keyByte(key, i);
  }
  m[242] = keyByte(7, 0), m[243] = keyByte(7, 1);
  m[498] = keyByte(14, 0), m[499] = keyByte(14, 1);
  m[550] = static_cast<char>(0xBB), m[551] = static_cast<char>(0xCC);
  return m;
}

}  // namespace

TEST_F(LoaderRun, DialogWritesTheLastPathIntoTheSimulatedKeypad) {
  const Result r = Run("sim:" + path("keypad.bin"), {path("other.V72"), path("p.V72")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(fixture::readAll(path("keypad.bin")), ExpectedMemory());

  QProcess print;
  print.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), {"--print-keypad", path("keypad.bin"), "--json"});
  ASSERT_TRUE(print.waitForFinished());
  const QByteArray json = print.readAllStandardOutput();
  EXPECT_TRUE(json.startsWith("{\"memory\":\"" + ExpectedMemory().toHex() + "\",\"keys\":[{\"key\":1,\"address\":4,"))
      << json.left(200).toStdString();
  EXPECT_TRUE(json.contains("{\"key\":15,\"address\":516,\"bytes\":\"" + ExpectedMemory().mid(516, 34).toHex()));

  // The dialog keeps what it sent, like the terminal.
  const Result last = Run({}, {"--last-sent", "--json"});
  EXPECT_EQ(last.status, 0);
  const QJsonArray targets = QJsonDocument::fromJson(last.out).object()["targets"].toArray();
  ASSERT_EQ(targets.size(), 1) << last.out.toStdString();
  EXPECT_EQ(targets[0].toObject()["target"].toString(), "simulated keypad " + path("keypad.bin"));
  EXPECT_EQ(targets[0].toObject()["source"].toString(), path("p.V72"));
}

// An error nobody foresaw (here opening the profile throws) ends the loader with status 70
// and a line that says it: never success, never an abort.
TEST_F(LoaderRun, AnUnexpectedErrorEndsWithStatus70AndSaysIt) {
  ASSERT_TRUE(Profile().writeTo(path("throw-on-open.V72")));
  const Result r = Run("sim:" + path("keypad.bin"), {"--print", path("throw-on-open.V72")}, "state",
                       [](QProcessEnvironment& env) {
                         env.insert("LD_PRELOAD", V72_THROW_ON_OPEN);
                         // A sanitizer's runtime would otherwise insist on coming first.
                         env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
                       });
  EXPECT_EQ(r.status, 70) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("V72CmdLoader: unexpected error: open interrupted by the test\n")) << r.err.toStdString();
}

TEST_F(LoaderRun, TerminalSendsThe135ReportsInOrder) {
  const Result r = Run("log:" + path("reports.bin"), {"--no-gui", path("p.V72")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Loading 100%"));
  const QByteArray log = fixture::readAll(path("reports.bin"));
  ASSERT_EQ(log.size(), 135 * 7);
  const QByteArray memory = ExpectedMemory();
  int address = 4;
  for (int n = 0; n < 135; ++n) {
    const QByteArray report = log.mid(n * 7, 7);
    ASSERT_EQ(report[0], 3);
    ASSERT_EQ((static_cast<std::uint8_t>(report[1]) | static_cast<std::uint8_t>(report[2]) << 8), address) << n;
    ASSERT_EQ(report.mid(3), memory.mid(address, 4)) << n;
    address += 4;
    if (n % 9 == 8) address = address - 2 == 242 ? 260 : address - 2 == 498 ? 516 : address - 2;
  }
}

struct QuickCase {
  const char* name;
  const char* keypad;      // null: unset
  QStringList args;        // "@" stands for the temporary folder
  int status;
  const char* says;        // on standard error ("" = nothing in particular)
  friend void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }
};

class LoaderRefuses : public LoaderRun, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(LoaderRefuses, EndsAtOnceWithItsStatusAndSendsNothing) {
  QFile junk(path("junk.V72"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a profile at all");
  junk.close();
  ASSERT_EQ(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
  const QByteArray profileBefore = fixture::readAll(path("p.V72"));

  QStringList args;
  for (QString a : GetParam().args) args << a.replace("@", dir.path());
  const QString keypad = GetParam().keypad ? QString(GetParam().keypad).replace("@", dir.path()) : QString();
  const Result r = Run(keypad, args);
  EXPECT_EQ(r.status, GetParam().status) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(GetParam().says)) << r.err.toStdString();
  EXPECT_EQ(fixture::readAll(path("reports.bin")), QByteArray());
  EXPECT_EQ(fixture::readAll(path("p.V72")), profileBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderRefuses,
    ::testing::Values(
        QuickCase{"no_argument_dialog", "log:@/reports.bin", {}, 2, ""},
        QuickCase{"no_argument_terminal", "log:@/reports.bin", {"--no-gui"}, 2, "No profile file given"},
        QuickCase{"missing_file", "log:@/reports.bin", {"--no-gui", "@/none.V72"}, 3, ".V72 File open for read failed"},
        QuickCase{"not_a_profile", "log:@/reports.bin", {"--no-gui", "@/junk.V72"}, 3, "Unsupported file"},
        QuickCase{"profile_is_a_fifo", "log:@/reports.bin", {"--no-gui", "@/fifo"}, 3, ".V72 File open for read failed"},
        QuickCase{"bad_keypad_value", "usb", {"--no-gui", "@/p.V72"}, 5, "sim:PATH"},
        QuickCase{"log_fifo_nobody_reads", "log:@/fifo", {"--no-gui", "@/p.V72"}, 5, "Nothing reads"},
        QuickCase{"sim_on_a_profile", "sim:@/p.V72", {"--no-gui", "@/p.V72"}, 5, "not a keypad memory file"},
        QuickCase{"keypad_cannot_open", "sim:@/p.V72/keypad.bin", {"--no-gui", "@/p.V72"}, 5, "simulated keypad"}),
    [](const auto& info) { return std::string(info.param.name); });

// A display that cannot be opened, for whatever reason, means the terminal with a line
// saying why; never Qt's abort (status 134).
struct DisplayCase {
  const char* name;
  const char* variable;
  const char* value;
  const char* says;
  friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class LoaderWithoutDisplay : public LoaderRun, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(LoaderWithoutDisplay, WorksInTheTerminalAndSaysWhy) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.remove("DISPLAY");
  env.insert(GetParam().variable, QString(GetParam().value).replace("@", dir.path()));
  env.insert("XDG_RUNTIME_DIR", path("run"));
  env.insert("XDG_STATE_HOME", path("state"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), QStringList{});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 2);   // the terminal's "no profile" instead of a window
  const QByteArray err = p.readAllStandardError();
  EXPECT_TRUE(err.contains("No profile file given")) << err.toStdString();
  EXPECT_TRUE(err.startsWith("V72CmdLoader: ")) << err.toStdString();
  EXPECT_TRUE(err.contains(GetParam().says)) << err.toStdString();
  EXPECT_TRUE(err.contains("working in the terminal")) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderWithoutDisplay,
    ::testing::Values(DisplayCase{"stale_local_display", "DISPLAY", ":987", "cannot open the X display \":987\""},
                      DisplayCase{"refused_tcp_display", "DISPLAY", "localhost:55", "cannot open the X display \"localhost:55\""},
                      DisplayCase{"xcb_without_server", "QT_QPA_PLATFORM", "xcb", "DISPLAY is not set"},
                      DisplayCase{"wayland_without_compositor", "QT_QPA_PLATFORM", "wayland", "WAYLAND_DISPLAY is not set"}),
    [](const auto& info) { return std::string(info.param.name); });

// An X server that wants an authority cookie the loader does not have: the terminal, not
// Qt's abort; with the cookie, the dialog.
TEST_F(LoaderRun, AnXServerWithoutTheRightAuthorityMeansTheTerminal) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString xauth = QStandardPaths::findExecutable("xauth");
  if (xvfb.isEmpty() || xauth.isEmpty()) GTEST_SKIP() << "needs Xvfb and xauth (scripts/deps.sh)";
  int number = 300 + static_cast<int>(::getpid() % 400);
  while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)) || QFile::exists(QString("/tmp/.X%1-lock").arg(number)))
    ++number;
  const QString display = QString(":%1").arg(number);
  QProcess add;
  add.start(xauth, {"-f", path("cookie"), "add", display, ".", "0123456789abcdef0123456789abcdef"});
  ASSERT_TRUE(add.waitForFinished(10000));
  ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();

  QProcess server;
  server.start(xvfb, {display, "-auth", path("cookie"), "-nolisten", "tcp", "-screen", "0", "320x240x24"});
  ASSERT_TRUE(server.waitForStarted());
  for (int i = 0; i < 250 && !QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)); ++i) QThread::msleep(20);
  ASSERT_TRUE(QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number))) << server.readAllStandardError().toStdString();

  const auto runWith = [&](const QString& authority) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", display);
    env.insert("XAUTHORITY", authority);
    env.insert("XDG_RUNTIME_DIR", path("run"));
    env.insert("XDG_STATE_HOME", path("state"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), QStringList{});
    EXPECT_TRUE(p.waitForFinished(30000));
    return Result{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError(), {}};
  };
  const Result refused = runWith(path("no-such-cookie"));
  const Result allowed = runWith(path("cookie"));
  server.terminate();
  server.waitForFinished(5000);

  EXPECT_EQ(refused.status, 2) << refused.err.toStdString();
  EXPECT_TRUE(refused.err.contains("cannot open the X display \"" + display.toLocal8Bit() + "\"; working in the terminal"))
      << refused.err.toStdString();
  EXPECT_TRUE(refused.err.contains("No profile file given"));
  // The dialog ends silently without a file.
  EXPECT_EQ(allowed.status, 2) << allowed.err.toStdString();
  EXPECT_FALSE(allowed.err.contains("No profile file given")) << allowed.err.toStdString();
  EXPECT_FALSE(allowed.err.contains("working in the terminal")) << allowed.err.toStdString();
}

namespace {

std::string SignalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP"; }

}  // namespace

// In the dialog as in the terminal, SIGINT, SIGTERM and SIGHUP (the terminal closed) stop the
// download between two reports, say how far it came, free the locks and end with status 6.
class LoaderSignal : public LoaderRun, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(LoaderSignal, StopsBetweenReportsAndSaysHowFarItCame) {
  const auto [terminal, signal] = GetParam();
  // Offscreen without --no-gui: the dialog.
  QProcess* loader = Start("log:" + path("reports.bin"),
                           terminal ? QStringList{"--no-gui", path("p.V72")} : QStringList{path("p.V72")});
  for (int i = 0; i < 200 && fixture::readAll(path("reports.bin")).size() < 3 * 7; ++i) QThread::msleep(20);
  ASSERT_GE(fixture::readAll(path("reports.bin")).size(), 3 * 7);
  ::kill(static_cast<pid_t>(loader->processId()), signal);
  const Result r = Finish(loader);
  EXPECT_EQ(r.status, 6) << r.err.toStdString();
  const QByteArray log = fixture::readAll(path("reports.bin"));
  EXPECT_EQ(log.size() % 7, 0);   // no report cut in the middle
  EXPECT_LT(log.size(), 135 * 7);
  EXPECT_TRUE(r.err.contains("V72CmdLoader: The download was stopped after " + QByteArray::number(log.size() / 7) +
                             " of 135 reports"))
      << r.err.toStdString();
  // Both locks are free: the next loader gets to its file.
  EXPECT_EQ(Run("log:" + path("reports.bin"), {"--no-gui", path("none.V72")}).status, 3);
}

INSTANTIATE_TEST_SUITE_P(Signals, LoaderSignal,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Terminal" : "Dialog") +
                                  SignalName(std::get<1>(info.param));
                         });

// A stop by a signal says what the keypad holds, and what it says is what the simulated
// keypad's memory holds: keys whose 34 bytes are all new, the one written in part, the rest
// as they were (zeros here; every byte of the profile's keys is non-zero).
class LoaderSignalHoldings : public LoaderRun, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(LoaderSignalHoldings, SaysWhichKeysHoldWhatAsTheMemoryShows) {
  const auto [terminal, signal] = GetParam();
  ASSERT_TRUE(fixture::writeRaw(path("keypad.bin").toLocal8Bit(), QByteArray(768, '\0')));
  // Where key k (0..14) lives: blocks of 256 bytes, 4 unused, then 7 keys of 34 bytes.
  const auto address = [](int key) { return key / 7 * 256 + 4 + 34 * (key % 7); };
  const auto written = [&] {
    const QByteArray memory = fixture::readAll(path("keypad.bin"));
    int n = 0;
    for (char b : memory) n += b != 0;
    return n;
  };
  QProcess* loader = Start("sim:" + path("keypad.bin"),
                           terminal ? QStringList{"--no-gui", path("p.V72")} : QStringList{path("p.V72")});
  // Somewhere in the middle: past key 2, well before the end.
  for (int i = 0; i < 400 && written() < 3 * 34; ++i) QThread::msleep(10);
  ASSERT_GE(written(), 3 * 34);
  ::kill(static_cast<pid_t>(loader->processId()), signal);
  const Result r = Finish(loader);
  EXPECT_EQ(r.status, 6) << r.err.toStdString();

  const QByteArray memory = fixture::readAll(path("keypad.bin"));
  ASSERT_EQ(memory.size(), 768);
  QList<int> fresh, part, old;
  for (int key = 0; key < 15; ++key) {
    int same = 0;
    for (int i = 0; i < 34; ++i) same += static_cast<std::uint8_t>(memory[address(key) + i]) == KeyByte(key, i);
    (same == 34 ? fresh : same == 0 ? old : part) << key + 1;
  }
  ASSERT_LT(old.size(), 15);
  ASSERT_GT(old.size(), 0) << "the download ended before the signal";
  const auto range = [](const QList<int>& keys) {
    if (keys.isEmpty()) return QByteArray("none");
    return keys.size() == 1 ? QByteArray::number(keys.first())
                            : QByteArray::number(keys.first()) + "-" + QByteArray::number(keys.last());
  };
  EXPECT_TRUE(r.err.contains("V72CmdLoader: Keys with the new settings: " + range(fresh) + "\n")) << r.err.toStdString();
  if (!part.isEmpty())
    EXPECT_TRUE(r.err.contains("V72CmdLoader: Key written in part: " + range(part) + "\n")) << r.err.toStdString();
  else
    EXPECT_FALSE(r.err.contains("written in part")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("V72CmdLoader: Keys as they were: " + range(old) + "\n")) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, LoaderSignalHoldings,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Terminal" : "Dialog") +
                                  SignalName(std::get<1>(info.param));
                         });

// Started with SIGHUP ignored (nohup), the loader leaves it so: a closed terminal does not stop
// a download that was meant to outlive it.
TEST_F(LoaderRun, UnderNohupAHangupDoesNotStopTheDownload) {
  QProcess* loader = Start("log:" + path("reports.bin"), {V72_TEST_BIN_DIR "/V72CmdLoader", "--no-gui", path("p.V72")},
                           "state", {}, "nohup");
  for (int i = 0; i < 200 && fixture::readAll(path("reports.bin")).size() < 3 * 7; ++i) QThread::msleep(20);
  ASSERT_GE(fixture::readAll(path("reports.bin")).size(), 3 * 7);
  ::kill(static_cast<pid_t>(loader->processId()), SIGHUP);
  const Result r = Finish(loader);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(fixture::readAll(path("reports.bin")).size(), 135 * 7);
}

// A signal before the first report (here while the checks' question is up, or before it is
// asked) stops the loader like one during the download, and says that nothing was sent.
TEST_F(LoaderRun, ASignalBeforeTheDownloadSaysNothingWasSent) {
  std::vector<std::uint8_t> a(34, 0);
  a[0] = 0x01, a[1] = 0x40, a[32] = 0xA0;   // A pressed and never released: the dialog asks
  ASSERT_TRUE(ProfileBytes().action(0, a).writeTo(path("stuck.V72")));
  QProcess* loader = Start("log:" + path("reports.bin"), {path("stuck.V72")});
  WaitForSignalHandler(loader, SIGTERM);
  ::kill(static_cast<pid_t>(loader->processId()), SIGTERM);
  const Result r = Finish(loader);
  EXPECT_EQ(r.status, 6) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("V72CmdLoader: Stopped by SIGTERM before the download; nothing was sent.\n"))
      << r.err.toStdString();
  EXPECT_EQ(fixture::readAll(path("reports.bin")), QByteArray());
}

// A signal in the loader's first moments, before its handlers are in place, waits for them:
// the loader stops as it would later and says nothing was sent, never ends by the signal.
TEST_F(LoaderRun, ASignalWhileTheLoaderStartsWaitsForItsHandlers) {
  const auto held = [](QProcess* loader) {
    QFile status(QString("/proc/%1/status").arg(loader->processId()));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("SigBlk:")) return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
    return false;
  };
  // The moment is short and a busy machine can let the watcher miss it: a few starts.
  QProcess* loader = nullptr;
  for (int attempt = 0; attempt < 20 && !loader; ++attempt) {
    QProcess* started = Start("log:" + path("reports.bin"), {path("p.V72")});
    const QDeadlineTimer deadline(2000);
    while (!held(started) && !deadline.hasExpired() && started->state() == QProcess::Running) QThread::usleep(100);
    if (held(started)) {
      loader = started;
    } else {
      started->kill();
      started->waitForFinished(5000);
      QFile::remove(path("reports.bin"));
    }
  }
  ASSERT_TRUE(loader) << "SIGTERM is never held while the loader starts";
  ::kill(static_cast<pid_t>(loader->processId()), SIGTERM);
  const Result r = Finish(loader);
  EXPECT_EQ(r.status, 6) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("nothing was sent")) << r.err.toStdString();
  EXPECT_EQ(fixture::readAll(path("reports.bin")), QByteArray());
}

TEST_F(LoaderRun, SecondLoaderEndsAtOnceAndTheFirstCanBeStopped) {
  QProcess* first = Start("sim:" + path("keypad.bin"), {"--no-gui", path("p.V72")});
  WaitForLock(first);
  const Result second = Run("log:" + path("reports.bin"), {"--no-gui", path("p.V72")});
  EXPECT_EQ(second.status, 4);
  EXPECT_TRUE(second.err.contains("Another V72CmdLoader is running"));
  EXPECT_FALSE(QFile::exists(path("reports.bin")));

  // Stopped once it is sending: before that, the signal finds no download to stop.
  const auto sending = [&] {
    const QByteArray m = fixture::readAll(path("keypad.bin"));
    return m.size() == 768 && m.count('\0') < 768;
  };
  for (int i = 0; i < 250 && !sending(); ++i) QThread::msleep(20);
  ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
  const Result stopped = Finish(first);
  EXPECT_EQ(stopped.status, 6);
  EXPECT_TRUE(stopped.err.contains("The download was stopped after")) << stopped.err.toStdString();
}

// Loaders that do not share a state folder (two users) still never write one keypad at the same time;
// different keypads may be written at once.
TEST_F(LoaderRun, OneDownloadPerTargetWhateverTheEnvironment) {
  QProcess* first = Start("sim:" + path("keypad.bin"), {"--no-gui", path("p.V72")});
  WaitForLock(first);
  // The lock on the keypad is taken once the profile is read; wait for the first report.
  const auto written = [&] {
    const QByteArray m = fixture::readAll(path("keypad.bin"));
    return m.size() == 768 && m.count('\0') < 768;
  };
  for (int i = 0; i < 200 && !written(); ++i) QThread::msleep(20);
  ASSERT_TRUE(written());

  const Result same = Run("sim:" + path("keypad.bin"), {"--no-gui", path("p.V72")}, "state2");
  EXPECT_EQ(same.status, 4) << same.err.toStdString();
  EXPECT_TRUE(same.err.contains("Another download to the simulated keypad " + path("keypad.bin").toLocal8Bit() + " is running"))
      << same.err.toStdString();

  QProcess* other = Start("log:" + path("reports.bin"), {"--no-gui", path("p.V72")}, "state3");
  for (int i = 0; i < 200 && fixture::readAll(path("reports.bin")).size() < 7; ++i) QThread::msleep(20);
  EXPECT_GE(fixture::readAll(path("reports.bin")).size(), 7);
  EXPECT_EQ(first->state(), QProcess::Running);   // both at once

  ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
  ::kill(static_cast<pid_t>(other->processId()), SIGTERM);
  EXPECT_EQ(Finish(first).status, 6);
  EXPECT_EQ(Finish(other).status, 6);

  // Freed with its owner: the next download to the keypad goes ahead.
  const Result next = Run("sim:" + path("keypad.bin"), {"--no-gui", path("p.V72")}, "state2");
  EXPECT_EQ(next.status, 0) << next.err.toStdString();
  EXPECT_EQ(fixture::readAll(path("keypad.bin")), ExpectedMemory());
}

// One lock place per user: a loader started where XDG_RUNTIME_DIR is set and one started where it
// is not (sudo, cron, a service) never download at once, whichever comes first.
TEST_F(LoaderRun, OneLoaderPerUserWithOrWithoutARuntimeFolder) {
  const Adjust withRuntime = {}, withoutRuntime = [](QProcessEnvironment& env) { env.remove("XDG_RUNTIME_DIR"); };
  for (const auto& [firstEnv, secondEnv] : {std::pair{withRuntime, withoutRuntime}, {withoutRuntime, withRuntime}}) {
    SCOPED_TRACE(firstEnv ? "first without XDG_RUNTIME_DIR" : "first with XDG_RUNTIME_DIR");
    QFile::remove(path("reports.bin"));
    QProcess* first = Start("sim:" + path("keypad.bin"), {"--no-gui", path("p.V72")}, "state", firstEnv);
    WaitForLock(first);
    QProcess* running = Start("log:" + path("reports.bin"), {"--no-gui", path("p.V72")}, "state", secondEnv);
    // It ends at once; one that is downloading is stopped rather than waited for.
    const bool ended = running->waitForFinished(5000);
    if (!ended) ::kill(static_cast<pid_t>(running->processId()), SIGTERM);
    EXPECT_TRUE(ended) << "both loaders are downloading";
    const Result second = Finish(running);
    EXPECT_EQ(second.status, 4);
    EXPECT_EQ(second.err.toStdString(), "V72CmdLoader: Another V72CmdLoader is running; nothing was loaded.\n");
    EXPECT_FALSE(QFile::exists(path("reports.bin")));
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    EXPECT_EQ(Finish(first).status, 6);
  }
}

TEST_F(LoaderRun, AKilledLoadersLockDoesNotBlockTheNext) {
  QProcess* first = Start("sim:" + path("keypad.bin"), {"--no-gui", path("p.V72")});
  WaitForLock(first);
  ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
  Finish(first);
  ASSERT_TRUE(QFile::exists(path(kLock)));
  // Gets past the lock: refused for its file, not for another loader.
  EXPECT_EQ(Run("sim:" + path("keypad.bin"), {"--no-gui", path("none.V72")}).status, 3);
}

// Killed right after making its lock file, before it could take the lock: strace delivers
// SIGKILL at the first call on the file after the one that made it.
TEST_F(LoaderRun, ALoaderKilledAtItsLockFilesCreationNeverBlocksTheNext) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "needs strace (scripts/deps.sh)";
  const QString lock = path(kLock);
  QProcess* traced = Start("log:" + path("reports.bin"),
                           {"-f", "-qq", "-o", "/dev/null", "-e", "inject=!openat:signal=SIGKILL", "-P", lock,
                            V72_TEST_BIN_DIR "/V72CmdLoader", "--no-gui", path("p.V72")},
                           "state", {}, strace);
  ASSERT_TRUE(traced->waitForFinished(30000));
  const QByteArray err = traced->readAllStandardError();
  if (err.contains("Operation not permitted")) GTEST_SKIP() << "ptrace is not allowed here";
  // strace ends as its tracee did.
  ASSERT_EQ(traced->exitStatus(), QProcess::CrashExit) << err.toStdString();
  ASSERT_EQ(traced->exitCode(), SIGKILL);
  ASSERT_TRUE(QFile::exists(lock));   // made, and its maker gone
  EXPECT_FALSE(QFile::exists(path("reports.bin")));
  // The next one gets past the lock: refused for its file, not for another loader.
  const Result next = Run("log:" + path("reports.bin"), {"--no-gui", path("none.V72")});
  EXPECT_EQ(next.status, 3) << next.err.toStdString();
  EXPECT_FALSE(next.err.contains("Another V72CmdLoader is running")) << next.err.toStdString();
}

// The lock lives only in the state folder, when it is this user's own, whatever XDG_RUNTIME_DIR
// is; never a fixed name in /tmp.
struct LockFolderCase {
  const char* name;
  const char* runtime;   // "": unset; "link": a link to another folder; "foreign": another user's
  const char* state;     // "": XDG_STATE_HOME and HOME unset; "foreign": the state folder is another user's
  bool locked;           // the lock file is in the state folder; false: refused
  const char* says;
  friend void PrintTo(const LockFolderCase& c, std::ostream* os) { *os << c.name; }
};

class LoaderLockFolder : public LoaderRun, public ::testing::WithParamInterface<LockFolderCase> {};

TEST_P(LoaderLockFolder, IsThisUsersOwnOrTheLoaderSaysSoAndLoadsNothing) {
  const LockFolderCase& c = GetParam();
  const bool foreign = QByteArray(c.runtime) == "foreign" || QByteArray(c.state) == "foreign";
  if (foreign && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  QDir(dir.path()).mkpath("elsewhere");
  QDir(dir.path()).mkpath("state/veltrain712");
  if (QByteArray(c.runtime) == "link") {
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("runlink")));
  }
  if (QByteArray(c.runtime) == "foreign") {
    ASSERT_EQ(::chown(path("run").toLocal8Bit().constData(), 65534, 65534), 0);
  }
  if (QByteArray(c.state) == "foreign") {
    ASSERT_EQ(::chown(path("state/veltrain712").toLocal8Bit().constData(), 65534, 65534), 0);
  }
  const Result r = Run("log:" + path("reports.bin"), {"--no-gui", path("none.V72")}, "state", [&](QProcessEnvironment& env) {
    if (QByteArray(c.runtime).isEmpty()) env.remove("XDG_RUNTIME_DIR");
    if (QByteArray(c.runtime) == "link") env.insert("XDG_RUNTIME_DIR", path("runlink"));
    if (QByteArray(c.state).isEmpty()) env.remove("XDG_STATE_HOME"), env.remove("HOME");
  });
  EXPECT_EQ(r.status, c.locked ? 3 : 4) << r.err.toStdString();   // 3: past the lock, refused for its file
  EXPECT_EQ(QFile::exists(path(kLock)), c.locked);
  EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("run/V72CmdLoader.lock")));
  EXPECT_FALSE(QFile::exists(path("elsewhere/V72CmdLoader.lock")));
  EXPECT_FALSE(QFile::exists(QDir::tempPath() + QString("/V72CmdLoader-%1.lock").arg(::getuid())));
  EXPECT_EQ(fixture::readAll(path("reports.bin")), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderLockFolder,
    ::testing::Values(
        LockFolderCase{"runtime_folder", "run", "state", true, ".V72 File open for read failed"},
        LockFolderCase{"no_runtime_folder", "", "state", true, ".V72 File open"},
        LockFolderCase{"runtime_folder_is_a_link", "link", "state", true, ".V72 File"},
        LockFolderCase{"runtime_folder_of_another_user", "foreign", "state", true, ".V72"},
        LockFolderCase{"no_folder_at_all", "run", "", false,
                       "V72CmdLoader: There is no folder of this user for the loader's lock: neither XDG_STATE_HOME "
                       "nor HOME is set; nothing was loaded.\n"},
        LockFolderCase{"state_folder_of_another_user", "run", "foreign", false, "veltrain712 belongs to another user"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user swaps a name above the state folder between a folder of ours and one of theirs
// while loaders run: the loader's lock and the simulated keypad are made only in the folder
// that was checked, so the other user's folder never receives either.
TEST_F(LoaderRun, AFolderSwappedByAnotherUserNeverReceivesALockOrAReport) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  if (::access("/dev/hidraw0", F_OK) == 0) GTEST_SKIP() << "a real keypad might be plugged in";
  const auto mode = [&](const char* name, mode_t m, bool theirs) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), m), 0);
    if (theirs) ASSERT_EQ(::chown(QFile::encodeName(path(name)).constData(), 65534, 65534), 0);
  };
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  mode("sticky", 01777, false);
  mode("mine", 0755, false);
  mode("theirs", 0777, true);
  mode("theirs/veltrain712", 0777, true);
  const QByteArray sticky = QFile::encodeName(path("sticky"));
  const QByteArray targets[] = {QFile::encodeName(path("mine")), QFile::encodeName(path("theirs"))};
  const pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    for (unsigned i = 0;; ++i) {
      ::unlink((sticky + "/next").constData());
      if (::symlink(targets[i % 2].constData(), (sticky + "/next").constData()) == 0)
        ::rename((sticky + "/next").constData(), (sticky + "/name").constData());
    }
  }
  // The name is the other user's link from the start (a name of root's in the sticky folder
  // could not be replaced by them).
  struct stat st {};
  for (int i = 0; i < 250 && (::lstat((sticky + "/name").constData(), &st) != 0 || st.st_uid != 65534); ++i)
    QThread::msleep(20);
  ASSERT_EQ(st.st_uid, 65534u);
  int refused = 0;
  for (int run = 0; run < 60; ++run) {
    const Result r = Run({}, {"--no-gui", path("none.V72")}, "state", [&](QProcessEnvironment& env) {
      env.insert("XDG_STATE_HOME", path("sticky/name"));
    });
    if (r.status == 4) ++refused;
    EXPECT_TRUE(r.status == 3 || r.status == 4 || r.status == 5) << r.err.toStdString();
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(QDir(path("theirs/veltrain712")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{});
  // A link another user can point anywhere is never followed.
  EXPECT_EQ(refused, 60);
}

// The simulated keypad nobody named is never a fixed name in /tmp: without a state folder of
// this user's own the loader says so and sends nothing (its lock, kept there, stops it first).
TEST_F(LoaderRun, WithoutAStateFolderTheDefaultKeypadIsRefused) {
  if (::access("/dev/hidraw0", F_OK) == 0) GTEST_SKIP() << "a real keypad might be plugged in";
  const Result r = Run({}, {"--no-gui", path("p.V72")}, "state", [](QProcessEnvironment& env) {
    env.remove("XDG_STATE_HOME");
    env.remove("HOME");
  });
  EXPECT_EQ(r.status, 4) << r.err.toStdString();
  EXPECT_EQ(r.err.toStdString(), "V72CmdLoader: There is no folder of this user for the loader's lock: neither "
                                 "XDG_STATE_HOME nor HOME is set; nothing was loaded.\n");
}

TEST_F(LoaderRun, ReportsTheKeypadDidNotTakeAreCountedAndSaid) {
  // A FIFO whose reader takes 10 reports and goes away: the rest cannot be delivered.
  const QByteArray fifo = path("reports.fifo").toLocal8Bit();
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  std::thread reader([&] {
    const int fd = ::open(fifo.constData(), O_RDONLY);
    char buf[70];
    std::size_t got = 0;
    while (got < sizeof buf) {
      const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const Result r = Run("log:" + path("reports.fifo"), {"--no-gui", path("p.V72")});
  reader.join();
  EXPECT_EQ(r.status, 6);
  EXPECT_TRUE(r.err.contains("125 of 135 reports were not delivered to the keypad")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("state/veltrain712/sent")));   // not what the keypad holds
}

// --- Checks before the download, and the record after it --------------------------------

namespace {

// Key 1 presses A and ends: A would stay down.
ProfileBytes StuckProfile() {
  std::vector<std::uint8_t> a(34, 0);
  a[0] = 0x01, a[1] = 0x40, a[32] = 0xA0;
  return ProfileBytes().action(0, a);
}

}  // namespace

TEST_F(LoaderRun, TerminalSaysTheFindingsAndGoesOnOrRefusesWhenStrict) {
  ASSERT_TRUE(StuckProfile().writeTo(path("stuck.V72")));
  const Result strict = Run("log:" + path("reports.bin"), {"--no-gui", "--strict", path("stuck.V72")});
  EXPECT_EQ(strict.status, 7);
  EXPECT_TRUE(strict.err.contains("This profile has a key that may not work as meant:\n\n"
                                  "Key 1, event 1 (A  press): A is pressed and never released; it would stay down "
                                  "on the computer\n"))
      << strict.err.toStdString();
  EXPECT_TRUE(strict.err.contains("Nothing was sent (--strict)."));
  EXPECT_EQ(fixture::readAll(path("reports.bin")), QByteArray());

  // Without --strict it is said and the download goes on; stopping it keeps no record.
  QProcess* p = Start("log:" + path("reports.bin"), {"--no-gui", path("stuck.V72")});
  for (int i = 0; i < 200 && fixture::readAll(path("reports.bin")).size() < 7; ++i) QThread::msleep(20);
  ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
  const Result stopped = Finish(p);
  EXPECT_EQ(stopped.status, 6);
  EXPECT_TRUE(stopped.err.contains("Key 1, event 1 (A  press)")) << stopped.err.toStdString();
  EXPECT_GE(fixture::readAll(path("reports.bin")).size(), 7);
  const Result last = Run({}, {"--last-sent"});
  EXPECT_EQ(last.status, 0);
  EXPECT_TRUE(last.out.startsWith("Nothing has been sent yet")) << last.out.toStdString();
}

TEST_F(LoaderRun, ACompleteDownloadIsKeptAndShownByLastSent) {
  const Result r = Run("sim:" + path("keypad.bin"), {"--no-gui", "--strict", path("p.V72")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("may not work"));   // a clean profile goes without a word

  const Result last = Run({}, {"--last-sent"});
  EXPECT_EQ(last.status, 0);
  EXPECT_TRUE(last.out.startsWith("Target: simulated keypad " + path("keypad.bin").toUtf8() + "\nSent: "))
      << last.out.toStdString();
  EXPECT_TRUE(last.out.contains("\nFrom: " + path("p.V72").toUtf8() + "\nCopy: " + path("state/veltrain712/sent/").toUtf8()));
  EXPECT_EQ(last.out.count("  Key "), 15);
  // The copy is what was sent, byte for byte: the keys of mode 0 (the profile's one macro is
  // named by none of them, and mode 1's key is not sent).
  ProfileBytes sent;
  for (int key = 0; key < 15; ++key) {
    std::vector<std::uint8_t> a(34);
    for (int i = 0; i < 34; ++i) a[i] = KeyByte(key, i);
    sent.action(key, a);
  }
  const QByteArray copyLine = last.out.mid(last.out.indexOf("Copy: ") + 6);
  // It is kept compressed: zcat gives the file.
  const QString copy = QString::fromUtf8(copyLine.left(copyLine.indexOf('\n')));
  EXPECT_TRUE(copy.endsWith(".V72.gz")) << copy.toStdString();
  EXPECT_EQ(fixture::zcat(copy), sent.qbytes());
}

TEST_F(LoaderRun, AStateFolderThatCannotBeWrittenIsSaidAndTheDownloadStillCounts) {
  // A file where the folder of the copies should be (the state folder itself holds the lock).
  ASSERT_TRUE(QDir(dir.path()).mkpath("state/veltrain712"));
  QFile blocker(path("state/veltrain712/sent"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Result r = Run("sim:" + path("keypad.bin"), {"--no-gui", path("p.V72")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.contains("The download is complete, but the copy of what was sent could not be kept in " +
                             path("state/veltrain712/sent").toLocal8Bit()))
      << r.err.toStdString();
  EXPECT_EQ(fixture::readAll(path("keypad.bin")), ExpectedMemory());
}
