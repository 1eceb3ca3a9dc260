// The macro editor's timeline and Try, offscreen: the timeline follows the list both ways, a
// drag on a bar's end changes exactly one delay in 0.1 s steps and the list shows it, and Try
// types the macro into the preview in the program's layout, highlights the bar it plays and
// stops on Stop or Escape. Macros are built byte by byte.

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include "forms/MacroTimelineView.h"
#include "forms/TRecDlg.h"
#include "keycfg/KeyCfgState.h"
#include "macro/TryPlayer.h"
#include "macro/XkbKeyNames.h"
#include "MainTestDoubles.h"
#include "RecordingPrompt.h"
#include "TestApplication.h"

using namespace v72;

namespace {

constexpr std::uint8_t A = 1, B = 2, Two = 28, LShift = 100;
constexpr std::uint8_t Up = 0x80, Last = 0x40;

KeyAction Action(const std::vector<std::uint8_t>& events, std::uint8_t kind = PlayOnce, std::uint8_t interval = 0) {
  KeyAction a{};
  for (std::size_t i = 0; i < events.size(); ++i) a[i] = events[i];
  a[KindByte] = kind;
  a[IntervalByte] = interval;
  return a;
}

class Timeline : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  // The editor opened on key 1's macro.
  void Open(const KeyAction& action) {
    if (rec.isVisible()) rec.reject();
    state.Profile.CurrentKey = 0;
    state.Profile.Profile.keySlots[0].action = action;
    state.Profile.Profile.AssignCode[0] = AssignNormal;
    state.MacroEditPurpose = EditForCurrentKey;
    rec.show();
    view = rec.findChild<MacroTimelineView*>(QStringLiteral("TimelineView"));
    list = rec.findChild<QListWidget*>(QStringLiteral("TntListBox1"));
    preview = rec.findChild<QTextEdit*>(QStringLiteral("TryPreview"));
    tryButton = rec.findChild<QPushButton*>(QStringLiteral("TntBitBtnTry"));
    ASSERT_TRUE(view && list && preview && tryButton);
  }
  void TearDown() override {
    if (rec.isVisible()) rec.reject();
  }

  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
  }
  // A drag from `from` by `dx` pixels, in steps as a hand moves.
  void Drag(QPointF from, double dx) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) Mouse(QEvent::MouseMove, from + QPointF(dx * i / 4, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::NoButton);
  }
  bool WaitUntilTried(int ms = 5000) {
    const QDeadlineTimer deadline(ms);
    while (rec.Trying() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !rec.Trying();
  }
  EventArea Events() const { return state.Capture.EventList.Events(); }

  KeyCfgState state;
  CountingWindow window{state};
  RecordingPrompt prompt;
  TRecDlg rec{state, window, prompt};
  MacroTimelineView* view = nullptr;
  QListWidget* list = nullptr;
  QTextEdit* preview = nullptr;
  QPushButton* tryButton = nullptr;
};

TEST_F(Timeline, FollowsTheListBothWays) {
  // A held 0.0-0.4; Left Shift 0.2-0.9; B 0.7-0.8.
  Open(Action({A, 2, LShift, 2, A, Up | 3, B, 1, B, Up | 1, LShift, Up | Last}));
  const MacroTimeline& t = view->Timeline();
  ASSERT_EQ(t.bars.size(), 3u);
  EXPECT_EQ(t.rows.front().name, u"Left Shift") << "modifiers on top";
  EXPECT_EQ(view->accessibleName(), "Timeline");
  EXPECT_EQ(view->accessibleDescription(), "A held 0.4 s from 0.0 s; Left Shift held 0.7 s from 0.2 s; B held 0.1 s from 0.7 s");

  // List to timeline: an event line, and a delay line, highlight their event's bar.
  const std::pair<int, std::size_t> lines[] = {{0, 0}, {2, 1}, {5, 0}, {6, 2}, {11, 1}};
  for (const auto& [line, bar] : lines) {
    list->setCurrentRow(line);
    EXPECT_EQ(view->SelectedBar(), bar) << line;
  }
  list->clearSelection();
  EXPECT_EQ(view->SelectedBar(), std::nullopt);

  // Timeline to list: a click on a bar's middle selects its press.
  for (std::size_t bar : {2u, 1u, 0u}) {
    QTest::mouseClick(view, Qt::LeftButton, {}, view->BarRect(bar).center().toPoint());
    EXPECT_EQ(list->currentRow(), t.LineOfBar(bar)) << bar;
    EXPECT_EQ(view->SelectedBar(), bar);
  }
  EXPECT_EQ(Events(), (EventArea{A, 2, LShift, 2, A, Up | 3, B, 1, B, Up | 1, LShift, Up | Last})) << "a click changes nothing";

  // The play mode's interval shows after the last event, and says so.
  rec.findChild<QRadioButton*>(QStringLiteral("TntRadioButton2"))->setChecked(true);
  rec.findChild<QDoubleSpinBox*>(QStringLiteral("bsSkinSpinEdit2"))->setValue(1.5);
  EXPECT_TRUE(view->Timeline().repeats);
  EXPECT_EQ(view->Timeline().interval, 15);
  EXPECT_TRUE(view->accessibleDescription().endsWith("; plays again after 1.5 s"));
}

TEST_F(Timeline, DraggingABarsEndChangesExactlyOneDelayInTenthsAndTheListShowsIt) {
  Open(Action({A, 2, LShift, 2, A, Up | 3, B, 1, B, Up | 1, LShift, Up | Last}));
  const EventArea before = Events();
  const double tenth = view->PixelsPerTenth();
  ASSERT_GT(tenth, 4.0) << "a tenth wide enough to drag by";
  int dragsChanged = 0;
  int finished = 0;
  QObject::connect(view, &MacroTimelineView::DelayDragged, [&](int, int) { ++dragsChanged; });
  QObject::connect(view, &MacroTimelineView::DragFinished, [&] { ++finished; });

  // A's end three tenths later: the delay after Left Shift's press, 0.2 -> 0.5, alone.
  const QRectF a = view->BarRect(0);
  Drag(QPointF(a.right(), a.center().y()), 3 * tenth + 1);
  EventArea expected = before;
  expected[3] = 5;
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(list->item(3)->text(), "0.5");
  EXPECT_EQ(list->currentRow(), 3) << "the list selects the delay that changed";
  auto* spin = rec.findChild<QDoubleSpinBox*>(QStringLiteral("bsSkinSpinEdit1"));
  EXPECT_TRUE(spin->isEnabled());
  EXPECT_DOUBLE_EQ(spin->value(), 0.5);
  EXPECT_EQ(view->SelectedBar(), 0u) << "the dragged bar stays highlighted";
  EXPECT_EQ(view->Timeline().bars[0].length, 7);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dragsChanged, 3) << "one change a tenth";

  // Left Shift's start earlier than the macro's start stops at 0.0; its release bits stay.
  const QRectF shift = view->BarRect(1);
  Drag(QPointF(shift.left(), shift.center().y()), -10 * tenth);
  expected[1] = 0;
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(list->item(1)->text(), "0.0");

  // The last release's end far right stops at 6.3; the last-event bit stays.
  const QRectF shiftNow = view->BarRect(1);
  Drag(QPointF(shiftNow.right(), shiftNow.center().y()), 200 * tenth);
  expected[9] = Up | 63;
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(list->item(9)->text(), "6.3");

  // A's start is the macro's start: nothing to change.
  const EventArea now = Events();
  const QRectF aNow = view->BarRect(0);
  Drag(QPointF(aNow.left(), aNow.center().y()), 5 * tenth);
  EXPECT_EQ(Events(), now);
}

TEST_F(Timeline, TheSpinEditAndADragShareOneWayToChangeADelay) {
  Open(Action({A, 2, A, Up | Last}));
  list->setCurrentRow(1);
  rec.findChild<QDoubleSpinBox*>(QStringLiteral("bsSkinSpinEdit1"))->setValue(1.2);
  EXPECT_EQ(view->Timeline().bars[0].length, 12) << "the timeline follows the spin edit";
  rec.ChangeDelay(1, 0.7);
  EXPECT_EQ(list->item(1)->text(), "0.7");
  EXPECT_EQ(Events()[1], 7);
  EXPECT_EQ(view->Timeline().bars[0].length, 7);
}

TEST_F(Timeline, TryTypesShiftAThenBAsAb) {
  state.KeyNames = ChooseKeyNames(KeyNamesOfLayout({"evdev", "pc105", "us", "", ""}));
  Open(Action({LShift, 0, A, 1, A, Up, LShift, Up | 1, B, 1, B, Up | Last}));
  EXPECT_EQ(tryButton->text(), "Try");
  tryButton->click();
  EXPECT_EQ(tryButton->text(), "Stop");
  ASSERT_TRUE(WaitUntilTried());
  EXPECT_EQ(preview->toPlainText(), "Ab");
  EXPECT_EQ(tryButton->text(), "Try");
  EXPECT_EQ(view->PlayingBar(), std::nullopt) << "no bar lit after the end";
  // Every event played, in order, never before it was due.
  const TryPlayer* player = rec.Player();
  ASSERT_EQ(player->Stamps().size(), 6u);
  for (std::size_t i = 0; i < player->Stamps().size(); ++i)
    EXPECT_GE(player->Stamps()[i] + 0.001, static_cast<double>(player->Steps()[i].dueMs)) << i;
  EXPECT_EQ(Events(), (EventArea{LShift, 0, A, 1, A, Up, LShift, Up | 1, B, 1, B, Up | Last})) << "Try changes nothing";
}

TEST_F(Timeline, TryTypesInTheProgramsLayout) {
  struct Case {
    const char* layout;
    std::vector<std::uint8_t> events;
    const char* typed;
  };
  const Case cases[] = {
      {"us", {LShift, 0, Two, 0, Two, Up, LShift, Up | Last}, "@"},
      {"de", {LShift, 0, Two, 0, Two, Up, LShift, Up | Last}, "\""},
      {"fr", {LShift, 0, Two, 0, Two, Up, LShift, Up | Last}, "2"},
      {"fr", {Two, 0, Two, Up | Last}, "\u00e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    state.KeyNames = ChooseKeyNames(KeyNamesOfLayout({"evdev", "pc105", c.layout, "", ""}));
    Open(Action(c.events));
    tryButton->click();
    ASSERT_TRUE(WaitUntilTried());
    EXPECT_EQ(preview->toPlainText().toStdString(), c.typed);
  }
}

TEST_F(Timeline, TheBarBeingTriedIsLitAndStopOrEscapeEndsIt) {
  // A, then B 0.3 s later, held 6.3 s.
  Open(Action({A, 0, A, Up | 3, B, 63, B, Up | Last}));
  tryButton->click();
  const QDeadlineTimer deadline(5000);
  while (view->PlayingBar() != std::optional<std::size_t>(1) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(view->PlayingBar(), 1u);
  EXPECT_EQ(preview->toPlainText(), "ab");
  QTest::keyClick(&rec, Qt::Key_Escape);
  EXPECT_FALSE(rec.Trying());
  EXPECT_TRUE(rec.isVisible()) << "Escape stops the try, not the editor";
  EXPECT_EQ(view->PlayingBar(), std::nullopt);
  EXPECT_EQ(tryButton->text(), "Try");

  tryButton->click();
  EXPECT_TRUE(rec.Trying());
  tryButton->click();   // Stop
  EXPECT_FALSE(rec.Trying());
  EXPECT_EQ(preview->toPlainText(), "a") << "what came before Stop stays";
}

TEST_F(Timeline, TryRepeatsAPlayModeThatRepeatsABoundedNumberOfTimes) {
  Open(Action({A, 0, A, Up | Last}, RepeatUntilPressed, 1));
  tryButton->click();
  ASSERT_TRUE(WaitUntilTried());
  EXPECT_EQ(preview->toPlainText(), "aaa");
  Open(Action({A, 0, A, Up | Last}, PlayOnce, 1));
  tryButton->click();
  ASSERT_TRUE(WaitUntilTried());
  EXPECT_EQ(preview->toPlainText(), "a");
}

TEST_F(Timeline, KeysThatTypeNothingAreMarksAndEditingStopsATry) {
  constexpr std::uint8_t F5 = 59, LMouse = 115;
  Open(Action({F5, 0, F5, Up, LMouse, 0, LMouse, Up, A, 63, A, Up | Last}));
  tryButton->click();
  const QDeadlineTimer deadline(5000);
  while (!preview->toPlainText().contains('a') && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Each mark padded by a space (the field's plain text gives its no-break spaces as spaces).
  EXPECT_EQ(preview->toPlainText(), " F5  L-Mouse a");
  // A change to the macro ends the try: what it played is no longer the macro.
  rec.ChangeDelay(1, 0.4);
  EXPECT_FALSE(rec.Trying());
}

}  // namespace

namespace {

// Try joins the Tab order before Rec: from the name, Shift+Tab still reaches Cancel, OK, Rec.
TEST_F(Timeline, TryComesBeforeRecInTheTabOrder) {
  Open(Action({A, 0, A, Up | Last}));
  auto* name = rec.findChild<QWidget*>(QStringLiteral("TED_RecKeyDes"));
  std::vector<QString> back;
  for (QWidget* w = name->previousInFocusChain(); w != name && back.size() < 40; w = w->previousInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&rec)) back.push_back(w->objectName());
  ASSERT_GE(back.size(), 4u);
  EXPECT_EQ(back[0], "TntBitBtnCancel");
  EXPECT_EQ(back[1], "TntBitBtn38");
  EXPECT_EQ(back[2], "TntBitBtn37");
  EXPECT_EQ(back[3], "TntBitBtnTry");
}

}  // namespace
