// Every text of every form fits its control with each sample pack (and without one): measured
// in the control's font, offscreen, with the fonts the build installs.

#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

#include "keycfg/KeyCfgState.h"
#include "MainFormParts.h"
#include "MainTestDoubles.h"
#include "QtPrinters.h"
#include "RecordingPrompt.h"
#include "mainwin/TAboutBox.h"
#include "mainwin/TForm1.h"
#include "forms/TLoadingDlg.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"
#include "platform/TextFit.h"
#include "TestApplication.h"

using namespace v72;

namespace {

const QString SourceDir = QStringLiteral(V72_SOURCE_DIR);

// The main window with `pack` (a file of resources/lang, or none) beside the program.
class WithPack : public ::testing::TestWithParam<const char*>, protected MainFormParts {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("bin"));
    const QString pack = QString::fromLatin1(GetParam());
    if (!pack.isEmpty()) {
      ASSERT_TRUE(QFile::copy(SourceDir + "/resources/lang/" + pack, dir.filePath("bin/UILANG.lng"))) << GetParam();
    }
    form = std::make_unique<TForm1>(state, Environment(Sources(), SourceDir + "/resources/skin/"));
    ASSERT_EQ(state.Language.LanguageLoaded, !pack.isEmpty());
    form->show();
  }
  void TearDown() override { form.reset(); }

  template <typename T>
  T* In(QWidget& parent, const char* name) {
    T* w = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Dialogs are built on first use, so through the window's accessors.
  QDialog* Dialog(std::string_view name) {
    if (name == "TRecDlg") return form->RecDlg();
    if (name == "TAboutBox") return form->AboutBox();
    if (name == "TSelMSBtnDlg") return form->SelMSBtnDlg();
    if (name == "TRecSingleDlg") return form->RecSingleDlg();
    if (name == "TMacroMngDlg") return form->MacroMngDlg();
    if (name == "TLoadingDlg") return form->LoadingDlg();
    ADD_FAILURE() << name;
    return nullptr;
  }
  QString PackText(int number) {
    std::u16string text;
    return LookupText(state.Language, number, text) ? QString::fromStdU16String(text) : QString();
  }

};

std::string Describe(const std::vector<ClippedText>& clipped) {
  std::string s;
  for (const ClippedText& c : clipped)
    s += "  " + c.control.toStdString() + " \"" + c.text.toStdString() + "\": " + c.why.toStdString() + "\n";
  return s;
}

// Controls that show their text shortened.
std::string Shortened(const QWidget& form) {
  std::string s;
  for (const QWidget* w : form.findChildren<QWidget*>()) {
    const QVariant whole = w->property(FullTextProperty);
    if (!whole.isValid() || w->window() != form.window() || !w->isVisibleTo(&form)) continue;
    const QString shown = qobject_cast<const QLabel*>(w) ? static_cast<const QLabel*>(w)->text()
                                                         : static_cast<const QAbstractButton*>(w)->text();
    if (shown != whole.toString()) s += "  " + w->objectName().toStdString() + " \"" + whole.toString().toStdString() + "\"\n";
  }
  return s;
}

TEST_P(WithPack, NoFormShowsAClippedText) {
  EXPECT_EQ(Describe(ClippedTexts(*form)), "") << "TForm1";
  for (const char* name : {"TRecDlg", "TAboutBox", "TSelMSBtnDlg", "TRecSingleDlg", "TMacroMngDlg", "TLoadingDlg"}) {
    QDialog* dialog = Dialog(name);
    ASSERT_NE(dialog, nullptr);
    dialog->show();   // the texts of a showing (Rec, the event count) are set now
    EXPECT_EQ(Describe(ClippedTexts(*dialog)), "") << name;
    dialog->hide();
  }
}

const char* const DesktopFontClasses[] = {"QAbstractItemView", "QListView", "QLabel", "QPushButton", "QRadioButton",
                                          "QMenu", "QMenuBar"};

// At the desktop's font sizes from 9 to 18 pt: no text cut in any form, each macro dialog in
// one font at least as large as the desktop's, its layout grown with it, and the event list's
// lines as tall as a line of its font.
TEST_P(WithPack, AtDesktopFontSizesNoTextIsCutAndEachDialogKeepsOneFont) {
  const QFont original = QApplication::font();
  std::map<std::string, int> widthAt9;
  for (int points = 9; points <= 18; ++points) {
    form.reset();
    QFont desktop(QStringLiteral("DejaVu Sans"));
    desktop.setPointSize(points);
    // As a desktop's platform theme sets it: for the application and for classes of controls.
    QApplication::setFont(desktop);
    for (const char* kind : DesktopFontClasses) QApplication::setFont(desktop, kind);
    form = std::make_unique<TForm1>(state, Environment(Sources(), SourceDir + "/resources/skin/"));
    form->show();
    EXPECT_EQ(Describe(ClippedTexts(*form)), "") << "TForm1 at " << points << " pt";
    QDialog* about = Dialog("TAboutBox");
    about->show();
    EXPECT_EQ(Describe(ClippedTexts(*about)), "") << "TAboutBox at " << points << " pt";
    about->hide();
    const int desktopPixels = QFontInfo(desktop).pixelSize();
    for (const char* name : {"TRecDlg", "TSelMSBtnDlg", "TRecSingleDlg", "TMacroMngDlg", "TLoadingDlg"}) {
      QDialog* dialog = Dialog(name);
      ASSERT_NE(dialog, nullptr);
      dialog->show();
      EXPECT_EQ(Describe(ClippedTexts(*dialog)), "") << name << " at " << points << " pt";
      const QFont& font = dialog->font();
      EXPECT_GE(QFontInfo(font).pixelSize(), desktopPixels) << name << " at " << points << " pt";
      if (points == 9) widthAt9[name] = dialog->width();
      if (points == 18 && std::string_view(name) != "TLoadingDlg") {
        // As far as the screen lets it: a dialog wider than the screen would be cut.
        const int room = dialog->screen()->availableGeometry().width();
        EXPECT_GE(dialog->width(), std::min(widthAt9[name] * 3 / 2, room)) << name << " did not grow with the font";
      }
      for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->window() != dialog || !w->isVisibleTo(dialog)) continue;
        EXPECT_TRUE(w->font().families() == font.families() && w->font().pixelSize() == font.pixelSize() &&
                    w->font().pointSizeF() == font.pointSizeF())
            << name << " " << w->objectName().toStdString() << ": " << w->font().toString().toStdString() << " in "
            << font.toString().toStdString() << " at " << points << " pt";
      }
      dialog->hide();
    }
  }
  // A larger font on the list: its lines grow with it instead of overlapping.
  auto* list = In<QListWidget>(*Dialog("TRecDlg"), "TntListBox1");
  QFont big = list->font();
  big.setPixelSize(24);
  list->setFont(big);
  list->addItem(QStringLiteral("A press"));
  list->addItem(QStringLiteral("0.1"));
  EXPECT_GE(list->visualItemRect(list->item(1)).top() - list->visualItemRect(list->item(0)).top(), QFontMetrics(big).height());
  QApplication::setFont(original);
  for (const char* kind : DesktopFontClasses) QApplication::setFont(original, kind);
}

// Texts that were cut before: the editor's delay labels, and the About box's notice in the
// pack's language (its own text is the translators'; one of that length must fit).
TEST_P(WithPack, DelayLabelsAndTheAboutNoticeShowWhole) {
  QDialog* rec = Dialog("TRecDlg");
  rec->show();
  EXPECT_EQ(Shortened(*rec), "");
  const QString notices[] = {
      QStringLiteral("Provided as is, without warranty of any kind."),
      QString::fromUtf8("Ohne Mängelgewähr bereitgestellt, ohne jegliche Gewährleistung."),
      QString::fromUtf8("Fourni tel quel, sans garantie d'aucune sorte, expresse ou implicite."),
      QString::fromUtf8("本ソフトウェアは現状のまま提供され、明示または黙示を問わず、いかなる保証もありません。"),
  };
  QDialog* about = Dialog("TAboutBox");
  auto* notice = In<QLabel>(*about, "Copyright");
  for (const QString& text : notices) {
    notice->setText(text);
    FitTexts(*about);
    about->show();
    EXPECT_EQ(notice->text(), text);
    EXPECT_EQ(Describe(ClippedTexts(*about)), "");
    about->hide();
  }
}

TEST_P(WithPack, EditorEditButtonsShowThePackTexts) {
  QDialog* rec = Dialog("TRecDlg");
  const std::pair<const char*, int> buttons[] = {
      {"bsSkinButton1", 26}, {"bsSkinButton2", 27}, {"bsSkinButton3", 29}, {"bsSkinButton4", 28}};
  const char* builtIn[] = {"Up", "Down", "Insert", "Delete"};
  int i = 0;
  for (const auto& [name, number] : buttons) {
    const QString expected = state.Language.LanguageLoaded ? PackText(number) : QString::fromLatin1(builtIn[i]);
    ASSERT_FALSE(expected.isEmpty()) << number;
    auto* button = In<QPushButton>(*rec, name);
    EXPECT_TRUE(button->text() == expected || button->text().endsWith(QChar(0x2026))) << name;
    EXPECT_EQ(button->toolTip(), expected) << name;
    ++i;
  }
}

INSTANTIATE_TEST_SUITE_P(Packs, WithPack, ::testing::Values("", "German-1031.lng", "French-1036.lng", "Japanese-1041.lng"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string file = info.param;
                           return file.empty() ? std::string("None") : file.substr(0, file.find('-'));
                         });

// The fitting itself, on controls of a known size.
class Fitting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    parent.setFont(font);
    parent.resize(400, 200);
  }
  QWidget parent;
};

TEST_F(Fitting, ALongTextWrapsWhereTwoLinesFitElseIsCutWithTheWholeTextInTheToolTip) {
  const QString text = QStringLiteral("Verzögerung zwischen den Makro-Wiederholungen in Sekunden");
  auto* tall = new QLabel(&parent);
  tall->setObjectName("tall");
  tall->setGeometry(0, 0, 300, 40);
  auto* flat = new QLabel(&parent);
  flat->setObjectName("flat");
  flat->setGeometry(0, 50, 200, 18);
  auto* button = new QPushButton(&parent);
  button->setObjectName("button");
  button->setGeometry(0, 80, 60, 25);
  auto* radio = new QRadioButton(&parent);
  radio->setObjectName("radio");
  radio->setGeometry(0, 110, 120, 24);

  // Set as a form sets texts: unfitted, the check finds all four.
  for (QLabel* l : {tall, flat}) l->setText(text);
  button->setText("&" + text);
  radio->setText(text);
  EXPECT_EQ(ClippedTexts(parent).size(), 4u) << Describe(ClippedTexts(parent));

  FitTexts(parent);
  EXPECT_EQ(Describe(ClippedTexts(parent)), "");
  EXPECT_TRUE(tall->wordWrap());
  EXPECT_EQ(tall->text(), text);
  EXPECT_TRUE(tall->toolTip().isEmpty());
  EXPECT_TRUE(flat->text().endsWith(QChar(0x2026))) << flat->text().toStdString();
  EXPECT_EQ(flat->toolTip(), text);
  EXPECT_EQ(button->toolTip(), text);
  EXPECT_EQ(radio->toolTip(), text);

  // A shorter text later shows whole, without the tool tip; a cut one without it is found.
  SetFittedText(flat, QStringLiteral("Kurz"));
  EXPECT_EQ(flat->text(), "Kurz");
  EXPECT_TRUE(flat->toolTip().isEmpty());
  SetFittedText(radio, text);
  radio->setToolTip(QString());
  ASSERT_EQ(ClippedTexts(parent).size(), 1u);
  EXPECT_EQ(ClippedTexts(parent)[0].control, "radio");

  // A larger font later: the label shortens its text again by itself.
  QFont big = tall->font();
  big.setPixelSize(20);
  tall->setFont(big);
  EXPECT_NE(tall->text(), text);
  EXPECT_EQ(tall->toolTip(), text);
}

TEST_F(Fitting, ButtonsCutToTheSameTextAreToldApart) {
  struct Case {
    QString first, second;
  };
  const Case cases[] = {
      {"Einstellungen speichern und schließen", "Einstellungen speichern und verwerfen"},
      {"Enregistrer le profil puis fermer", "Enregistrer le profil sans fermer"},
      {"Ja, alle Makros dieser Datei löschen", "Ja, alle Makros dieser Datei behalten"},
  };
  for (const Case& c : cases) {
    QWidget form;
    form.setFont(parent.font());
    auto* a = new QPushButton(c.first, &form);
    auto* b = new QPushButton(c.second, &form);
    a->setObjectName("a");
    b->setObjectName("b");
    a->setGeometry(0, 0, 110, 25);
    b->setGeometry(120, 0, 110, 25);
    FitTexts(form);
    EXPECT_NE(a->text(), b->text()) << c.first.toStdString();
    EXPECT_EQ(a->toolTip(), c.first);
    EXPECT_EQ(b->toolTip(), c.second);
    EXPECT_EQ(Describe(ClippedTexts(form)), "") << c.first.toStdString();
  }
}

}  // namespace
