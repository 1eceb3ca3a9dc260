// The real KeyCfgTool on an X server: Shift+A then b recorded in the macro editor shows as a
// Shift bar over the bars of A and B, Try lights the bar it plays and writes "Ab" into the
// preview, and no key reaches the X server meanwhile: a second client watches every key event
// the server handles (XInput2 raw events on the root window) and holds a window of its own.
// Run under Xvfb (ctest starts it with xvfb-run).

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "XServerDriver.h"

// KeyWatcher.cpp: a second X client counting the key events the server handles, from any
// source (XInput2 raw events on the root window), and those that reach its own window.
struct KeyCounts {
  int raw = 0;
  int atWindow = 0;
};
bool StartKeyWatcher();
KeyCounts KeysSeen();        // since the last reset
void ResetKeysSeen();

namespace {

using namespace xserver;

// The timeline's place in the editor and its colours (popskin.ini's [timeline]).
const QRect TimelineRect(400, 44, 350, 300);
const QRgb KeyBar = qRgb(0x22, 0xc8, 0xff);
const QRgb ModifierBar = qRgb(0xb4, 0x8c, 0xff);
const QRgb TriedBar = qRgb(0xff, 0xd3, 0x4d);


QImage Grab(const Window& w, const QRect& r) {
  return QGuiApplication::primaryScreen()->grabWindow(0, w.x + r.x(), w.y + r.y(), r.width(), r.height()).toImage();
}

// Bars of `colour`: runs of it along the middle of each band of rows that holds it.
int CountBars(const QImage& image, QRgb colour) {
  int bars = 0;
  int y = 0;
  while (y < image.height()) {
    auto rowHas = [&](int row) {
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, row) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
      return false;
    };
    if (!rowHas(y)) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < image.height() && rowHas(y)) ++y;
    const int middle = (top + y) / 2;
    bool in = false;
    for (int x = 0; x < image.width(); ++x) {
      const bool on = (image.pixel(x, middle) & 0xFFFFFF) == (colour & 0xFFFFFF);
      if (on && !in) ++bars;
      in = on;
    }
  }
  return bars;
}

bool Shows(const QImage& image, QRgb colour) { return CountBars(image, colour) > 0; }

TEST(TryX11, ShiftAThenBTypesAbInThePreviewAndNoKeyLeavesTheProgram) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run on an X server (xvfb-run)";
  {
    QProcess p;
    p.start(QStringLiteral("setxkbmap"), {"-layout", "us"});
    ASSERT_TRUE(p.waitForFinished(10000) && p.exitCode() == 0) << "setxkbmap -layout us";
  }
  ASSERT_TRUE(StartKeyWatcher()) << "XInput2 on the X server";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString profile = dir.filePath("try.V72");
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(profile));
  RunningTool tool(dir, profile);
  ASSERT_TRUE(tool.started);
  const Window main = FindWindow("Veltrain 712 - try\\.V72$");
  ASSERT_FALSE(main.id.isEmpty());
  Pause(500);

  const Window editor = RecordInNewMacro(main, QStringLiteral("Ab"));
  ASSERT_FALSE(editor.id.isEmpty());
  Xdotool({"keydown", "shift", "sleep", "0.2", "keydown", "a", "sleep", "0.3", "keyup", "a", "sleep", "0.2",
           "keyup", "shift", "sleep", "0.3", "keydown", "b", "sleep", "0.2", "keyup", "b"});
  Pause(300);
  Click(editor, 83, 468);   // Stop
  Pause(500);
  EXPECT_GT(KeysSeen().raw, 0) << "the watcher sees the keys typed while recording";

  // Shift's bar over the bars of A and B.
  const QImage timeline = Grab(editor, TimelineRect);
  EXPECT_EQ(CountBars(timeline, KeyBar), 2) << "A and B";
  EXPECT_EQ(CountBars(timeline, ModifierBar), 1) << "Shift";
  EXPECT_FALSE(Shows(timeline, TriedBar));

  ResetKeysSeen();
  Click(editor, 450, 468);   // Try
  // A bar lights while it plays (about 1.2 s), and goes out at the end.
  bool lit = false;
  const QDeadlineTimer deadline(8000);
  while (!deadline.hasExpired()) {
    const bool now = Shows(Grab(editor, TimelineRect), TriedBar);
    lit = lit || now;
    if (lit && !now) break;
    Pause(30);
  }
  EXPECT_TRUE(lit) << "the bar being tried is highlighted";
  EXPECT_FALSE(Shows(Grab(editor, TimelineRect), TriedBar)) << "the try ended";
  const KeyCounts during = KeysSeen();
  EXPECT_EQ(during.raw, 0) << "no key event reached the X server during the try";
  EXPECT_EQ(during.atWindow, 0) << "no key event reached another client's window";

  // The preview, copied as it shows: a click puts the keyboard in it.
  QGuiApplication::clipboard()->clear();
  Click(editor, 575, 397);
  Pause(200);
  Xdotool({"key", "ctrl+a", "ctrl+c"});
  const QDeadlineTimer copied(5000);
  QString text;
  while (!copied.hasExpired() && text.isEmpty()) {
    QCoreApplication::processEvents();
    text = QGuiApplication::clipboard()->text();
    Pause(100);
  }
  EXPECT_EQ(text.toStdString(), "Ab");
  Click(editor, 357, 468);   // Cancel
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
