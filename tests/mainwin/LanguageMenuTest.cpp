// The Language menu changes every open form at once, and English brings the built-in texts back.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "keycfg/FileCommands.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/MacroEditing.h"
#include "profile/ProfileFile.h"
#include "keycfg/SentCommands.h"
#include "forms/TLoadingDlg.h"
#include "MainFormParts.h"
#include "MainTestDoubles.h"
#include "RecordingPrompt.h"
#include "mainwin/TForm1.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "TestApplication.h"

using namespace v72;

namespace {

class LanguageMenu : public ::testing::Test, protected MainFormParts {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    LanguageSources sources = Sources();
    sources.PackDirectories = {QStringLiteral(V72_LANG_SAMPLES_DIR)};
    sources.LocaleCode = QStringLiteral("fr");
    MainEnvironment env = Environment(sources);
    env.keepLanguage = [this](std::uint16_t id) { kept.push_back(id); };
    form = std::make_unique<TForm1>(state, env);
  }

  // As the user does: open the menu, then pick.
  QAction* Item(std::uint16_t id) {
    form->LanguageMenu();
    auto* a = form->findChild<QAction*>(QStringLiteral("LanguageItem%1").arg(id));
    EXPECT_NE(a, nullptr) << id;
    return a;
  }
  template <typename T>
  QString Text(QWidget* in, const char* name) {
    T* w = in->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    if (!w) return {};
    if constexpr (std::is_same_v<T, QMenu>) return w->title();
    else if constexpr (std::is_same_v<T, QLineEdit>) return w->placeholderText();
    else return w->text();
  }
  QString KeyLabel1() { return Text<QLabel>(form.get(), "TntLabel1"); }

  void ExpectTexts(const QString& file, const QString& language, const QString& lastSent, const QString& editor,
                   const QString& ok, const QString& up, const QString& cancel, const QString& name,
                   const QString& hintStart, const QString& normal) {
    EXPECT_EQ(Text<QMenu>(form.get(), "File1"), file);
    EXPECT_EQ(Text<QMenu>(form.get(), "Language1"), language);
    EXPECT_EQ(Text<QAction>(form.get(), "OpenLastSent1"), lastSent);
    EXPECT_EQ(form->RecDlg()->windowTitle(), editor);
    EXPECT_EQ(Text<QPushButton>(form->RecDlg(), "TntBitBtn38"), ok);
    EXPECT_EQ(Text<QPushButton>(form->RecDlg(), "bsSkinButton1"), up);
    EXPECT_EQ(form->RecDlg()->findChild<QPushButton*>(QStringLiteral("bsSkinButton1"))->toolTip(), up);
    EXPECT_EQ(Text<QPushButton>(form->RecDlg(), "TntBitBtnCancel"), cancel);
    EXPECT_EQ(Text<QLineEdit>(form->RecDlg(), "TED_RecKeyDes"), name);
    EXPECT_TRUE(Text<QLabel>(form->RecSingleDlg(), "TntLabelHint").startsWith(hintStart));
    EXPECT_EQ(KeyLabel1(), normal);
  }

  std::vector<std::uint16_t> kept;
};

TEST_F(LanguageMenu, ListsTheInstalledPacksByTheirOwnNamesAndSwitchesEveryForm) {
  // The locale's pack at start, checked in the menu.
  EXPECT_EQ(Text<QMenu>(form.get(), "File1"), QStringLiteral("&Fichier"));
  QMenu* menu = form->findChild<QMenu*>(QStringLiteral("Language1"));
  ASSERT_NE(menu, nullptr);
  const auto names = [menu] {
    QStringList shown;
    for (QAction* a : menu->actions()) shown << a->text();
    return shown;
  };
  // The packs are read when the menu opens, not before the first frame.
  EXPECT_EQ(names(), QStringList{"English"});
  emit menu->aboutToShow();
  EXPECT_EQ(names(), (QStringList{"English", "Fran\u00E7ais", "Deutsch", "\u65E5\u672C\u8A9E"}));
  EXPECT_TRUE(Item(1036)->isChecked());

  Item(1031)->trigger();
  ExpectTexts("&Datei", "&Sprache", QString::fromUtf8("&Zuletzt Übertragenes öffnen"), "Makro-Editor", "OK",
              "Auf", "Abbrechen", "Makroname", "Eine Taste", "Normal");
  EXPECT_TRUE(Item(1031)->isChecked());
  EXPECT_FALSE(Item(1036)->isChecked());
  // Each showing words the single key dialog's hint anew, in the pack's language.
  state.Capture.CaptureTarget = CaptureTargetSingleKey;
  form->RecSingleDlg()->show();
  EXPECT_TRUE(Text<QLabel>(form->RecSingleDlg(), "TntLabelHint").startsWith("Eine Taste"));
  form->RecSingleDlg()->reject();

  Item(1041)->trigger();
  EXPECT_EQ(Text<QMenu>(form.get(), "File1"), QStringLiteral("\u30D5\u30A1\u30A4\u30EB(&F)"));
  EXPECT_EQ(form->RecDlg()->font().family(), state.Language.UiFont.family());
  // Every control of the editor follows the next language's font, not only the form.
  Item(1036)->trigger();
  for (const char* name : {"TntListBox1", "TED_RecKeyDes", "TntLbl_EventCount", "TntLbl_KeyLayout"}) {
    auto* w = form->RecDlg()->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->font().family(), state.Language.UiFont.family()) << name;
  }

  Item(1033)->trigger();
  ExpectTexts("&File", "&Language", "Open &Last Sent", "Macro Editor", "OK", "Up", "Cancel", "Macro name",
              "One key", "Normal");
  EXPECT_EQ(form->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(kept, (std::vector<std::uint16_t>{1031, 1041, 1036, 1033}));
  EXPECT_TRUE(prompt.boxes.empty());
}

// A UILANG.lng is an explicit file: it stays in use, and the click is answered with its path.
TEST_F(LanguageMenu, AUserPackWinsOverTheChoiceAndSaysSo) {
  QDir().mkpath(dir.filePath("bin"));
  QFile f(dir.filePath("bin/UILANG.lng"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[LNG]\n0=1031\n1=Eigen\n");
  f.close();
  form.reset();
  SetUp();
  EXPECT_EQ(Text<QMenu>(form.get(), "File1"), QStringLiteral("Eigen"));
  Item(1036)->trigger();
  EXPECT_EQ(Text<QMenu>(form.get(), "File1"), QStringLiteral("Eigen"));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.endsWith(dir.filePath("bin/UILANG.lng")));
  EXPECT_TRUE(Item(1031)->isChecked());
}

// A profile's own key texts are data: only a fresh profile's "Normal" follows the language.
TEST_F(LanguageMenu, KeyTextsOfAnOpenedProfileStay) {
  Item(1041)->trigger();
  const QString japanese = KeyLabel1();
  EXPECT_EQ(japanese.toStdU16String(), state.Text(49));
  EXPECT_NE(japanese, QStringLiteral("Normal"));
  state.OpenFileName = u"/somewhere/profile.V72";
  Item(1033)->trigger();
  EXPECT_EQ(KeyLabel1(), japanese);
}

}  // namespace

// What KeyCfgTool words itself besides the forms follows the pack: a download finding, a
// download's message, a file's reason and the editor's skipped-key note.
TEST_F(LanguageMenu, TheProgramsOwnMessagesFollowThePack) {
  Item(1031)->trigger();
  prompt.boxes.clear();

  // Key 5 left on a deleted macro.
  state.Profile.Profile.Slot(0, 4).displayText = u"Macro Disappear";
  prompt.answers.push_back(false);
  EXPECT_FALSE(ConfirmDownload(state, prompt, form.get()));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.contains(QString::fromUtf8("\nTaste 5: ihr Makro wurde gelöscht; die Taste tut nichts\n")))
      << prompt.boxes[0].text.toStdString();

  // Another program holds the keypad: the target and the refusal are both German.
  const QString keypad = dir.filePath("keypad.bin");
  const int other = ::open(keypad.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  qputenv("V72_KEYPAD", ("sim:" + keypad).toLocal8Bit());
  {
    TLoadingDlg loading(state.Language, prompt);
    EXPECT_FALSE(loading.RunDownload(KeyProfile{}));
  }
  qunsetenv("V72_KEYPAD");
  ::close(other);
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[1].text, QString::fromUtf8("Eine andere Übertragung auf simuliertes Tastenfeld ") + keypad +
                                      QString::fromUtf8(" läuft; nichts wurde geschrieben"));

  // A file that stops after the magic, and a FIFO: the reader's own reasons in German.
  QFile shortFile(dir.filePath("short.V72"));
  ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
  shortFile.write(QByteArray(".\0V\0" "7\0" "2\0", 8));   // the magic in UTF-16, then nothing
  shortFile.close();
  ASSERT_EQ(::mkfifo(dir.filePath("fifo.V72").toLocal8Bit().constData(), 0600), 0);
  KeyCfgReporter reporter(state, prompt, form.get());
  KeyProfile profile;
  MacroLibrary library;
  EXPECT_FALSE(ReadProfileFile(dir.filePath("short.V72"), profile, &library, ProfileProgram::KeyCfgTool, reporter));
  EXPECT_FALSE(ReadProfileFile(dir.filePath("fifo.V72"), profile, &library, ProfileProgram::KeyCfgTool, reporter));
  ASSERT_EQ(prompt.boxes.size(), 4u);
  EXPECT_TRUE(prompt.boxes[2].text.endsWith(": die Datei endet nach 8 Bytes (ein Profil hat 24698)"))
      << prompt.boxes[2].text.toStdString();
  EXPECT_TRUE(prompt.boxes[3].text.endsWith(QString::fromUtf8(": keine reguläre Datei"))) << prompt.boxes[3].text.toStdString();

  // The editor's note on a key it skipped, and what screen readers say for a key.
  EXPECT_EQ(QString::fromStdU16String(SkippedKeyNote(u"F13", state.Text(SkippedKeyNoteText))),
            QString::fromUtf8("F13 kann vom Tastenfeld nicht gesendet werden; übersprungen"));
  EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("bsSkinButton3"))->accessibleName(), "Taste 3");

  // Open Last Sent past a note that is not one: the skipped note's reason in German.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sent")));
  QFile note(dir.filePath("sent/20260101T000000000Z-1.json"));
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("[]");
  note.close();
  EXPECT_FALSE(OpenLastSent(state, *form, SentRecord(dir.filePath("sent")), prompt, form.get()));
  ASSERT_EQ(prompt.boxes.size(), 5u);
  EXPECT_TRUE(prompt.boxes[4].text.endsWith(QString::fromUtf8(": keine Notiz dieser Aufzeichnung")))
      << prompt.boxes[4].text.toStdString();

  // The unsaved-changes question names the profile and the command, in German with its answers.
  state.Profile.ModifiedLevel = KeyChangedLevel;
  state.Profile.ProfileFileName = u"/p/fps.V72";
  prompt.picks = {FileCommands::KeepEditingAnswer};
  form->New1Click();
  ASSERT_EQ(prompt.boxes.size(), 6u);
  EXPECT_EQ(prompt.boxes[5].text, QString::fromUtf8("Änderungen an fps.V72 speichern, bevor ein neues Profil begonnen wird?"));
  EXPECT_EQ(prompt.asked.back().answers, QStringList({"&Speichern", "&Nicht speichern", "Abbrechen"}));
  EXPECT_TRUE(state.Profile.IsModified());

  // English again: the built-in words.
  Item(1033)->trigger();
  EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("bsSkinButton3"))->accessibleName(), "Key 3");
}
