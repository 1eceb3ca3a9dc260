// The download session over a transfer library of the test's own: what it registers, when it
// refuses to start, what the end says, and that the target is held only while it runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "download/DownloadSession.h"
#include "QtPrinters.h"

using namespace v72;

namespace {

// The fake library's state: plain functions can only reach globals.
struct FakeLibrary {
  void* window = nullptr;
  unsigned message = 0, parameter = 0;
  // These choose what the fake's register and lock functions answer; each test sets them before
  // calling the session.
  bool registerOk = true;
  // Only an answer of 1 marks the target held; the refused cases use 0 and -1.
  int lockAnswer = 1;
  int locks = 0, unlocks = 0;
  bool held = false;
  int lostFrom = 1000, lostTo = 1000;   // report numbers (0-based) that are not delivered
  std::vector<std::vector<unsigned char>> reports;
  // One entry per report: whether the target was held when that report was sent.
  std::vector<bool> heldWhileSending;
};
// Reset in SetUp before each session is built, so no state carries from one test to the next.
FakeLibrary fake;

TransferFunctions FakeFunctions() {
  // Given in the order TransferFunctions takes them; their bodies register a window with a message
  // and parameter, send a 7-byte report, name the target, give an error text, lock and unlock.
  // None of them captures anything, so each reaches only the global fake.
  return {
      [](void* w, unsigned m, unsigned p) {
        fake.window = w, fake.message = m, fake.parameter = p;
        return fake.registerOk ? 1 : 0;
      },
      [](unsigned, unsigned, const unsigned char* r) {
        // n is the 0-based number of this report, taken before it is stored, so lostFrom 10 and
        // lostTo 17 refuse reports 10 to 16, seven in all.
        const int n = static_cast<int>(fake.reports.size());
        fake.reports.emplace_back(r, r + 7);
        fake.heldWhileSending.push_back(fake.held);
        return n >= fake.lostFrom && n < fake.lostTo ? 0 : 1;
      },
      [] { return "simulated keypad /fake/keypad.bin"; },
      [] { return "the fake cannot"; },
      [] {
        ++fake.locks;
        if (fake.lockAnswer == 1) fake.held = true;
        return fake.lockAnswer;
      },
      [] {
        ++fake.unlocks;
        fake.held = false;
      },
  };
}

class DownloadSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "download_tests";
    static char* argv[] = {name, nullptr};
    // A QCoreApplication is made only when none exists. argc and argv are static because the
    // application keeps references to them.
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
    fake = FakeLibrary{};
    session_ = std::make_unique<DownloadSession>(FakeFunctions());
    // Records each Finished value and whether the fake still held the target at that moment, then
    // ends the waiting loop.
    QObject::connect(session_.get(), &DownloadSession::Finished, [this](bool completed) {
      finished_.push_back(completed);
      heldAtFinish_ = fake.held;
      loop_.quit();
    });
  }
  void RunToEnd() {
    // The 30-second timer only ends a run whose Finished never comes.
    QTimer::singleShot(30000, &loop_, &QEventLoop::quit);
    loop_.exec();
  }

  std::unique_ptr<QCoreApplication> app_;
  std::unique_ptr<DownloadSession> session_;
  QEventLoop loop_;
  std::vector<bool> finished_;
  bool heldAtFinish_ = true;
};

TEST_F(DownloadSessionTest, RegistersItsWindowWith1124And65280AndNamesTheTarget) {
  QString error;
  int window = 0;
  ASSERT_TRUE(session_->RegisterTransfer(error, &window));
  // The window pointer given is passed on unchanged to the register function.
  EXPECT_EQ(fake.window, &window);
  EXPECT_EQ(fake.message, 1124u);
  EXPECT_EQ(fake.parameter, 0xFF00u);
  EXPECT_EQ(session_->Target(), "simulated keypad /fake/keypad.bin");

  fake.registerOk = false;
  EXPECT_FALSE(session_->RegisterTransfer(error));
  EXPECT_EQ(fake.window, session_.get());   // no window given: the session itself
  EXPECT_EQ(error, "the fake cannot");
}

struct RefusedStart {
  const char* name;
  int lockAnswer;
  bool busy;
  const char* says;
  friend void PrintTo(const RefusedStart& c, std::ostream* os) { *os << c.name; }
};

class DownloadSessionRefuses : public DownloadSessionTest, public ::testing::WithParamInterface<RefusedStart> {};

TEST_P(DownloadSessionRefuses, ToStartWhenTheTargetCannotBeReservedAndSendsNothing) {
  fake.lockAnswer = GetParam().lockAnswer;
  // A lock answer of 0 is reported as busy and names the target; -1 is reported as an error with
  // the library's own text.
  EXPECT_FALSE(session_->StartDownload(KeyProfile{}));
  EXPECT_EQ(session_->TargetBusy(), GetParam().busy);
  EXPECT_EQ(session_->StartError(), GetParam().says);
  EXPECT_FALSE(session_->Running());
  // Runs events for 200 ms so that any report or Finished the session might still queue would be
  // seen.
  QTimer::singleShot(200, &loop_, &QEventLoop::quit);
  loop_.exec();
  EXPECT_TRUE(fake.reports.empty());
  EXPECT_TRUE(finished_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadSessionRefuses,
    ::testing::Values(RefusedStart{"busy", 0, true,
                                   "Another download to the simulated keypad /fake/keypad.bin is running; nothing was written"},
                      RefusedStart{"error", -1, false, "the fake cannot"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadSessionTest, HoldsTheTargetWhileItSendsAndSaysTheLostReports) {
  fake.lostFrom = 10, fake.lostTo = 17;
  ASSERT_TRUE(session_->StartDownload(KeyProfile{}));
  EXPECT_TRUE(fake.held);
  RunToEnd();
  ASSERT_EQ(finished_, std::vector<bool>{true});
  EXPECT_FALSE(heldAtFinish_);   // freed before anyone hears of the end
  ASSERT_EQ(fake.reports.size(), 135u);
  // Every report went out while the lock was held.
  EXPECT_EQ(std::count(fake.heldWhileSending.begin(), fake.heldWhileSending.end(), true), 135);
  EXPECT_EQ(fake.reports.front(), (std::vector<unsigned char>{3, 4, 0, 0, 0, 0, 0}));
  // Reports 10 to 16 make seven of 135, yet Finished said true because the run reached its end.
  EXPECT_EQ(session_->EndMessage(), "7 of 135 reports were not delivered to the keypad");
  EXPECT_EQ(session_->CompletionMessage(), session_->EndMessage());
  EXPECT_EQ(fake.locks, 1);
  EXPECT_EQ(fake.unlocks, 1);
}

TEST_F(DownloadSessionTest, StoppingFreesTheTargetAndSaysTheKeypadIsIncomplete) {
  ASSERT_TRUE(session_->StartDownload(KeyProfile{}));
  // The stop comes after 400 ms of events, so the bounds below accept any number of reports
  // between 1 and 134.
  QTimer::singleShot(400, session_.get(), [this] { session_->StopDownload(); });
  RunToEnd();
  ASSERT_EQ(finished_, std::vector<bool>{false});
  EXPECT_FALSE(fake.held);
  EXPECT_FALSE(heldAtFinish_);
  const int sent = static_cast<int>(fake.reports.size());
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, 135);
  EXPECT_EQ(session_->EndMessage(),
            QString("The download was stopped after %1 of 135 reports; the keypad holds an incomplete profile").arg(sent));

  // The next start reserves the target again and begins at the first report.
  fake.reports.clear();
  ASSERT_TRUE(session_->StartDownload(KeyProfile{}));
  EXPECT_TRUE(fake.held);
  EXPECT_EQ(fake.locks, 2);
  session_.reset();   // going away frees it too
  EXPECT_FALSE(fake.held);
}

}  // namespace
