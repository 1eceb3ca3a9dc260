// KeyCfgTool end to end on a real X server: xdotool opens key 3's menu, records a macro in the
// editor through the key hook, stores it, saves; the file must hold exactly the expected bytes.
// Then "Loading" downloads into a simulated keypad whose memory must hold the key actions.
// The questions that guard work keep it on Enter: DELETE's in the macro manager, and the
// Loading dialog's after Escape. The keyboard alone sets a key, records a macro and downloads.
// Run under Xvfb (ctest starts it with xvfb-run, auto-repeat after 250 ms, every 33 ms).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "BusyProcesses.h"
#include "ProfileFixture.h"
#include "XServerDriver.h"

namespace {

using namespace xserver;
using Bytes = std::vector<std::uint8_t>;

bool WaitForBytes(const QString& path, const QByteArray& want, int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (fixture::readAll(path) == want) return true;
    Pause(100);
  }
  return false;
}

Bytes Action(const Bytes& events, std::uint8_t kind, std::uint8_t interval = 0) {
  Bytes a(34, 0);
  for (std::size_t i = 0; i < events.size(); ++i) a[i] = events[i];
  a[32] = kind;
  a[33] = interval;
  return a;
}

// The recording editor's Stop, then OK, then Ctrl+S in the main window.
void StopStoreAndSave(const Window& editor, const Window& main) {
  Click(editor, 83, 468);   // Stop
  Pause(200);
  Click(editor, 242, 468);  // OK
  Pause(500);
  Xdotool({"windowfocus", "--sync", main.id});
  Xdotool({"key", "ctrl+s"});
}

TEST(KeyCfgToolX11, RecordSaveAndDownloadAMacro) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("start.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  const QString keypad = dir.filePath("keypad.bin");

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);

  const Window main = FindWindow("Veltrain 712 - start\\.V72$");
  Pause(500);
  const Window editor = RecordInNewMacro(main, QStringLiteral("Walk"));
  ASSERT_FALSE(editor.id.isEmpty());
  Xdotool({"key", "--delay", "0", "w", "a"});
  Pause(500);
  StopStoreAndSave(editor, main);

  // W press, W release, A press, A release (last), each less than 0.1 s before the next.
  const Bytes walk = Action({23, 0x00, 23, 0x80, 1, 0x00, 1, 0xC0}, 0xA0);
  fixture::ProfileBytes want(1);
  want.code(2, 10).action(2, walk).displayText(2, u"Walk").name(0, u"Walk").body(0, walk);
  EXPECT_TRUE(WaitForBytes(profile, want.qbytes(), 10000)) << "the saved profile differs";
  const QByteArray saved = fixture::readAll(profile);
  if (saved.size() > 128 + 546 * 2 + 34) {
    EXPECT_EQ(saved.mid(128 + 546 * 2, 34).toHex(' ').toStdString(),
              QByteArray(reinterpret_cast<const char*>(walk.data()), 34).toHex(' ').toStdString());
  }

  // "Loading": the 15 keys of mode 0 at 4 + 34k (keys 0..6), 260 + 34(k-7) (keys 7..13), 516.
  Click(main, 555, 402);
  QByteArray memory(768, '\0');
  for (int k = 0; k < 15; ++k) {
    const int at = k < 7 ? 4 + 34 * k : k < 14 ? 260 + 34 * (k - 7) : 516;
    const Bytes action = k == 2 ? walk : Action({}, 0xA0);
    for (int i = 0; i < 34; ++i) memory[at + i] = static_cast<char>(action[static_cast<std::size_t>(i)]);
  }
  EXPECT_TRUE(WaitForBytes(keypad, memory, 30000)) << "the keypad's memory differs";
}

// A key held for 3 s: the X server repeats it as release/press pairs with one time stamp,
// which Qt does not always recognise. The recording must hold one press and one release per
// hold, however busy the machine is: four busy processes share its cores.
TEST(KeyCfgToolX11, AKeyHeldForThreeSecondsIsOnePressAndOneRelease) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("hold.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);

  const Window main = FindWindow("Veltrain 712 - hold\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);
  const Window editor = RecordInNewMacro(main, QStringLiteral("Hold"));
  ASSERT_FALSE(editor.id.isEmpty());
  {
    const testprog::BusyProcesses busy;
    ASSERT_EQ(busy.Running(), 4);
    constexpr int Holds = 3;
    for (int i = 0; i < Holds; ++i) {
      Xdotool({"keydown", "w"});
      Pause(3000);
      Xdotool({"keyup", "w"});
      Pause(300);
    }
  }
  StopStoreAndSave(editor, main);

  // The file names the macro once it is saved: key 3 uses macro 0 (code 10 at byte 36).
  const qsizetype size = 24698 + 546;
  const QDeadlineTimer deadline(10000);
  QByteArray saved;
  while (!deadline.hasExpired()) {
    saved = fixture::readAll(profile);
    if (saved.size() == size && saved[36] == 10) break;
    Pause(100);
  }
  ASSERT_EQ(saved.size(), size) << "the profile was not saved with the macro";
  const QByteArray action = saved.mid(128 + 546 * 2, 34);
  // W pressed and released three times; each press waits about 3 s, each release 0.3 s.
  std::string events;
  for (int i = 0; i < 16; ++i) {
    const auto code = static_cast<std::uint8_t>(action[2 * i]);
    const auto flags = static_cast<std::uint8_t>(action[2 * i + 1]);
    if (code == 0 && flags == 0) break;
    events += (code == 23 ? "W" : "code " + std::to_string(code)) + ((flags & 0x80) ? "^" : "v") + " ";
  }
  EXPECT_EQ(events, "Wv W^ Wv W^ Wv W^ ") << action.toHex(' ').toStdString();
}

// Whether a visible window's name matches `pattern` now, without waiting for one.
bool WindowShown(const QString& pattern) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", pattern});
  return p.waitForFinished(10000) && p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

// The macro manager's DELETE asks; Enter on the question keeps the macro, so the profile stays
// unmodified and a save leaves the file as it was.
TEST(KeyCfgToolX11, EnterOnTheDeleteQuestionKeepsTheMacro) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("keep.V72");
  const Bytes walk = Action({23, 0x00, 23, 0xC0}, 0xA0);
  ASSERT_TRUE(fixture::ProfileBytes(1).name(0, u"Walk").body(0, walk).writeTo(profile));
  const QByteArray before = fixture::readAll(profile);

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - keep\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);
  Xdotool({"windowfocus", "--sync", main.id});
  Xdotool({"key", "--delay", "150", "alt+a", "Down", "Return"});   // Macro > Edit Macros
  const Window manager = FindWindow("^Macro Manager$");
  ASSERT_FALSE(manager.id.isEmpty());
  Pause(400);
  Click(manager, 80, 58);    // the macro, under the filter
  Pause(200);
  Click(manager, 330, 92);   // DELETE
  const Window question = FindWindow("^Warning$");
  ASSERT_FALSE(question.id.isEmpty());
  Pause(300);
  Xdotool({"windowfocus", "--sync", question.id});
  Xdotool({"key", "Return"});
  Pause(500);
  EXPECT_FALSE(WindowShown("^Warning$")) << "the question is still open";
  Click(manager, 330, 287);   // CLOSE
  Pause(500);
  EXPECT_FALSE(Xdotool({"getwindowname", main.id}).endsWith('*')) << "the profile was changed";
  Xdotool({"windowfocus", "--sync", main.id});
  Xdotool({"key", "ctrl+s"});
  Pause(1000);
  EXPECT_TRUE(fixture::readAll(profile) == before) << "the macro is gone from the file";
}

// Escape in the Loading dialog asks before stopping; Enter on the question goes on, and the
// whole profile reaches the keypad with no stopped-download warning after it.
TEST(KeyCfgToolX11, EscapeInTheLoadingDialogAsksAndEnterGoesOn) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("load.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  const QString keypad = dir.filePath("keypad.bin");

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - load\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);
  Click(main, 555, 402);   // Loading: 135 reports, 70 ms apart
  const Window loading = FindWindow("^Loading$");
  ASSERT_FALSE(loading.id.isEmpty());
  Pause(800);
  Xdotool({"windowfocus", "--sync", loading.id});
  Xdotool({"key", "Escape"});
  const Window question = FindWindow("^Warning$");
  ASSERT_FALSE(question.id.isEmpty());
  EXPECT_TRUE(WindowShown("^Loading$")) << "Escape closed the dialog instead of asking";
  Pause(300);
  Xdotool({"windowfocus", "--sync", question.id});
  Xdotool({"key", "Return"});

  QByteArray memory(768, '\0');
  for (int k = 0; k < 15; ++k) {
    const int at = k < 7 ? 4 + 34 * k : k < 14 ? 260 + 34 * (k - 7) : 516;
    memory[at + 32] = static_cast<char>(0xA0);
  }
  EXPECT_TRUE(WaitForBytes(keypad, memory, 20000)) << "the download did not go on to the end";
  Pause(500);
  EXPECT_FALSE(WindowShown("^Warning$")) << "the download was reported stopped";
}

// Escape held two seconds ends a single key capture; its repeats while it is still held, and
// its release, never reach the dialog as Escape: the dialog stays with the key captured.
TEST(KeyCfgToolX11, EscapeHeldToEndASingleKeyCaptureKeepsTheDialog) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("single.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - single\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);
  Click(main, 385, 167);   // key 3's label: the key menu
  Pause(300);
  Xdotool({"key", "--delay", "50", "Down", "Return"});   // Single Key...
  const Window single = FindWindow("^Single Key$");
  ASSERT_FALSE(single.id.isEmpty());
  Pause(400);
  Xdotool({"windowfocus", "--sync", single.id});
  Xdotool({"key", "space"});   // Rec has the focus
  Pause(300);
  Xdotool({"key", "q"});
  Xdotool({"keydown", "Escape"});
  Pause(2800);   // past the way out, with the key repeating
  Xdotool({"keyup", "Escape"});
  Pause(600);
  EXPECT_TRUE(WindowShown("^Single Key$")) << "the held Escape closed the dialog and lost the key";
}

// The keyboard alone, with no pointer event at all: key 1 gets the single key Q, key 3 a new
// macro, and Loading sends both to the keypad. Escape held two seconds ends each capture;
// Enter presses the focused button. Dialogs get the focus as a window manager would give it.
TEST(KeyCfgToolX11, TheKeyboardAloneSetsAKeyRecordsAMacroAndDownloads) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("keys.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  const QString keypad = dir.filePath("keypad.bin");

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - keys\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);
  const auto focus = [](const Window& w) { Xdotool({"windowfocus", "--sync", w.id}); };
  const auto holdEscape = [] {
    Xdotool({"keydown", "Escape"});
    Pause(2600);   // past the way out, with the key repeating
    Xdotool({"keyup", "Escape"});
    Pause(500);
  };

  // Key 1 has the focus: its menu, Single Key... (current), the dialog's Rec (focused).
  focus(main);
  Xdotool({"key", "Return"});
  Pause(400);
  Xdotool({"key", "Return"});
  const Window single = FindWindow("^Single Key$");
  ASSERT_FALSE(single.id.isEmpty());
  Pause(400);
  focus(single);
  Xdotool({"key", "space"});
  Pause(300);
  Xdotool({"key", "q"});
  Pause(300);
  holdEscape();
  Xdotool({"key", "Return"});   // OK has the focus after the capture
  Pause(600);
  ASSERT_FALSE(WindowShown("^Single Key$")) << "Enter on OK left the dialog open";

  // Key 3: New Macro..., a name, Shift+Tab back to Rec, two keys, Escape held, Enter on OK.
  focus(main);
  Xdotool({"key", "--delay", "150", "Tab", "Tab", "Return", "Down", "Return"});
  const Window editor = FindWindow("^Macro Editor$");
  ASSERT_FALSE(editor.id.isEmpty());
  Pause(400);
  focus(editor);
  Xdotool({"type", "--delay", "30", "Walk"});
  Xdotool({"key", "--delay", "100", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
  Pause(500);
  Xdotool({"key", "--delay", "0", "w", "a"});
  Pause(500);
  holdEscape();
  Xdotool({"key", "Return"});
  Pause(600);
  ASSERT_FALSE(WindowShown("^Macro Editor$")) << "Enter on OK left the editor open";

  // From key 3, twelve keys and then Loading.
  focus(main);
  QStringList tabs(13, QStringLiteral("Tab"));
  Xdotool(QStringList{"key", "--delay", "60"} + tabs + QStringList{"Return"});

  const Bytes q = Action({0x11, 0x00, 0x11, 0xC0}, 0xA3);
  const Bytes walk = Action({23, 0x00, 23, 0x80, 1, 0x00, 1, 0xC0}, 0xA0);
  QByteArray memory(768, '\0');
  for (int k = 0; k < 15; ++k) {
    const int at = k < 7 ? 4 + 34 * k : k < 14 ? 260 + 34 * (k - 7) : 516;
    const Bytes action = k == 0 ? q : k == 2 ? walk : Action({}, 0xA0);
    for (int i = 0; i < 34; ++i) memory[at + i] = static_cast<char>(action[static_cast<std::size_t>(i)]);
  }
  const bool same = WaitForBytes(keypad, memory, 30000);
  EXPECT_TRUE(same) << "the keypad's memory differs:\n"
                    << fixture::readAll(keypad).toHex(' ').toStdString() << "\nwanted\n"
                    << memory.toHex(' ').toStdString();
}

// By keyboard alone: a new macro recorded, Escape held to stop it and Escape once more. The
// editor asks before dropping the take and Enter keeps it; OK stores it. Ctrl+Z in the main
// window gives key 3 back its assignment and label and the caption its state; Ctrl+Shift+Z
// brings the macro back. Each state is saved and compared byte for byte.
TEST(KeyCfgToolX11, EscapeAfterARecordingAsksAndUndoRestoresTheKey) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("undo.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  const QByteArray start = fixture::readAll(profile);

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - undo\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);
  const auto focus = [](const Window& w) { Xdotool({"windowfocus", "--sync", w.id}); };
  focus(main);
  Xdotool({"key", "--delay", "150", "Tab", "Tab", "Return", "Down", "Return"});   // key 3: New Macro...
  const Window editor = FindWindow("^Macro Editor$");
  ASSERT_FALSE(editor.id.isEmpty());
  Pause(400);
  focus(editor);
  Xdotool({"type", "--delay", "30", "Abc"});
  Xdotool({"key", "--delay", "100", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
  Pause(500);
  Xdotool({"key", "--delay", "0", "a", "b", "c"});
  Pause(500);
  Xdotool({"keydown", "Escape"});
  Pause(2600);   // past the way out
  Xdotool({"keyup", "Escape"});
  Pause(500);
  Xdotool({"key", "Escape"});   // once more: the question, not the end of the work
  const Window question = FindWindow("^Warning$");
  ASSERT_FALSE(question.id.isEmpty()) << "Escape closed the editor without asking";
  EXPECT_TRUE(WindowShown("^Macro Editor$"));
  Pause(300);
  focus(question);
  Xdotool({"key", "Return"});   // the default keeps editing
  Pause(500);
  EXPECT_FALSE(WindowShown("^Warning$"));
  ASSERT_TRUE(WindowShown("^Macro Editor$")) << "the default answer dropped the take";
  focus(editor);
  Xdotool({"key", "Return"});   // OK still has the focus
  Pause(600);
  ASSERT_FALSE(WindowShown("^Macro Editor$")) << "OK did not store the take";
  EXPECT_TRUE(Xdotool({"getwindowname", main.id}).endsWith('*'));

  focus(main);
  Xdotool({"key", "ctrl+z"});
  Pause(400);
  EXPECT_FALSE(Xdotool({"getwindowname", main.id}).endsWith('*')) << "undo left the mark";
  Xdotool({"key", "ctrl+s"});
  EXPECT_TRUE(WaitForBytes(profile, start, 10000)) << "undo did not restore key 3";

  Xdotool({"key", "ctrl+shift+z"});
  Pause(400);
  EXPECT_TRUE(Xdotool({"getwindowname", main.id}).endsWith('*')) << "redo did not mark the profile";
  Xdotool({"key", "ctrl+s"});
  Pause(1500);
  const QByteArray saved = fixture::readAll(profile);
  ASSERT_EQ(saved.size(), fixture::ProfileBytes(1).qbytes().size()) << "one macro in the library";
  // Key 3 holds A, B, C pressed and released, the last marked last, named "Abc", code 10.
  const QByteArray key3 = saved.mid(128 + 546 * 2, 34);
  const std::uint8_t codes[] = {1, 1, 2, 2, 3, 3};
  for (int e = 0; e < 6; ++e) {
    EXPECT_EQ(static_cast<std::uint8_t>(key3[2 * e]), codes[e]) << e;
    EXPECT_EQ(static_cast<std::uint8_t>(key3[2 * e + 1]) & 0xC0, e % 2 ? (e == 5 ? 0xC0 : 0x80) : 0x00) << e;
  }
  EXPECT_EQ(static_cast<std::uint8_t>(saved[32 + 4]), 10);
  EXPECT_EQ(saved.mid(128 + 546 * 2 + 34, 8), QByteArray("A\0b\0c\0\0\0", 8));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
