// The Open and Save As dialogs name their file types in the language of the window, also
// after a switch in the Language menu; the patterns stay as they are.

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>

#include "keycfg/FileFilters.h"
#include "lang/PackReader.h"
#include "MainFormParts.h"
#include "mainwin/QtChooser.h"
#include "TestApplication.h"

using namespace v72;

namespace {

// Builds a main window whose Language menu lists the sample packs, with real file dialogs; the
// filter words are read from the form's state each time a dialog opens.
class FileDialogs : public ::testing::Test, protected MainFormParts {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    LanguageSources sources = Sources();
    sources.PackDirectories = {QStringLiteral(V72_LANG_SAMPLES_DIR)};
    MainEnvironment env{prompt, dialogs, urls, notice, dir.filePath("skin") + "/", dir.filePath("share"),
                        sources, nullptr, dir.filePath("sent"), {}};
    // The chosen language id is ignored here, so a switch only changes the running form.
    env.keepLanguage = [](std::uint16_t) {};
    form = std::make_unique<TForm1>(state, env);
    dialogs.SetOwner(form.get());
    // Reading the words at each call, not once, lets the dialog follow a language switch made
    // after SetUp.
    dialogs.SetFilterWords([this] { return FilterWordsOf(state); });
  }

  // The filters of the file dialog that `open` shows; the dialog is then cancelled.
  static QStringList FiltersOfDialog(const std::function<void()>& open) {
    QStringList filters;
    QElapsedTimer waited;
    waited.start();
    // The poll must start before open(), which blocks in the dialog's modal loop; the timer fires
    // inside that loop, copies the filters and rejects the dialog so open() returns.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        filters = dialog->nameFilters();
        dialog->reject();
      } else if (waited.elapsed() > 5000) {
        ADD_FAILURE() << "no file dialog appeared";
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
      }
    });
    poll.start();
    open();
    return filters;
  }

  void Choose(std::uint16_t id) {
    form->LanguageMenu();
    // Each language item is named by its id, for example LanguageItem1036 for the French pack.
    auto* a = form->findChild<QAction*>(QStringLiteral("LanguageItem%1").arg(id));
    ASSERT_NE(a, nullptr) << id;
    a->trigger();
  }

  QtFileChooser dialogs;
};

QString PackText(const char* file, int number) {
  const std::optional<LanguagePack> pack = ReadLanguagePack(QStringLiteral(V72_LANG_SAMPLES_DIR "/") + QLatin1String(file));
  // An unreadable pack or a missing entry gives an empty string, which the assertion on 306 below
  // reports.
  if (!pack || !pack->Find(number)) return {};
  return QString::fromStdU16String(*pack->Find(number));
}

TEST_F(FileDialogs, NameTheFileTypesInTheChosenLanguage) {
  const struct {
    std::uint16_t id;
    const char* pack;
  } cases[] = {{1036, "French-1036.lng"}, {1041, "Japanese-1041.lng"}, {1031, "German-1031.lng"}, {1033, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Choose(c.id);
    const auto word = [&c](int number, const char* english) {
      return c.pack ? PackText(c.pack, number) : QString::fromLatin1(english);
    };
    // Without this, a missing name would still match a filter that begins with " (".
    ASSERT_FALSE(word(306, "").isEmpty() && c.pack) << "the pack lacks its filter names";
    const QStringList open = FiltersOfDialog([this] { form->findChild<QAction*>("Open1")->trigger(); });
    // Joining with '|' compares the whole list at once: profiles first, then text profiles.
    EXPECT_EQ(open.join(u'|').toStdString(),
              (word(306, "Veltrain 712 profiles") + " (*.V72 *.v72 *.v72.yaml *.v72.yml *.v72.json)|" +
               word(307, "Text profiles") + " (*.yaml *.yml *.json)")
                  .toStdString());
    const QStringList save = FiltersOfDialog([this] { form->findChild<QAction*>("SaveAs1")->trigger(); });
    EXPECT_EQ(save.join(u'|').toStdString(), (word(308, "Veltrain 712 Configuration") + " (*.V72)|" +
                                              word(309, "Veltrain 712 text profile") + " (*.v72.yaml)")
                                                 .toStdString());
  }
  EXPECT_TRUE(urls.urls.empty());
}

// A pack's name cannot add a filter of its own or hide the patterns.
TEST(FileFilters, APacksNameNeverSplitsTheList) {
  FileFilterWords words;
  words.profiles = QStringLiteral("Profils;;*;; (*)");
  // A name of only semicolons leaves no name, so the Save filter is just "(*.V72)".
  words.configuration = QStringLiteral(";;;");
  EXPECT_EQ(OpenFilterOf(words).split(QStringLiteral(";;")).size(), 2);
  EXPECT_TRUE(OpenFilterOf(words).startsWith(QStringLiteral("Profils * (*) (*.V72 ")));
  EXPECT_EQ(SaveFilterOf(words).toStdString(), "(*.V72)");
}

}  // namespace
