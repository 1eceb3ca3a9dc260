// KeyCfgTool on an X server set to the German layout: the key that types "y" is the key left
// of X. The macro editor lists it as "Y  press" and stores the code of that position.
// Run under Xvfb (ctest starts it with xvfb-run).

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "XServerDriver.h"

// XkbGroupLock.cpp: locks the X server's keyboard group, as a user's group switch key does.
bool LockServerGroup(unsigned group);

namespace {

using namespace xserver;

bool SetServerLayout(const char* layout) {
  QProcess p;
  p.start(QStringLiteral("setxkbmap"), {"-layout", layout});
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The clipboard once it holds `want`, else what it held last.
QString WaitForClipboard(const QString& want, int ms) {
  const QDeadlineTimer deadline(ms);
  QString text;
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents();
    text = QGuiApplication::clipboard()->text();
    if (text == want) break;
    Pause(100);
  }
  return text;
}

TEST(KeyNamesX11, TheKeyThatTypesYUnderTheGermanLayout) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  ASSERT_TRUE(SetServerLayout("de")) << "setxkbmap -layout de";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("layout.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));

  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - layout\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);
  const Window editor = RecordInNewMacro(main, QStringLiteral("Keys"));
  ASSERT_FALSE(editor.id.isEmpty());
  Xdotool({"key", "y"});
  Pause(500);
  Click(editor, 83, 468);   // Stop
  Pause(300);

  // The list's first line, copied as the list shows it.
  Click(editor, 60, 54);
  Pause(200);
  Xdotool({"key", "ctrl+c"});
  EXPECT_EQ(WaitForClipboard(QStringLiteral("Y  press"), 5000).toStdString(), "Y  press");

  Click(editor, 242, 468);  // OK
  Pause(500);
  Xdotool({"windowfocus", "--sync", main.id});
  Xdotool({"key", "ctrl+s"});

  // Key 3 uses macro 0 (code 10 at byte 36) once saved; its events are those of code 26,
  // the usage of the US "Z" position.
  const qsizetype size = 24698 + 546;
  const QDeadlineTimer deadline(10000);
  QByteArray saved;
  while (!deadline.hasExpired()) {
    saved = fixture::readAll(profile);
    if (saved.size() == size && saved[36] == 10) break;
    Pause(100);
  }
  ASSERT_EQ(saved.size(), size) << "the profile was not saved with the macro";
  EXPECT_EQ(saved.mid(128 + 546 * 2, 4).toHex(' ').toStdString(), "1a 00 1a c0");
}

bool LockGroup(unsigned group) {
  const bool ok = LockServerGroup(group);
  Pause(300);
  return ok;
}

// Rec in a new macro editor, the key at the US Q position, Stop: the first line as the list
// shows it.
QString NameOfQPosition(const Window& main) {
  const Window editor = OpenMacroEditorForKey3(main);
  if (editor.id.isEmpty()) return QStringLiteral("no editor");
  Pause(300);
  Click(editor, 83, 468);   // Rec
  Pause(300);
  Xdotool({"key", "--clearmodifiers", "24"});   // by key code: the position, whatever the group
  Pause(300);
  Click(editor, 83, 468);   // Stop
  Pause(300);
  QGuiApplication::clipboard()->clear();
  Click(editor, 60, 54);
  Pause(200);
  Xdotool({"key", "ctrl+c"});
  const QDeadlineTimer deadline(5000);
  QString text;
  while (!deadline.hasExpired() && text.isEmpty()) {
    QCoreApplication::processEvents();
    text = QGuiApplication::clipboard()->text();
    Pause(100);
  }
  Click(editor, 357, 468);   // Cancel
  Pause(300);
  return text;
}

// A us,ru user: the names follow the group in effect when the editor opens, and a layout set
// while the program runs.
TEST(KeyNamesX11, TheGroupInEffectAndALayoutSetWhileRunning) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  ASSERT_TRUE(SetServerLayout("us,ru"));
  ASSERT_TRUE(LockGroup(1));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("groups.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - groups\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);

  QString line = NameOfQPosition(main);
  EXPECT_EQ(line.toStdString(), "\u0419  press");   // Й, the Russian group's key
  ASSERT_TRUE(LockGroup(0));
  line = NameOfQPosition(main);
  EXPECT_EQ(line.toStdString(), "Q  press");
  ASSERT_TRUE(SetServerLayout("fr"));
  Pause(500);
  line = NameOfQPosition(main);
  EXPECT_EQ(line.toStdString(), "A  press");
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
