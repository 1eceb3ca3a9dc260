// Applying texts and fonts to real widgets found by objectName.

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

#include "lang/FormLanguage.h"
#include "PackFixture.h"
#include "TestApplication.h"

using namespace v72;

namespace {

// Sets the objectName that ApplyFormTexts matches controls by and returns the same pointer, so a
// control is made, named and stored in one expression.
template <typename T>
T* Named(const char* name, T* object) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// The controls of TForm1 that the test looks at, with their built-in texts.
struct Form1 {
  // The window owns the menus, actions and buttons through Qt parenting, so the raw pointers below
  // are borrowed and stay valid while the struct lives.
  QMainWindow window;
  QMenu* file = nullptr;
  QAction* newItem = nullptr;
  QAction* help2 = nullptr;
  QToolButton* newButton = nullptr;
  QToolButton* helpButton = nullptr;
  QPushButton* loading = nullptr;

  // Every control first gets an English built-in text, so each check can tell a text taken from
  // the pack from one left unchanged.
  Form1() {
    window.setObjectName(QStringLiteral("TForm1"));
    window.setWindowTitle(QStringLiteral("KeyCfgTool"));
    file = Named("File1", window.menuBar()->addMenu(QStringLiteral("&File")));
    newItem = Named("New1", file->addAction(QStringLiteral("&New")));
    QMenu* help = Named("Help1", window.menuBar()->addMenu(QStringLiteral("&Help")));
    help2 = Named("Help2", help->addAction(QStringLiteral("Help")));
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    newButton = Named("ToolButton4", new QToolButton(central));
    newButton->setToolTip(QStringLiteral("New"));
    helpButton = Named("ToolButton7", new QToolButton(central));
    helpButton->setToolTip(QStringLiteral("Help"));
    loading = Named("TSPDBTN_Import", new QPushButton(QStringLiteral("Loading"), central));
  }
};

// gtest builds a new fixture for each test, so the temporary folder and LanguageState start fresh
// and one test's pack never reaches another.
class FormLanguageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  // Writes the bytes under the name SetUpLanguage looks for and points the sources at that folder;
  // a failed ASSERT here ends only this helper, not the calling test.
  void loadPack(const fixture::Bytes& bytes) {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(fixture::WriteFile(dir.filePath(QStringLiteral("UILANG.lng")), bytes));
    ASSERT_TRUE(SetUpLanguage(language, fixture::SourcesFor(dir.path())));
  }

  QTemporaryDir dir;
  LanguageState language;
};

TEST_F(FormLanguageTest, MainWindowTakesTheTextsThePackHas) {
  // A pack with id 1041 and numbers 1, 5 and 15. Number 1 goes to the File menu, 5 to both the New
  // menu item and the New tool button's tip, and 15 to the button named TSPDBTN_Import.
  loadPack(fixture::Utf16LeBom(u"[LNG]\r\n0=1041\r\n1=\u30D5\u30A1\u30A4\u30EB(&F)\r\n5=\u65B0\u898F(&N)\r\n15=\u8EE2\u9001\r\n"));
  Form1 form;
  ApplyFormTexts(form.window, "TForm1", language);
  EXPECT_EQ(form.file->title(), QString::fromUtf16(u"\u30D5\u30A1\u30A4\u30EB(&F)"));
  EXPECT_EQ(form.newItem->text(), QString::fromUtf16(u"\u65B0\u898F(&N)"));
  EXPECT_EQ(form.newButton->toolTip(), QString::fromUtf16(u"\u65B0\u898F(&N)"));
  EXPECT_EQ(form.loading->text(), QString::fromUtf16(u"\u8EE2\u9001"));
  // Number 4 is missing: its controls keep their built-in texts.
  EXPECT_EQ(form.help2->text(), QStringLiteral("Help"));
  EXPECT_EQ(form.helpButton->toolTip(), QStringLiteral("Help"));
  // No number in the pack reaches the window caption, so it keeps its built-in text.
  EXPECT_EQ(form.window.windowTitle(), QStringLiteral("KeyCfgTool"));
  // The font follows the pack's id 1041 and reaches child widgets too, here the import button.
  EXPECT_EQ(form.window.font().family(), QStringLiteral("MS PGothic"));
  EXPECT_EQ(form.loading->font().family(), QStringLiteral("MS PGothic"));
}

TEST_F(FormLanguageTest, DialogCaptionAndLabel) {
  // No id line here; 13 goes to the dialog caption and 102 to the label whose objectName is
  // Version.
  loadPack(fixture::Raw("[LNG]\n13=\xC3\x9C" "ber\n102=Fassung\n"));
  QDialog about;
  about.setWindowTitle(QStringLiteral("About"));
  auto* version = new QLabel(QStringLiteral("Version"), &about);
  version->setObjectName(QStringLiteral("Version"));
  ApplyFormTexts(about, "TAboutBox", language);
  EXPECT_EQ(about.windowTitle(), QString::fromUtf16(u"\u00DCber"));
  EXPECT_EQ(version->text(), QStringLiteral("Fassung"));
}

TEST_F(FormLanguageTest, WithoutAPackNothingChanges) {
  // The folder holds no UILANG.lng, so set-up fails and the state keeps its defaults.
  ASSERT_FALSE(SetUpLanguage(language, fixture::SourcesFor(dir.path())));
  Form1 form;
  const QFont before = form.window.font();
  ApplyFormTexts(form.window, "TForm1", language);
  EXPECT_EQ(form.file->title(), QStringLiteral("&File"));
  EXPECT_EQ(form.newButton->toolTip(), QStringLiteral("New"));
  EXPECT_EQ(form.window.font(), before);
  // Without a pack the hint font stays the default Arial at 8 points.
  ApplyHintFont(language.HintFont);
  EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(QToolTip::font().pointSize(), 8);
}

TEST_F(FormLanguageTest, HintFontFollowsThePack) {
  // Id 1042 gives Dotum at 9 points, the face the font table in LanguageTest also expects for this
  // id.
  loadPack(fixture::Raw("[LNG]\n0=1042\n"));
  ApplyHintFont(language.HintFont);
  EXPECT_EQ(QToolTip::font().family(), QStringLiteral("Dotum"));
  EXPECT_EQ(QToolTip::font().pointSize(), 9);
}

}  // namespace
