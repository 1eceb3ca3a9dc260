// The C interface the programs call, through the shared library they load.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "padlink/TransferLibrary.h"

namespace {

// As the first test checks, sending this report leaves its last four bytes at offset 38 of the
// 768-byte simulated memory.
const unsigned char kReport[7] = {3, 38, 0, 0x11, 0x22, 0x33, 0x44};

class TransferLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // The variable is process-wide, so it is cleared to keep one test's value from reaching the
  // next.
  void TearDown() override { ::unsetenv("V72_KEYPAD"); }

  // Registers as the programs do: their window, 1124, 65280.
  int Register(const std::string& value) {
    ::setenv("V72_KEYPAD", value.c_str(), 1);
    return RegisterTransferWindow(this, 1124, 0xFF00);
  }
  // Returns 1 when the report was delivered and 0 when it was not.
  int Send(const unsigned char* report = kReport) { return SendTransferReport(0xFF00, 0xFF00, report); }
  QByteArray Memory() {
    QFile f(QString::fromStdString(sim_));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  // Initialized after `dir_` because it is declared after it; swapping the two fields would read
  // an unset directory.
  std::string sim_ = dir_.filePath("keypad.bin").toStdString();
};

TEST_F(TransferLibraryTest, SimValueRegistersNamesThePathAndDeliversReports) {
  ASSERT_EQ(Register("sim:" + sim_), 1) << TransferError();
  EXPECT_NE(std::string(TransferTarget()).find(sim_), std::string::npos) << TransferTarget();
  EXPECT_STREQ(TransferError(), "");

  EXPECT_EQ(Send(), 1);
  QByteArray expected(768, '\0');
  expected.replace(38, 4, "\x11\x22\x33\x44", 4);
  EXPECT_EQ(Memory(), expected);

  // A report named "outside" and a null report are both refused with 0, and the memory is left as
  // it was.
  const unsigned char outside[7] = {3, 0xFF, 0x02, 1, 2, 3, 4};
  EXPECT_EQ(Send(outside), 0);
  EXPECT_EQ(Send(nullptr), 0);
  EXPECT_EQ(Memory(), expected);
}

TEST_F(TransferLibraryTest, BadValueFailsSaysWhyAndDropsAnEarlierTransport) {
  ASSERT_EQ(Register("sim:" + sim_), 1) << TransferError();
  // The failed registration also drops the sim transport. After it the target is empty, sending
  // fails, and the file keeps the 768 zero bytes it had after registering.
  EXPECT_EQ(Register("bogus"), 0);
  const std::string error = TransferError();
  EXPECT_NE(error.find("bogus"), std::string::npos) << error;
  EXPECT_NE(error.find("sim:PATH"), std::string::npos) << error;
  EXPECT_STREQ(TransferTarget(), "");
  EXPECT_EQ(Send(), 0);
  EXPECT_EQ(Memory(), QByteArray(768, '\0'));
}

TEST_F(TransferLibraryTest, UndeliveredReportsReturn0) {
  // Every write to /dev/full fails, so the log transport cannot deliver the report.
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(Register("log:/dev/full"), 1) << TransferError();
  EXPECT_EQ(Send(), 0);
}

// Another process's lock on the same file, as flock sees it: a descriptor of its own.
class OtherLock {
 public:
  // A separate open gives a separate open file description, and flock locks conflict between those
  // just as between processes.
  explicit OtherLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OtherLock() { ::close(fd_); }
  bool Take() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  void Release() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

TEST_F(TransferLibraryTest, TheTargetIsReservedForOneDownloadAtATime) {
  // Both file-backed kinds run, each on a file named "sim" or "log" in the temporary directory.
  for (const std::string kind : {"sim:", "log:"}) {
    SCOPED_TRACE(kind);
    const std::string file = dir_.filePath(QString::fromStdString(kind.substr(0, 3))).toStdString();
    ASSERT_EQ(Register(kind + file), 1) << TransferError();
    OtherLock other(file);

    ASSERT_EQ(LockTransferTarget(), 1) << TransferError();
    EXPECT_FALSE(other.Take());   // held on the file itself
    UnlockTransferTarget();
    EXPECT_TRUE(other.Take());
    // 0 means another holder has the target. This differs from -1, which means there is no
    // transport at all.
    EXPECT_EQ(LockTransferTarget(), 0);   // another download holds it
    other.Release();
    ASSERT_EQ(LockTransferTarget(), 1) << TransferError();

    // A new registration drops the old transport and its reservation.
    ASSERT_EQ(Register(kind + file), 1) << TransferError();
    // Registering again released the reservation, so the other descriptor can lock the file.
    EXPECT_TRUE(other.Take());
    other.Release();
  }
}

TEST_F(TransferLibraryTest, NothingToReserveWithoutATransport) {
  EXPECT_EQ(Register("bogus"), 0);
  EXPECT_EQ(LockTransferTarget(), -1);
  EXPECT_STRNE(TransferError(), "");
  UnlockTransferTarget();   // harmless
}

}  // namespace
