// KeyCfgTool's Loading dialog, offscreen, over the real libpadlink (V72_KEYPAD chooses the
// target), with a prompt that records the boxes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "lang/Language.h"
#include "profile/ProfileFile.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "RecordingPrompt.h"
#include "RecordingReporter.h"
#include "forms/TLoadingDlg.h"
#include "TestApplication.h"

using namespace v72;

namespace {

// Keys of mode 0 with distinct bytes; mode 1 key 0 starts with BB CC (it reaches 550-551).
fixture::ProfileBytes DistinctProfile() {
  // Key k's byte i is 16k + i + 1, so key 0 begins 01 02 03 04, as checked at address 4.
  fixture::ProfileBytes f(1);
  for (int key = 0; key < 15; ++key) {
    std::vector<std::uint8_t> a(34);
    for (int i = 0; i < 34; ++i) a[i] = static_cast<std::uint8_t>(key * 16 + i + 1);
    f.action(key, a);
  }
  // Slot 15 is mode 1 key 0, whose first two bytes reach the keypad at 550 and 551 through key
  // 14's last chunk.
  f.actionByte(15, 0, 0xBB).actionByte(15, 1, 0xCC);
  return f;
}

class LoadingDlg : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Unset after each test so the target does not carry into the next one.
  void TearDown() override { qunsetenv("V72_KEYPAD"); }

  // Sets the target through V72_KEYPAD, can schedule `during` 400 ms in, then blocks in
  // RunDownload and returns its result.
  bool Run(const QString& keypad, const KeyProfile& profile, const std::function<void(TLoadingDlg&)>& during = {}) {
    qputenv("V72_KEYPAD", keypad.toLocal8Bit());
    if (during) QTimer::singleShot(400, dialog.get(), [&] { during(*dialog); });
    return dialog->RunDownload(profile);
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  LanguageState language;
  RecordingPrompt prompt;
  // Built from language and prompt, which are declared above it and so exist first.
  std::unique_ptr<TLoadingDlg> dialog = std::make_unique<TLoadingDlg>(language, prompt);
};

TEST_F(LoadingDlg, IsTheSmallLoadingFormWithAHiddenList) {
  const TLoadingDlg& d = *dialog;
  EXPECT_EQ(d.objectName(), "TLoadingDlg");
  EXPECT_EQ(d.windowTitle(), "Loading");
  EXPECT_EQ(d.size(), QSize(225, 132));
  // None of the title bar's close, minimize or maximize hints is set.
  EXPECT_FALSE(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
  auto* gauge = d.findChild<QProgressBar*>("bsSkinGauge1");
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->property("skinDataName").toString(), "gauge");
  EXPECT_EQ(gauge->format(), "%p%");
  auto* list = d.findChild<QListWidget*>("ListBox1");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isHidden());
  EXPECT_EQ(list->count(), 0);
}

TEST_F(LoadingDlg, APackGivesTheCaptionText58AndTheLanguageFont) {
  LanguageState french;
  french.LanguageLoaded = true;
  french.UiFont = QFont("Liberation Sans", 13);
  french.Pack.Add(58, u"Chargement");
  const TLoadingDlg d(french, prompt);
  EXPECT_EQ(d.windowTitle(), "Chargement");
  EXPECT_EQ(d.font().family(), "Liberation Sans");
}

// The same profile through the loader and through the dialog leaves the same keypad memory.
TEST_F(LoadingDlg, WritesTheSameKeypadMemoryAsTheLoader) {
  // The command-line loader writes this file into loader.bin and the dialog writes it into
  // dialog.bin, each a simulated keypad.
  ASSERT_TRUE(DistinctProfile().writeTo(path("p.V72")));
  QProcess loader;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("V72_KEYPAD", "sim:" + path("loader.bin"));
  QDir(dir.path()).mkdir("run");
  // The child's XDG runtime and state paths point into the temporary directory.
  env.insert("XDG_RUNTIME_DIR", path("run"));
  env.insert("XDG_STATE_HOME", path("state"));
  loader.setProcessEnvironment(env);
  loader.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), {"--no-gui", path("p.V72")});
  // The loader is only started here, so its download and the dialog's run at the same time, to
  // different files.
  ASSERT_TRUE(loader.waitForStarted());

  KeyProfile profile;
  RecordingReporter reporter;
  ASSERT_TRUE(ReadProfileFile(path("p.V72"), profile, nullptr, ProfileProgram::KeyCfgTool, reporter));
  EXPECT_TRUE(Run("sim:" + path("dialog.bin"), profile));
  // The dialog's event loop may already have seen the loader end.
  if (loader.state() != QProcess::NotRunning) {
    ASSERT_TRUE(loader.waitForFinished(30000));
  }
  ASSERT_EQ(loader.exitCode(), 0) << loader.readAllStandardError().toStdString();

  const QByteArray memory = fixture::readAll(path("dialog.bin"));
  ASSERT_EQ(memory.size(), 768);
  EXPECT_EQ(memory, fixture::readAll(path("loader.bin")));
  // Key 0's first chunk at address 4 holds its bytes 1 to 4 from DistinctProfile.
  EXPECT_EQ(memory.mid(4, 4), QByteArray("\x01\x02\x03\x04"));
  EXPECT_EQ(memory.mid(550, 2), QByteArray("\xBB\xCC"));

  // Success is said as information, not as a warning.
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].information);
  EXPECT_EQ(prompt.boxes[0].title, "Loading");
  EXPECT_EQ(prompt.boxes[0].text, "The profile was written to the simulated keypad " + path("dialog.bin") +
                                      ". No real keypad was written: this one is simulated.");
  EXPECT_TRUE(dialog->TargetLabel->text().contains(path("dialog.bin")));
  // A full gauge: 2 per report, 270 for 135.
  EXPECT_EQ(dialog->bsSkinGauge1->value(), 270);
  EXPECT_FALSE(dialog->isVisible());   // closed itself
}

TEST_F(LoadingDlg, ReportsTheKeypadDidNotTakeReachThePrompt) {
  // Every write to /dev/full fails for lack of space, so no report is taken.
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  EXPECT_FALSE(Run("log:/dev/full", KeyProfile{}));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "135 of 135 reports were not delivered to the keypad");
  EXPECT_FALSE(prompt.boxes[0].information);
  EXPECT_EQ(prompt.boxes[0].title, "Warning");
  EXPECT_EQ(dialog->bsSkinGauge1->value(), 270);
  EXPECT_EQ(dialog->bsSkinGauge1->maximum(), 270);
}

TEST_F(LoadingDlg, ASecondDownloadToTheSameTargetIsRefused) {
  // Another program downloading to the keypad holds its lock.
  const QByteArray keypad = path("keypad.bin").toLocal8Bit();
  // Holds an exclusive flock on the keypad file, as another downloading program would, so the
  // dialog finds the target taken.
  const int other = ::open(keypad.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::ftruncate(other, 768), 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  EXPECT_FALSE(Run("sim:" + path("keypad.bin"), KeyProfile{}));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text,
            "Another download to the simulated keypad " + path("keypad.bin") + " is running; nothing was written");
  // The file stays all zero: the refusal comes before any report is sent.
  EXPECT_EQ(fixture::readAll(path("keypad.bin")), QByteArray(768, '\0'));
  EXPECT_EQ(dialog->bsSkinGauge1->value(), 0);

  // Once the other is done, the dialog writes.
  ::close(other);
  prompt.boxes.clear();
  KeyProfile profile;
  profile.Slot(0, 0).action.fill(0x5A);
  // Picks answer the questions in order; 1 is Stop for the question the close raises.
  prompt.picks = {1};   // Stop
  EXPECT_FALSE(Run("sim:" + path("keypad.bin"), profile, [](TLoadingDlg& d) { d.close(); }));
  // Stopped after 400 ms, the keypad still holds key 0's first chunk of 0x5A.
  EXPECT_EQ(fixture::readAll(path("keypad.bin")).mid(4, 4), QByteArray(4, '\x5A'));
}

// The window's close and Escape ask first; going on is the default, and only "Stop" stops.
TEST_F(LoadingDlg, ClosingAsksAndGoesOnUnlessStopIsChosen) {
  enum { Continue, Stop };
  prompt.picks = {Continue};   // the close; Escape is answered as Enter would
  // At 800 ms reject() acts as Escape and asks a second time; with Continue for both, the download
  // runs to its end.
  QTimer::singleShot(800, dialog.get(), [this] { dialog->reject(); });
  EXPECT_TRUE(Run("log:" + path("whole.bin"), KeyProfile{}, [](TLoadingDlg& d) { d.close(); }));
  // 135 reports of 7 bytes each were logged, so neither question stopped the run.
  EXPECT_EQ(fixture::readAll(path("whole.bin")).size(), 135 * 7);
  ASSERT_EQ(prompt.asked.size(), 2u);
  for (const RecordingPrompt::Asked& asked : prompt.asked) {
    EXPECT_EQ(asked.answers, QStringList({"&Continue", "&Stop"}));
    EXPECT_EQ(asked.defaultAnswer, Continue);
    EXPECT_EQ(asked.escapeAnswer, Continue);
  }
  EXPECT_EQ(prompt.boxes[0].text, "The keypad will hold part of the new profile. Stop the download?");
  EXPECT_TRUE(prompt.boxes.back().information);   // it ended well
}

TEST_F(LoadingDlg, StoppingSaysWhatTheKeypadHoldsNow) {
  enum { Continue, Stop };
  prompt.picks = {Stop};
  EXPECT_FALSE(Run("log:" + path("reports.bin"), KeyProfile{}, [](TLoadingDlg& d) { d.close(); }));
  // The log holds 7 bytes per report, so its size gives the number sent before the stop.
  const qsizetype sent = fixture::readAll(path("reports.bin")).size() / 7;
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, 135);
  ASSERT_EQ(prompt.boxes.size(), 2u);   // the question, then the end
  const QStringList lines = prompt.boxes[1].text.split('\n');
  // At least four lines: the stop, the keys with new settings, the keys as they were, and the
  // closing advice.
  ASSERT_GE(lines.size(), 4) << prompt.boxes[1].text.toStdString();
  EXPECT_EQ(lines[0], QString("The download was stopped after %1 of 135 reports; the keypad holds an incomplete profile").arg(sent));
  EXPECT_TRUE(lines[1].startsWith("Keys with the new settings: ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[lines.size() - 2].startsWith("Keys as they were: ")) << lines[lines.size() - 2].toStdString();
  EXPECT_EQ(lines.last(), "Load again to give every key the new settings.");
  // Waits 300 ms to show that no report follows the stop.
  QTest::qWait(300);
  EXPECT_EQ(fixture::readAll(path("reports.bin")).size(), sent * 7);   // nothing after the close

  // The next showing starts over at the first report, with the gauge from 0.
  prompt.boxes.clear();
  prompt.picks = {Stop};
  // reject() raises the same question as close().
  EXPECT_FALSE(Run("log:" + path("again.bin"), KeyProfile{}, [](TLoadingDlg& d) { d.reject(); }));
  const QByteArray again = fixture::readAll(path("again.bin"));
  ASSERT_GE(again.size(), 7);
  // The first report of a fresh run: command 3, address 4, and key 0's fresh bytes.
  EXPECT_EQ(again.left(7), QByteArray("\x03\x04\x00\x00\x00\x00\x00", 7));
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_TRUE(prompt.boxes[1].text.startsWith("The download was stopped after"));
}

TEST_F(LoadingDlg, ATransportThatCannotBeOpenedIsSaidAndNothingRuns) {
  // A V72_KEYPAD value the library does not understand ends in a single box, and the dialog is not
  // left showing.
  EXPECT_FALSE(Run("serial", KeyProfile{}));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("V72_KEYPAD=\"serial\" is not understood")) << prompt.boxes[0].text.toStdString();
  EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
