// The key menu's macro items end to end: the main window with its real dialogs offscreen,
// keystrokes posted as the key hook posts them, and the saved profile compared byte by byte
// with a fixture built from the file layout.

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "macro/EvdevKeys.h"
#include "keycfg/KeyCfgState.h"
#include "keyhook/KeyHookEvent.h"
#include "MainFormParts.h"
#include "MainTestDoubles.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "RecordingPrompt.h"
#include "mainwin/TForm1.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"
#include "TestApplication.h"

using namespace v72;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Action(const Bytes& events, std::uint8_t kind = 0xA0, std::uint8_t interval = 0) {
  Bytes a(34, 0);
  for (std::size_t i = 0; i < events.size(); ++i) a[i] = events[i];
  a[32] = kind;
  a[33] = interval;
  return a;
}

void WhenModal(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

class KeyMenu : public ::testing::Test, protected MainFormParts {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<TForm1>(state, Environment(Sources()));
    form->show();
    form->RebuildMacroMenu();
  }

  template <typename T>
  T* In(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Items of the key menu as it is when opened (its macro section is built then).
  QAction* Item(const QString& name) {
    form->KeyMenu();
    auto* a = form->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name.toStdString();
    return a;
  }
  void Click(QWidget& w, const char* name) { In<QPushButton>(w, name)->click(); }

  // Releases the mouse over key label k and closes the menu it opens.
  void OpenMenuOf(int k) {
    QTest::mouseRelease(In<QLabel>(*form, QStringLiteral("TntLabel%1").arg(k).toLatin1().constData()), Qt::LeftButton,
                        {}, QPoint(10, 8));
    ASSERT_TRUE(form->KeyMenu()->isVisible());
    form->KeyMenu()->hide();
  }

  void Type(QObject& target, std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t k : keys) {
      const WindowsKey key = *WindowsKeyOfEvdev(k);
      QCoreApplication::postEvent(&target, new KeyHookEvent(key.virtualKey, KeystrokeFlags(Keystroke::Press, key), tick += 200));
      QCoreApplication::postEvent(&target, new KeyHookEvent(key.virtualKey, KeystrokeFlags(Keystroke::Release, key), tick += 200));
    }
    QCoreApplication::processEvents();
  }

  // In the open macro editor: records `keys`, names the macro and clicks OK.
  void RecordInEditor(std::initializer_list<std::uint16_t> keys, const char* name) {
    TRecDlg& rec = *form->RecDlg();
    EXPECT_TRUE(rec.isVisible());
    Click(rec, "TntBitBtn37");
    Type(rec, keys);
    Click(rec, "TntBitBtn37");
    rec.TED_RecKeyDes->setText(QString::fromUtf8(name));
    Click(rec, "TntBitBtn38");
  }

  std::uint32_t tick = 5000;
};

TEST_F(KeyMenu, EveryItemStoresAndTheSavedFileHoldsExactlyTheseBytes) {
  // Key 3: "New Macro..." records W and A.
  OpenMenuOf(3);
  WhenModal([&] { RecordInEditor({KEY_W, KEY_A}, "Walk"); });
  Item("Marco1")->trigger();
  EXPECT_EQ(In<QLabel>(*form, "TntLabel3")->text(), "Walk");
  EXPECT_TRUE(form->windowTitle().endsWith("*"));
  ASSERT_NE(Item("Macro0"), nullptr);
  EXPECT_EQ(Item("Macro0")->text(), "Walk");

  // The main menu's "New Macro" adds a macro without a key.
  WhenModal([&] { RecordInEditor({KEY_B}, "Bee"); });
  Item("NewMacro1")->trigger();
  EXPECT_EQ(Item("Macro1")->text(), "Bee");

  // Key 5: "Single Key..." captures Q.
  OpenMenuOf(5);
  WhenModal([&] {
    TRecSingleDlg& single = *form->RecSingleDlg();
    Click(single, "TntBitBtn1");
    Type(single, {KEY_Q});
    Click(single, "TntBitBtn1");
    Click(single, "TntBitBtn2");
  });
  Item("SingeKey1")->trigger();
  EXPECT_EQ(In<QLabel>(*form, "TntLabel5")->text(), "Q");

  // Key 6: "Mouse Button..." RIGHT.
  OpenMenuOf(6);
  WhenModal([&] {
    TSelMSBtnDlg& mouse = *form->SelMSBtnDlg();
    In<QRadioButton>(mouse, "TntRadioButton3")->setChecked(true);
    Click(mouse, "TntBitBtn1");
  });
  Item("MouseButton1")->trigger();
  EXPECT_EQ(In<QLabel>(*form, "TntLabel6")->text(), "R-Mouse");
  OpenMenuOf(6);
  EXPECT_TRUE(Item("MouseButton1")->isChecked());

  // Key 7: the macro item "Walk" opens the editor on it; OK moves it to the end and gives it
  // to key 7, and key 3 follows it.
  OpenMenuOf(7);
  WhenModal([&] {
    TRecDlg& rec = *form->RecDlg();
    EXPECT_EQ(rec.TED_RecKeyDes->text(), "Walk");
    Click(rec, "TntBitBtn38");
  });
  Item("Macro0")->trigger();
  EXPECT_EQ(Item("Macro0")->text(), "Bee");
  EXPECT_EQ(Item("Macro1")->text(), "Walk");
  EXPECT_EQ(In<QLabel>(*form, "TntLabel7")->text(), "Walk");
  OpenMenuOf(7);
  EXPECT_TRUE(Item("Macro1")->isChecked());

  // "Edit Macros": no ASSIGN; NEW records C as "Cee", DELETE removes "Bee" after asking.
  WhenModal([&] {
    TMacroMngDlg& manager = *form->MacroMngDlg();
    EXPECT_FALSE(In<QPushButton>(manager, "TntBitBtn5")->isVisible());
    WhenModal([&] { RecordInEditor({KEY_C}, "Cee"); });
    Click(manager, "TntBitBtn4");
    auto* list = In<QListView>(manager, "TntListBox1");
    list->setCurrentIndex(list->model()->index(0, 0));
    prompt.picks = {0};   // "Delete"
    Click(manager, "TntBitBtn3");
    Click(manager, "TntBitBtn1");
  });
  Item("EditMarcos1")->trigger();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].question);
  EXPECT_EQ(prompt.boxes[0].text, "Delete the macro \"Bee\"?\nNo key uses it.");

  chooser.answers = {dir.filePath("keys")};
  Item("SaveAs1")->trigger();

  const Bytes walk = Action({23, 0x02, 23, 0x82, 1, 0x02, 1, 0xC0});
  const Bytes cee = Action({3, 0x02, 3, 0xC0});
  fixture::ProfileBytes want(2);
  want.code(2, 10).action(2, walk).displayText(2, u"Walk");
  want.code(4, 1).action(4, Action({17, 0x00, 17, 0xC0}, 0xA3)).displayText(4, u"Q");
  want.code(5, 3).action(5, Action({0x75}, 0xA3)).displayText(5, u"R-Mouse");
  want.code(6, 10).action(6, walk).displayText(6, u"Walk");
  want.name(0, u"Walk").name(1, u"Cee").body(0, walk).body(1, cee);
  const QByteArray got = fixture::readAll(dir.filePath("keys.V72"));
  ASSERT_EQ(got.size(), want.qbytes().size());
  EXPECT_EQ(got, want.qbytes());
  EXPECT_FALSE(form->windowTitle().endsWith("*"));
}

// With more than twelve macros "More..." opens the manager with ASSIGN.
TEST_F(KeyMenu, MoreOpensTheManagerToAssign) {
  for (int i = 0; i < 13; ++i) {
    KeyAction body = EmptyAction();
    body[0] = static_cast<std::uint8_t>(i + 1);
    state.Profile.Library.Append(u"m" + std::u16string(1, static_cast<char16_t>(u'a' + i)), body);
  }
  form->RebuildMacroMenu();
  OpenMenuOf(2);
  WhenModal([&] {
    TMacroMngDlg& manager = *form->MacroMngDlg();
    EXPECT_TRUE(In<QPushButton>(manager, "TntBitBtn5")->isVisible());
    auto* list = In<QListView>(manager, "TntListBox1");
    EXPECT_EQ(list->model()->rowCount(), 13);
    list->setCurrentIndex(list->model()->index(0, 0));
    Click(manager, "TntBitBtn5");
  });
  Item("MoreMacros")->trigger();
  EXPECT_EQ(state.Profile.Profile.AssignCode[1], 22);
  EXPECT_EQ(state.Profile.Library.At(12).name, u"ma");
  EXPECT_EQ(In<QLabel>(*form, "TntLabel2")->text(), "ma");
  EXPECT_EQ(state.Profile.Profile.keySlots[1].action[0], 1);
  EXPECT_TRUE(form->windowTitle().endsWith("*"));
}

}  // namespace

namespace {

// Names a file holds twice, or that differ only in case: each is given from the key menu.
// A key with a mouse button opens "New Macro..." on an empty macro.
TEST_F(KeyMenu, MacroItemsWithNamesAlikeAndNewMacroOnAMouseButton) {
  KeyAction walk = EmptyAction();
  walk[0] = 23, walk[2] = 23, walk[3] = 0xC0;
  state.Profile.Library.Append(u"Walk", walk);
  state.Profile.Library.Append(u"walk", walk);
  state.Profile.Library.Append(u"Walk", walk);
  form->RebuildMacroMenu();
  for (const char* item : {"Macro1", "Macro0"}) {
    OpenMenuOf(4);
    WhenModal([&] { Click(*form->RecDlg(), "TntBitBtn38"); });
    Item(item)->trigger();
    EXPECT_TRUE(prompt.boxes.empty()) << item;
    EXPECT_EQ(state.Profile.Profile.AssignCode[3], 12) << item;
  }
  EXPECT_EQ(state.Profile.Profile.keySlots[3].displayText, u"Walk");
  EXPECT_EQ(state.Profile.Library.At(1).name, u"walk");

  OpenMenuOf(6);
  WhenModal([&] { Click(*form->SelMSBtnDlg(), "TntBitBtn1"); });
  Item("MouseButton1")->trigger();
  OpenMenuOf(6);
  bool empty = false;
  const KeyAction mouse = state.Profile.Profile.keySlots[5].action;
  WhenModal([&] {
    TRecDlg& rec = *form->RecDlg();
    empty = In<QListWidget>(rec, "TntListBox1")->count() == 0;
    rec.TED_RecKeyDes->setText("Nothing yet");
    Click(rec, "TntBitBtn38");   // no events: refused, the editor stays
    prompt.picks = {1};
    rec.reject();
  });
  Item("Marco1")->trigger();
  EXPECT_TRUE(empty);
  EXPECT_EQ(state.Profile.Profile.keySlots[5].action, mouse);
}

// A name with a right-to-left override, a line break and an escape shows as its own text:
// isolated in the label, the menu and the manager, the controls as visible symbols, so
// "exe.txt" never reads "txt.exe".
TEST_F(KeyMenu, NamesShowAsTheirTextIsolated) {
  const std::u16string name = u"\u202Eexe.txt\n\x1b";
  const QString shown = QString::fromUtf16(u"\u2068\u2039RLO\u203Aexe.txt\u240A\u241B\u2069");
  state.Profile.Library.Append(name, EmptyAction());
  state.Profile.Profile.keySlots[3].displayText = name;
  state.Profile.Profile.AssignCode[3] = 10;
  form->RebuildMacroMenu();
  form->RefreshKeyLabels();
  EXPECT_EQ(In<QLabel>(*form, "TntLabel4")->text(), shown);
  EXPECT_EQ(Item("Macro0")->text(), shown);   // one line too: the breaks are symbols
  TMacroMngDlg& manager = *form->MacroMngDlg();
  manager.show();
  const QAbstractItemModel* model = In<QListView>(manager, "TntListBox1")->model();
  EXPECT_EQ(model->data(model->index(0, 0)).toString(), shown);
  manager.hide();
  // A plain name stays as it is.
  state.Profile.Profile.keySlots[3].displayText = u"Walk";
  form->RefreshKeyLabels();
  EXPECT_EQ(In<QLabel>(*form, "TntLabel4")->text(), "Walk");
}

}  // namespace
