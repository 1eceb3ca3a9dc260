// The key hook on the offscreen platform: key events built with the native scan codes an
// X server gives (evdev + 8), sent through the application as the platform would.

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QApplication>
#include <QDialog>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "CaptureForm.h"
#include "macro/CaptureState.h"
#include "keyhook/KeyHook.h"
#include "keyhook/KeyHookEvent.h"
#include "macro/Recorder.h"
#include "TestApplication.h"

using namespace v72;

namespace {

using Posted = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;   // virtual key, flags, tick

using Form = CaptureForm;

class KeyHookTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    form = std::make_unique<Form>();
    form->show();
    form->activateWindow();
    form->edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    target = std::make_unique<KeyHookTarget>([this](const KeyHookEvent& e) {
      posted.emplace_back(e.virtualKey, e.flags, e.tick);
    });
  }
  void TearDown() override { hook.RemoveKeyHook(); }

  // Sends a key event the way the platform delivers it: to the window's focus widget.
  void Key(QEvent::Type type, std::uint16_t evdev, bool repeat = false, quint64 timestamp = 1000,
           const QString& text = {}) {
    QKeyEvent e(type, Qt::Key_unknown, Qt::NoModifier, evdev + 8u, 0, 0, text, repeat);
    e.setTimestamp(timestamp);
    QApplication::sendEvent(form->edit, &e);
  }
  void Press(std::uint16_t evdev, quint64 t = 1000, bool repeat = false) { Key(QEvent::KeyPress, evdev, repeat, t); }
  void Release(std::uint16_t evdev, quint64 t = 1000, bool repeat = false) {
    Key(QEvent::KeyRelease, evdev, repeat, t);
  }

  std::unique_ptr<Form> form;
  std::unique_ptr<KeyHookTarget> target;
  std::vector<Posted> posted;
  KeyHook hook;
};

TEST_F(KeyHookTest, PostsEveryKeystrokeInOrderAndNoWidgetSeesIt) {
  QSignalSpy clicked(form->ok, &QPushButton::clicked);
  ASSERT_TRUE(hook.InstallKeyHook(target.get(), form.get()));
  EXPECT_TRUE(hook.Installed());

  Press(KEY_A, 100);
  Press(KEY_A, 600, true);
  Release(KEY_A, 633, true);   // some servers pair each repeat with a release
  Press(KEY_A, 633, true);
  Release(KEY_A, 700);
  Press(KEY_ENTER, 800);
  Release(KEY_ENTER, 850);
  Press(KEY_ESC, 900);
  Release(KEY_ESC, 950);
  Press(KEY_SYSRQ, 1000);      // Print Screen: only its release is reported
  Release(KEY_SYSRQ, 1050);
  Press(KEY_KPENTER, 1100);
  Release(KEY_RIGHTCTRL, 1200);
  Key(QEvent::KeyPress, 0);    // no native scan code: swallowed, not posted
  Key(QEvent::KeyPress, KEY_B, false, 1300, "b");
  QCoreApplication::processEvents();

  const std::vector<Posted> want = {
      {'A', 0x001E0001u, 100},     {'A', 0x401E0001u, 600},     {'A', 0x401E0001u, 633},
      {'A', 0xC01E0001u, 700},     {0x0D, 0x001C0001u, 800},    {0x0D, 0xC01C0001u, 850},
      {0x1B, 0x00010001u, 900},    {0x1B, 0xC0010001u, 950},    {44, 0xC1370001u, 1050},
      {0x0D, 0x011C0001u, 1100},   {0x11, 0xC11D0001u, 1200},   {'B', 0x00300001u, 1300}};
  EXPECT_EQ(posted, want);
  EXPECT_EQ(form->edit->text(), "");
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

// Keys without a set-1 scan code are posted by name, with virtual key and scan code 0.
TEST_F(KeyHookTest, KeysTheKeypadCannotSendArePostedByName) {
  std::vector<QString> names;
  KeyHookTarget named([&](const KeyHookEvent& e) {
    posted.emplace_back(e.virtualKey, e.flags, e.tick);
    names.push_back(e.foreignName);
  });
  ASSERT_TRUE(hook.InstallKeyHook(&named, form.get()));
  const auto send = [this](QEvent::Type type, int qtKey, std::uint16_t evdev, quint64 t) {
    QKeyEvent e(type, qtKey, Qt::NoModifier, evdev + 8u, 0, 0);
    e.setTimestamp(t);
    QApplication::sendEvent(form->edit, &e);
  };
  send(QEvent::KeyPress, Qt::Key_VolumeMute, KEY_MUTE, 100);
  send(QEvent::KeyRelease, Qt::Key_VolumeMute, KEY_MUTE, 150);
  send(QEvent::KeyPress, Qt::Key_Calculator, KEY_CALC, 200);
  send(QEvent::KeyPress, Qt::Key_unknown, KEY_PROG3, 300);
  send(QEvent::KeyPress, Qt::Key_A, KEY_A, 400);
  QCoreApplication::processEvents();
  const std::vector<Posted> want = {{0, 0x00000001u, 100}, {0, 0xC0000001u, 150}, {0, 0x00000001u, 200},
                                    {0, 0x00000001u, 300}, {'A', 0x001E0001u, 400}};
  EXPECT_EQ(posted, want);
  EXPECT_EQ(names, (std::vector<QString>{"Volume Mute", "Volume Mute", "Calculator",
                                         QStringLiteral("Key %1").arg(KEY_PROG3), QString()}));
}

TEST_F(KeyHookTest, RecordedThroughTheHandlerTheBytesAreThoseOfTheKeys) {
  CaptureState state;
  KeyHookTarget handler([&state](const KeyHookEvent& e) { HandleKeyHookEvent(state, e.virtualKey, e.flags, e.tick); });
  StartRecording(state);
  ASSERT_TRUE(hook.InstallKeyHook(&handler, form.get()));
  Press(KEY_LEFTCTRL, 5000);
  Press(KEY_C, 5230);
  Press(KEY_C, 5600, true);
  Release(KEY_C, 5650);
  Release(KEY_LEFTCTRL, 5700);
  Release(KEY_SYSRQ, 9000);
  QCoreApplication::processEvents();
  hook.RemoveKeyHook();
  StopRecording(state);
  const EventArea want = {99, 2, 3, 4, 3, 0x80, 99, 0x80 | 33, 67, 0x80};
  EXPECT_EQ(state.EventList.Events(), want);
  EXPECT_EQ(state.EventList.Lines(),
            (std::vector<std::u16string>{u"Left Ctrl  press", u"0.2", u"C  press", u"0.4", u"C  release", u"0.0",
                                         u"Left Ctrl  release", u"3.3", u"Prnt Scrn  release", u"0.0"}));
}

TEST_F(KeyHookTest, ShortcutsAndMnemonicsDoNotFireWhileCapturing) {
  QShortcut shortcut(QKeySequence("Ctrl+S"), form.get());
  QSignalSpy fired(&shortcut, &QShortcut::activated);
  QSignalSpy clicked(form->ok, &QPushButton::clicked);
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

  // Without a capture both work, so the check below means something.
  QTest::keyClick(form->edit, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(fired.count(), 1);

  ASSERT_TRUE(hook.InstallKeyHook(target.get(), form.get()));
  QTest::keyClick(form->edit, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(form->edit, Qt::Key_O, Qt::AltModifier);
  QTest::keyClick(form->edit, Qt::Key_Return);
  QTest::keyClick(form->edit, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(fired.count(), 1);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_TRUE(form->isVisible());

  hook.RemoveKeyHook();
  QTest::keyClick(form->edit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fired.count(), 2);
}

TEST_F(KeyHookTest, InputMethodsAreOffOnlyWhileCapturing) {
  auto imEnabled = [this] {
    QInputMethodQueryEvent q(Qt::ImEnabled);
    QApplication::sendEvent(form->edit, &q);
    return q.value(Qt::ImEnabled).toBool();
  };
  EXPECT_TRUE(imEnabled());
  ASSERT_TRUE(hook.InstallKeyHook(target.get()));
  EXPECT_FALSE(imEnabled());
  hook.RemoveKeyHook();
  EXPECT_TRUE(imEnabled());
}

TEST_F(KeyHookTest, AfterRemovalKeysReachTheWidgetsAgain) {
  ASSERT_TRUE(hook.InstallKeyHook(target.get()));
  hook.RemoveKeyHook();
  EXPECT_FALSE(hook.Installed());
  hook.RemoveKeyHook();   // nothing to remove: harmless
  Key(QEvent::KeyPress, KEY_X, false, 1000, "x");
  QCoreApplication::processEvents();
  EXPECT_EQ(form->edit->text(), "x");
  EXPECT_TRUE(posted.empty());
}

TEST_F(KeyHookTest, OneCaptureAtATimeAndOnlyWithATarget) {
  EXPECT_FALSE(hook.InstallKeyHook(nullptr));
  EXPECT_FALSE(hook.Installed());
  ASSERT_TRUE(hook.InstallKeyHook(target.get()));
  KeyHookTarget other([](const KeyHookEvent&) { ADD_FAILURE() << "second target got a keystroke"; });
  EXPECT_FALSE(hook.InstallKeyHook(&other));
  Press(KEY_A);
  QCoreApplication::processEvents();
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(KeyHookTest, EventsWithoutTimestampTakeTheTickSource) {
  hook.SetTickSource([] { return 0xFFFFFFF0u; });
  ASSERT_TRUE(hook.InstallKeyHook(target.get()));
  Press(KEY_A, 0);
  Release(KEY_A, 42);
  QCoreApplication::processEvents();
  EXPECT_EQ(posted, (std::vector<Posted>{{'A', 0x001E0001u, 0xFFFFFFF0u}, {'A', 0xC01E0001u, 42}}));
}

TEST_F(KeyHookTest, ATargetGoneDuringCaptureLosesTheKeysButNothingBreaks) {
  ASSERT_TRUE(hook.InstallKeyHook(target.get(), form.get()));
  target.reset();
  Press(KEY_A);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->edit->text(), "");
  form.reset();   // the grabbing window goes too
  hook.RemoveKeyHook();
  EXPECT_FALSE(hook.Installed());
}

// A server that repeats by presses alone (detectable auto-repeat) flags none of them: a press
// of a key that is down is a repeat all the same, and only the real release ends it.
TEST_F(KeyHookTest, APressOfAKeyThatIsDownIsARepeatHoweverFlagged) {
  ASSERT_TRUE(hook.InstallKeyHook(target.get(), form.get()));
  Press(KEY_W, 100);
  Press(KEY_W, 600);
  Press(KEY_W, 633);
  Release(KEY_W, 3000);
  Press(KEY_W, 3100);   // pressed again: a new press
  Release(KEY_W, 3200);
  QCoreApplication::processEvents();
  EXPECT_EQ(posted, (std::vector<Posted>{{'W', 0x00110001u, 100},
                                         {'W', 0x40110001u, 600},
                                         {'W', 0x40110001u, 633},
                                         {'W', 0xC0110001u, 3000},
                                         {'W', 0x00110001u, 3100},
                                         {'W', 0xC0110001u, 3200}}));
}

// Escape held alone is the way out by keyboard: the target is told, with the time Escape went
// down, and Escape is posted as no keystroke. Its repeats and release, after the capture
// ended, reach no control: the dialog neither closes nor types.
class WayOutTarget : public QObject {
 public:
  bool event(QEvent* e) override {
    if (const auto* k = KeyHookEvent::From(e)) {
      posted.emplace_back(k->virtualKey, k->flags, k->tick);
      return true;
    }
    if (const auto* w = CaptureWayOutEvent::From(e)) {
      wayOuts.push_back(w->tick);
      if (onWayOut) onWayOut();
      return true;
    }
    return QObject::event(e);
  }
  std::vector<Posted> posted;
  std::vector<std::uint32_t> wayOuts;
  std::function<void()> onWayOut;
};

TEST_F(KeyHookTest, EscapeHeldAloneEndsTheCaptureAndIsNotPosted) {
  WayOutTarget out;
  out.onWayOut = [this] { hook.RemoveKeyHook(); };   // as the dialogs stop
  hook.SetWayOutHold(std::chrono::milliseconds(200));
  ASSERT_TRUE(hook.InstallKeyHook(&out, form.get()));
  Press(KEY_A, 100);
  Release(KEY_A, 200);
  Press(KEY_ESC, 300);
  Press(KEY_ESC, 800, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !out.wayOuts.empty(); }, 3000));
  EXPECT_EQ(out.wayOuts, std::vector<std::uint32_t>{300});
  EXPECT_FALSE(hook.Installed());
  // Escape still held, then let go: nothing reaches the dialog.
  Press(KEY_ESC, 2000, true);
  Release(KEY_ESC, 2100);
  QCoreApplication::processEvents();
  EXPECT_EQ(out.posted, (std::vector<Posted>{{'A', 0x001E0001u, 100}, {'A', 0xC01E0001u, 200}}));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // Then keys reach the widgets again.
  Key(QEvent::KeyPress, KEY_X, false, 2200, "x");
  EXPECT_EQ(form->edit->text(), "x");
}

// Escape let go sooner, or joined by another key, is an ordinary key at its own time.
TEST_F(KeyHookTest, EscapeLetGoSoonerOrWithAnotherKeyIsRecordedAsAnyKey) {
  WayOutTarget out;
  hook.SetWayOutHold(std::chrono::milliseconds(300));
  ASSERT_TRUE(hook.InstallKeyHook(&out, form.get()));
  Press(KEY_ESC, 100);
  Release(KEY_ESC, 150);
  Press(KEY_ESC, 200);
  Press(KEY_A, 250);
  Release(KEY_A, 260);
  Release(KEY_ESC, 270);
  QTest::qWait(600);
  EXPECT_TRUE(out.wayOuts.empty());
  EXPECT_EQ(out.posted, (std::vector<Posted>{{0x1B, 0x00010001u, 100},
                                             {0x1B, 0xC0010001u, 150},
                                             {0x1B, 0x00010001u, 200},
                                             {'A', 0x001E0001u, 250},
                                             {'A', 0xC01E0001u, 260},
                                             {0x1B, 0xC0010001u, 270}}));
  // Still down when the capture ends by other means (Stop clicked): the target gets it first.
  Press(KEY_ESC, 400);
  hook.RemoveKeyHook();
  ASSERT_EQ(out.posted.size(), 7u);
  EXPECT_EQ(out.posted.back(), (Posted{0x1B, 0x00010001u, 400}));
}

// Now, in the keystrokes' time: the last keystroke's tick and the time since it came.
TEST_F(KeyHookTest, NowFollowsTheLastKeystrokesClock) {
  ASSERT_TRUE(hook.InstallKeyHook(target.get(), form.get()));
  Press(KEY_A, 5000);
  QTest::qWait(300);
  const std::uint32_t now = hook.NowTick();
  EXPECT_GE(now, 5250u);
  EXPECT_LT(now, 7000u);
}

}  // namespace
