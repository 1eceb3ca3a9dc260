// KeyCfgTool on a real X server driven by the keyboard alone: xdotool types, no pointer event
// is sent. A single key is set and a macro recorded (the capture left by holding Escape), the
// profile downloaded into a simulated keypad whose memory must hold both; the questions that
// guard work keep it on Enter and Escape.
// Run under Xvfb (ctest starts it with xvfb-run -noreset).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "XServerDriver.h"

namespace {

using namespace xserver;
using Bytes = std::vector<std::uint8_t>;

void Keys(const QStringList& keys) { Xdotool(QStringList{"key", "--delay", "120"} + keys); }

// Escape held for 2.5 s: the way out of a capture.
void HoldEscape() {
  Xdotool({"keydown", "Escape"});
  Pause(2500);
  Xdotool({"keyup", "Escape"});
  Pause(300);
}

QByteArray WaitForKeypad(const QString& path, int size, int ms) {
  const QDeadlineTimer deadline(ms);
  QByteArray memory;
  while (!deadline.hasExpired()) {
    memory = fixture::readAll(path);
    if (memory.size() == size && memory.mid(516, 34) != QByteArray(34, '\0')) return memory;
    Pause(200);
  }
  return memory;
}

QString Hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ')); }

TEST(KeyboardOnlyX11, ASingleKeyAndAMacroAreSetAndDownloadedWithoutAPointer) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("keys.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - keys\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Xdotool({"windowactivate", "--sync", main.id});
  Pause(800);

  // Tab reaches the tool bar's four buttons, then key 1's label; Enter opens its menu.
  Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Return"});
  Pause(400);
  Keys({"Down", "Return"});   // Single Key...
  const Window single = FindWindow("^Single Key$");
  ASSERT_FALSE(single.id.isEmpty());
  Pause(400);
  Keys({"space"});            // Rec has the focus
  Pause(300);
  Keys({"q"});
  HoldEscape();               // capture ends; the focus goes to OK
  Keys({"Return"});
  Pause(600);

  // Key 2: New Macro..., named, recorded, Escape held, OK with Enter.
  Keys({"Tab", "Return"});
  Pause(400);
  Keys({"Down", "Down", "Return"});   // New Macro...
  const Window editor = FindWindow("^Macro Editor$");
  ASSERT_FALSE(editor.id.isEmpty());
  Pause(400);
  Keys({"ctrl+a", "R", "u", "n"});
  // From the name: the event list, the macro interval, the play modes, Rec.
  Keys({"Tab", "Tab", "Tab", "Tab", "space"});
  Pause(300);
  Keys({"w"});
  HoldEscape();
  Keys({"Return"});
  Pause(800);

  // File > Import downloads; the end is said in a box that Enter closes.
  Keys({"alt+f", "i"});
  const QByteArray memory = WaitForKeypad(dir.filePath("keypad.bin"), 768, 40000);
  ASSERT_EQ(memory.size(), 768);
  const QByteArray q = memory.mid(4, 34);
  EXPECT_EQ(Hex(q.left(4)), "11 00 11 c0") << Hex(q).toStdString();
  EXPECT_EQ(static_cast<std::uint8_t>(q[32]), 0xA3);
  const QByteArray run = memory.mid(38, 34);
  // W pressed, released, nothing of Escape.
  EXPECT_EQ(static_cast<std::uint8_t>(run[0]), 23) << Hex(run).toStdString();
  EXPECT_EQ(static_cast<std::uint8_t>(run[2]), 23);
  EXPECT_EQ(static_cast<std::uint8_t>(run[3]) & 0xC0, 0xC0);
  EXPECT_EQ(static_cast<std::uint8_t>(run[4]), 0) << "more than W was recorded";
  Keys({"Return"});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
