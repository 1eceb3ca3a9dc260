// KeyCfgTool's main window offscreen, controls found by objectName; the outside (boxes, file
// dialogs, help viewer, resident loader) answered by recording stand-ins.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "keycfg/FileCommands.h"
#include "lang/PackReader.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"
#include "MainFormParts.h"
#include "MainTestDoubles.h"
#include "NextMessageBox.h"
#include "platform/OpenProfileEvent.h"
#include "platform/PlainText.h"
#include "GzipFixture.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "platform/Prompt.h"
#include "RecordingPrompt.h"
#include "RecordingReporter.h"
#include "mainwin/TAboutBox.h"
#include "mainwin/TForm1.h"
#include "platform/TextFit.h"
#include "download/SentRecord.h"
#include "forms/TLoadingDlg.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"
#include "TestApplication.h"

using namespace v72;

namespace {

// Every caption check builds on this prefix: the file name follows it, and a changed profile adds
// "*". For example, opening b.V72 gives Prefix + "b.V72", and editing an untitled profile gives
// Prefix + "*".
const QString Prefix = "Norvex Gaming Keyboard Veltrain 712 - ";

// Writes the skin folder's pictures (a picture per key, distinguishable by its colour) and
// skin descriptions, leaving out `omit`.
void WriteSkin(const QString& folder, const QString& omit = {}) {
  // mkpath also creates missing parents and succeeds when the folder already exists, so the saves
  // below have a place to go.
  QDir().mkpath(folder);
  // The lambda returns before writing when the name is `omit`; MainWindowMissing relies on this to
  // leave out exactly one picture. A failed ASSERT inside it leaves only the lambda, but the
  // failure is still recorded.
  auto picture = [&](const QString& name, QColor colour) {
    if (name == omit) return;
    // 246 by 279 is the size the picture label TntImage_BtnPos is expected to have, so a picture
    // fills it exactly.
    QImage image(246, 279, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(folder + "/" + name, "BMP"));
  };
  picture("keypad.bmp", QColor(10, 10, 10));
  // Key k's picture is filled with (k, 100, 200), so a pixel shows which key's picture is on
  // screen. For key 7 that is (7, 100, 200), which the hover test checks.
  for (int k = 1; k <= 15; ++k) picture(QString("P%1.bmp").arg(k), QColor(k, 100, 200));
  // Each description gets only a form background. The painting test later overwrites skin.ini with
  // per-control sections.
  for (const char* ini : {"skin.ini", "popskin.ini", "about.ini"}) {
    if (omit == ini) continue;
    QFile f(folder + "/" + ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[form]\nbackground=#202020\n");
  }
}

// Builds the main window against a temporary folder holding a full skin. The tests read the state,
// the prompt, the chooser and the other records through MainFormParts.
class MainWindow : public ::testing::Test, protected MainFormParts {
 protected:
  // The application object must exist before any widget is built; making it once per suite keeps
  // it shared by every test here.
  static void SetUpTestSuite() { EnsureApplication(); }

  // Runs before each test. The skin is written without `omit`, which stays empty unless a derived
  // fixture sets it before calling this. bin receives packs and share receives help pages.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    WriteSkin(dir.filePath("skin"), omit);
    QDir().mkpath(dir.filePath("bin"));
    QDir().mkpath(dir.filePath("share"));
  }
  // Destroys the window at the end of each test, while the fixture's other members are still
  // alive.
  void TearDown() override { form.reset(); }

  // A pack beside the program: UTF-8 lines after "[LNG]".
  void WritePack(const QByteArray& lines) {
    // A pack placed in bin/UILANG.lng. The language tests show that this file wins over a choice
    // made in the Language menu.
    QFile f(dir.filePath("bin/UILANG.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header is added here, so callers pass only "number=text" lines. For example,
    // "0=1031\n1=&Datei\n" gives the id 1031 and a File menu titled "&Datei".
    f.write("[LNG]\n" + lines);
  }

  // Replaces any earlier window with one built from the current state and sources, then shows it,
  // so geometry and painting can be checked.
  TForm1& Create() {
    form = std::make_unique<TForm1>(state, Environment(Sources()));
    form->show();
    return *form;
  }

  // Posts the command line as the program does and lets the event loop handle it.
  void OpenCommandLine(const QStringList& args) {
    // The program name goes first so the arguments sit where a real command line puts them.
    // processEvents delivers the posted event before returning, so checks can follow at once.
    QCoreApplication::postEvent(form.get(), new OpenProfileEvent(QStringList{"KeyCfgTool"} + args));
    QCoreApplication::processEvents();
  }

  template <typename T>
  T* Find(const char* name) {
    // Uses EXPECT, not ASSERT: a missing control is reported by its name and the test goes on,
    // with null returned.
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Key labels are named TntLabel1 to TntLabel15, numbered from 1, while the state's CurrentKey
  // counts from 0.
  QLabel* KeyLabel(int k) { return Find<QLabel>(QString("TntLabel%1").arg(k).toLatin1().constData()); }
  // A key label's whole text: what it shows, or what its tool tip shows when it is too long.
  QString KeyText(int k) {
    // FullTextProperty holds the untruncated text. When the label shows less, the shown text must
    // end in an ellipsis and the tool tip must carry the whole text as plain text.
    QLabel* label = KeyLabel(k);
    const QString whole = label->property(FullTextProperty).toString();
    if (label->text() != whole) {
      EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
      EXPECT_EQ(label->toolTip(), PlainToolTip(whole));
    }
    return whole;
  }
  // Items of the key menu as it is when opened (its macro section is built then).
  QAction* Item(const char* name) {
    // The menu's macro section is built only when the menu is opened, so it is opened first.
    // Otherwise Macro0 and its siblings would not exist yet.
    form->KeyMenu();
    return Find<QAction>(name);
  }

  // Closes whatever modal dialog is open once the event loop runs.
  static void CloseModalSoon() {
    // A zero timer fires on the next pass of an event loop, and that pass happens inside the modal
    // dialog's own loop. The call must therefore come before the action that opens the dialog and
    // blocks.
    QTimer::singleShot(0, [] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
  }

  // Name of a skin file to leave out. It is empty for plain MainWindow tests.
  QString omit;
};

TEST_F(MainWindow, StartsWithItsFormsTheLayoutAndTheBuiltInTexts) {
  TForm1& f = Create();
  EXPECT_EQ(f.objectName(), "TForm1");
  EXPECT_EQ(f.size(), QSize(634, 421));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_EQ(f.windowTitle(), Prefix);

  // The dialogs come from their accessors (built on first use), hidden, parented to the main
  // window.
  const QList<QDialog*> shown = {f.RecDlg(), f.AboutBox(), f.SelMSBtnDlg(), f.RecSingleDlg(), f.MacroMngDlg(),
                                 f.LoadingDlg()};
  QStringList dialogs;
  for (QObject* child : f.children())
    if (auto* d = qobject_cast<QDialog*>(child)) {
      dialogs << d->objectName();
      EXPECT_FALSE(d->isVisible()) << d->objectName().toStdString();
    }
  EXPECT_EQ(dialogs,
            QStringList({"TRecDlg", "TAboutBox", "TSelMSBtnDlg", "TRecSingleDlg", "TMacroMngDlg", "TLoadingDlg"}));
  for (QDialog* d : shown) EXPECT_EQ(d->parent(), &f) << d->objectName().toStdString();

  auto* menuBar = Find<QMenuBar>("bsSkinMainMenuBar1");
  EXPECT_EQ(menuBar->geometry(), QRect(0, 0, 634, 22));
  // A non-native menu bar stays inside the window, so its geometry can be checked at the top edge.
  EXPECT_FALSE(menuBar->isNativeMenuBar());
  EXPECT_EQ(Find<QMenu>("File1")->title(), "&File");
  EXPECT_EQ(Find<QMenu>("Marco2")->title(), "M&acro");
  EXPECT_EQ(Find<QMenu>("Help1")->title(), "&Help");
  EXPECT_FALSE(Find<QMenu>("Mode1")->menuAction()->isVisible());
  // Item opens the key menu first, but the search runs over the whole window, so File menu actions
  // such as SaveAs1 are found too.
  EXPECT_EQ(Item("SaveAs1")->shortcut(), QKeySequence("Ctrl+Shift+S"));
  EXPECT_EQ(Find<QToolButton>("ToolButton5")->toolTip(), "Open");
  EXPECT_EQ(Find<QToolButton>("ToolButton7")->toolTip(), "Help");
  EXPECT_EQ(Find<QFrame>("bsSkinToolBar1")->geometry(), QRect(0, 22, 634, 40));

  auto* loading = Find<QPushButton>("TSPDBTN_Import");
  EXPECT_EQ(loading->text(), "Loading");
  EXPECT_EQ(loading->geometry(), QRect(500, 390, 110, 25));
  auto* realWrite = Find<QCheckBox>("CheckBox1");
  // The real-write box starts checked but is never shown.
  EXPECT_TRUE(realWrite->isChecked());
  EXPECT_FALSE(realWrite->isVisible());

  EXPECT_EQ(Find<QLabel>("TntImage_BtnPos")->geometry(), QRect(20, 80, 246, 279));
  EXPECT_EQ(Find<QFrame>("bsSkinPanel_Bg1")->geometry(), QRect(270, 76, 349, 285));
  EXPECT_EQ(Find<QPushButton>("bsSkinButton7")->geometry(), QRect(288, 289, 32, 31));
  EXPECT_EQ(Find<QPushButton>("bsSkinButton15")->geometry(), QRect(458, 289, 32, 31));
  EXPECT_EQ(Find<QFrame>("bsSkinPanel_Labbg6")->geometry(), QRect(60, 181, 110, 26));
  EXPECT_EQ(Find<QFrame>("bsSkinPanel_Labbg9")->geometry(), QRect(230, 10, 110, 26));
  // All fifteen labels start with the built-in text and the same geometry, which is relative to
  // each label's own panel.
  for (int k = 1; k <= 15; ++k) {
    EXPECT_EQ(KeyLabel(k)->text(), "Normal");
    EXPECT_EQ(KeyLabel(k)->geometry(), QRect(5, 5, 100, 16));
  }
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(MainWindow, TheKeyAreaToolBarAndMenuBarPaintTheSkinWithoutStyleSheets) {
  // Each style sheet is parsed, matched and cached per control before the first frame.
  QFile ini(dir.filePath("skin/skin.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // One section per kind of control. [button_k3] applies to key 3 only, so TSPDBTN_Import takes
  // the plain [button] colour 2a303b; the list below expects ToolButton5 to take the [toolbutton2]
  // colour.
  ini.write("[form]\nbackground=#202020\n[mainmenubar]\nbackground=#1b1f27\n[toolpanel]\nbackground=#232832\n[panel_bg]\nbackground=#191d24\n"
            "[panel_labbg]\nbackground=#0b0d11\nborder=#2f3642\n[button]\nbackground=#2a303b\n"
            "[button_k3]\nbackground=#3d4451\nborder=#4b5362\n[toolbutton2]\nbackground=#010203\n");
  ini.close();
  Create();
  const std::pair<const char*, QColor> painted[] = {
      {"bsSkinToolBar1", QColor(0x23, 0x28, 0x32)}, {"bsSkinPanel_Bg1", QColor(0x19, 0x1d, 0x24)},
      {"bsSkinButton3", QColor(0x3d, 0x44, 0x51)},  {"ToolButton5", QColor(0x01, 0x02, 0x03)},
      {"TSPDBTN_Import", QColor(0x2a, 0x30, 0x3b)},  {"bsSkinMainMenuBar1", QColor(0x1b, 0x1f, 0x27)},
  };
  // grab() renders the control. Pixel (2, 2) lies inside any border, and the empty style sheet
  // shows that the colour came from the control's own painting.
  for (const auto& [name, colour] : painted) {
    auto* w = Find<QWidget>(name);
    EXPECT_TRUE(w->styleSheet().isEmpty()) << name;
    EXPECT_EQ(w->grab().toImage().pixelColor(2, 2), colour) << name;
  }
  auto* panel = Find<QFrame>("bsSkinPanel_Labbg4");
  EXPECT_TRUE(panel->styleSheet().isEmpty());
  // Inside the label panel the background shows. At its left edge, halfway down its 26-pixel
  // height (row 13), the border colour shows.
  EXPECT_EQ(panel->grab().toImage().pixelColor(2, 2), QColor(0x0b, 0x0d, 0x11));
  EXPECT_EQ(panel->grab().toImage().pixelColor(0, 13), QColor(0x2f, 0x36, 0x42));
}

TEST_F(MainWindow, CommandLineWithoutFileKeepsTheInitialProfile) {
  Create();
  // With no arguments the untitled profile stays: the caption is the bare prefix and no box
  // appears.
  OpenCommandLine({});
  EXPECT_EQ(form->windowTitle(), Prefix);
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(MainWindow, CommandLineOpensTheLastFileAndShowsItsKeysAndMacros) {
  ASSERT_TRUE(fixture::ProfileBytes().displayText(0, u"first").writeTo(dir.filePath("a.V72")));
  // Two macros, named "zero" and "one", with key 3 showing "Jump".
  ASSERT_TRUE(fixture::ProfileBytes(2).displayText(2, u"Jump").code(2, 11).name(0, u"zero").name(1, u"one")
                  .writeTo(dir.filePath("b.V72")));
  Create();
  // Only the last file on the line is opened: the caption names b.V72, and key 1 keeps its
  // built-in text.
  OpenCommandLine({dir.filePath("a.V72"), dir.filePath("b.V72")});
  EXPECT_EQ(form->windowTitle(), Prefix + "b.V72");
  EXPECT_EQ(KeyLabel(1)->text(), "Normal");
  EXPECT_EQ(KeyLabel(3)->text(), "Jump");
  EXPECT_EQ(Item("Macro1")->text(), "one");
}

TEST_F(MainWindow, CommandLineWithABadFileSaysSoAndStartsFresh) {
  QFile bad(dir.filePath("bad.V72"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a profile");
  bad.close();
  Create();
  // A refused file yields one box of the form "Unsupported file\n", then the path, then the
  // reader's reason. The untitled profile stays, as the caption shows.
  OpenCommandLine({dir.filePath("bad.V72")});
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "Unsupported file\n" + dir.filePath("bad.V72") + ": it does not begin with \".V72\"");
  EXPECT_EQ(form->windowTitle(), Prefix);
}

// A file dropped on the window opens as File > Open opens it: the unsaved question first, a
// text profile as well as a .V72, and a file the reader refuses leaves the open profile as it was.
struct DropCase {
  // The case's name, used both for the test's suffix and in failure messages.
  const char* what;
  const char* name;     // the file dropped
  QByteArray bytes;     // its content; null for a FIFO
  bool edited;          // the open profile has unsaved edits, so the question comes
  int pick;             // the answer to it
  const char* opens;    // what key 1 shows once the file is open; null when the open profile stays
  const char* refusal;  // the box's text, %1 standing for the file's path; null when none comes
};

// gtest uses this to print a case when it fails, naming it by `what` instead of dumping its bytes.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

// Reuses MainWindow's skin and folders. Each parameter describes one dropped file and what must
// follow.
class MainWindowDrop : public MainWindow, public ::testing::WithParamInterface<DropCase> {
 protected:
  // As a file manager drops: the drag enters with the URLs, and only a drag the window took drops.
  bool Drop(const QList<QUrl>& urls) {
    // The mime data stays alive through both events because sendEvent delivers each one
    // synchronously. The drop is sent only when the window accepted the enter event, as happens
    // with a real drag.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    return true;
  }
};

// A text profile whose key 1 in mode A plays the macro "Run", so key 1 shows "Run" once it opens.
constexpr char RunText[] = "veltrain712: 1\nmodes:\n  A:\n    1: {macro: Run}\nmacros:\n  - name: Run\n";

TEST_P(MainWindowDrop, OpensAsOpenDoes) {
  const DropCase& c = GetParam();
  // The profile opened before the drop. Key 1 shows "Kept", so a refused drop can be recognised by
  // that text remaining.
  ASSERT_TRUE(fixture::ProfileBytes(1).displayText(0, u"Kept").name(0, u"kept").writeTo(dir.filePath("kept.V72")));
  const QString dropped = dir.filePath(c.name);
  // A null byte array means a FIFO, and encodeName gives the path in the local file encoding.
  if (c.bytes.isNull()) ASSERT_EQ(::mkfifo(QFile::encodeName(dropped).constData(), 0600), 0);
  else ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(dropped), c.bytes));
  Create();
  OpenCommandLine({dir.filePath("kept.V72")});
  // Edited cases set key 2 to its default through the menu, which leaves unsaved changes, so the
  // drop must ask first.
  if (c.edited) {
    QTest::mouseRelease(KeyLabel(2), Qt::LeftButton);
    Item("Default1")->trigger();
    form->KeyMenu()->hide();
  }
  // Snapshots of the caption and the profile, compared with the state after a refused drop.
  const QString caption = form->windowTitle();
  const KeyProfile before = state.Profile.Profile;
  ASSERT_TRUE(prompt.boxes.empty());

  // The answer given to the unsaved question, if it comes.
  prompt.picks = {c.pick};
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(dropped)}));
  EXPECT_EQ(prompt.asked.size(), c.edited ? 1u : 0u);
  // The count of boxes is the question (if edited) plus the refusal (if any). For
  // textBreakingARule this is 1 + 1 = 2, with the refusal last.
  ASSERT_EQ(prompt.boxes.size(), (c.edited ? 1u : 0u) + (c.refusal ? 1u : 0u));
  if (c.refusal) EXPECT_EQ(prompt.boxes.back().text, QString::fromUtf8(c.refusal).arg(dropped));
  if (c.opens) {
    EXPECT_EQ(KeyText(1), c.opens);
    EXPECT_EQ(form->windowTitle(), Prefix + c.name);
    EXPECT_FALSE(state.Profile.IsModified());
    EXPECT_EQ(state.SaveFileName, dropped.toStdU16String());
    // A name ending in ".yaml" opens as a text profile and is saved back as one; any other name is
    // saved as .V72.
    EXPECT_EQ(state.SaveKind, QString(c.name).endsWith(".yaml") ? ProfileKind::Text : ProfileKind::V72);
  } else {
    EXPECT_EQ(state.Profile.Profile, before);
    EXPECT_EQ(KeyText(1), "Kept");
    EXPECT_EQ(form->windowTitle(), caption);
    // When the file is refused, the edits remain even after Discard was picked. Only a file that
    // actually opens replaces them.
    EXPECT_EQ(state.Profile.IsModified(), c.edited);
    EXPECT_EQ(state.SaveFileName, dir.filePath("kept.V72").toStdU16String());
  }
}

// Each case is named after its `what`, so a failure reads as
// Cases/MainWindowDrop.OpensAsOpenDoes/fifo.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowDrop,
    ::testing::Values(
        DropCase{"v72", "b.V72", fixture::ProfileBytes(1).displayText(0, u"Jump").name(0, u"m").qbytes(), false,
                 FileCommands::DiscardAnswer, "Jump", nullptr},
        DropCase{"text", "run.v72.yaml", RunText, false, FileCommands::DiscardAnswer, "Run", nullptr},
        DropCase{"textOverEditsKept", "run.v72.yaml", RunText, true, FileCommands::KeepEditingAnswer, nullptr,
                 nullptr},
        DropCase{"textOverEditsGivenUp", "run.v72.yaml", RunText, true, FileCommands::DiscardAnswer, "Run", nullptr},
        DropCase{"textBreakingARule", "key16.v72.yaml", "veltrain712: 1\nmodes:\n  A:\n    16: default\n", true,
                 FileCommands::DiscardAnswer, nullptr,
                 "Unsupported file\n%1: line 4, column 5: expected a key number, 1 to 15, found the value \"16\""},
        DropCase{"brokenYaml", "broken.v72.yaml", "veltrain712: 1\nmodes: {A: {}\n", false,
                 FileCommands::DiscardAnswer, nullptr,
                 "Unsupported file\n%1: line 3, column 1: not valid YAML: missing comma in flow mapping"},
        DropCase{"notAV72", "notes.V72", "hello, this is not a profile", false, FileCommands::DiscardAnswer, nullptr,
                 "Unsupported file\n%1: it does not begin with \".V72\""},
        // Refused when it is opened, before a byte is read: never waited on for a writer.
        DropCase{"fifo", "fifo.v72.yaml", QByteArray(), true, FileCommands::DiscardAnswer, nullptr,
                 "File open for read failed\n%1: line 1, column 1: not a regular file"}),
    [](const auto& info) { return std::string(info.param.what); });

// Three drags are rejected as soon as they enter: no URL, two local files, and a URL that is not a
// local file. None may change the caption or show a box.
TEST_F(MainWindowDrop, OnlyOneLocalFileIsTaken) {
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(dir.filePath("a.V72")));
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(dir.filePath("b.V72")));
  Create();
  for (const QList<QUrl>& urls : {QList<QUrl>{}, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("a.V72")),
                                                            QUrl::fromLocalFile(dir.filePath("b.V72"))},
                                  QList<QUrl>{QUrl("https://example.org/a.V72")}})
    EXPECT_FALSE(Drop(urls)) << urls.size();
  EXPECT_EQ(form->windowTitle(), Prefix);
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(MainWindow, ReleaseOnAKeyLabelOpensTheKeyMenuWithItsChecks) {
  state.Profile.Library.Append(u"a", EmptyAction());
  state.Profile.Library.Append(u"b", EmptyAction());
  state.Profile.Library.Append(u"c", EmptyAction());
  // Code 12 on key 3 (index 2) is what checks Macro2, the third library macro, in the menu below.
  state.Profile.Profile.AssignCode[2] = 12;
  Create();
  // Rebuilds the macro section now that the library holds three macros.
  form->RebuildMacroMenu();

  // Any button: a right release behaves like a left one.
  QTest::mouseRelease(KeyLabel(3), Qt::RightButton, {}, QPoint(10, 8));
  // Key 3 is index 2, and the release also selects mode 0.
  EXPECT_EQ(state.Profile.CurrentKey, 2);
  EXPECT_EQ(state.Profile.CurrentMode, 0);
  QMenu* menu = form->KeyMenu();
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(Item("Macro2")->isChecked());
  for (const char* name : {"Default1", "MacrosOff1", "SingeKey1", "MouseButton1", "Macro0", "Macro1"})
    EXPECT_FALSE(Item(name)->isChecked()) << name;
  // Single Key and Mouse Button are offered.
  EXPECT_TRUE(Item("SingeKey1")->isVisible());
  EXPECT_TRUE(Item("MouseButton1")->isVisible());
  menu->hide();

  // The menu's order: the macro section between "New Macro..." and Macro Off.
  QStringList order;
  // Separators are written as "-" so the order ignores their names. N8 is the exception and is
  // kept by name.
  for (QAction* a : menu->actions()) order << (a->isSeparator() && a->objectName() != "N8" ? "-" : a->objectName());
  EXPECT_EQ(order, QStringList({"SingeKey1", "Marco1", "-", "Macro0", "Macro1", "Macro2", "-", "MacrosOff1", "-",
                                "MouseButton1", "-", "Default1", "N8", "CopyKey1", "PasteKey1"}));

  // Key 1 (code 0): no check at all.
  QTest::mouseRelease(KeyLabel(1), Qt::LeftButton, {}, QPoint(10, 8));
  for (QAction* a : menu->actions()) EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
  menu->hide();
}

// Ctrl+Z undoes a key's change, its label and the caption's mark with it; Ctrl+Shift+Z and
// Ctrl+Y redo; Edit names the steps. Ctrl+C and Ctrl+V on focused keys copy a key, one step.
TEST_F(MainWindow, UndoRedoAndCopyPasteOfKeysFromTheKeyboard) {
  Create();
  // Shortcuts such as Ctrl+Z reach the window only when it is active, so the test waits for that.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QAction* undo = Find<QAction>("Undo1");
  QAction* redo = Find<QAction>("Redo1");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(undo->text(), "&Undo");
  QTest::mouseRelease(KeyLabel(3), Qt::LeftButton, {}, QPoint(10, 8));
  form->KeyMenu()->hide();
  form->MacrosOff1Click();
  EXPECT_EQ(KeyText(3), "Macro Off");
  EXPECT_TRUE(form->windowTitle().endsWith('*'));
  EXPECT_EQ(undo->text(), "&Undo Key 3: Macro Off");
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(KeyText(3), "Normal");
  EXPECT_EQ(state.Profile.Profile.AssignCode[2], 0);
  // Undoing back to the saved state also drops the "*" from the caption.
  EXPECT_FALSE(form->windowTitle().endsWith('*'));
  EXPECT_EQ(redo->text(), "&Redo Key 3: Macro Off");
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(KeyText(3), "Macro Off");
  EXPECT_TRUE(form->windowTitle().endsWith('*'));
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
  // Ctrl+Z then Ctrl+Y leaves the change redone, just as Ctrl+Shift+Z did.
  EXPECT_EQ(state.Profile.Profile.AssignCode[2], AssignMacroOff);

  // Copy and paste act on the key whose label panel holds the focus. Key 3 is copied, then pasted
  // onto key 5.
  KeyLabel(3)->focusProxy()->setFocus();
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  KeyLabel(5)->focusProxy()->setFocus();
  QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(KeyText(5), "Macro Off");
  EXPECT_EQ(state.Profile.Profile.AssignCode[4], AssignMacroOff);
  EXPECT_EQ(undo->text(), "&Undo Key 5: Paste");
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(KeyText(5), "Normal");
  // Undoing the paste restores only key 5, so the profile still differs from the saved one.
  EXPECT_TRUE(form->windowTitle().endsWith('*'));   // key 3 is still changed
}

TEST_F(MainWindow, ReleaseOnAKeyButtonSelectsTheKeyWithoutAMenu) {
  Create();
  // A press on the key's button selects key 3 (index 2). Unlike a release on the label, it opens
  // no menu.
  QTest::mouseRelease(Find<QPushButton>("bsSkinButton3"), Qt::LeftButton);
  EXPECT_EQ(state.Profile.CurrentKey, 2);
  EXPECT_FALSE(form->KeyMenu()->isVisible());
}

// A move over key 7's label shows picture index 6 (key 7 counted from 0). Moving over the picture
// itself keeps it.
TEST_F(MainWindow, HoverShowsTheKeysPictureAndKeepsIt) {
  Create();
  EXPECT_EQ(form->ShownPicture(), -1);
  QTest::mouseMove(Find<QPushButton>("bsSkinButton7"));
  // A move event sent straight to the label, so the picture follows without a real pointer.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(KeyLabel(7), &move);
  EXPECT_EQ(form->ShownPicture(), 6);
  const QImage shown = Find<QLabel>("TntImage_BtnPos")->pixmap().toImage();
  // (7, 100, 200) is the colour WriteSkin gave P7.bmp, so key 7's picture is the one shown.
  EXPECT_EQ(QColor(shown.pixel(100, 100)), QColor(7, 100, 200));
  QCoreApplication::sendEvent(Find<QLabel>("TntImage_BtnPos"), &move);
  EXPECT_EQ(form->ShownPicture(), 6);
}

TEST_F(MainWindow, KeyboardReachesTheKeysAndOpensTheMenu) {
  Create();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // The label's panel holds its focus, so the keys go where the keyboard's focus is.
  QWidget* holder = KeyLabel(5)->focusProxy();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  // Return, Space and the Menu key each select key 5 (index 4) and open its menu.
  for (int key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Menu}) {
    KeyLabel(5)->setFocus();
    EXPECT_TRUE(KeyLabel(5)->hasFocus());
    QTest::keyClick(holder, static_cast<Qt::Key>(key));
    EXPECT_EQ(state.Profile.CurrentKey, 4);
    EXPECT_TRUE(form->KeyMenu()->isVisible()) << key;
    // Opened from the keyboard, the first item is current: Enter chooses it.
    EXPECT_EQ(form->KeyMenu()->activeAction(), Item("SingeKey1")) << key;
    form->KeyMenu()->hide();
  }
  // Focus shows in the label's colour; a plain label lays out no text document.
  const QColor focused = KeyLabel(5)->palette().color(QPalette::WindowText);
  EXPECT_NE(focused, KeyLabel(6)->palette().color(QPalette::WindowText));
  EXPECT_EQ(KeyLabel(5)->focusPolicy(), Qt::NoFocus);
  // Tab goes on to the next key.
  QWidget* next = holder->nextInFocusChain();
  while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  EXPECT_EQ(next, KeyLabel(6)->focusProxy());
}

// A keyboard user starts at key 1; Tab goes through the keys in order, then Loading, then the
// tool bar, and round to key 1.
TEST_F(MainWindow, TabGoesThroughTheKeysThenLoadingThenTheToolBar) {
  Create();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), KeyLabel(1)->focusProxy());
  // ShownPicture is -1 while no key's picture is shown, and merely starting on key 1 does not show
  // one.
  EXPECT_EQ(form->ShownPicture(), -1) << "the start highlights a key nobody chose";
  QStringList order;
  for (int i = 0; i < 21; ++i) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    // A panel's name is turned into its label's name so KeyNumberOf gives the key number. Any
    // other control gives no number and is listed by its name.
    const int k = KeyNumberOf(w->objectName().replace("bsSkinPanel_Labbg", "TntLabel"));
    order << (k > 0 ? QString::number(k) : w->objectName());
    QTest::keyClick(w, Qt::Key_Tab);
  }
  EXPECT_EQ(order.join(' ').toStdString(),
            "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 TSPDBTN_Import ToolButton4 ToolButton5 ToolButton6 ToolButton7 1");
}

TEST_F(MainWindow, DefaultAndMacroOffChangeTheKeyAndMarkTheCaptionOnce) {
  Create();
  QTest::mouseRelease(KeyLabel(1), Qt::LeftButton);
  Item("Default1")->trigger();
  form->KeyMenu()->hide();
  // The default for key 1 shows "B". The caption gets one "*", and the second change below does
  // not add another.
  EXPECT_EQ(KeyLabel(1)->text(), "B");
  EXPECT_EQ(form->windowTitle(), Prefix + "*");
  EXPECT_TRUE(Item("Default1")->isChecked());

  QTest::mouseRelease(KeyLabel(5), Qt::LeftButton);
  Item("MacrosOff1")->trigger();
  form->KeyMenu()->hide();
  EXPECT_EQ(KeyLabel(5)->text(), "Macro Off");
  EXPECT_EQ(state.Profile.Profile.AssignCode[4], AssignMacroOff);
  EXPECT_EQ(form->windowTitle(), Prefix + "*");
}

TEST_F(MainWindow, ProfileTextsAreShownLiterally) {
  ASSERT_TRUE(fixture::ProfileBytes(1)
                  .displayText(0, u"<b>bold</b><img src=x>")
                  .displayText(1, u"R&D")
                  .name(0, u"Fire & <i>Move</i>\tNow")
                  .writeTo(dir.filePath("odd.V72")));
  Create();
  OpenCommandLine({dir.filePath("odd.V72")});
  // Labels use plain text, so markup in a profile's key text is shown and never interpreted.
  EXPECT_EQ(KeyLabel(1)->textFormat(), Qt::PlainText);
  EXPECT_EQ(KeyText(1), "<b>bold</b><img src=x>");
  EXPECT_EQ(KeyLabel(2)->text(), "R&D");
  // A menu item puts the name between directional isolates U+2068 and U+2069 and doubles "&" so it
  // is not read as a mnemonic. A tab shows as U+2409.
  EXPECT_EQ(Item("Macro0")->text(), QString::fromUtf16(u"\u2068Fire && <i>Move</i>\u2409Now\u2069"));
}

TEST_F(MainWindow, MacroItemsAreOneLineOfSensibleWidthWithTheWholeNameInTheirTip) {
  // A line separator, a paragraph separator and a newline, all in one macro name.
  const QString split = QString("Top") + QChar(0x2028) + "Bottom" + QChar(0x2029) + "Para\nLine";
  const QString longName = "Start" + QString(200, 'W') + "<b>End</b>";   // 215 of the 255 a name holds
  ASSERT_TRUE(fixture::ProfileBytes(2).name(0, split.toStdU16String()).name(1, longName.toStdU16String())
                  .writeTo(dir.filePath("names.V72")));
  Create();
  OpenCommandLine({dir.filePath("names.V72")});
  // In the item both separators become U+FFFD and the newline becomes U+240A, which keeps the item
  // on one line.
  EXPECT_EQ(Item("Macro0")->text(), QString::fromUtf16(u"\u2068Top\uFFFDBottom\uFFFDPara\u240ALine\u2069"));
  const QString shown = Item("Macro1")->text();
  // The long name is cut in the middle: its start and end both remain, joined by an ellipsis.
  EXPECT_TRUE(shown.startsWith("StartW") && shown.endsWith("<b>End</b>") && shown.contains(QChar(0x2026)))
      << shown.toStdString();
  EXPECT_LT(form->KeyMenu()->sizeHint().width(), 500);
  EXPECT_TRUE(form->KeyMenu()->toolTipsVisible());
  // The tip shows the whole name, markup as text.
  EXPECT_TRUE(Item("Macro1")->toolTip().contains(longName.toHtmlEscaped())) << Item("Macro1")->toolTip().toStdString();
  EXPECT_EQ(Item("Macro0")->toolTip(), split);
}

// Start-up builds only what the first frame shows: each dialog comes with its first use, the
// key menu's macro section with the menu's first opening.
TEST_F(MainWindow, DialogsAndTheMacroSectionWaitForTheirFirstUse) {
  // Three hundred macros, enough to see the macro section wait for the first opening of the menu.
  for (int i = 0; i < 300; ++i) state.Profile.Library.Append(u"m", EmptyAction());
  Create();
  form->RebuildMacroMenu();
  // After start-up there is no dialog and no macro item. Opening the menu then builds all of them,
  // up to Macro299.
  EXPECT_TRUE(form->findChildren<QDialog*>().isEmpty());
  EXPECT_EQ(form->findChild<QAction*>("Macro0"), nullptr);

  QTest::mouseRelease(KeyLabel(1), Qt::LeftButton, {}, QPoint(10, 8));
  EXPECT_TRUE(form->KeyMenu()->isVisible());
  EXPECT_NE(form->findChild<QAction*>("Macro299"), nullptr);
  form->KeyMenu()->hide();

  TMacroMngDlg* manager = form->MacroMngDlg();
  // The accessor returns the same dialog each time, so there is exactly one dialog afterwards.
  EXPECT_EQ(form->MacroMngDlg(), manager);
  EXPECT_EQ(form->findChildren<QDialog*>().size(), 1);
}

TEST_F(MainWindow, MacroSectionFollowsTheLibraryWithOneSeparator) {
  Create();
  // Collects the actions between "New Macro..." (Marco1) and N3, which is the macro section.
  auto section = [&] {
    QStringList names;
    bool in = false;
    for (QAction* a : form->KeyMenu()->actions()) {
      if (a->objectName() == "Marco1") {
        in = true;
        continue;
      }
      if (a->objectName() == "N3") break;
      if (in) names << (a->isSeparator() ? "-" : a->objectName() + (a->isVisible() ? "" : "(hidden)"));
    }
    return names;
  };
  // Thirteen macros, followed by three rebuilds: repeated rebuilds must not add any separators.
  for (int i = 0; i < 13; ++i) state.Profile.Library.Append(QString("m%1").arg(i).toStdU16String(), EmptyAction());
  form->RebuildMacroMenu();
  form->RebuildMacroMenu();
  form->RebuildMacroMenu();
  const QStringList s = section();
  // 15 is one separator, Macro0 to Macro12, then "More...". The test expects Macro0 to be hidden.
  ASSERT_EQ(s.size(), 15);
  EXPECT_EQ(s.front(), "-");
  EXPECT_EQ(s[1], "Macro0(hidden)");
  EXPECT_EQ(s[2], "Macro1");
  EXPECT_EQ(s.back(), "MoreMacros");
  EXPECT_EQ(s.count("-"), 1);
  EXPECT_EQ(Item("MoreMacros")->text(), "More...");

  // With the library empty, only the separator remains.
  state.Profile.Library.Clear();
  form->RebuildMacroMenu();
  EXPECT_EQ(section(), QStringList({"-"}));
}

TEST_F(MainWindow, AMacroItemCancelledInTheEditorLeavesTheKey) {
  state.Profile.Library.Append(u"walk", EmptyAction());
  Create();
  form->RebuildMacroMenu();
  QTest::mouseRelease(KeyLabel(2), Qt::LeftButton);
  // Arranged before the trigger, because the trigger blocks in the editor's dialog until it is
  // closed.
  CloseModalSoon();
  Item("Macro0")->trigger();
  form->KeyMenu()->hide();
  // Choosing a library macro opens the editor for that macro. Closing the editor leaves key 2 at
  // code 0 and the caption unmarked.
  EXPECT_EQ(state.MacroEditPurpose, EditLibraryMacro);
  EXPECT_EQ(KeyLabel(2)->text(), "Normal");
  EXPECT_EQ(state.Profile.Profile.AssignCode[1], 0);
  EXPECT_EQ(form->windowTitle(), Prefix);
}

TEST_F(MainWindow, NewMacroOpensTheEditorForTheKey) {
  state.Profile.Profile.Slot(0, 3).displayText = u"Dash";
  Create();
  // The labels are refreshed so that key 4 shows "Dash" before the menu opens.
  form->RefreshKeyLabels();
  QTest::mouseRelease(KeyLabel(4), Qt::LeftButton);
  form->KeyMenu()->hide();
  CloseModalSoon();
  Item("Marco1")->trigger();
  // The editor's showing empties the name again: a new macro gets a name of its own.
  EXPECT_EQ(form->RecDlg()->TED_RecKeyDes->text(), "");
  EXPECT_EQ(state.MacroEditPurpose, EditForCurrentKey);
  EXPECT_EQ(state.Profile.CurrentKey, 3);
}

TEST_F(MainWindow, APackWithOnlyItsLanguageIdKeepsEveryTextReadable) {
  // A pack holding only its language id. Every text it lacks falls back to the built-in one, so
  // nothing is left blank.
  WritePack("0=1041\n");
  Create();
  EXPECT_TRUE(state.Language.LanguageLoaded);
  EXPECT_EQ(Find<QMenu>("File1")->title(), "&File");
  for (int k = 1; k <= 15; ++k) EXPECT_EQ(KeyLabel(k)->text(), "Normal") << k;
  EXPECT_TRUE(KeyLabel(1)->font().bold());
  QTest::mouseRelease(KeyLabel(1), Qt::LeftButton);
  Item("MacrosOff1")->trigger();
  form->KeyMenu()->hide();
  EXPECT_EQ(KeyLabel(1)->text(), "Macro Off");
  // Closing with a change asks first. Answering no keeps the window, and the box has a title and a
  // text.
  prompt.answers = {false};
  form->close();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Warning");
  EXPECT_FALSE(prompt.boxes[0].text.isEmpty());
}

TEST_F(MainWindow, APackGivesItsTexts) {
  WritePack("0=1031\n1=&Datei\n4=&Hilfe\n13=Info\n15=Laden\n18=Makro aus\n49=Normal-DE\n53=Warnung\n102=Fassung\n");
  Create();
  EXPECT_EQ(Item("About1")->text(), "Info");
  EXPECT_EQ(form->AboutBox()->windowTitle(), "Info");
  EXPECT_EQ(form->AboutBox()->findChild<QLabel*>("Version")->text(), "Fassung");
  EXPECT_EQ(Find<QMenu>("File1")->title(), "&Datei");
  EXPECT_EQ(Find<QToolButton>("ToolButton7")->toolTip(), "Hilfe");
  EXPECT_EQ(Find<QToolButton>("ToolButton7")->accessibleName(), "Hilfe");
  EXPECT_EQ(Find<QPushButton>("TSPDBTN_Import")->text(), "Laden");
  EXPECT_EQ(KeyLabel(1)->text(), "Normal-DE");
  QTest::mouseRelease(KeyLabel(1), Qt::LeftButton);
  Item("MacrosOff1")->trigger();
  form->KeyMenu()->hide();
  EXPECT_EQ(KeyLabel(1)->text(), "Makro aus");
}

// A pack in a writing no installed font shows is said once at start, naming the writing; the
// same pack again after a choice in the Language menu is not said again.
TEST_F(MainWindow, APackWithoutAFontForItsWritingIsSaidOnce) {
  QProcess list;
  // Asks fontconfig for families that cover the script. The test is skipped if fontconfig cannot
  // answer, or if such a font exists and the note would never come.
  list.start("fc-list", {":charset=e1f", "family"});   // Thai
  if (!list.waitForFinished(10000) || list.exitCode() != 0) GTEST_SKIP() << "fontconfig cannot be asked";
  if (!list.readAllStandardOutput().trimmed().isEmpty()) GTEST_SKIP() << "this machine has a Thai font";
  // "แฟ้ม" (file) and "คำเตือน" (warning).
  WritePack("0=1054\n1=&\xE0\xB9\x81\xE0\xB8\x9F\xE0\xB9\x89\xE0\xB8\xA1\n"
            "53=\xE0\xB8\x84\xE0\xB8\xB3\xE0\xB9\x80\xE0\xB8\x95\xE0\xB8\xB7\xE0\xB8\xAD\xE0\xB8\x99\n");
  Create();
  // An empty command line runs the start-up notes, and that is when the missing font is reported.
  OpenCommandLine({});
  // Counts the boxes that name the script, so a repeated note would show as a count of 2.
  const auto saidFont = [this] {
    return std::count_if(prompt.boxes.begin(), prompt.boxes.end(),
                         [](const auto& box) { return box.text.contains("Thai script"); });
  };
  ASSERT_EQ(saidFont(), 1) << (prompt.boxes.empty() ? std::string() : prompt.boxes[0].text.toStdString());
  // The box's title is the pack's own text for entry 53.
  EXPECT_EQ(prompt.boxes[0].title, QString::fromUtf8("\xE0\xB8\x84\xE0\xB8\xB3\xE0\xB9\x80\xE0\xB8\x95\xE0\xB8\xB7\xE0\xB8\xAD\xE0\xB8\x99"));
  // The pack beside the program wins over the menu: the same pack again, and no second word.
  form->Language1Click(1033);
  EXPECT_EQ(saidFont(), 1);
  EXPECT_GE(prompt.boxes.size(), 2u);   // what the menu's choice met is still said
}

// Why a pack of the user's is refused is said in the language the window then has.
TEST_F(MainWindow, WhyAUtf16OrUtf8PackIsRefusedIsSaidInTheLanguageInUse) {
  // The French sample pack supplies the expected reasons: texts 310, 311 and 312 are looked up in
  // it.
  const std::optional<LanguagePack> french = ReadLanguagePack(QStringLiteral(V72_LANG_SAMPLES_DIR "/French-1036.lng"));
  ASSERT_TRUE(french);
  const struct {
    QByteArray bytes;
    int reason;
  } cases[] = {
      {QByteArray("\xFF\xFE[\0L", 5), 310},                    // cut in the middle of a character
      {QByteArray("\xFF\xFE[\0\x00\xD8]\0", 8), 311},         // a high surrogate alone
      {QByteArray("\xEF\xBB\xBF[LNG]\n0=1036\n1=\xFF\n"), 312},  // the mark, then not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // The pack goes in the user's folder, which is passed as UserDirectory; the locale "fr" makes
    // French the language for the reason.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
    QFile pack(dir.filePath("config/UILANG.lng"));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pack.write(c.bytes);
    pack.close();
    LanguageSources sources = Sources();
    sources.UserDirectory = dir.filePath("config");
    sources.PackDirectories = {QStringLiteral(V72_LANG_SAMPLES_DIR)};
    sources.LocaleCode = QStringLiteral("fr");
    // A fresh state and an empty box list for each case, so each window starts from nothing.
    state = KeyCfgState();
    prompt.boxes.clear();
    form = std::make_unique<TForm1>(state, Environment(sources));
    OpenCommandLine({});
    ASSERT_EQ(prompt.boxes.size(), 1u);
    // The refusal's reason must appear in French, because the locale's pack is the language in use
    // once the user's pack is refused.
    const QString why = QString::fromStdU16String(*french->Find(c.reason));
    EXPECT_TRUE(prompt.boxes[0].text.contains(why)) << prompt.boxes[0].text.toStdString();
    // Each window is destroyed before the next case builds its own.
    form.reset();
  }
}

class MainWindowMissing : public MainWindow, public ::testing::WithParamInterface<const char*> {
 protected:
  // omit is set before the base SetUp, so WriteSkin leaves out exactly this file.
  void SetUp() override {
    omit = GetParam();
    MainWindow::SetUp();
  }
};

TEST_P(MainWindowMissing, SaysWhichFileAndEverythingElseWorks) {
  // The pack renames Loading to "Download", which shows that the language was still applied after
  // the skin problem.
  WritePack("0=1033\n15=Download\n");
  Create();
  OpenCommandLine({});
  ASSERT_EQ(prompt.boxes.size(), 1u);
  // One box names the full path of the missing file.
  EXPECT_TRUE(prompt.boxes[0].text.contains(dir.filePath("skin") + "/" + GetParam())) << prompt.boxes[0].text.toStdString();
  // The rest of the set-up ran: the language, the real-write box, the keys.
  EXPECT_EQ(Find<QPushButton>("TSPDBTN_Import")->text(), "Download");
  EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
  QTest::mouseRelease(KeyLabel(7), Qt::LeftButton);
  Item("Default1")->trigger();
  form->KeyMenu()->hide();
  // Defaults still apply, and the picture label still has a pixmap even when P7.bmp or keypad.bmp
  // is missing.
  EXPECT_EQ(KeyLabel(7)->text(), "E");
  EXPECT_FALSE(Find<QLabel>("TntImage_BtnPos")->pixmap().isNull());
}

INSTANTIATE_TEST_SUITE_P(Files, MainWindowMissing, ::testing::Values("P7.bmp", "keypad.bmp", "skin.ini", "about.ini", "popskin.ini"),
                         [](const auto& info) {
                           QString n = info.param;
                           // gtest accepts only letters, digits and "_" in parameter names, so
                           // "P7.bmp" becomes "P7_bmp".
                           return n.replace('.', '_').toStdString();
                         });

TEST_F(MainWindow, CloseAsksWhenModifiedAndTellsTheResidentLoader) {
  Create();
  QTest::mouseRelease(KeyLabel(1), Qt::LeftButton);
  Item("Default1")->trigger();
  form->KeyMenu()->hide();
  // The first close meets the question, the answer is no, and the window stays with the loader not
  // told.
  prompt.answers = {false};
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(notice.calls, 0);
  // Discarding lets the close go through, and the resident loader is told exactly once. That makes
  // two boxes, one for each close.
  prompt.picks = {FileCommands::DiscardAnswer};
  EXPECT_TRUE(form->close());
  EXPECT_EQ(notice.calls, 1);
  EXPECT_EQ(prompt.boxes.size(), 2u);
}

TEST_F(MainWindow, ExitAfterNoStays) {
  Create();
  QTest::mouseRelease(KeyLabel(1), Qt::LeftButton);
  Item("Default1")->trigger();
  form->KeyMenu()->hide();
  prompt.answers = {false};
  Item("Exit1")->trigger();
  EXPECT_TRUE(form->isVisible());
  prompt.picks = {FileCommands::DiscardAnswer};
  // Each Exit asks once. The close that follows from Exit does not ask a second time.
  Item("Exit1")->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(prompt.boxes.size(), 2u);   // asked once per Exit, not again by the close
}

TEST_F(MainWindow, SaveAsFromTheMenuWritesAndShowsTheName) {
  Create();
  // The chooser returns "mine" without an extension, and the saved file is mine.V72.
  chooser.answers = {dir.filePath("mine")};
  Item("SaveAs1")->trigger();
  EXPECT_TRUE(QFile::exists(dir.filePath("mine.V72")));
  EXPECT_EQ(form->windowTitle(), Prefix + "mine.V72");
  // The tool bar's Open runs Open.
  chooser.answers = {};
  Find<QToolButton>("ToolButton5")->click();
  ASSERT_EQ(chooser.opened.size(), 1u);
}

TEST_F(MainWindow, HelpOpensThePageOrNamesItWhenMissing) {
  Create();
  Find<QToolButton>("ToolButton7")->click();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  // A missing page gives a box naming its expected path, and no URL is opened.
  EXPECT_TRUE(prompt.boxes[0].text.contains(dir.filePath("share/VT712.htm"))) << prompt.boxes[0].text.toStdString();
  EXPECT_TRUE(urls.urls.empty());

  QFile page(dir.filePath("share/VT712.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html></html>");
  page.close();
  // Once the page exists it is opened as a local file URL, and no new box appears.
  Item("Help2")->trigger();
  ASSERT_EQ(urls.urls.size(), 1u);
  EXPECT_EQ(urls.urls[0], QUrl::fromLocalFile(dir.filePath("share/VT712.htm")));
  EXPECT_EQ(prompt.boxes.size(), 1u);
}

// The pack's language picks its page; a language without one opens the English page.
TEST_F(MainWindow, HelpOpensThePageOfThePacksLanguage) {
  for (const char* name : {"VT712.htm", "VT712.de.htm"}) {
    QFile page(dir.filePath(QStringLiteral("share/") + name));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
  }
  WritePack("0=1031\n");
  Create();
  Item("Help2")->trigger();
  ASSERT_EQ(urls.urls.size(), 1u);
  // The German pack's page is VT712.de.htm. VT712.htm is present too, so this shows the pack's
  // language chose the page.
  EXPECT_EQ(urls.urls[0].toLocalFile().toStdString(), dir.filePath("share/VT712.de.htm").toStdString());
}

TEST_F(MainWindow, AboutShowsNameAndVersionAndAnyClickOrKeyClosesIt) {
  Create();
  TAboutBox* about = form->AboutBox();
  EXPECT_EQ(about->windowTitle(), "About");
  EXPECT_EQ(about->size(), QSize(444, 286));
  EXPECT_EQ(about->findChild<QLabel*>("ProductName")->text(), "Norvex Gaming Keyboard Veltrain 712");
  EXPECT_EQ(about->findChild<QLabel*>("Version")->text(), "Version");
  EXPECT_EQ(about->findChild<QLabel*>("Label1")->text(), ProgramVersion());
  EXPECT_FALSE(ProgramVersion().isEmpty());
  // The OK button is hidden: the box closes on any click or key.
  EXPECT_TRUE(about->findChild<QPushButton*>("OKButton")->isHidden());

  for (int way = 0; way < 3; ++way) {
    // Fires inside the About box's own event loop and closes it the given way: a click, Escape or
    // Return.
    QTimer::singleShot(0, [about, way] {
      if (way == 0) QTest::mouseClick(about->findChild<QLabel*>("Copyright"), Qt::LeftButton);
      if (way == 1) QTest::keyClick(about, Qt::Key_Escape);
      if (way == 2) QTest::keyClick(about, Qt::Key_Return);
    });
    // A fallback after 3 seconds so a way that fails cannot block the test. The result 99 then
    // marks the failure.
    QTimer::singleShot(3000, about, [about] { about->done(99); });   // only if the way failed
    Item("About1")->trigger();
    EXPECT_NE(about->result(), 99) << way;
    EXPECT_FALSE(about->isVisible());
  }
}

// The "Loading" button sends the profile as it stands in the window, edits included, and the
// simulated keypad ends up holding what the loader writes from the saved file.
TEST_F(MainWindow, LoadingSendsWhatTheLoaderSendsForTheSameProfile) {
  fixture::ProfileBytes f(1);
  // Each key taps its own key: pressed and released, so the checks have nothing to ask.
  for (int key = 0; key < 15; ++key)
    f.actionByte(key, 0, static_cast<std::uint8_t>(key + 1))
        .actionByte(key, 2, static_cast<std::uint8_t>(key + 1))
        .actionByte(key, 3, 0xC0)
        .actionByte(key, 33, 7);
  ASSERT_TRUE(f.writeTo(dir.filePath("p.V72")));
  Create();
  OpenCommandLine({dir.filePath("p.V72")});
  // Key 2 is set to its default and saved as edited.V72, so the window and the loader send the
  // same edited profile.
  QTest::mouseRelease(KeyLabel(2), Qt::LeftButton);
  Item("Default1")->trigger();
  form->KeyMenu()->hide();
  chooser.answers = {dir.filePath("edited")};
  Item("SaveAs1")->trigger();
  ASSERT_TRUE(QFile::exists(dir.filePath("edited.V72")));

  QProcess loader;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The loader gets its own simulated keypad file and its own runtime and state folders. Its
  // record therefore goes to state/veltrain712/sent, apart from the window's.
  env.insert("V72_KEYPAD", "sim:" + dir.filePath("loader.bin"));
  QDir(dir.path()).mkdir("run");
  env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
  env.insert("XDG_STATE_HOME", dir.filePath("state"));
  loader.setProcessEnvironment(env);
  loader.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), {"--no-gui", dir.filePath("edited.V72")});
  ASSERT_TRUE(loader.waitForStarted());

  // The window's download writes to window.bin. The variable is removed once the click returns.
  qputenv("V72_KEYPAD", ("sim:" + dir.filePath("window.bin")).toLocal8Bit());
  prompt.boxes.clear();
  // The click returns only after the download ends, so the loader may still be running; it is
  // waited for below.
  Find<QPushButton>("TSPDBTN_Import")->click();   // modal until the download ends
  qunsetenv("V72_KEYPAD");
  if (loader.state() != QProcess::NotRunning) {
    ASSERT_TRUE(loader.waitForFinished(30000));
  }
  ASSERT_EQ(loader.exitCode(), 0) << loader.readAllStandardError().toStdString();

  QFile window(dir.filePath("window.bin")), fromLoader(dir.filePath("loader.bin"));
  ASSERT_TRUE(window.open(QIODevice::ReadOnly));
  ASSERT_TRUE(fromLoader.open(QIODevice::ReadOnly));
  const QByteArray memory = window.readAll();
  // Both keypad images must match byte for byte.
  EXPECT_EQ(memory, fromLoader.readAll());
  // Key 2 (bytes 4 + 34) holds its default, Q: 11 00 11 C0.
  EXPECT_EQ(memory.mid(4 + 34, 4), QByteArray("\x11\x00\x11\xC0", 4));
  EXPECT_EQ(memory.mid(4, 1), QByteArray("\x01"));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.contains("simulated")) << prompt.boxes[0].text.toStdString();
  EXPECT_FALSE(form->LoadingDlg()->isVisible());

  // Both kept what they sent, each in its own record.
  const std::optional<SentCopy> kept = SentRecord(dir.filePath("sent")).Last();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->target, "simulated keypad " + dir.filePath("window.bin"));
  EXPECT_EQ(kept->sourcePath, dir.filePath("edited.V72"));
  const std::optional<SentCopy> fromLoaderKept = SentRecord(dir.filePath("state/veltrain712/sent")).Last();
  ASSERT_TRUE(fromLoaderKept);
  // Each copy is decompressed and its first 24698 bytes compared, so the two records kept the same
  // profile.
  EXPECT_GE(fixture::zcat(kept->profilePath).size(), 24698);
  EXPECT_EQ(fixture::zcat(kept->profilePath).left(24698), fixture::zcat(fromLoaderKept->profilePath).left(24698));
}

TEST_F(MainWindow, LoadingAsksAboutWhatTheChecksFindAndCancelSendsNothing) {
  std::vector<std::uint8_t> stuck(34, 0);
  // Key 7's action presses A and never releases it, which the checks report.
  stuck[0] = 0x01, stuck[1] = 0x40, stuck[32] = 0xA0;   // A pressed, never released
  ASSERT_TRUE(fixture::ProfileBytes().action(6, stuck).writeTo(dir.filePath("stuck.V72")));
  Create();
  OpenCommandLine({dir.filePath("stuck.V72")});
  qputenv("V72_KEYPAD", ("sim:" + dir.filePath("window.bin")).toLocal8Bit());
  // The question is answered no, which cancels: no keypad file is written and nothing is kept.
  prompt.answers = {false};
  Find<QPushButton>("TSPDBTN_Import")->click();
  qunsetenv("V72_KEYPAD");
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].question);
  EXPECT_TRUE(prompt.boxes[0].text.contains("Key 7, event 1 (A  press): A is pressed and never released"))
      << prompt.boxes[0].text.toStdString();
  ASSERT_EQ(prompt.choices.size(), 1u);
  EXPECT_EQ(prompt.choices[0].accept, "Download anyway");
  EXPECT_EQ(prompt.choices[0].reject, "Cancel");
  EXPECT_FALSE(QFile::exists(dir.filePath("window.bin")));
  EXPECT_FALSE(SentRecord(dir.filePath("sent")).Last());
}

TEST_F(MainWindow, OpenLastSentIsInTheFileMenuAndOpensTheCopyWithoutAFile) {
  Create();
  QStringList names;
  for (QAction* a : Find<QMenu>("File1")->actions()) names << a->objectName();
  // Open Last Sent follows Open directly in the File menu.
  EXPECT_EQ(names.indexOf("OpenLastSent1"), names.indexOf("Open1") + 1) << names.join(' ').toStdString();
  EXPECT_EQ(Item("OpenLastSent1")->text(), "Open &Last Sent");

  // Unsaved edits, and nothing sent yet: nothing to open, so nothing to ask.
  state.Profile.ModifiedLevel = KeyChangedLevel;
  Item("OpenLastSent1")->trigger();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Nothing has been sent to the keypad yet"));
  EXPECT_TRUE(prompt.asked.empty());

  KeyProfile sent;
  sent.keySlots[4].displayText = u"What the keypad holds";
  QString message;
  const QDateTime when = QDateTime::currentDateTimeUtc();
  // One record is kept with a target and a source path, which gives Open Last Sent something to
  // open.
  ASSERT_TRUE(SentRecord(dir.filePath("sent")).Keep(sent, {}, "keypad /dev/hidraw3", "/p/game.V72", when, message));
  // Now there is: the question first, and Cancel keeps the edits.
  prompt.picks = {FileCommands::KeepEditingAnswer};
  Item("OpenLastSent1")->trigger();
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[1].text, "Save the changes to Untitled before opening the profile last sent to the keypad?");
  EXPECT_NE(KeyText(5), "What the keypad holds");
  EXPECT_TRUE(state.Profile.IsModified());

  prompt.picks = {FileCommands::DiscardAnswer};
  Item("OpenLastSent1")->trigger();
  EXPECT_EQ(prompt.boxes.size(), 3u);
  EXPECT_EQ(KeyText(5), "What the keypad holds");
  // The title names what is shown: the copy last sent, and when.
  EXPECT_EQ(form->windowTitle(), "Norvex Gaming Keyboard Veltrain 712 - Last sent " +
                                     when.toLocalTime().toString("yyyy-MM-dd HH:mm"));
  // The copy comes without a file name, so saving it asks for one.
  EXPECT_TRUE(state.Profile.ProfileFileName.empty());
  // New leaves it: the title is the prefix alone again.
  form->New1Click();
  EXPECT_EQ(form->windowTitle(), "Norvex Gaming Keyboard Veltrain 712 - ");
}

}  // namespace

// The file commands' questions as real boxes: what a user's Enter, Escape, close and Cancel do.
class FileQuestions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Sets key 4 (index 3) to its default and marks the window modified, giving the questions
  // something to ask about.
  void Edit() {
    state.Profile.CurrentKey = 3;
    ApplyDefault(state);
    window.MarkModified();
  }
  // Returns an empty array when the file cannot be read.
  QByteArray Bytes(const QString& name) const {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  KeyCfgState state;
  CountingWindow window{state};
  // Real message boxes, which OnNextBox answers by key, by closing or by a button.
  QtPrompt prompt;
  QueuedChooser chooser;
  // Declared last because members are built in declaration order: files needs the state, window,
  // prompt and chooser to exist first.
  FileCommands files{state, window, prompt, chooser};
};

TEST_F(FileQuestions, EscapeCloseAndCancelOnTheOverwriteQuestionLeaveTheFile) {
  ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(dir.filePath("theirs.V72")));
  const QByteArray theirs = Bytes("theirs.V72");
  Edit();
  // Three ways to leave the overwrite question without answering yes. Each must leave the existing
  // file untouched.
  const std::vector<std::pair<const char*, std::function<void(QMessageBox&)>>> ways = {
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
      {"close", [](QMessageBox& box) { box.close(); }},
      {"Cancel", [](QMessageBox& box) {
         for (QAbstractButton* b : box.buttons())
           if (b->text() == "Cancel") b->click();
       }},
  };
  for (const auto& [name, way] : ways) {
    chooser.answers = {dir.filePath("theirs.V72")};
    chooser.saved.clear();
    OnNextBox(way);
    EXPECT_FALSE(files.SaveAs1Click()) << name;
    EXPECT_EQ(Bytes("theirs.V72"), theirs) << name;
    // Leaving the question ends Save As: the chooser was asked only once, no name is kept and the
    // edits stay unsaved.
    EXPECT_EQ(chooser.saved.size(), 1u) << name;   // the Save As dialog did not come again
    EXPECT_TRUE(state.SaveFileName.empty()) << name;
    EXPECT_TRUE(state.Profile.IsModified()) << name;
  }
}

TEST_F(FileQuestions, EnterAndEscapeOnTheUnsavedQuestionKeepTheEdits) {
  ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(dir.filePath("open.V72")));
  state.SaveFileName = state.Profile.ProfileFileName = dir.filePath("open.V72").toStdU16String();
  Edit();
  // 0 stands for closing the box instead of pressing a key. Both ways keep the edits and refuse
  // the close.
  for (int key : {static_cast<int>(Qt::Key_Escape), 0}) {
    OnNextBox([key](QMessageBox& box) {
      if (key) QTest::keyClick(&box, static_cast<Qt::Key>(key));
      else box.close();
    });
    EXPECT_FALSE(files.FormCloseQuery()) << key;
    EXPECT_TRUE(state.Profile.IsModified());
    EXPECT_EQ(state.Profile.Profile.AssignCode[3], AssignDefault);
  }
  // The file still has the size it was written with, so neither refusal saved anything.
  EXPECT_EQ(Bytes("open.V72").size(), 24698 + 546);   // nothing written yet

  // Enter saves them, then the window may close.
  OnNextBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
  EXPECT_TRUE(files.FormCloseQuery());
  KeyProfile saved;
  RecordingReporter reporter;
  ASSERT_TRUE(ReadProfileFile(dir.filePath("open.V72"), saved, nullptr, ProfileProgram::KeyCfgTool, reporter));
  EXPECT_EQ(saved.AssignCode[3], AssignDefault);
}
