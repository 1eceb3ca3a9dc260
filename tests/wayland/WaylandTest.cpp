// Both programs' Wayland side on a real compositor: a headless sway of the test's own
// (with-sway.sh), wtype typing through the virtual-keyboard protocol, swaymsg finding windows
// and clicking, grim taking pictures.
//
// - The display check against the compositor's socket and against sockets that are not one.
// - KeyCfgTool records a macro: the stored bytes are those of the X server test (same keys).
// - The loader's dialog shows and downloads into the simulated keypad.
// - A compositor shortcut (Super+Return, bound in sway) typed while recording reaches the
//   macro editor, not sway; after Stop it reaches sway again.
// - Key names follow the keymap of the seat's keyboard (a German one of our own), also when
//   that keyboard comes after the program started, and in the loader's question (read over
//   AT-SPI) on a French seat.
// - Capture with the compositor's key repeat (done by Qt in the client): Escape held two
//   seconds ends it, and a key held three seconds on a busy machine is one press, one release.
//
// wtype builds a keymap of its own, a keysym's key code being its place among the keysyms
// of the command line. Keysyms are listed first as lone releases so that each key gets its
// evdev code, as a real keyboard sends it.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "platform/DisplayCheck.h"
#include "BusyProcesses.h"
#include "ProfileFixture.h"
#include "RunningTool.h"
#include "ScopedEnv.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  const bool finished = p.waitForFinished(10000);
  EXPECT_TRUE(finished) << program.toStdString() << " " << args.join(' ').toStdString() << " hangs";
  if (!finished) p.kill();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                             << p.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString Swaymsg(const QStringList& args) { return RunTool(QStringLiteral("swaymsg"), args); }
// wtype's keyboard is new to the compositor on each run, and its first keystroke can be lost
// while the program takes the new keymap: a lone release of a key goes first.
void Wtype(const QStringList& args) { RunTool(QStringLiteral("wtype"), QStringList{"-p", "F13", "-s", "200"} + args); }

struct Window {
  bool found = false;
  int x = 0, y = 0;   // the client area's top left on the output
  QString pattern;    // its title
};

bool FindIn(const QJsonObject& node, const QRegularExpression& name, Window& w) {
  if (node.value("pid").toInt() > 0 && name.match(node.value("name").toString()).hasMatch()) {
    const QJsonObject rect = node.value("rect").toObject(), inner = node.value("window_rect").toObject();
    w.found = true;
    w.x = rect.value("x").toInt() + inner.value("x").toInt();
    w.y = rect.value("y").toInt() + inner.value("y").toInt();
    return true;
  }
  for (const char* kids : {"nodes", "floating_nodes"})
    for (const QJsonValue& kid : node.value(kids).toArray())
      if (FindIn(kid.toObject(), name, w)) return true;
  return false;
}

// The window whose title matches `pattern`, waiting up to 10 s for it to be mapped.
Window FindWindow(const QString& pattern) {
  const QRegularExpression name(pattern);
  Window w;
  w.pattern = pattern;
  const QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    if (FindIn(QJsonDocument::fromJson(Swaymsg({"-t", "get_tree"}).toUtf8()).object(), name, w)) {
      Pause(300);   // mapped; let it draw and take the focus
      return w;
    }
    Pause(100);
  }
  // What there is instead, for the failure message.
  const QRegularExpression names("\"name\": \"([^\"]*)\"");
  for (const QRegularExpressionMatch& m : names.globalMatch(Swaymsg({"-t", "get_tree"}))) 
    std::fprintf(stderr, "window: %s\n", qPrintable(m.captured(1)));
  if (!qEnvironmentVariableIsEmpty("V72_SCREENSHOT_DIR"))
    RunTool("grim", {QDir(qEnvironmentVariable("V72_SCREENSHOT_DIR")).filePath("failed.png")});
  return w;
}

// Clicks at x, y of the window's client area, where the window is now: sway centres a
// floating window again when it changes its size.
void Click(const Window& window, int x, int y) {
  Window w = window;
  FindIn(QJsonDocument::fromJson(Swaymsg({"-t", "get_tree"}).toUtf8()).object(), QRegularExpression(w.pattern), w);
  Swaymsg({"seat", "seat0", "cursor", "set", QString::number(w.x + x), QString::number(w.y + y)});
  Swaymsg({"seat", "seat0", "cursor", "press", "button1"});
  Swaymsg({"seat", "seat0", "cursor", "release", "button1"});
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (done()) return true;
    Pause(100);
  }
  return done();
}

Bytes Action(const Bytes& events, std::uint8_t kind, std::uint8_t interval = 0) {
  Bytes a(34, 0);
  std::copy(events.begin(), events.end(), a.begin());
  a[32] = kind;
  a[33] = interval;
  return a;
}

// Lone releases of keysyms in the order that gives each keysym of `codes` its evdev code (the
// others are CJK letters no test types).
QStringList KeymapOrder(const std::map<int, QString>& codes) {
  QStringList order;
  for (int code = 1; code <= codes.rbegin()->first; ++code) {
    const auto it = codes.find(code);
    order << "-p" << (it != codes.end() ? it->second : QStringLiteral("U%1").arg(0x4E00 + code, 0, 16));
  }
  return order;
}

// Clicks Rec, then types `keys` (wtype arguments) behind lone releases that set wtype's keymap
// (they record nothing: no key of theirs was pressed).
void RecordKeys(const Window& editor, const std::map<int, QString>& codes, const QStringList& keys) {
  Click(editor, 83, 468);   // Rec
  Pause(1000);              // the dialog takes the click and holds the shortcuts
  // The lone releases also do what Wtype's F13 does.
  RunTool(QStringLiteral("wtype"), KeymapOrder(codes) + QStringList{"-s", "200"} + keys);
  Pause(500);
}

// Where two files first differ, for a failure message.
std::string FirstDifference(const QByteArray& got, const QByteArray& want) {
  qsizetype at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "size " + std::to_string(got.size()) + " (want " + std::to_string(want.size()) + "), first difference at " +
         std::to_string(at) + ": " + got.mid(at, 16).toHex(' ').toStdString() + " (want " +
         want.mid(at, 16).toHex(' ').toStdString() + ")";
}

using testprog::RunningTool;

// KeyCfgTool with an empty profile, key 3's macro editor open, the name typed (by wtype) when
// `typeName`.
struct EditorOpen {
  explicit EditorOpen(const QString& name, bool typeName = true) : profile(dir.filePath(name + ".V72")) {
    EXPECT_TRUE(fixture::ProfileBytes().writeTo(profile));
    tool = std::make_unique<RunningTool>(dir, profile, QStringLiteral("wayland"));
    EXPECT_TRUE(tool->started);
    main = FindWindow("Veltrain 712 - " + name + "\\.V72$");
    if (!main.found) return;
    Click(main, 385, 167);   // key label 3
    Pause(500);
    // Its menu opens at the pointer: "Single Key...", "New Macro...". Clicked, not typed: the
    // popup closes when a new (virtual) keyboard appears.
    Click(main, 385 + 30, 167 + 42);
    editor = FindWindow("^Macro Editor$");
    if (editor.found && typeName) Wtype({name});
  }
  // Stop, OK, then Ctrl+S in the main window.
  void StopStoreAndSave() {
    Click(editor, 83, 468);
    Pause(200);
    Click(editor, 242, 468);
    Pause(500);
    Wtype({"-M", "ctrl", "-k", "s", "-m", "ctrl"});
  }
  QTemporaryDir dir;
  QString profile;
  std::unique_ptr<RunningTool> tool;
  Window main, editor;
};

bool Exists(const QString& path) { return QFile::exists(path); }

// A keyboard of an XKB layout plugged into the seat (wayland_virtual_keyboard); each keystroke
// has reached the compositor when Send returns.
class LayoutKeyboard {
 public:
  explicit LayoutKeyboard(const char* layout) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(V72_TEST_BIN_DIR "/wayland_virtual_keyboard"), {QString::fromLatin1(layout)});
    ready = Answered();
    // A lone release makes it the seat's keyboard, whose keymap every client then receives.
    if (ready) ready = Send("release 183");
  }
  ~LayoutKeyboard() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  bool Send(const char* command) {
    process_.write(QByteArray(command) + '\n');
    return Answered();
  }
  // Keys with Left Shift held.
  bool Shifted(const char* command) { return Send("press 42") && Send(command) && Send("release 42"); }
  bool ready = false;

 private:
  bool Answered() {
    const QDeadlineTimer deadline(5000);
    while (!process_.canReadLine() && !deadline.hasExpired()) process_.waitForReadyRead(100);
    return process_.readLine().trimmed() == "ok";
  }
  QProcess process_;
};

// Key 3's menu, then its "Single Key...": the dialog's window, not found when it never came.
Window OpenSingleKeyDialog(const Window& main) {
  Click(main, 385, 167);   // key label 3
  Pause(1000);
  Click(main, 385 + 30, 167 + 20);   // "Single Key..."
  return FindWindow("^Single Key$");
}

// Key 3's single key dialog records the key at evdev `code` and stores it with OK.
void StoreSingleKey(const Window& main, LayoutKeyboard& keyboard, int code) {
  const Window single = OpenSingleKeyDialog(main);
  ASSERT_TRUE(single.found) << "the single key dialog never appeared";
  Click(single, 54, 154);   // RECORDING
  Pause(1000);
  ASSERT_TRUE(keyboard.Send(("tap " + std::to_string(code)).c_str()));
  Pause(500);
  Click(single, 54, 154);   // Stop
  Pause(300);
  Click(single, 150, 154);   // OK
  Pause(500);
}

// Whether a window whose title matches `pattern` is there now.
bool Shown(const QString& pattern) {
  Window w;
  return FindIn(QJsonDocument::fromJson(Swaymsg({"-t", "get_tree"}).toUtf8()).object(), QRegularExpression(pattern), w);
}

// The saved profile once its size and key 3's code are `size` and `code`, else what it holds.
QByteArray SavedProfile(const QString& path, qsizetype size, char code) {
  QByteArray saved;
  WaitFor([&] {
    saved = fixture::readAll(path);
    return saved.size() == size && saved[36] == code;
  }, 10000);
  return saved;
}

// Key 3's display text as UTF-16 code units up to its terminator.
std::u16string DisplayTextOfKey3(const QByteArray& saved) {
  std::u16string text;
  for (qsizetype at = static_cast<qsizetype>(fixture::ProfileBytes::textAt(2)); at + 1 < saved.size(); at += 2) {
    const auto unit = static_cast<char16_t>(static_cast<std::uint8_t>(saved[at]) | static_cast<std::uint8_t>(saved[at + 1]) << 8);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

class OnSway : public ::testing::Test {
 protected:
  // A headless sway has no pointer: one plugged in for the whole run takes the clicks.
  static void SetUpTestSuite() {
    pointer_ = new QProcess;
    pointer_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pointer_->start(QStringLiteral(V72_TEST_BIN_DIR "/wayland_virtual_pointer"), {});
    pointer_->waitForReadyRead(5000);
  }
  static void TearDownTestSuite() {
    pointer_->closeWriteChannel();
    if (!pointer_->waitForFinished(5000)) pointer_->kill();
    delete pointer_;
  }
  static inline QProcess* pointer_ = nullptr;

  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("SWAYSOCK")) << "run under with-sway.sh";
    ASSERT_TRUE(pointer_->state() == QProcess::Running && pointer_->canReadLine())
        << "the virtual pointer did not plug in";
    marker_ = qEnvironmentVariable("V72_SWAY_MARKER");
    QFile::remove(marker_);
  }
  QString marker_;
};

TEST_F(OnSway, TheDisplayCheckConnectsOnlyToACompositorThatAnswers) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QByteArray real = qgetenv("WAYLAND_DISPLAY");
  // A socket file nobody listens on, as a compositor that died leaves behind.
  const QByteArray stale = QFile::encodeName(runtime + "/wayland-stale");
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, stale.constData(), static_cast<std::size_t>(stale.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  struct Case {
    QByteArray wayland;
    bool opens;
  };
  const Case cases[] = {
      {real, true},
      {QFile::encodeName(runtime) + '/' + real, true},   // absolute
      {"wayland-stale", false},                          // refuses
      {"wayland-77", false},                              // missing
      {"/nonexistent/wayland-0", false},                  // nowhere
      {QFile::encodeName(runtime), false},                // a folder, not a socket
  };
  for (const Case& c : cases) {
    ScopedEnv env("WAYLAND_DISPLAY", c.wayland.constData());
    ScopedEnv platform("QT_QPA_PLATFORM", "wayland");
    QString why;
    EXPECT_EQ(v72::CanOpenDisplay(why), c.opens) << c.wayland.toStdString() << ": " << why.toStdString();
    if (!c.opens) {
      EXPECT_TRUE(why.contains("Wayland")) << why.toStdString();
    }
  }
  ::unlink(stale.constData());
}

TEST_F(OnSway, RecordSaveAndDownloadAMacro) {
  EditorOpen run("Walk");
  ASSERT_TRUE(run.main.found) << "KeyCfgTool's window never appeared";
  ASSERT_TRUE(run.editor.found) << "the macro editor never appeared";
  RecordKeys(run.editor, {{17, "w"}, {30, "a"}}, {"-k", "w", "-k", "a"});
  if (!qEnvironmentVariableIsEmpty("V72_SCREENSHOT_DIR")) {
    // The editor still records; Stop comes below.
    RunTool("grim", {QDir(qEnvironmentVariable("V72_SCREENSHOT_DIR")).filePath("wayland-macro-editor-recording.png")});
  }
  run.StopStoreAndSave();

  // The X server test's bytes: W press, W release, A press, A release (last).
  const Bytes walk = Action({23, 0x00, 23, 0x80, 1, 0x00, 1, 0xC0}, 0xA0);
  fixture::ProfileBytes want(1);
  want.code(2, 10).action(2, walk).displayText(2, u"Walk").name(0, u"Walk").body(0, walk);
  EXPECT_TRUE(WaitFor([&] { return fixture::readAll(run.profile) == want.qbytes(); }, 10000))
      << "the saved profile differs: " << FirstDifference(fixture::readAll(run.profile), want.qbytes());

  if (!qEnvironmentVariableIsEmpty("V72_SCREENSHOT_DIR"))
    RunTool("grim", {QDir(qEnvironmentVariable("V72_SCREENSHOT_DIR")).filePath("wayland-main-window.png")});

  // "Loading" downloads through the loader's dialog into the simulated keypad.
  Click(run.main, 555, 402);
  QByteArray memory(768, '\0');
  for (int k = 0; k < 15; ++k) {
    const int at = k < 7 ? 4 + 34 * k : k < 14 ? 260 + 34 * (k - 7) : 516;
    const Bytes action = k == 2 ? walk : Action({}, 0xA0);
    for (int i = 0; i < 34; ++i) memory[at + i] = static_cast<char>(action[static_cast<std::size_t>(i)]);
  }
  const QString keypad = run.dir.filePath("keypad.bin");
  EXPECT_TRUE(WaitFor([&] { return fixture::readAll(keypad) == memory; }, 30000)) << "the keypad's memory differs";
}

TEST_F(OnSway, ACompositorShortcutTypedWhileRecordingReachesTheEditor) {
  // Sway's binding works: Super+Return runs it.
  Wtype({"-M", "logo", "-k", "Return", "-m", "logo"});
  ASSERT_TRUE(WaitFor([&] { return Exists(marker_); }, 5000)) << "sway's Super+Return binding never ran";
  QFile::remove(marker_);

  EditorOpen run("Keys");
  ASSERT_TRUE(run.editor.found) << "the macro editor never appeared";
  RecordKeys(run.editor, {{28, "Return"}}, {"-M", "logo", "-k", "Return", "-m", "logo"});
  EXPECT_FALSE(Exists(marker_)) << "sway took Super+Return while recording";
  run.StopStoreAndSave();

  // Enter (code 37) pressed and released (the last event): recorded by the editor.
  const Bytes keys = Action({37, 0x00, 37, 0xC0}, 0xA0);
  fixture::ProfileBytes want(1);
  want.code(2, 10).action(2, keys).displayText(2, u"Keys").name(0, u"Keys").body(0, keys);
  EXPECT_TRUE(WaitFor([&] { return fixture::readAll(run.profile) == want.qbytes(); }, 10000))
      << "the saved profile differs: " << FirstDifference(fixture::readAll(run.profile), want.qbytes());

  // Stopped: the shortcut is the compositor's again.
  Wtype({"-M", "logo", "-k", "Return", "-m", "logo"});
  EXPECT_TRUE(WaitFor([&] { return Exists(marker_); }, 5000)) << "the shortcut stayed held after Stop";
}

TEST_F(OnSway, TheSingleKeyDialogHoldsTheShortcutsUntilCancel) {
  QTemporaryDir dir;
  const QString profile = dir.filePath("One.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile, QStringLiteral("wayland"));
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - One\\.V72$");
  ASSERT_TRUE(main.found) << "KeyCfgTool's window never appeared";
  const Window single = OpenSingleKeyDialog(main);
  ASSERT_TRUE(single.found) << "the single key dialog never appeared";
  Click(single, 54, 154);   // RECORDING
  Pause(1000);
  Wtype({"-M", "logo", "-k", "Return", "-m", "logo"});
  Pause(500);
  EXPECT_FALSE(Exists(marker_)) << "sway took Super+Return while the single key dialog captured";
  Click(single, 246, 154);   // CANCEL
  Pause(500);
  Wtype({"-M", "logo", "-k", "Return", "-m", "logo"});
  EXPECT_TRUE(WaitFor([&] { return Exists(marker_); }, 5000)) << "the shortcut stayed held after CANCEL";
}

// The X server key hook test's keys, with their evdev codes: a chord, keys that would act on
// the dialog, Print Screen (recorded by its release alone), keypad Enter, an extended key.
TEST_F(OnSway, TheKeysOfTheX11TestGiveTheSameBytes) {
  EditorOpen run("Chord");
  ASSERT_TRUE(run.editor.found) << "the macro editor never appeared";
  const std::map<int, QString> codes = {{29, "Control_L"}, {30, "a"}, {48, "b"}, {28, "Return"}, {1, "Escape"},
                                        {99, "Print"}, {96, "KP_Enter"}, {106, "Right"}};
  RecordKeys(run.editor, codes,
             {"-P", "Control_L", "-P", "a", "-p", "Control_L", "-p", "a", "-k", "b", "-k", "Return", "-k", "Escape",
              "-k", "Print", "-k", "KP_Enter", "-k", "Right"});
  run.StopStoreAndSave();

  // Codes and press/release as the X server test has them; the delays are the machine's.
  const Bytes want = {99, 0x00, 1, 0x00, 99, 0x80, 1, 0x80, 2, 0x00, 2, 0x80, 37, 0x00, 37, 0x80,
                      38, 0x00, 38, 0x80, 67, 0x80, 85, 0x00, 85, 0x80, 76, 0x00, 76, 0x80};
  QByteArray action;
  EXPECT_TRUE(WaitFor([&] {
    const QByteArray saved = fixture::readAll(run.profile);
    action = saved.mid(128 + 546 * 2, 32);
    return saved.size() == 24698 + 546 && saved[36] == 10;
  }, 10000)) << "the profile was not saved with the macro";
  Bytes got;
  for (qsizetype i = 0; i < action.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(action[i]);
    got.push_back(i % 2 ? static_cast<std::uint8_t>(b & 0x80) : b);
  }
  got.resize(want.size());
  EXPECT_EQ(got, want) << action.toHex(' ').toStdString();
}

TEST_F(OnSway, TheLoadersDialogShowsAndDownloads) {
  QTemporaryDir dir;
  const QString profile = dir.filePath("load.V72");
  const Bytes walk = Action({23, 0x00, 23, 0x80, 1, 0x00, 1, 0xC0}, 0xA0);
  fixture::ProfileBytes bytes(1);
  bytes.code(2, 10).action(2, walk).displayText(2, u"Walk").name(0, u"Walk").body(0, walk);
  ASSERT_TRUE(bytes.writeTo(profile));

  QProcess loader;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("V72_KEYPAD", "sim:" + dir.filePath("keypad.bin"));
  env.insert("HOME", dir.path());
  env.insert("XDG_STATE_HOME", dir.filePath("state"));
  env.insert("QT_QPA_PLATFORM", "wayland");
  loader.setProcessEnvironment(env);
  loader.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), {profile});
  ASSERT_TRUE(loader.waitForStarted(10000));

  // Its dialog is a window of the compositor while it downloads.
  const qint64 pid = loader.processId();
  const std::function<bool(const QJsonObject&)> shown = [&](const QJsonObject& node) {
    if (node.value("pid").toInteger() == pid && node.value("visible").toBool()) return true;
    for (const char* kids : {"nodes", "floating_nodes"})
      for (const QJsonValue& kid : node.value(kids).toArray())
        if (shown(kid.toObject())) return true;
    return false;
  };
  EXPECT_TRUE(WaitFor([&] {
    return loader.state() == QProcess::Running &&
           shown(QJsonDocument::fromJson(Swaymsg({"-t", "get_tree"}).toUtf8()).object());
  }, 10000)) << "the loader's dialog never appeared";

  ASSERT_TRUE(loader.waitForFinished(30000)) << "the loader hangs";
  EXPECT_EQ(loader.exitCode(), 0) << loader.readAllStandardError().toStdString();
  QByteArray memory(768, '\0');
  for (int k = 0; k < 15; ++k) {
    const int at = k < 7 ? 4 + 34 * k : k < 14 ? 260 + 34 * (k - 7) : 516;
    const Bytes action = k == 2 ? walk : Action({}, 0xA0);
    for (int i = 0; i < 34; ++i) memory[at + i] = static_cast<char>(action[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(fixture::readAll(dir.filePath("keypad.bin")).toHex(' ').toStdString(), memory.toHex(' ').toStdString());
}

// The X server test's key: under the German layout the key left of X types "y". It is stored
// by its place (code 26, the US "Z" position) and named "Y".
TEST_F(OnSway, TheKeyThatTypesYUnderTheGermanLayout) {
  LayoutKeyboard german("de");
  ASSERT_TRUE(german.ready) << "the German keyboard did not plug in";
  EditorOpen run("Keys", false);   // no wtype: its keymap would become the seat's
  ASSERT_TRUE(run.editor.found) << "the macro editor never appeared";
  // "Keys" typed on the German keyboard: its "y" is the key at evdev 44.
  ASSERT_TRUE(german.Shifted("tap 37") && german.Send("tap 18") && german.Send("tap 44") && german.Send("tap 31"));
  Click(run.editor, 83, 468);   // Rec
  Pause(1000);
  ASSERT_TRUE(german.Send("tap 44"));
  Pause(500);
  Click(run.editor, 83, 468);   // Stop
  Pause(300);
  if (!qEnvironmentVariableIsEmpty("V72_SCREENSHOT_DIR")) {
    RunTool("grim", {QDir(qEnvironmentVariable("V72_SCREENSHOT_DIR")).filePath("wayland-macro-editor-layout-de.png")});
  }
  Click(run.editor, 242, 468);   // OK
  Pause(1000);
  // The macro's key stored again as a single key, under the name the dialog proposes.
  StoreSingleKey(run.main, german, 44);
  ASSERT_TRUE(german.Send("press 29") && german.Send("tap 31") && german.Send("release 29"));   // Ctrl+S

  const QByteArray saved = SavedProfile(run.profile, 24698 + 546, 1);
  ASSERT_EQ(saved.size(), 24698 + 546) << "the profile was not saved with the macro and the single key";
  const qsizetype body = 24698 + 512;
  EXPECT_EQ(saved.mid(body, 4).toHex(' ').toStdString(), "1a 00 1a c0");
  EXPECT_EQ(saved.mid(128 + 546 * 2, 1).toHex().toStdString(), "1a");
  EXPECT_EQ(DisplayTextOfKey3(saved), u"Y");
}

// Names chosen before a German keyboard came give way to the keymap the compositor sends for it.
TEST_F(OnSway, AKeyboardThatComesAfterStartNamesTheKeys) {
  auto us = std::make_unique<LayoutKeyboard>("us");
  ASSERT_TRUE(us->ready) << "the US keyboard did not plug in";
  QTemporaryDir dir;
  const QString profile = dir.filePath("Later.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile, QStringLiteral("wayland"));
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - Later\\.V72$");
  ASSERT_TRUE(main.found) << "KeyCfgTool's window never appeared";
  // Names are chosen while the US keyboard is the seat's.
  StoreSingleKey(main, *us, 44);

  LayoutKeyboard german("de");
  ASSERT_TRUE(german.ready) << "the German keyboard did not plug in";
  us.reset();
  StoreSingleKey(main, german, 44);
  ASSERT_TRUE(german.Send("press 29") && german.Send("tap 31") && german.Send("release 29"));   // Ctrl+S

  const QByteArray saved = SavedProfile(profile, 24698, 1);
  ASSERT_EQ(saved.size(), 24698) << "the profile was not saved";
  EXPECT_EQ(saved.mid(128 + 546 * 2, 1).toHex().toStdString(), "1a");
  EXPECT_EQ(DisplayTextOfKey3(saved), u"Y");
}

// A us,ru user: names follow the group in effect when the single key dialog records.
TEST_F(OnSway, TheGroupInEffectNamesTheKeys) {
  LayoutKeyboard keyboard("us,ru");
  ASSERT_TRUE(keyboard.ready) << "the us,ru keyboard did not plug in";
  QTemporaryDir dir;
  const QString profile = dir.filePath("Groups.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile, QStringLiteral("wayland"));
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - Groups\\.V72$");
  ASSERT_TRUE(main.found) << "KeyCfgTool's window never appeared";
  for (const auto& [group, name] : {std::pair{1, u"\u0419"}, std::pair{0, u"Q"}}) {
    ASSERT_TRUE(keyboard.Send(("group " + std::to_string(group)).c_str()));
    StoreSingleKey(main, keyboard, 16);   // the US Q position
    ASSERT_TRUE(keyboard.Send("group 0"));
    ASSERT_TRUE(keyboard.Send("press 29") && keyboard.Send("tap 31") && keyboard.Send("release 29"));   // Ctrl+S
    const QByteArray saved = SavedProfile(profile, 24698, 1);
    ASSERT_EQ(saved.size(), 24698) << "the profile was not saved";
    EXPECT_EQ(saved.mid(128 + 546 * 2, 1).toHex().toStdString(), "11");   // code 17, the Q position
    EXPECT_EQ(DisplayTextOfKey3(saved), std::u16string(name)) << "group " << group;
    QFile::remove(profile);
  }
}

// A French keyboard alone on the seat names the keys at the first opening, before any Rec; the
// Mute key is said and cannot replace the key caught before it.
TEST_F(OnSway, AFrenchSeatAtFirstSightAndMuteSaid) {
  LayoutKeyboard french("fr");
  ASSERT_TRUE(french.ready) << "the French keyboard did not plug in";
  QTemporaryDir dir;
  const QString profile = dir.filePath("First.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile, QStringLiteral("wayland"));
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - First\\.V72$");
  ASSERT_TRUE(main.found) << "KeyCfgTool's window never appeared";

  const Window single = OpenSingleKeyDialog(main);
  ASSERT_TRUE(single.found) << "the single key dialog never appeared";
  Click(single, 54, 154);   // Rec
  Pause(1000);
  ASSERT_TRUE(french.Send("tap 16"));   // the French A, at the US Q position
  Pause(300);
  ASSERT_TRUE(french.Send("tap 113"));   // Mute: said, and A is no longer offered
  Pause(500);
  if (!qEnvironmentVariableIsEmpty("V72_SCREENSHOT_DIR"))
    RunTool("grim", {QDir(qEnvironmentVariable("V72_SCREENSHOT_DIR")).filePath("wayland-single-key-mute.png")});
  Click(single, 54, 154);   // Stop
  Pause(300);
  Click(single, 150, 154);   // OK: off, nothing stored
  Pause(300);
  Click(single, 54, 154);   // Rec
  Pause(1000);
  ASSERT_TRUE(french.Send("tap 16"));
  Pause(300);
  Click(single, 54, 154);   // Stop
  Pause(300);
  Click(single, 150, 154);   // OK
  Pause(500);
  ASSERT_TRUE(french.Send("press 29") && french.Send("tap 31") && french.Send("release 29"));   // Ctrl+S
  const QByteArray saved = SavedProfile(profile, 24698, 1);
  ASSERT_EQ(saved.size(), 24698) << "the profile was not saved";
  EXPECT_EQ(saved.mid(128 + 546 * 2, 4).toHex(' ').toStdString(), "11 00 11 c0");
  EXPECT_EQ(DisplayTextOfKey3(saved), u"A");
}

// Escape held two seconds ends a single key capture: the dialog stays with the key caught, and
// Enter, no longer captured, presses OK, which has the focus.
TEST_F(OnSway, EscapeHeldEndsASingleKeyCaptureAndEnterStoresTheKey) {
  LayoutKeyboard us("us");
  ASSERT_TRUE(us.ready) << "the US keyboard did not plug in";
  QTemporaryDir dir;
  const QString profile = dir.filePath("Out.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile, QStringLiteral("wayland"));
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - Out\\.V72$");
  ASSERT_TRUE(main.found) << "KeyCfgTool's window never appeared";
  const Window single = OpenSingleKeyDialog(main);
  ASSERT_TRUE(single.found) << "the single key dialog never appeared";
  Click(single, 54, 154);   // RECORDING
  Pause(1000);
  ASSERT_TRUE(us.Send("tap 16"));   // Q
  Pause(300);
  ASSERT_TRUE(us.Send("press 1"));   // Escape, repeating after the compositor's delay
  Pause(2600);
  ASSERT_TRUE(us.Send("release 1"));
  Pause(600);
  ASSERT_TRUE(Shown("^Single Key$")) << "the held Escape closed the dialog and lost the key";
  ASSERT_TRUE(us.Send("tap 28"));   // Enter on OK
  Pause(600);
  EXPECT_FALSE(Shown("^Single Key$")) << "Enter was still captured";
  ASSERT_TRUE(us.Send("press 29") && us.Send("tap 31") && us.Send("release 29"));   // Ctrl+S
  const QByteArray saved = SavedProfile(profile, 24698, 1);
  ASSERT_EQ(saved.size(), 24698) << "the profile was not saved";
  EXPECT_EQ(saved.mid(128 + 546 * 2, 4).toHex(' ').toStdString(), "11 00 11 c0");
  EXPECT_EQ(DisplayTextOfKey3(saved), u"Q");
}

// W held three times for three seconds while four busy processes share the cores: Qt repeats
// it in the client as release/press pairs, which the recording never shows. Escape held ends
// the recording, unrecorded; Enter then presses OK.
TEST_F(OnSway, AKeyHeldForThreeSecondsOnABusyMachineIsOnePressAndOneRelease) {
  LayoutKeyboard us("us");
  ASSERT_TRUE(us.ready) << "the US keyboard did not plug in";
  EditorOpen run("Hold", false);   // no wtype: its keymap would become the seat's
  ASSERT_TRUE(run.editor.found) << "the macro editor never appeared";
  ASSERT_TRUE(us.Shifted("tap 35") && us.Send("tap 24") && us.Send("tap 38") && us.Send("tap 32"));   // "Hold"
  Click(run.editor, 83, 468);   // Rec
  Pause(1000);
  {
    const testprog::BusyProcesses busy;
    ASSERT_EQ(busy.Running(), 4);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(us.Send("press 17"));
      Pause(3000);
      ASSERT_TRUE(us.Send("release 17"));
      Pause(300);
    }
  }
  ASSERT_TRUE(us.Send("press 1"));
  Pause(2600);
  ASSERT_TRUE(us.Send("release 1"));
  Pause(600);
  ASSERT_TRUE(us.Send("tap 28"));   // Enter on OK
  Pause(800);
  EXPECT_FALSE(Shown("^Macro Editor$")) << "Escape held did not end the recording, or Enter was captured";
  ASSERT_TRUE(us.Send("press 29") && us.Send("tap 31") && us.Send("release 29"));   // Ctrl+S

  const QByteArray saved = SavedProfile(run.profile, 24698 + 546, 10);
  ASSERT_EQ(saved.size(), 24698 + 546) << "the profile was not saved with the macro";
  const QByteArray action = saved.mid(128 + 546 * 2, 34);
  std::string events;
  for (int i = 0; i < 16; ++i) {
    const auto code = static_cast<std::uint8_t>(action[2 * i]);
    const auto flags = static_cast<std::uint8_t>(action[2 * i + 1]);
    if (code == 0 && flags == 0) break;
    events += (code == 23 ? "W" : "code " + std::to_string(code)) + ((flags & 0x80) ? "^" : "v") + " ";
  }
  EXPECT_EQ(events, "Wv W^ Wv W^ Wv W^ ") << action.toHex(' ').toStdString();
}

// The loader's dialog names keys with the compositor's keymap, not the system's: on a French
// seat the key at the US Q position is "A" in what the checks find, even where the system's
// layout (XKB_DEFAULT_LAYOUT) is Russian. The question's words are read as a screen reader
// reads them (AT-SPI on a session bus of the test's own).
TEST_F(OnSway, TheLoadersDialogNamesKeysWithTheSeatsKeymap) {
  if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() ||
      QProcess::execute("/usr/bin/python3", {"-c", "import pyatspi"}) != 0)
    GTEST_SKIP() << "dbus-run-session or python3-pyatspi is missing (scripts/deps.sh installs them)";
  LayoutKeyboard french("fr");
  ASSERT_TRUE(french.ready) << "the French keyboard did not plug in";
  QTemporaryDir dir;
  const QString profile = dir.filePath("stuck.V72");
  const Bytes stuck = Action({17, 0x00}, 0xA0);   // pressed at the US Q position, never released
  fixture::ProfileBytes bytes(1);
  bytes.code(2, 10).action(2, stuck).displayText(2, u"Stuck").name(0, u"Stuck").body(0, stuck);
  ASSERT_TRUE(bytes.writeTo(profile));

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("V72_KEYPAD", "sim:" + dir.filePath("keypad.bin"));
  env.insert("HOME", dir.path());
  env.insert("XDG_STATE_HOME", dir.filePath("state"));
  env.insert("QT_QPA_PLATFORM", "wayland");
  env.insert("XKB_DEFAULT_LAYOUT", "ru");
  env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  env.insert("QT_ACCESSIBILITY", "1");
  env.insert("NO_AT_BRIDGE", "0");
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The loader and the reader on one private session bus; the loader's status is the run's.
  run.start("dbus-run-session",
            {"--", "bash", "-c", "\"$1\" \"$2\" & pid=$!; /usr/bin/python3 \"$3\" \"$pid\" 'never released'; wait \"$pid\"",
             "run", QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), profile, QStringLiteral(V72_WAYLAND_TEST_DIR "/atspi_text.py")});
  ASSERT_TRUE(run.waitForStarted(10000));
  QByteArray said;
  EXPECT_TRUE(WaitFor([&] {
    run.waitForReadyRead(200);
    said += run.readAllStandardOutput();
    return said.contains("never released") || run.state() != QProcess::Running;
  }, 30000)) << "the question was never read";
  EXPECT_TRUE(said.contains("A is pressed and never released")) << said.toStdString();
  EXPECT_FALSE(said.contains("Q is pressed")) << said.toStdString();
  if (!qEnvironmentVariableIsEmpty("V72_SCREENSHOT_DIR"))
    RunTool("grim", {QDir(qEnvironmentVariable("V72_SCREENSHOT_DIR")).filePath("wayland-loader-french-seat.png")});

  ASSERT_TRUE(french.Send("tap 1"));   // Escape: Cancel, nothing sent
  ASSERT_TRUE(run.waitForFinished(15000)) << "the loader hangs";
  EXPECT_NE(run.exitCode(), 0) << "Escape did not cancel the download";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
