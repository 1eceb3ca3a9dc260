// Capture through a real X server: xdotool types through XTEST while a window holds the
// keyboard grab, so the keys take the server's own path (keymap, native scan codes, auto-repeat
// detection, timestamps) into the key hook, the evdev table and the recorder.
// Run under Xvfb (ctest starts it with xvfb-run) on the xcb platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <iostream>
#include <string>
#include <vector>

#include "CaptureForm.h"
#include "macro/CaptureState.h"
#include "keyhook/KeyHook.h"
#include "keyhook/KeyHookEvent.h"
#include "macro/Recorder.h"

using namespace v72;

namespace {

using Form = CaptureForm;

// Types `keys` with xdotool (no pause between keystrokes) and waits for it.
void Xdotool(const QStringList& keys) {
  QProcess p;
  p.start("xdotool", QStringList{"key", "--delay", "0"} + keys);
  ASSERT_TRUE(p.waitForFinished(20000)) << "xdotool did not finish";
  ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class KeyHookX11 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run on an X server (xvfb-run)";
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.edit->setFocus();
  }
  void TearDown() override { hook.RemoveKeyHook(); }

  // Records what xdotool types; returns once `lines` list lines have come.
  void Record(const QStringList& keys, std::size_t lines) {
    StartRecording(state);
    ASSERT_TRUE(hook.InstallKeyHook(&handler, &form));
    EXPECT_EQ(QWidget::keyboardGrabber(), &form);
    Xdotool(keys);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.EventList.LineCount() >= lines; }, 20000))
        << "got " << state.EventList.LineCount() << " lines";
    QTest::qWait(200);   // anything more would show up now
    hook.RemoveKeyHook();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    StopRecording(state);
  }

  Form form;
  CaptureState state;
  std::vector<std::uint32_t> ticks;   // the server's time of each posted keystroke
  KeyHookTarget handler{[this](const KeyHookEvent& e) {
    ticks.push_back(e.tick);
    HandleKeyHookEvent(state, e.virtualKey, e.flags, e.tick);
  }};
  KeyHook hook;
};

TEST_F(KeyHookX11, ChordAndSequenceAreRecordedExactly) {
  QSignalSpy clicked(form.ok, &QPushButton::clicked);
  // Ctrl+A as a chord, then keys that would act on the dialog, Print Screen (reported by its
  // release alone) and an extended key.
  Record({"ctrl+a", "b", "Return", "Escape", "Print", "KP_Enter", "Right"}, 29);

  // xdotool lets go of a chord's keys in the order it pressed them. The delays come to 0
  // unless the machine stalls xdotool; either way they are the server's times between keys.
  EventArea want = {99, 0x00, 1, 0x00, 99, 0x80, 1, 0x80,   // Left Ctrl, A
                          2,  0x00, 2, 0x80,                      // B
                          37, 0x00, 37, 0x80,                     // Enter
                          38, 0x00, 38, 0x80,                     // Escape
                          67, 0x80,                               // Print Screen
                          85, 0x00, 85, 0x80,                     // Num Enter
                          76, 0x00, 76, 0x80};                    // Right
  ASSERT_EQ(ticks.size(), 15u);
  for (std::size_t i = 0; i + 1 < ticks.size(); ++i) want[2 * i + 1] |= RecordedDelayTenths(ticks[i], ticks[i + 1]);
  EXPECT_EQ(state.EventList.Events(), want);
  const std::vector<std::u16string> events = {
      u"Left Ctrl  press", u"A  press",     u"Left Ctrl  release", u"A  release",        u"B  press",
      u"B  release",       u"Enter  press", u"Enter  release",    u"Esc  press",          u"Esc  release",
      u"Prnt Scrn  release", u"Num Enter  press", u"Num Enter  release", u"Right  press", u"Right  release"};
  ASSERT_EQ(state.EventList.LineCount(), 2 * events.size());
  for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(state.EventList.Lines()[2 * i], events[i]) << i;

  // Enter and Escape were recorded, not acted on.
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.edit->text(), "");
}

TEST_F(KeyHookX11, AKeyHeldDownGivesOnePressAndOneRelease) {
  int repeats = 0;
  KeyHookTarget counting([&](const KeyHookEvent& e) {
    if ((e.flags & 0xC0000000u) == 0x40000000u) ++repeats;
    HandleKeyHookEvent(state, e.virtualKey, e.flags, e.tick);
  });
  StartRecording(state);
  ASSERT_TRUE(hook.InstallKeyHook(&counting, &form));
  QProcess p;
  p.start("xdotool", {"keydown", "w", "sleep", "1", "keyup", "w"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return state.EventList.LineCount() >= 3; }, 20000));
  QTest::qWait(200);
  hook.RemoveKeyHook();
  StopRecording(state);
  RecordProperty("repeats", repeats);
  const EventArea& e = state.EventList.Events();
  ASSERT_EQ(state.EventList.LineCount(), 4u);
  EXPECT_EQ(e[0], 23);
  EXPECT_EQ(e[2], 23);
  EXPECT_EQ(e[3], 0x80);
  // The delay is the server's time between the two: about a second, never the repeats'.
  EXPECT_GE(e[1], 5);
  EXPECT_LE(e[1], 63);
  std::cout << "server auto-repeats during the hold: " << repeats << ", delay " << int(e[1]) << " tenths\n";
}

TEST_F(KeyHookX11, SingleKeyCaptureTakesTheLastKeyPressed) {
  state.CaptureTarget = CaptureTargetSingleKey;
  ClearSingleKey(state);
  ASSERT_TRUE(hook.InstallKeyHook(&handler, &form));
  Xdotool({"shift+F5"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return state.LastKeyEvent.code == 59; }, 20000));
  QTest::qWait(200);
  hook.RemoveKeyHook();
  EXPECT_EQ(SingleKeyLabel(state), u"F5");
  EXPECT_EQ((std::vector<std::uint8_t>(state.SingleKeyEvents.begin(), state.SingleKeyEvents.begin() + 4)),
            (std::vector<std::uint8_t>{59, 0x00, 59, 0x80}));
}

}  // namespace

// The application comes first: the fixtures hold widgets.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
