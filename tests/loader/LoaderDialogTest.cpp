// The loader dialog in-process, with a prompt that records every box instead of showing it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include "loader/LoaderOptions.h"
#include "ProfileFixture.h"
#include "platform/Prompt.h"
#include "QtPrinters.h"
#include "RecordingPrompt.h"
#include "TestApplication.h"
#include "loader/V72LdrCtl.h"

using namespace v72;

namespace {

// Fixture for the in-process dialog tests: each test gets a fresh temporary folder holding the
// valid profile p.V72, plus the session and recording prompt that every dialog it builds is
// handed.
class LoaderDialog : public ::testing::Test {
 protected:
  // The application object must exist before any widget is built, so it is ensured once per suite
  // rather than per test.
  static void SetUpTestSuite() { EnsureApplication(); }
  // ASSERT inside SetUp ends the test at once if the profile cannot be written, so no test runs
  // against a missing p.V72.
  void SetUp() override { ASSERT_TRUE(fixture::ProfileBytes().writeTo(dir.filePath("p.V72"))); }

  // Creates the dialog (which registers with the transfer library), posts the command line
  // and runs until the dialog says the program should end.
  int Open(const QString& keypad, const QStringList& args, const std::function<void(TV72CmdLdrDlg&)>& during = {}) {
    // Set before the dialog is constructed, because the dialog picks its target when it is made;
    // the first test shows TargetLabel already naming the sim path right after construction.
    qputenv("V72_KEYPAD", keypad.toLocal8Bit());
    dialog = std::make_unique<TV72CmdLdrDlg>(session, prompt);
    // Copied before the command line is posted, so a test that sets strict
    // (StrictSaysWhyAndSendsNothing) changes how that run ends.
    dialog->Strict = strict;
    // Stays -1 when Done never fires and only the 30-second timer ends the loop.
    int status = -1;
    QEventLoop loop;
    QObject::connect(dialog.get(), &TV72CmdLdrDlg::Done, &loop, [&](int s) {
      status = s;
      loop.quit();
    });
    dialog->show();
    // Posted rather than called, so it is handled only once loop.exec() runs; the list starts with
    // the program name, as argv does, e.g. {"V72CmdLoader", "/tmp/x/p.V72"}.
    QCoreApplication::postEvent(dialog.get(), new OpenProfileEvent(QStringList{"V72CmdLoader"} + args));
    // The hook runs 500 ms into the run, on the dialog's thread; tests use it to close the dialog
    // while reports are being sent.
    if (during) QTimer::singleShot(500, dialog.get(), [&] { during(*dialog); });
    // Upper bound on a hung run: the loop quits and Open returns -1.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return status;
  }
  // Tests compare this with an empty QByteArray to show that nothing reached the keypad.
  QByteArray Log() const { return fixture::readAll(dir.filePath("reports.bin")); }

  QTemporaryDir dir;
  LoaderSession session;
  RecordingPrompt prompt;
  // Kept after Open returns so a test can still read the dialog's widgets, as the busy-target test
  // reads TargetLabel.
  std::unique_ptr<TV72CmdLdrDlg> dialog;
  bool strict = false;   // as --strict sets it
};

}  // namespace

// Builds the dialog directly, without Open, so only its initial state is checked: nothing is
// posted and no loop runs.
TEST_F(LoaderDialog, HasTheControlsTheLoaderNeeds) {
  qputenv("V72_KEYPAD", ("sim:" + dir.filePath("k.bin")).toLocal8Bit());
  TV72CmdLdrDlg d(session, prompt);
  EXPECT_EQ(d.windowTitle(), "Veltrain 712 Loader");
  EXPECT_EQ(d.size(), QSize(295, 93));
  for (const char* name : {"bsSkinGauge1", "CheckBox1", "TntEdit1", "ListBox1", "Panel1"})
    EXPECT_NE(d.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_TRUE(d.CheckBox1->isChecked());
  EXPECT_TRUE(d.CheckBox1->isHidden());
  EXPECT_TRUE(d.TntEdit1->isHidden());
  EXPECT_TRUE(d.ListBox1->isHidden());
  EXPECT_TRUE(d.TargetLabel->text().contains(dir.filePath("k.bin")));
}

struct RefusedCase {
  const char* name;
  const char* keypad;   // "@" stands for the temporary folder
  const char* file;
  int status;
  const char* text;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class LoaderDialogRefuses : public LoaderDialog, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LoaderDialogRefuses, ShowsOneBoxTitledWithTheApplicationAndSendsNothing) {
  QFile junk(dir.filePath("junk.V72"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The length is given explicitly because the bytes contain zeros, which would end a plain
  // C-string write early.
  junk.write(".\0V\0007\0", 6);   // the magic cut short
  junk.close();

  // For example "log:@/reports.bin" becomes "log:" + the temporary folder + "/reports.bin".
  const QString keypad = QString(GetParam().keypad).replace("@", dir.path());
  EXPECT_EQ(Open(keypad, {dir.filePath(GetParam().file)}), GetParam().status);
  // ASSERT rather than EXPECT, so boxes[0] below is never read from an empty list.
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Veltrain 712 Loading...");
  EXPECT_TRUE(prompt.boxes[0].text.startsWith(GetParam().text)) << prompt.boxes[0].text.toStdString();
  EXPECT_EQ(Log(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderDialogRefuses,
    ::testing::Values(RefusedCase{"missing", "log:@/reports.bin", "none.V72", ExitRefusedFile, ".V72 File open for read failed"},
                      RefusedCase{"not_a_profile", "log:@/reports.bin", "junk.V72", ExitRefusedFile, "Unsupported file"},
                      RefusedCase{"bad_keypad", "serial", "p.V72", ExitTransport, "V72_KEYPAD=\"serial\" is not understood"}),
    [](const auto& info) { return std::string(info.param.name); });

// A loader that may not run says why in a window, not only on a terminal nobody sees.
TEST_F(LoaderDialog, ARefusedInstanceLockIsSaidInABox) {
  const QByteArray state = qgetenv("XDG_STATE_HOME"), home = qgetenv("HOME");
  qputenv("XDG_STATE_HOME", dir.path().toLocal8Bit());
  // A second session in the same state folder holds the lock, so the free AcquireInstanceLock on
  // the fixture's session must be refused.
  LoaderSession first;
  ASSERT_TRUE(first.AcquireInstanceLock());
  EXPECT_FALSE(AcquireInstanceLock(session, prompt));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Veltrain 712 Loading...");
  EXPECT_EQ(prompt.boxes[0].text, "Another V72CmdLoader is running; nothing was loaded.");

  // With both variables gone there is no folder for the lock; a fresh prompt keeps this box apart
  // from the first one.
  qunsetenv("XDG_STATE_HOME"), qunsetenv("HOME");
  LoaderSession nowhere;
  RecordingPrompt second;
  EXPECT_FALSE(AcquireInstanceLock(nowhere, second));
  ASSERT_EQ(second.boxes.size(), 1u);
  EXPECT_EQ(second.boxes[0].text,
            "There is no folder of this user for the loader's lock: neither XDG_STATE_HOME nor HOME is set; "
            "nothing was loaded.");
  for (const auto& [name, value] : {std::pair{"XDG_STATE_HOME", state}, {"HOME", home}})
    if (value.isNull()) qunsetenv(name); else qputenv(name, value);
}

// Another download holds the keypad: a box says so, and the dialog behind it no longer says
// it is writing.
TEST_F(LoaderDialog, ABusyTargetIsSaidAndTheDialogSaysNothingIsWritten) {
  const QByteArray keypad = dir.filePath("k.bin").toLocal8Bit();
  // Another descriptor on the keypad file holds an exclusive, non-blocking flock, standing in for
  // a second download.
  const int other = ::open(keypad.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::ftruncate(other, 768), 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Open("sim:" + dir.filePath("k.bin"), {dir.filePath("p.V72")}), ExitAlreadyRunning);
  ::close(other);
  const QString says = "Another download to the simulated keypad " + dir.filePath("k.bin") + " is running";
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith(says)) << prompt.boxes[0].text.toStdString();
  EXPECT_TRUE(dialog->TargetLabel->text().startsWith(says)) << dialog->TargetLabel->text().toStdString();
  EXPECT_FALSE(dialog->TargetLabel->text().contains("Writing to"));
}

TEST_F(LoaderDialog, NoArgumentEndsSilently) {
  EXPECT_EQ(Open("log:" + dir.filePath("reports.bin"), {}), ExitNoArgument);
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(LoaderDialog, ClosingDuringTheDownloadStopsIt) {
  const int status = Open("log:" + dir.filePath("reports.bin"), {dir.filePath("p.V72")}, [](TV72CmdLdrDlg& d) { d.close(); });
  EXPECT_EQ(status, ExitIncomplete);
  EXPECT_TRUE(prompt.boxes.empty());   // the user chose to stop
  const qsizetype sent = Log().size();
  EXPECT_GT(sent, 0);
  // A full download writes 135 reports of 7 bytes each, so a size below 945 means the close
  // stopped it part way.
  EXPECT_LT(sent, 135 * 7);
  // The log size must not change while waiting a further 300 ms, which shows nothing was sent
  // after the close.
  QTest::qWait(300);
  EXPECT_EQ(Log().size(), sent);   // nothing after the close
}

TEST_F(LoaderDialog, LostReportsAreSaidAtTheEnd) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  // Every write to /dev/full fails, so none of the 135 reports is delivered and the run ends
  // incomplete.
  EXPECT_EQ(Open("log:/dev/full", {dir.filePath("p.V72")}), ExitIncomplete);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "135 of 135 reports were not delivered to the keypad");
  // The gauge is still driven to its maximum of 270 even though every report failed.
  EXPECT_EQ(dialog->bsSkinGauge1->value(), 270);
  EXPECT_EQ(dialog->bsSkinGauge1->maximum(), 270);
}

// --- Checks before the download -------------------------------------------------------------

namespace {

class LoaderDialogChecks : public LoaderDialog {
 protected:
  void SetUp() override {
    LoaderDialog::SetUp();
    // Gives the loader a state folder inside the temporary folder, so a kept copy of what was sent
    // can be looked for (DownloadAnywayGoesOn).
    qputenv("XDG_STATE_HOME", dir.filePath("state").toLocal8Bit());
    // Key 4 presses Left Shift (code 100) and ends without releasing it.
    std::vector<std::uint8_t> a(34, 0);
    a[0] = 100, a[1] = 0x40, a[32] = 0xA0;
    // Action index 3 is the one the messages call key 4: they number keys from one.
    ASSERT_TRUE(fixture::ProfileBytes().action(3, a).writeTo(dir.filePath("stuck.V72")));
  }
  // Unset again so later suites do not inherit a state folder that is about to be deleted.
  void TearDown() override { qunsetenv("XDG_STATE_HOME"); }
};

}  // namespace

TEST_F(LoaderDialogChecks, FindingsAskFirstAndCancelSendsNothing) {
  // The recorded prompt answers its first question with false, i.e. Cancel.
  prompt.answers = {false};
  EXPECT_EQ(Open("log:" + dir.filePath("reports.bin"), {dir.filePath("stuck.V72")}), ExitFindings);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].question);
  EXPECT_EQ(prompt.boxes[0].title, "Veltrain 712 Loading...");
  EXPECT_TRUE(prompt.boxes[0].text.contains(
      "Key 4, event 1 (Left Shift  press): Left Shift is pressed and never released; it would stay down on the computer"))
      << prompt.boxes[0].text.toStdString();
  ASSERT_EQ(prompt.choices.size(), 1u);
  EXPECT_EQ(prompt.choices[0].accept, "Download anyway");
  EXPECT_EQ(prompt.choices[0].reject, "Cancel");
  EXPECT_EQ(Log(), QByteArray());
}

TEST_F(LoaderDialogChecks, DownloadAnywayGoesOn) {
  // Accepting the question lets the download start; the hook then closes the dialog, so the run
  // ends incomplete.
  prompt.answers = {true};
  EXPECT_EQ(Open("log:" + dir.filePath("reports.bin"), {dir.filePath("stuck.V72")}, [](TV72CmdLdrDlg& d) { d.close(); }),
            ExitIncomplete);
  EXPECT_EQ(prompt.boxes.size(), 1u);
  EXPECT_GT(Log().size(), 0);
  // A stopped download keeps no copy under the state folder's sent folder.
  EXPECT_FALSE(QFile::exists(dir.filePath("state/veltrain712/sent")));   // stopped: nothing kept
}

TEST_F(LoaderDialogChecks, ACleanProfileAsksNothing) {
  EXPECT_EQ(Open("log:" + dir.filePath("reports.bin"), {dir.filePath("p.V72")}, [](TV72CmdLdrDlg& d) { d.close(); }),
            ExitIncomplete);
  EXPECT_TRUE(prompt.boxes.empty());
  EXPECT_GT(Log().size(), 0);
}

TEST_F(LoaderDialogChecks, StrictSaysWhyAndSendsNothing) {
  // A strict run refuses instead of asking: the single box is not a question and no answer is
  // consumed.
  strict = true;
  EXPECT_EQ(Open("log:" + dir.filePath("reports.bin"), {dir.filePath("stuck.V72")}), ExitFindings);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_FALSE(prompt.boxes[0].question);
  EXPECT_TRUE(prompt.boxes[0].text.contains("Key 4, event 1"));
  EXPECT_TRUE(prompt.boxes[0].text.endsWith("Nothing was sent (--strict)."));
  EXPECT_EQ(Log(), QByteArray());
}
