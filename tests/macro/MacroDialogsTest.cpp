// The four macro dialogs offscreen, controls found by objectName; boxes answered by a
// recording prompt, keystrokes handed to the dialogs as the key hook hands them.

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "forms/EventListDelegate.h"
#include "macro/KeyCodes.h"

#include "macro/EvdevKeys.h"
#include "keycfg/KeyCfgState.h"
#include "keyhook/KeyHookEvent.h"
#include "keycfg/MainCaption.h"
#include "MainTestDoubles.h"
#include "keycfg/MainWindowService.h"
#include "NextMessageBox.h"
#include "platform/Prompt.h"
#include "QtPrinters.h"
#include "RecordingPrompt.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"
#include "TestApplication.h"
#include "platform/TextFit.h"
#include "macro/XkbKeyNames.h"

using namespace v72;

namespace {

using Lines = std::vector<std::u16string>;

KeyAction Action(const std::vector<std::uint8_t>& events, std::uint8_t kind = 0xA0, std::uint8_t interval = 0) {
  KeyAction a{};
  for (std::size_t i = 0; i < events.size(); ++i) a[i] = events[i];
  a[32] = kind;
  a[33] = interval;
  return a;
}

// Runs `step` once the next modal dialog's event loop runs.
void WhenModal(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

class Dialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  void SetUp() override {
    rec.SetSingleKeyDialog(&single);
    manager.SetEditor(&rec);
  }

  template <typename T>
  T* In(QWidget& dialog, const char* name) {
    T* w = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(QWidget& dialog, const char* name) { In<QPushButton>(dialog, name)->click(); }

  // Press and release of evdev keys posted as the key hook posts them, 200 ms apart.
  void Type(QObject& d, std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) {
      const WindowsKey key = *WindowsKeyOfEvdev(k);
      QCoreApplication::postEvent(&d, new KeyHookEvent(key.virtualKey, KeystrokeFlags(Keystroke::Press, key), tick_ += 200));
      QCoreApplication::postEvent(&d, new KeyHookEvent(key.virtualKey, KeystrokeFlags(Keystroke::Release, key), tick_ += 200));
    }
    QCoreApplication::processEvents();
  }

  // A key the keypad's tables do not know, posted by name as the key hook posts it.
  void TypeForeign(QObject& d, const QString& name) {
    QCoreApplication::postEvent(&d, new KeyHookEvent(0, KeystrokeFlags(Keystroke::Press, 0, false), tick_ += 200, name));
    QCoreApplication::postEvent(&d, new KeyHookEvent(0, KeystrokeFlags(Keystroke::Release, 0, false), tick_ += 200, name));
    QCoreApplication::processEvents();
  }

  Lines ListLines() {
    Lines lines;
    auto* list = In<QListWidget>(rec, "TntListBox1");
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdU16String());
    return lines;
  }
  void SelectLine(int row) { In<QListWidget>(rec, "TntListBox1")->setCurrentRow(row); }
  // As a user selects a line: a mouse click on its row.
  void ClickLine(int row) {
    auto* list = In<QListWidget>(rec, "TntListBox1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> n;
    for (const MacroEntry& e : state.Profile.Library.Entries()) n.push_back(e.name.Units());
    return n;
  }
  void Library(std::initializer_list<const char16_t*> names) {
    std::uint8_t code = 1;
    for (const char16_t* name : names) {
      state.Profile.Library.Append(name, Action({code, 0x00, code, 0xC0}, 0xA0, code));
      ++code;
    }
  }
  void Use(int key, std::int32_t code) {
    const MacroEntry& m = state.Profile.Library.At(static_cast<std::size_t>(code - 10));
    state.Profile.Profile.keySlots[static_cast<std::size_t>(key)].action = m.body;
    state.Profile.Profile.keySlots[static_cast<std::size_t>(key)].displayText = m.name.Units();
    state.Profile.Profile.AssignCode[static_cast<std::size_t>(key)] = code;
  }
  void SelectMacro(int row) {
    auto* list = In<QListView>(manager, "TntListBox1");
    list->setCurrentIndex(list->model()->index(row, 0));
  }

  KeyCfgState state;
  CountingWindow window{state};
  RecordingPrompt prompt;
  TRecDlg rec{state, window, prompt};
  TRecSingleDlg single{state, window, prompt};
  TMacroMngDlg manager{state, window, prompt};
  TSelMSBtnDlg mouse{state, window, prompt};
  std::uint32_t tick_ = 1000;
};

TEST_F(Dialogs, EditorRecordsAndStoresANewMacro) {
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  auto* recButton = In<QPushButton>(rec, "TntBitBtn37");
  EXPECT_EQ(recButton->text(), "Rec");
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_EventCount")->text(), "0 of 16 events");
  // An empty list takes an inserted key; nothing else can be edited yet.
  EXPECT_TRUE(In<QPushButton>(rec, "bsSkinButton3")->isEnabled());
  EXPECT_FALSE(In<QPushButton>(rec, "bsSkinButton1")->isEnabled());
  EXPECT_FALSE(In<QDoubleSpinBox>(rec, "bsSkinSpinEdit1")->isEnabled());

  recButton->click();
  EXPECT_EQ(recButton->text(), "Stop");
  EXPECT_FALSE(In<QListWidget>(rec, "TntListBox1")->isEnabled());
  EXPECT_FALSE(In<QFrame>(rec, "EdtGrp1")->isEnabled());
  EXPECT_FALSE(In<QFrame>(rec, "ActGrp")->isEnabled());
  Type(rec, {KEY_W, KEY_A});
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_EventCount")->text(), "4 of 16 events");
  recButton->click();
  EXPECT_EQ(recButton->text(), "Rec");
  EXPECT_TRUE(In<QListWidget>(rec, "TntListBox1")->isEnabled());
  EXPECT_EQ(ListLines(), (Lines{u"W  press", u"0.2", u"W  release", u"0.2", u"A  press", u"0.2", u"A  release", u"0.0"}));

  In<QLineEdit>(rec, "TED_RecKeyDes")->setText("Walk");
  In<QRadioButton>(rec, "TntRadioButton3")->setChecked(true);
  In<QDoubleSpinBox>(rec, "bsSkinSpinEdit2")->setValue(2.1);
  Click(rec, "TntBitBtn38");
  EXPECT_FALSE(rec.isVisible());
  ASSERT_EQ(state.Profile.Library.Count(), 1u);
  EXPECT_EQ(state.Profile.Library.At(0).body, Action({23, 0x02, 23, 0x82, 1, 0x02, 1, 0xC0}, 0xA2, 21));
  EXPECT_EQ(window.rebuilds, 1);
  EXPECT_TRUE(state.Profile.ModifiedMarkShown);
  EXPECT_EQ(state.Profile.Profile, KeyProfile());
}

TEST_F(Dialogs, EditorForAKeyRefusesADuplicateBeforeTouchingTheKey) {
  Library({u"Walk"});
  state.Profile.CurrentKey = 2;
  state.MacroEditPurpose = EditForCurrentKey;
  rec.TED_RecKeyDes->setText("Normal");   // as the key menu does; the showing empties it
  rec.show();
  EXPECT_EQ(rec.TED_RecKeyDes->text(), "");
  // The name edit holds what a display text holds, cut between characters.
  rec.TED_RecKeyDes->setText(QString(300, u'x'));
  EXPECT_EQ(rec.TED_RecKeyDes->text(), QString(255, u'x'));
  rec.TED_RecKeyDes->clear();
  // The key's current (empty) events are what OK would store.
  EXPECT_TRUE(ListLines().empty());
  Click(rec, "TntBitBtn37");
  Type(rec, {KEY_B});
  Click(rec, "TntBitBtn37");

  Click(rec, "TntBitBtn38");   // no name: nothing, no box
  EXPECT_TRUE(rec.isVisible());
  EXPECT_TRUE(prompt.boxes.empty());

  rec.TED_RecKeyDes->setText("WALK");
  Click(rec, "TntBitBtn38");
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Warning");
  EXPECT_EQ(prompt.boxes[0].text, "Macro already exists, please change macro name.");
  EXPECT_TRUE(rec.isVisible());
  EXPECT_EQ(state.Profile.Profile.keySlots[2], KeySlot());
  EXPECT_EQ(state.Profile.Profile.AssignCode[2], 0);
  EXPECT_FALSE(state.Profile.IsModified());

  rec.TED_RecKeyDes->setText("Bee");
  Click(rec, "TntBitBtn38");
  EXPECT_FALSE(rec.isVisible());
  EXPECT_EQ(state.Profile.Profile.keySlots[2].action, Action({2, 0x02, 2, 0xC0}));
  EXPECT_EQ(state.Profile.Profile.keySlots[2].displayText, u"Bee");
  EXPECT_EQ(state.Profile.Profile.AssignCode[2], 11);
  EXPECT_TRUE(state.MacroEditorConfirmed);
}

// Cancel, Escape and the window's close discard once the question is answered "Discard";
// closing while recording ends the capture.
TEST_F(Dialogs, EditorCancelEscapeAndCloseDiscard) {
  enum Way { CancelButton, Escape, CloseWindow };
  for (Way way : {CancelButton, Escape, CloseWindow}) {
    state.MacroEditPurpose = EditNewFromMenu;
    rec.show();
    Click(rec, "TntBitBtn37");
    Type(rec, {KEY_C});
    rec.TED_RecKeyDes->setText("Gone");
    prompt.picks = {1};   // Discard
    if (way == CancelButton) {
      Click(rec, "TntBitBtn37");
      Click(rec, "TntBitBtnCancel");
    } else if (way == Escape) {
      // While recording the key hook takes every key: Escape closes nothing.
      QTest::keyClick(&rec, Qt::Key_Escape);
      QCoreApplication::processEvents();
      EXPECT_TRUE(rec.isVisible());
      Click(rec, "TntBitBtn37");
      QTest::keyClick(&rec, Qt::Key_Escape);
    } else {
      rec.close();
    }
    EXPECT_TRUE(prompt.picks.empty()) << way << ": no question";
    EXPECT_FALSE(rec.isVisible()) << way;
    EXPECT_FALSE(state.Capture.CaptureOn) << way;
    EXPECT_EQ(In<QPushButton>(rec, "TntBitBtn37")->text(), "Rec");
    EXPECT_TRUE(state.Profile.Library.Empty()) << way;
    EXPECT_FALSE(state.MacroEditorConfirmed);
  }
}

// One Escape after the one that ended a recording must not lose the take: Escape, Cancel and
// the close ask, and the question's default (Enter, Escape) keeps editing; OK then stores it.
TEST_F(Dialogs, EditorAsksBeforeDroppingATakeAndKeepsItByDefault) {
  enum Way { CancelButton, Escape, CloseWindow };
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  rec.TED_RecKeyDes->setText("Abc");
  Click(rec, "TntBitBtn37");
  Type(rec, {KEY_A, KEY_B, KEY_C});
  Click(rec, "TntBitBtn37");
  const Lines take = ListLines();
  ASSERT_EQ(take.size(), 12u);
  for (Way way : {CancelButton, Escape, CloseWindow}) {
    prompt.boxes.clear();
    prompt.asked.clear();
    if (way == CancelButton) Click(rec, "TntBitBtnCancel");
    if (way == Escape) QTest::keyClick(&rec, Qt::Key_Escape);
    if (way == CloseWindow) rec.close();
    ASSERT_EQ(prompt.boxes.size(), 1u) << way;
    EXPECT_EQ(prompt.boxes[0].text, "Discard the changes to this macro?");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].answers, QStringList({"&Keep Editing", "&Discard"}));
    EXPECT_EQ(prompt.asked[0].defaultAnswer, 0);
    EXPECT_EQ(prompt.asked[0].escapeAnswer, 0);
    EXPECT_TRUE(rec.isVisible()) << way;
    EXPECT_EQ(ListLines(), take) << way;
    EXPECT_EQ(rec.TED_RecKeyDes->text(), "Abc");
  }
  Click(rec, "TntBitBtn38");
  EXPECT_FALSE(rec.isVisible());
  ASSERT_EQ(state.Profile.Library.Count(), 1u);
  EXPECT_EQ(state.Profile.Library.At(0).name, u"Abc");
  EXPECT_EQ(state.Profile.Library.At(0).body[8], 3);   // C's press
}

// With nothing new or changed the editor closes at once; each kind of change asks.
TEST_F(Dialogs, EditorAsksOnlyWhenSomethingChanged) {
  Library({u"Walk"});
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"the name", [this] { rec.TED_RecKeyDes->setText("Run"); }},
      {"the play mode", [this] { In<QRadioButton>(rec, "TntRadioButton2")->setChecked(true); }},
      {"the interval", [this] { In<QDoubleSpinBox>(rec, "bsSkinSpinEdit2")->setValue(3.3); }},
      {"a delay", [this] {
         SelectLine(1);
         In<QDoubleSpinBox>(rec, "bsSkinSpinEdit1")->setValue(0.7);
       }},
      {"a deleted event", [this] {
         SelectLine(0);
         Click(rec, "bsSkinButton4");
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    prompt.boxes.clear();
    state.SelectedMacro = 0;
    state.MacroEditPurpose = EditLibraryMacro;
    rec.show();
    change();
    prompt.picks = {1};
    QTest::keyClick(&rec, Qt::Key_Escape);
    EXPECT_FALSE(rec.isVisible());
    EXPECT_EQ(prompt.boxes.size(), std::string(what) == "nothing" ? 0u : 1u);
    prompt.picks.clear();
    EXPECT_EQ(state.Profile.Library.At(0).name, u"Walk");
    EXPECT_FALSE(state.Profile.IsModified());
  }
}

// Enter in the name field with no events says a macro needs one and stays; so does OK.
TEST_F(Dialogs, EditorRefusesAMacroWithoutEvents) {
  for (const bool enter : {true, false}) {
    prompt.boxes.clear();
    state.MacroEditPurpose = EditNewFromMenu;
    rec.show();
    rec.TED_RecKeyDes->setText("Lost");
    if (enter) {
      rec.TED_RecKeyDes->setFocus();
      QTest::keyClick(rec.TED_RecKeyDes, Qt::Key_Return);
    } else {
      Click(rec, "TntBitBtn38");
    }
    ASSERT_EQ(prompt.boxes.size(), 1u) << enter;
    EXPECT_EQ(prompt.boxes[0].text, "A macro needs at least one event: record one with Rec, or add one with Insert.");
    EXPECT_TRUE(rec.isVisible());
    EXPECT_TRUE(state.Profile.Library.Empty());
    EXPECT_FALSE(state.MacroEditorConfirmed);
    EXPECT_FALSE(state.Profile.IsModified());
    prompt.picks = {1};
    rec.reject();
  }
}

// Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) in the editor undo and redo its event edits: a delete,
// a delay, a recording take; OK stores what the list shows.
TEST_F(Dialogs, EditorUndoesItsEventEdits) {
  Library({u"Walk"});
  state.SelectedMacro = 0;
  state.MacroEditPurpose = EditLibraryMacro;
  rec.show();
  rec.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rec));   // shortcuts need the active window
  auto* list = In<QListWidget>(rec, "TntListBox1");
  const Lines start = ListLines();
  ASSERT_EQ(start.size(), 4u);
  SelectLine(0);
  Click(rec, "bsSkinButton4");   // Delete
  const Lines deleted = ListLines();
  EXPECT_EQ(deleted.size(), 2u);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ListLines(), start);
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ListLines(), deleted);
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ListLines(), start);
  Click(rec, "TntBitBtn37");
  Type(rec, {KEY_Q});
  Click(rec, "TntBitBtn37");
  EXPECT_EQ(ListLines().size(), 4u);
  EXPECT_NE(ListLines(), start);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);   // the take
  EXPECT_EQ(ListLines(), start);
  QTest::keyClick(list, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_NE(ListLines(), start);
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  Click(rec, "TntBitBtn38");
  EXPECT_EQ(state.Profile.Library.At(0).body, Action({1, 0x00, 1, 0xC0}, 0xA0, 1));
}

// The filter finds a macro among 65,535 as the user types, keeps the selection while it
// matches; the line under the list says which keys use the selected macro; Delete asks as
// DELETE does and Enter opens the macro in the editor.
TEST_F(Dialogs, ManagerFiltersSaysWhichKeysUseAMacroAndTakesDeleteAndEnter) {
  KeyAction body = Action({4, 0x00, 4, 0xC0});
  for (int i = 0; i < 65535; ++i) state.Profile.Library.Append(u"Macro " + QString::number(i).toStdU16String(), body);
  state.Profile.Library.Append(u"Пример Ärger", body);   // 65,535: beyond what a key may name
  Use(2, 10 + 40000);
  Use(6, 10 + 40000);
  state.Profile.Profile.AssignCode[SlotIndex(1, 4)] = 10 + 40000;
  manager.show();
  auto* list = In<QListView>(manager, "TntListBox1");
  auto* filter = In<QLineEdit>(manager, "TED_Filter");
  auto* usedBy = In<QLabel>(manager, "TntLbl_UsedBy");
  EXPECT_EQ(list->model()->rowCount(), 65536);
  SelectMacro(40000);
  EXPECT_EQ(usedBy->text(), "Keys 3, 7, 5 (mode B)");
  EXPECT_EQ(usedBy->accessibleName(), "Keys that use the macro");
  QTest::keyClicks(filter, "4000");
  EXPECT_EQ(list->model()->rowCount(), 17);   // 4000, 14000 ... 64000, 40000..40009
  EXPECT_EQ(state.SelectedMacro, 40000);      // still matches: still selected
  EXPECT_EQ(usedBy->text(), "Keys 3, 7, 5 (mode B)");
  QTest::keyClick(filter, Qt::Key_1);
  EXPECT_EQ(list->model()->rowCount(), 1);    // 40001
  EXPECT_EQ(state.SelectedMacro, -1);
  EXPECT_EQ(usedBy->text(), "");
  filter->setText("пРИМЕР ä");                 // case-insensitive in any script
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Пример Ärger");
  filter->setText("nothing like it");
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_EQ(usedBy->text(), "No macro matches the filter");
  filter->setText("Macro 6553");
  SelectMacro(0);   // Macro 6553
  EXPECT_EQ(state.SelectedMacro, 6553);
  EXPECT_EQ(usedBy->text(), "No key uses it");

  list->setFocus();
  prompt.boxes.clear();
  QTest::keyClick(list, Qt::Key_Delete);   // Enter on the question keeps it
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Delete the macro \"Macro 6553\"?"));
  EXPECT_EQ(state.Profile.Library.Count(), 65536u);

  // EDIT moves the macro to the end, beyond what a key can name in a library this full: a
  // smaller one, still filtered.
  while (state.Profile.Library.Count() > 7000) state.Profile.Library.RemoveAt(state.Profile.Library.Count() - 1);
  manager.hide();
  manager.show();
  SelectMacro(0);
  list->setFocus();
  bool opened = false;
  WhenModal([&] {
    opened = rec.isVisible() && rec.TED_RecKeyDes->text() == "Macro 6553";
    rec.reject();
  });
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(manager.isVisible());
  EXPECT_FALSE(rec.isVisible());
}

TEST_F(Dialogs, EditorListEditingWithTheButtonsAndTheDelay) {
  state.Profile.CurrentKey = 0;
  state.Profile.Profile.keySlots[0].action = Action({1, 0x01, 2, 0x02, 3, 0xC3}, 0xA1, 12);
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  EXPECT_EQ(ListLines(), (Lines{u"A  press", u"0.1", u"B  press", u"0.2", u"C  release", u"0.3"}));
  EXPECT_TRUE(In<QRadioButton>(rec, "TntRadioButton2")->isChecked());
  EXPECT_DOUBLE_EQ(In<QDoubleSpinBox>(rec, "bsSkinSpinEdit2")->value(), 1.2);
  // The edit buttons carry their texts.
  EXPECT_EQ(In<QPushButton>(rec, "bsSkinButton1")->toolTip(), "Up");
  EXPECT_EQ(In<QPushButton>(rec, "bsSkinButton2")->toolTip(), "Down");
  EXPECT_EQ(In<QPushButton>(rec, "bsSkinButton3")->toolTip(), "Insert");
  EXPECT_EQ(In<QPushButton>(rec, "bsSkinButton4")->toolTip(), "Delete");

  SelectLine(2);
  EXPECT_TRUE(In<QPushButton>(rec, "bsSkinButton1")->isEnabled());
  Click(rec, "bsSkinButton1");   // Up
  EXPECT_EQ(ListLines(), (Lines{u"B  press", u"0.2", u"A  press", u"0.1", u"C  release", u"0.3"}));
  EXPECT_EQ(In<QListWidget>(rec, "TntListBox1")->currentRow(), 0);
  Click(rec, "bsSkinButton2");   // Down
  EXPECT_EQ(ListLines(), (Lines{u"A  press", u"0.1", u"B  press", u"0.2", u"C  release", u"0.3"}));

  SelectLine(5);   // a delay line: only the delay is edited
  EXPECT_FALSE(In<QPushButton>(rec, "bsSkinButton4")->isEnabled());
  auto* delay = In<QDoubleSpinBox>(rec, "bsSkinSpinEdit1");
  ASSERT_TRUE(delay->isEnabled());
  EXPECT_DOUBLE_EQ(delay->value(), 0.3);
  delay->setValue(6.3);
  EXPECT_EQ(ListLines()[5], u"6.3");
  EXPECT_EQ(state.Capture.EventList.Events()[5], 0xFF);   // release and last bits kept

  SelectLine(2);
  Click(rec, "bsSkinButton4");   // Delete
  EXPECT_EQ(ListLines(), (Lines{u"A  press", u"0.1", u"C  release", u"6.3"}));
  EXPECT_TRUE(In<QListWidget>(rec, "TntListBox1")->selectedItems().isEmpty());
  EXPECT_FALSE(In<QPushButton>(rec, "bsSkinButton4")->isEnabled());

  rec.TED_RecKeyDes->setText("Edited");
  Click(rec, "TntBitBtn38");
  EXPECT_EQ(state.Profile.Profile.keySlots[0].action, Action({1, 0x01, 3, 0xFF}, 0xA1, 12));
}

// Enter presses the button that has the focus, as Space does; a button the focus only passed
// through (Delete) never becomes what Enter presses elsewhere in the dialog.
TEST_F(Dialogs, EnterPressesTheFocusedButtonOnly) {
  state.Profile.CurrentKey = 0;
  state.Profile.Profile.keySlots[0].action = Action({1, 0x01, 2, 0x02, 3, 0xC3}, 0xA1, 12);
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  rec.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rec));
  SelectLine(2);
  auto* del = In<QPushButton>(rec, "bsSkinButton4");
  ASSERT_TRUE(del->isEnabled());
  del->setFocus(Qt::TabFocusReason);
  auto* list = In<QListWidget>(rec, "TntListBox1");
  list->setFocus(Qt::TabFocusReason);
  SelectLine(2);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(ListLines(), (Lines{u"A  press", u"0.1", u"B  press", u"0.2", u"C  release", u"0.3"})) << "Enter in the list deleted";
  del->setFocus(Qt::TabFocusReason);
  QTest::keyClick(del, Qt::Key_Return);
  EXPECT_EQ(ListLines(), (Lines{u"A  press", u"0.1", u"C  release", u"0.3"}));
  EXPECT_TRUE(rec.isVisible());

  auto* cancel = In<QPushButton>(rec, "TntBitBtnCancel");
  cancel->setFocus(Qt::TabFocusReason);
  prompt.picks = {1};   // the edits are discarded only when the question is answered so
  QTest::keyClick(cancel, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(prompt.picks.empty()) << "CANCEL dropped the edits without asking";
  EXPECT_FALSE(rec.isVisible()) << "Enter on CANCEL";
  EXPECT_EQ(state.Profile.Profile.keySlots[0].action, Action({1, 0x01, 2, 0x02, 3, 0xC3}, 0xA1, 12));
}

// The controls follow the line clicked with the mouse, not the one selected before.
TEST_F(Dialogs, EditorControlsFollowTheLineClicked) {
  state.Profile.CurrentKey = 0;
  state.Profile.Profile.keySlots[0].action = Action({1, 0x03, 1, 0x8C, 2, 0x00, 2, 0xC0});
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  auto* delay = In<QDoubleSpinBox>(rec, "bsSkinSpinEdit1");
  auto* up = In<QPushButton>(rec, "bsSkinButton1");
  struct Step {
    int row;
    bool delayOn;
    double shown;
  };
  for (const Step& step : {Step{1, true, 0.3}, Step{3, true, 1.2}, Step{2, false, 0.0}, Step{5, true, 0.0},
                           Step{0, false, 0.0}, Step{3, true, 1.2}}) {
    ClickLine(step.row);
    EXPECT_EQ(In<QListWidget>(rec, "TntListBox1")->currentRow(), step.row);
    EXPECT_EQ(delay->isEnabled(), step.delayOn) << step.row;
    EXPECT_EQ(up->isEnabled(), !step.delayOn) << step.row;
    if (step.delayOn) {
      EXPECT_DOUBLE_EQ(delay->value(), step.shown) << step.row;
    }
  }
  // One step of the arrow changes the clicked line from what it showed.
  delay->stepBy(1);
  EXPECT_EQ(ListLines()[3], u"1.3");
  EXPECT_EQ(state.Capture.EventList.Events()[3], 0x8D);
  EXPECT_EQ(state.Capture.EventList.Events()[1], 0x03);
}

// Edits that leave a key down are shown where they happen; OK still stores the choice.
TEST_F(Dialogs, EditorMarksAPressNeverReleased) {
  state.Profile.CurrentKey = 0;
  // L-Shift press, A press, A release, L-Shift release.
  state.Profile.Profile.keySlots[0].action = Action({100, 0, 1, 0, 1, 0x80, 100, 0xC0});
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  auto* note = In<QLabel>(rec, "TntLbl_ListNote");
  auto* list = In<QListWidget>(rec, "TntListBox1");
  EXPECT_EQ(note->text(), "");
  ClickLine(6);
  Click(rec, "bsSkinButton4");   // Delete the L-Shift release
  const QString shift = QString::fromStdU16String(*KeyNameOfCode(100));
  EXPECT_EQ(note->text(), shift + " is pressed and never released");
  EXPECT_TRUE(list->item(0)->data(EventListDelegate::MarkedRole).toBool());
  EXPECT_FALSE(list->item(2)->data(EventListDelegate::MarkedRole).toBool());
  rec.TED_RecKeyDes->setText("Shifty");
  Click(rec, "TntBitBtn38");
  EXPECT_EQ(state.Profile.Profile.keySlots[0].action, Action({100, 0, 1, 0, 1, 0xC0}));
}

TEST_F(Dialogs, EditorSaysWhenItSkipsAKeyTheKeypadCannotSend) {
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  Click(rec, "TntBitBtn37");
  Type(rec, {KEY_F13, KEY_A});
  Click(rec, "TntBitBtn37");
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_ListNote")->text(), "F13 cannot be sent by the keypad; skipped");
  EXPECT_EQ(ListLines(), (Lines{u"A  press", u"0.2", u"A  release", u"0.0"}));
  Click(rec, "TntBitBtn37");   // a new recording starts without the note; only the way out is said
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_ListNote")->text(), "Hold Esc for 2 seconds to stop recording.");
  TypeForeign(rec, "Volume Mute");   // said below the way out, which still holds
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_ListNote")->text(),
            "Hold Esc for 2 seconds to stop recording.\nVolume Mute cannot be sent by the keypad; skipped");
  Click(rec, "TntBitBtn37");
  EXPECT_TRUE(ListLines().empty());
}

TEST_F(Dialogs, NameEditsNeverCutACharacterInHalf) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // two UTF-16 units
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  single.show();
  for (QLineEdit* edit : {rec.TED_RecKeyDes, In<QLineEdit>(single, "TntEdit1")}) {
    edit->setText(QString(254, u'a'));
    edit->end(false);
    edit->insert(emoji);   // as a paste
    EXPECT_EQ(edit->text(), QString(254, u'a')) << edit->objectName().toStdString();
    edit->setText(QString(253, u'a') + emoji + emoji);
    EXPECT_EQ(edit->text(), QString(253, u'a') + emoji) << edit->objectName().toStdString();
  }
  single.reject();
  Click(rec, "TntBitBtn37");   // a macro needs an event
  Type(rec, {KEY_A});
  Click(rec, "TntBitBtn37");
  rec.TED_RecKeyDes->setText(QString(253, u'a') + emoji + emoji);
  Click(rec, "TntBitBtn38");
  ASSERT_EQ(state.Profile.Library.Count(), 1u);
  EXPECT_EQ(state.Profile.Library.At(0).name, (QString(253, u'a') + emoji).toStdU16String());
}

TEST_F(Dialogs, SingleKeyOkGoesWhenTheKeyCaughtCannotBeSent) {
  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  single.show();
  auto* ok = In<QPushButton>(single, "TntBitBtn2");
  Click(single, "TntBitBtn1");
  Type(single, {KEY_A});
  Click(single, "TntBitBtn1");
  ASSERT_TRUE(ok->isEnabled());
  Click(single, "TntBitBtn1");   // Rec again: A still offered
  EXPECT_TRUE(ok->isEnabled());
  Type(single, {KEY_F13});
  EXPECT_FALSE(ok->isEnabled());
  Click(single, "TntBitBtn1");
  EXPECT_FALSE(ok->isEnabled());

  // Mute after A: Mute is shown as one the keypad cannot send, and A is no longer offered.
  Click(single, "TntBitBtn1");
  Type(single, {KEY_A});
  Click(single, "TntBitBtn1");
  ASSERT_TRUE(ok->isEnabled());
  Click(single, "TntBitBtn1");
  TypeForeign(single, "Volume Mute");
  // Shown whole, or fitted with the whole text in its tool tip.
  const QLabel* caught = In<QLabel>(single, "TntLabel1");
  EXPECT_TRUE(caught->text().startsWith("Volume Mute ("));
  EXPECT_TRUE(caught->text() == "Volume Mute (cannot be sent by the keypad)" ||
              caught->toolTip() == "Volume Mute (cannot be sent by the keypad)") << caught->text().toStdString();
  EXPECT_EQ(In<QLineEdit>(single, "TntEdit1")->text(), "");
  EXPECT_FALSE(ok->isEnabled());
  Click(single, "TntBitBtn1");
  EXPECT_FALSE(ok->isEnabled());
  single.reject();
}

// A key holding a mouse button has no macro to show: the editor starts empty.
TEST_F(Dialogs, NewMacroOnAMouseButtonKeyStartsEmpty) {
  state.Profile.CurrentKey = 4;
  mouse.show();
  In<QRadioButton>(mouse, "TntRadioButton3")->setChecked(true);
  Click(mouse, "TntBitBtn1");
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  EXPECT_TRUE(ListLines().empty());
  rec.TED_RecKeyDes->setText("Empty");
  // A macro without events is refused: the key keeps its mouse button.
  Click(rec, "TntBitBtn38");
  EXPECT_TRUE(rec.isVisible());
  EXPECT_EQ(state.Profile.Profile.keySlots[4].action, Action({0x75}, 0xA3));
  prompt.picks = {1};
  rec.reject();
}

// Insert asks the single key dialog (edit box hidden) for the key.
TEST_F(Dialogs, EditorInsertTakesAKeyFromTheSingleKeyDialog) {
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  bool editHidden = false;
  WhenModal([&] {
    editHidden = !In<QLineEdit>(single, "TntEdit1")->isVisible();
    Click(single, "TntBitBtn1");
    Type(single, {KEY_Q});
    EXPECT_EQ(In<QLabel>(single, "TntLabel1")->text(), "Q");
    Click(single, "TntBitBtn1");
    Click(single, "TntBitBtn2");
  });
  Click(rec, "bsSkinButton3");
  EXPECT_TRUE(editHidden);
  EXPECT_EQ(ListLines(), (Lines{u"Q  press", u"0.0", u"Q  release", u"0.0"}));
  EXPECT_EQ(state.Capture.EventList.Events()[2], 17);

  // A cancelled capture inserts nothing.
  SelectLine(0);
  WhenModal([&] { Click(single, "TntBitBtn3"); });
  Click(rec, "bsSkinButton3");
  EXPECT_EQ(ListLines().size(), 4u);
  EXPECT_EQ(state.Capture.CaptureTarget, CaptureTargetMacro);

  // A full list says so. Bounded: a list that never fills fails here, not at the timeout.
  for (int n = 0; n < 7 && state.Capture.EventList.LineCount() < 32; ++n) {
    SelectLine(0);
    WhenModal([&] {
      Click(single, "TntBitBtn1");
      Type(single, {KEY_E});
      Click(single, "TntBitBtn1");
      Click(single, "TntBitBtn2");
    });
    Click(rec, "bsSkinButton3");
  }
  ASSERT_EQ(state.Capture.EventList.LineCount(), 32u);
  EXPECT_TRUE(prompt.boxes.empty());
  // Full: Insert is off before any key is captured, on every event line.
  for (int line : {0, 2, 30}) {
    SelectLine(line);
    EXPECT_FALSE(In<QPushButton>(rec, "bsSkinButton3")->isEnabled()) << line;
    EXPECT_TRUE(In<QPushButton>(rec, "bsSkinButton1")->isEnabled() || line == 0) << line;
  }
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_EventCount")->text(), "16 of 16 events");
  rec.reject();
}

// Purpose 3 from the manager's EDIT: the macro's own lines, moved to the end on OK; another
// macro's name is refused.
TEST_F(Dialogs, ManagerEditOpensTheMacroAndMovesItToTheEnd) {
  Library({u"A", u"B", u"C"});
  Use(3, 10);
  state.ShowAssignButton = 0;
  manager.show();
  EXPECT_FALSE(In<QPushButton>(manager, "TntBitBtn5")->isVisible());
  EXPECT_EQ(In<QListView>(manager, "TntListBox1")->model()->rowCount(), 3);
  SelectMacro(0);
  Lines shown;
  WhenModal([&] {
    shown = ListLines();
    EXPECT_EQ(rec.TED_RecKeyDes->text(), "A");
    rec.TED_RecKeyDes->setText("c");
    Click(rec, "TntBitBtn38");
    EXPECT_EQ(prompt.boxes.size(), 1u);
    rec.TED_RecKeyDes->setText("A2");
    Click(rec, "TntBitBtn38");
  });
  Click(manager, "TntBitBtn2");   // EDIT
  EXPECT_EQ(shown, (Lines{u"A  press", u"0.0", u"A  release", u"0.0"}));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"B", u"C", u"A2"}));
  EXPECT_EQ(state.Profile.Profile.AssignCode[3], 12);
  EXPECT_EQ(state.Profile.Profile.keySlots[3].displayText, u"A2");
  // The moved macro is selected in the list.
  EXPECT_EQ(In<QListView>(manager, "TntListBox1")->currentIndex().row(), 2);

  // A double-click is EDIT; closing the editor keeps everything.
  auto* list = In<QListView>(manager, "TntListBox1");
  const QRect row0 = list->visualRect(list->model()->index(0, 0));
  bool opened = false;
  WhenModal([&] {
    opened = rec.isVisible();
    EXPECT_EQ(rec.TED_RecKeyDes->text(), "B");
    rec.close();
  });
  // As a mouse gives it: press, release, double-click, release.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row0.center());
  EXPECT_TRUE(opened);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"B", u"C", u"A2"}));
}

TEST_F(Dialogs, ManagerNewAddsAMacroAndRefusesAFullLibrary) {
  manager.show();
  WhenModal([&] {
    EXPECT_EQ(state.MacroEditPurpose, EditNewFromManager);
    Click(rec, "TntBitBtn37");   // a macro needs an event
    Type(rec, {KEY_F});
    Click(rec, "TntBitBtn37");
    rec.TED_RecKeyDes->setText("Fresh");
    Click(rec, "TntBitBtn38");
  });
  Click(manager, "TntBitBtn4");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Fresh"}));
  EXPECT_EQ(In<QListView>(manager, "TntListBox1")->model()->rowCount(), 1);
  EXPECT_TRUE(manager.isVisible());

  for (std::size_t i = 1; i < 65526; ++i) state.Profile.Library.Append(u"m", Action({}));
  Click(manager, "TntBitBtn4");
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_NE(prompt.boxes[0].text.indexOf("65526"), -1);
  EXPECT_EQ(state.Profile.Library.Count(), 65526u);
}

// A file may hold 65535 macros; moving one to the end would give its keys a code the file
// cannot name. EDIT's OK and ASSIGN refuse and say why.
TEST_F(Dialogs, FullLibraryRefusesAMoveToTheEnd) {
  Library({u"A"});
  Use(1, 10);
  for (std::size_t i = 1; i < 0xFFFF; ++i) state.Profile.Library.Append(u"m", Action({}));
  const KeyProfile before = state.Profile.Profile;
  state.ShowAssignButton = 1;
  manager.show();
  SelectMacro(0);
  Click(manager, "TntBitBtn5");   // ASSIGN
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_NE(prompt.boxes[0].text.indexOf("holds 65535 macros"), -1) << prompt.boxes[0].text.toStdString();
  EXPECT_NE(prompt.boxes[0].text.indexOf("Deleting macros makes room"), -1);
  EXPECT_TRUE(manager.isVisible());

  // EDIT refuses before the editing: the editor never opens.
  bool opened = false;
  WhenModal([&] {
    if (!rec.isVisible()) return;
    opened = true;
    rec.reject();
  });
  Click(manager, "TntBitBtn2");   // EDIT
  EXPECT_FALSE(opened);
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[1].text, prompt.boxes[0].text);
  EXPECT_EQ(state.Profile.Profile, before);
  EXPECT_EQ(state.Profile.Library.At(0).name, u"A");
  EXPECT_EQ(state.Profile.Library.Count(), 0xFFFFu);
  manager.reject();
}

TEST_F(Dialogs, ManagerDeleteAsksNamingTheKeysAndRenumbers) {
  Library({u"A", u"B", u"C"});
  Use(0, 11);
  Use(1, 12);
  manager.show();
  Click(manager, "TntBitBtn3");   // nothing selected: nothing happens
  EXPECT_TRUE(prompt.boxes.empty());

  SelectMacro(1);
  prompt.answers = {false};
  Click(manager, "TntBitBtn3");
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].question);
  EXPECT_EQ(prompt.boxes[0].text, "Delete the macro \"B\"?\nThis key uses it and will do nothing: key 1.");
  // Answers in words; Enter and Escape both keep.
  ASSERT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(prompt.asked[0].answers, QStringList({"&Delete", "&Keep"}));
  EXPECT_EQ(prompt.asked[0].defaultAnswer, 1);
  EXPECT_EQ(prompt.asked[0].escapeAnswer, 1);
  EXPECT_EQ(state.Profile.Library.Count(), 3u);
  EXPECT_FALSE(state.Profile.IsModified());

  prompt.answers = {true};
  Click(manager, "TntBitBtn3");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"C"}));
  EXPECT_EQ(state.Profile.Profile.AssignCode[0], 0);
  EXPECT_EQ(state.Profile.Profile.keySlots[0].displayText, u"Macro Disappear");
  EXPECT_EQ(state.Profile.Profile.keySlots[0].action, Action({}, 0xA0, 2));
  EXPECT_EQ(state.Profile.Profile.AssignCode[1], 11);
  EXPECT_EQ(state.Profile.ModifiedLevel, MacroDeletedLevel);
  EXPECT_TRUE(state.Profile.ModifiedMarkShown);
  EXPECT_EQ(In<QListView>(manager, "TntListBox1")->model()->rowCount(), 2);
  // Nothing stays selected: a second DELETE does nothing.
  EXPECT_TRUE(In<QListView>(manager, "TntListBox1")->selectionModel()->selectedRows().isEmpty());
  Click(manager, "TntBitBtn3");
  EXPECT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(state.Profile.Library.Count(), 2u);
  EXPECT_GE(window.rebuilds, 1);
}

// The real box: Enter, Escape and its close keep the macro; only "Delete" deletes it. The
// name is shown as it is, never as markup.
TEST_F(Dialogs, ManagerDeleteKeepsTheMacroUnlessDeleteIsChosen) {
  const std::u16string name = u"<h1 style='color:red'>OK</h1><img src='/tmp/x.png'><a href='x'>link</a>";
  Library({name.c_str()});
  QtPrompt real;
  TMacroMngDlg dialog{state, window, real};
  dialog.show();
  auto* list = In<QListView>(dialog, "TntListBox1");
  const std::pair<const char*, std::function<void(QMessageBox&)>> keeps[] = {
      {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }},
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
      {"close", [](QMessageBox& box) { box.close(); }},
  };
  for (const auto& [how, answer] : keeps) {
    list->setCurrentIndex(list->model()->index(0, 0));
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    OnNextBox([&, answer = answer](QMessageBox& box) {
      shown = ShownText(box);
      format = box.textFormat();
      answer(box);
    });
    Click(dialog, "TntBitBtn3");
    EXPECT_EQ(format, Qt::PlainText) << how;
    EXPECT_TRUE(shown.contains(QString::fromStdU16String(name))) << shown.toStdString();
    EXPECT_EQ(state.Profile.Library.Count(), 1u) << how << " deleted the macro";
    EXPECT_FALSE(state.Profile.IsModified()) << how;
  }
  list->setCurrentIndex(list->model()->index(0, 0));
  OnNextBox([](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons())
      if (b->text() == "&Delete") b->click();
  });
  Click(dialog, "TntBitBtn3");
  EXPECT_EQ(state.Profile.Library.Count(), 0u);
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every box of the dialogs is readable: the dialogs' own look stays theirs, the box has its own.
TEST_F(Dialogs, MessageBoxesAreReadableOverEveryDialog) {
  QtPrompt real;
  for (QDialog* owner : std::initializer_list<QDialog*>{&rec, &manager, &single, &mouse, nullptr}) {
    if (owner) owner->show();
    double text = 0, button = 0;
    OnNextBox([&](QMessageBox& box) {
      const QImage shot = box.grab().toImage();
      const QColor background = shot.pixelColor(3, 3);
      const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      text = Contrast(label->palette().color(label->foregroundRole()), background);
      const QPushButton* ok = box.findChildren<QPushButton*>().value(0);
      button = Contrast(ok->palette().color(QPalette::ButtonText), ok->palette().color(QPalette::Button));
      box.accept();
    });
    real.Message(owner, "Warning", "Macro already exists, please change macro name.");
    const std::string name = owner ? owner->objectName().toStdString() : "no owner";
    EXPECT_GE(text, 4.5) << name;
    EXPECT_GE(button, 4.5) << name;
    if (owner) owner->hide();
  }
}

TEST_F(Dialogs, ManagerAssignMovesTheMacroAndGivesItToTheCurrentKey) {
  Library({u"A", u"B", u"C"});
  Use(2, 10);
  Use(3, 12);
  state.Profile.CurrentKey = 4;
  state.ShowAssignButton = 1;
  manager.show();
  EXPECT_TRUE(In<QPushButton>(manager, "TntBitBtn5")->isVisible());
  EXPECT_EQ(state.ShowAssignButton, 0);
  SelectMacro(0);
  Click(manager, "TntBitBtn5");
  EXPECT_FALSE(manager.isVisible());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"B", u"C", u"A"}));
  for (int key : {2, 4}) {
    EXPECT_EQ(state.Profile.Profile.AssignCode[static_cast<std::size_t>(key)], 12);
    EXPECT_EQ(state.Profile.Profile.keySlots[static_cast<std::size_t>(key)].action, Action({1, 0, 1, 0xC0}, 0xA0, 1));
    EXPECT_EQ(state.Profile.Profile.keySlots[static_cast<std::size_t>(key)].displayText, u"A");
  }
  EXPECT_EQ(state.Profile.Profile.AssignCode[3], 11);
  EXPECT_TRUE(state.Profile.ModifiedMarkShown);

  // Opened again from "Edit Macros": no ASSIGN. CLOSE closes.
  manager.show();
  EXPECT_FALSE(In<QPushButton>(manager, "TntBitBtn5")->isVisible());
  Click(manager, "TntBitBtn1");
  EXPECT_FALSE(manager.isVisible());
}

TEST_F(Dialogs, SingleKeyForTheCurrentKey) {
  state.Profile.CurrentKey = 7;
  state.Profile.Profile.keySlots[7].action = Action({1, 0, 1, 0xC0}, 0xA0, 15);
  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  single.show();
  auto* ok = In<QPushButton>(single, "TntBitBtn2");
  auto* rec1 = In<QPushButton>(single, "TntBitBtn1");
  EXPECT_EQ(rec1->text(), "Rec");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(In<QLineEdit>(single, "TntEdit1")->isVisible());

  rec1->click();   // Rec and Stop without a key: OK stays off
  EXPECT_EQ(rec1->text(), "Stop");
  EXPECT_TRUE(state.Capture.CaptureOn);
  rec1->click();
  EXPECT_FALSE(ok->isEnabled());

  rec1->click();
  Type(single, {KEY_KPEQUAL});   // named, but the keypad has no code for it
  EXPECT_EQ(In<QLabel>(single, "TntLabel1")->text(), "Num = (cannot be sent by the keypad)");
  rec1->click();
  EXPECT_FALSE(ok->isEnabled());

  rec1->click();
  Type(single, {KEY_A});
  rec1->click();
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(In<QLineEdit>(single, "TntEdit1")->text(), "A");
  In<QLineEdit>(single, "TntEdit1")->setText("Fire");
  ok->click();
  EXPECT_FALSE(single.isVisible());
  EXPECT_EQ(state.Profile.Profile.keySlots[7].action, Action({1, 0x00, 1, 0xC0}, 0xA3, 15));
  EXPECT_EQ(state.Profile.Profile.keySlots[7].displayText, u"Fire");
  EXPECT_EQ(state.Profile.Profile.AssignCode[7], 1);
  EXPECT_EQ(state.Capture.CaptureTarget, CaptureTargetDone);
  EXPECT_TRUE(state.Profile.ModifiedMarkShown);
  EXPECT_GE(window.refreshes, 1);

  // An emptied edit stores the key's name; CANCEL stores nothing.
  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  single.show();
  rec1->click();
  Type(single, {KEY_TAB});
  rec1->click();
  In<QLineEdit>(single, "TntEdit1")->clear();
  ok->click();
  EXPECT_EQ(state.Profile.Profile.keySlots[7].displayText, u"Tab");
  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  single.show();
  rec1->click();
  Type(single, {KEY_B});
  Click(single, "TntBitBtn3");
  EXPECT_EQ(state.Profile.Profile.keySlots[7].displayText, u"Tab");
  EXPECT_EQ(state.Capture.CaptureTarget, CaptureTargetMacro);
  EXPECT_FALSE(state.Capture.CaptureOn);
}

// Names follow the program's layout: recorded, loaded from the profile, in the notes and the
// single key's display text; the stored codes are the positions whatever the layout.
TEST_F(Dialogs, KeyNamesFollowTheProgramsLayout) {
  state.KeyNames = ChooseKeyNames(KeyNamesOfLayout({"evdev", "pc105", "de", "", ""}));
  ASSERT_EQ(state.KeyNames.LayoutName(), u"German");
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_KeyLayout")->text(), "Keyboard layout: German");
  Click(rec, "TntBitBtn37");
  Type(rec, {KEY_Z, KEY_Y});
  Click(rec, "TntBitBtn37");
  EXPECT_EQ(ListLines(), (Lines{u"Y  press", u"0.2", u"Y  release", u"0.2", u"Z  press", u"0.2", u"Z  release", u"0.0"}));
  In<QLineEdit>(rec, "TED_RecKeyDes")->setText("Yz");
  Click(rec, "TntBitBtn38");
  EXPECT_EQ(state.Profile.Library.At(0).body, Action({26, 0x02, 26, 0x82, 25, 0x02, 25, 0xC0}, 0xA0));

  // A stored press never released, listed again.
  Use(4, 10);
  state.Profile.Profile.keySlots[4].action = Action({26, 0x00}, 0xA0);
  state.Profile.CurrentKey = 4;
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  EXPECT_EQ(ListLines(), (Lines{u"Y  press", u"0.0"}));
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_ListNote")->text(), "Y is pressed and never released");
  Click(rec, "TntBitBtnCancel");

  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  single.show();
  Click(single, "TntBitBtn1");
  Type(single, {KEY_Z});
  Click(single, "TntBitBtn1");
  EXPECT_EQ(In<QLabel>(single, "TntLabel1")->text(), "Y");
  In<QLineEdit>(single, "TntEdit1")->clear();
  Click(single, "TntBitBtn2");
  EXPECT_EQ(state.Profile.Profile.keySlots[4].displayText, u"Y");
  EXPECT_EQ(state.Profile.Profile.keySlots[4].action, Action({26, 0x00, 26, 0xC0}, 0xA3));
}

// A layout that came after the names were chosen names the lines the editor loads on opening.
TEST_F(Dialogs, TheEditorTakesANewerLayoutWhenItOpens) {
  std::unique_ptr<XkbKeyNameSource> newer;
  state.KeyNames = KeyNameChoice([] { return UsKeyNaming(); }, [&]() -> std::optional<KeyNaming> {
    if (!newer) return std::nullopt;
    return ChooseKeyNames(std::move(newer));
  });
  ASSERT_EQ(state.KeyNames.LayoutName(), u"English (US)");
  newer = KeyNamesOfLayout({"evdev", "pc105", "de", "", ""});
  state.Profile.Profile.keySlots[4].action = Action({26, 0x00, 26, 0xC0}, 0xA0);
  state.Profile.CurrentKey = 4;
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  EXPECT_EQ(ListLines(), (Lines{u"Y  press", u"0.0", u"Y  release", u"0.0"}));
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_KeyLayout")->text(), "Keyboard layout: German");
  Click(rec, "TntBitBtnCancel");
}

// A keymap that names no layout (a virtual keyboard's) leaves the line empty, not "Keyboard layout: ".
TEST_F(Dialogs, ALayoutWithoutANameShowsNoLayoutLine) {
  state.KeyNames = KeyNaming{UsKeyNaming().source, u""};
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_KeyLayout")->text(), QString());
  Click(rec, "TntBitBtnCancel");
}

// A long layout name fits the line: cut with the whole line in the tool tip, never clipped.
TEST_F(Dialogs, ALongLayoutNameFitsItsLine) {
  state.KeyNames = ChooseKeyNames(KeyNamesOfLayout({"evdev", "pc105", "us", "intl", ""}));
  ASSERT_EQ(state.KeyNames.LayoutName(), u"English (US, intl., with dead keys)");
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  auto* line = In<QLabel>(rec, "TntLbl_KeyLayout");
  const QString whole = "Keyboard layout: English (US, intl., with dead keys)";
  EXPECT_TRUE(line->text() == whole || line->toolTip() == whole) << line->text().toStdString();
  EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width()) << line->text().toStdString();
  for (const ClippedText& c : ClippedTexts(rec)) ADD_FAILURE() << c.control.toStdString() << ": " << c.why.toStdString();
  Click(rec, "TntBitBtnCancel");
}

// Under a German pack the layout is named as the system's xkeyboard-config catalogue has it.
TEST_F(Dialogs, TheLayoutNameInThePacksLanguage) {
  if (!QFile::exists("/usr/share/locale/de/LC_MESSAGES/xkeyboard-config.mo"))
    GTEST_SKIP() << "xkb-data's German catalogue is not installed";
  state.KeyNames = ChooseKeyNames(KeyNamesOfLayout({"evdev", "pc105", "de", "", ""}));
  state.Language.LanguageId = 1031;
  state.MacroEditPurpose = EditNewFromMenu;
  rec.show();
  EXPECT_EQ(In<QLabel>(rec, "TntLbl_KeyLayout")->text(), "Keyboard layout: Deutsch");
  Click(rec, "TntBitBtnCancel");
}

TEST_F(Dialogs, MouseButtonStoresTheChoiceAndKeepsItForTheNextOpening) {
  state.Profile.CurrentKey = 5;
  state.Profile.Profile.keySlots[5].action = Action({1, 0, 1, 0xC0}, 0xA0, 15);
  mouse.show();
  EXPECT_TRUE(In<QRadioButton>(mouse, "TntRadioButton1")->isChecked());
  In<QRadioButton>(mouse, "TntRadioButton2")->setChecked(true);
  Click(mouse, "TntBitBtn1");
  EXPECT_FALSE(mouse.isVisible());
  EXPECT_EQ(state.Profile.Profile.keySlots[5].action, Action({0x74}, 0xA3, 0));
  EXPECT_EQ(state.Profile.Profile.keySlots[5].displayText, u"M-Mouse");
  EXPECT_EQ(state.Profile.Profile.AssignCode[5], 3);
  EXPECT_TRUE(state.Profile.ModifiedMarkShown);

  state.Profile.CurrentKey = 6;
  mouse.show();
  EXPECT_TRUE(In<QRadioButton>(mouse, "TntRadioButton2")->isChecked());
  In<QRadioButton>(mouse, "TntRadioButton3")->setChecked(true);
  Click(mouse, "TntBitBtn2");   // Cancel
  EXPECT_EQ(state.Profile.Profile.keySlots[6], KeySlot());
  EXPECT_EQ(state.Profile.Profile.AssignCode[6], 0);
}

}  // namespace

namespace {

// A long library is laid out in batches; the selected macro still comes into view.
TEST_F(Dialogs, ManagerScrollsToTheSelectedMacroOfALongLibrary) {
  for (int i = 0; i < 20000; ++i) state.Profile.Library.Append(u"m", Action({}));
  state.SelectedMacro = 19999;
  manager.show();
  auto* list = In<QListView>(manager, "TntListBox1");
  const QModelIndex last = list->model()->index(19999, 0);
  EXPECT_EQ(list->currentIndex(), last);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->viewport()->rect().contains(list->visualRect(last)); }, 5000));
}

}  // namespace

// What a screen reader finds in the dialogs: rows read with their unit and event, one control
// focused at a time, rows of a hidden dialog not showing.
namespace {

// The focused controls under `iface` that hold no focused control themselves: what is said.
void FocusedLeaves(QAccessibleInterface* iface, QStringList& out, int depth = 0) {
  if (!iface || depth > 40) return;
  bool below = false;
  const QStringList before = out;
  for (int i = 0; i < iface->childCount(); ++i) FocusedLeaves(iface->child(i), out, depth + 1);
  below = out.size() != before.size();
  if (!below && iface->state().focused) out << iface->text(QAccessible::Name);
}

QStringList FocusedIn(QWidget& w) {
  QStringList out;
  FocusedLeaves(QAccessible::queryAccessibleInterface(&w), out);
  return out;
}

}  // namespace

TEST_F(Dialogs, EventRowsReadWithTheirUnitEventAndPlace) {
  state.Profile.CurrentKey = 4;
  state.Profile.Profile.keySlots[4].action = Action({1, 0x04, 2, 0x02, 3, 0xC3}, 0xA1, 12);
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  auto* list = In<QListWidget>(rec, "TntListBox1");
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->childCount(), 6);
  const QStringList expected = {"A press, event 1 of 3", "delay 0.4 seconds after A press",
                                "B press, event 2 of 3", "delay 0.2 seconds after B press",
                                "C release, event 3 of 3", "delay 0.3 seconds after C release"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rows->child(i)->text(QAccessible::Name), expected[i]) << i;
    EXPECT_EQ(rows->indexOfChild(rows->child(i)), i);
  }
  EXPECT_EQ(rec.accessibleDescription(), "For key 5");

  // The delay spin is named by the event whose delay it edits, and its row follows a change.
  auto* delay = In<QDoubleSpinBox>(rec, "bsSkinSpinEdit1");
  SelectLine(3);
  EXPECT_EQ(delay->accessibleName(), "Delay after B press");
  delay->setValue(1.5);
  EXPECT_EQ(rows->child(3)->text(QAccessible::Name), "delay 1.5 seconds after B press");
  SelectLine(2);
  EXPECT_EQ(delay->accessibleName(), QString()) << "an event row: the spin is named by its label again";

  // A hidden dialog's rows do not say they are showing.
  EXPECT_FALSE(rows->child(0)->state().invisible);
  rec.hide();
  EXPECT_TRUE(rows->child(0)->state().invisible);
  EXPECT_TRUE(rows->child(5)->state().invisible);
}

TEST_F(Dialogs, OnlyOneControlReportsTheFocusInTheEditor) {
  state.Profile.CurrentKey = 0;
  state.Profile.Profile.keySlots[0].action = Action({1, 0x04, 2, 0x02, 3, 0xC3}, 0xA1, 12);
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  rec.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rec));
  auto* list = In<QListWidget>(rec, "TntListBox1");
  list->setFocus(Qt::TabFocusReason);
  SelectLine(1);
  EXPECT_EQ(FocusedIn(rec), QStringList{"delay 0.4 seconds after A press"});
  // Tab on into the delay and every other control of a whole round: one focus each time.
  QWidget* start = QApplication::focusWidget();
  int steps = 0;
  do {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QStringList focused = FocusedIn(rec);
    EXPECT_EQ(focused.size(), 1) << focused.join(" | ").toStdString() << " with "
                                 << QApplication::focusWidget()->objectName().toStdString();
  } while (QApplication::focusWidget() != start && ++steps < 30);
  EXPECT_LT(steps, 30);
  rec.reject();
}

TEST_F(Dialogs, EnterInADelayGivesTheDialogsDefault) {
  state.Profile.CurrentKey = 0;
  state.Profile.Profile.keySlots[0].action = Action({1, 0x04, 2, 0x02, 3, 0xC3}, 0xA1, 12);
  state.Profile.Profile.keySlots[0].displayText = u"Walk";
  state.MacroEditPurpose = EditForCurrentKey;
  rec.show();
  rec.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rec));
  rec.TED_RecKeyDes->setText("Walk");
  SelectLine(1);
  auto* delay = In<QDoubleSpinBox>(rec, "bsSkinSpinEdit1");
  delay->setFocus(Qt::TabFocusReason);
  delay->selectAll();
  QTest::keyClicks(delay, "2.5");
  QTest::keyClick(delay, Qt::Key_Return);
  EXPECT_FALSE(rec.isVisible()) << "Enter in the delay did not give OK";
  EXPECT_EQ(state.Profile.Profile.keySlots[0].action, Action({1, 0x19, 2, 0x02, 3, 0xC3}, 0xA1, 12));

  // The interval too, with the keypad's Enter.
  rec.show();
  rec.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&rec));
  rec.TED_RecKeyDes->setText("Run");
  auto* interval = In<QDoubleSpinBox>(rec, "bsSkinSpinEdit2");
  interval->setFocus(Qt::TabFocusReason);
  interval->selectAll();
  QTest::keyClicks(interval, "2.0");
  QTest::keyClick(interval, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(rec.isVisible());
  EXPECT_EQ(state.Profile.Profile.keySlots[0].action[33], 20);
}

TEST_F(Dialogs, TheRecordingIndicatorIsTextAndNoTabStop) {
  state.Profile.CurrentKey = 2;
  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  single.show();
  QWidget* indicator = single.findChild<QWidget*>("TntRadioButton1");
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(qobject_cast<QRadioButton*>(indicator), nullptr) << "a radio button reads as checked";
  EXPECT_EQ(indicator->focusPolicy(), Qt::NoFocus);
  QAccessibleInterface* said = QAccessible::queryAccessibleInterface(indicator);
  EXPECT_FALSE(said->state().checkable);
  EXPECT_EQ(said->text(QAccessible::Name), "Not recording");
  EXPECT_EQ(single.accessibleDescription(), "For key 3");
  Click(single, "TntBitBtn1");
  EXPECT_EQ(said->text(QAccessible::Name), "Recording");
  Click(single, "TntBitBtn1");
  EXPECT_EQ(said->text(QAccessible::Name), "Not recording");
  single.reject();

  state.Profile.CurrentKey = 6;
  mouse.show();
  EXPECT_EQ(mouse.accessibleDescription(), "For key 7");
  mouse.reject();
}
