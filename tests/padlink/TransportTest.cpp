/*
 * Tests the keypad transports: a simulated keypad kept as a 768-byte memory file, a log that
 * appends each 7-byte report, a HID keypad driven through a recording HidOutput, and
 * OpenTransport's handling of keypad values. Reports are built by At, and file contents are
 * checked with Read after each step. Fixture tests work in a fresh QTemporaryDir. Environment
 * variables change only through ScopedEnv for one test. Tests whose outcome depends on
 * /dev/hidraw* devices, /dev/full or root skip themselves where those don't hold.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "ScopedEnv.h"
#include "padlink/Transport.h"

using namespace v72::transfer;

namespace {

using Report = std::array<std::uint8_t, 7>;

// Lays out a report as id, address low byte, address high byte, then the four data bytes. For
// example, At(548, …) starts 3, 0x24, 0x02, since 548 is 2·256 + 36. Address bits above 16 are
// dropped by the casts, so 0xFFFF gives 0xFF, 0xFF.
Report At(int address, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t id = 3) {
  return {id, static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8), a, b, c, d};
}

QByteArray Read(const std::string& path) {
  QFile f(QString::fromStdString(path));
  // A failed open yields a marker rather than empty bytes, so an unreadable file never compares
  // equal to an expected memory or log.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void Write(const std::string& path, const QByteArray& bytes) {
  QFile f(QString::fromStdString(path));
  // A fatal assertion here returns only from Write; the calling test carries on and reports the
  // failure.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A keypad on this machine would be found by hid and auto; their "none found" paths can
// only be checked without one.
bool HidrawPresent() {
  glob_t g{};
  // glob returns nonzero when nothing matches, and globfree is still called on that path.
  const bool any = ::glob("/dev/hidraw*", 0, nullptr, &g) == 0 && g.gl_pathc > 0;
  ::globfree(&g);
  return any;
}

class TransportTest : public ::testing::Test {
 protected:
  // Every fixture test relies on the temporary folder, so nothing runs if it could not be made.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  QTemporaryDir dir_;
};

// --- sim: --------------------------------------------------------------------------------

TEST_F(TransportTest, SimCreatesAZeroedMemoryWithItsFoldersAndNamesItsPath) {
  // Neither state nor state/veltrain712 exists yet, so opening must create both folders before the
  // file.
  const std::string path = Path("state/veltrain712/keypad.bin");
  const Opened o = OpenSimulatedKeypad(path);
  ASSERT_TRUE(o.transport) << o.error;
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(Read(path), QByteArray(768, '\0'));
  EXPECT_NE(o.transport->Target().find(path), std::string::npos) << o.transport->Target();
}

TEST_F(TransportTest, SimWritesEachReportsDataAtItsAddress) {
  const std::string path = Path("keypad.bin");
  const Opened o = OpenSimulatedKeypad(path);
  ASSERT_TRUE(o.transport) << o.error;
  // The download's overlap: the chunk at 242 writes the last two bytes of the chunk at 240 again.
  const Report reports[] = {At(4, 1, 2, 3, 4), At(240, 0x10, 0x11, 0x12, 0x13), At(242, 0x20, 0x21, 0x22, 0x23),
                            At(548, 0xA0, 0x00, 0x5A, 0x5B), At(764, 0xF1, 0xF2, 0xF3, 0xF4)};
  // The streamed value rebuilds the address from its low and high bytes, for the failure message.
  for (const Report& r : reports) EXPECT_TRUE(o.transport->Send(r.data())) << r[1] + 256 * r[2];

  QByteArray expected(768, '\0');
  const char* at4 = "\x01\x02\x03\x04";
  expected.replace(4, 4, at4, 4);
  // Traced: the chunk at 240 writes 10 11 12 13 at 240–243. The chunk at 242 then writes 20 21
  // over 242–243 and 22 23 at 244–245, leaving six bytes 10 11 20 21 20… that is, 10 11 20 21 22
  // 23 at 240–245.
  expected.replace(240, 6, "\x10\x11\x20\x21\x22\x23", 6);
  expected.replace(548, 4, "\xA0\x00\x5A\x5B", 4);
  expected.replace(764, 4, "\xF1\xF2\xF3\xF4", 4);
  EXPECT_EQ(Read(path), expected);
}

TEST_F(TransportTest, SimKeepsWhatAnEarlierDownloadWrote) {
  const std::string path = Path("keypad.bin");
  QByteArray earlier(768, '\0');
  // Each byte gets a nonzero-start pattern, so a file zeroed again on open would not match.
  for (int i = 0; i < 768; ++i) earlier[i] = static_cast<char>(i * 7 + 1);
  Write(path, earlier);

  const Opened o = OpenSimulatedKeypad(path);
  ASSERT_TRUE(o.transport) << o.error;
  EXPECT_EQ(Read(path), earlier);
  ASSERT_TRUE(o.transport->Send(At(38, 9, 8, 7, 6).data()));
  earlier.replace(38, 4, "\x09\x08\x07\x06", 4);
  EXPECT_EQ(Read(path), earlier);
}

TEST_F(TransportTest, SimRefusesReportsOutsideTheMemoryOrNotReportId3) {
  const std::string path = Path("keypad.bin");
  const Opened o = OpenSimulatedKeypad(path);
  ASSERT_TRUE(o.transport) << o.error;
  struct {
    const char* name;
    Report report;
  } const refused[] = {
      {"address 765", At(765, 1, 1, 1, 1)},
      {"address 768", At(768, 1, 1, 1, 1)},
      {"address 0xFFFF", At(0xFFFF, 1, 1, 1, 1)},
      {"id 0", At(4, 1, 1, 1, 1, 0)},
      {"id 2", At(4, 1, 1, 1, 1, 2)},
  };
  for (const auto& c : refused) EXPECT_FALSE(o.transport->Send(c.report.data())) << c.name;
  // Refused sends must leave the memory exactly as created.
  EXPECT_EQ(Read(path), QByteArray(768, '\0'));
}

TEST_F(TransportTest, SimRefusesSomethingThatIsNotARegularFile) {
  // /dev/null exists but is a device, so opening must fail and name the path.
  const Opened o = OpenSimulatedKeypad("/dev/null");
  EXPECT_FALSE(o.transport);
  EXPECT_NE(o.error.find("/dev/null"), std::string::npos) << o.error;
}

// --- log: --------------------------------------------------------------------------------

TEST_F(TransportTest, LogAppendsEachReportAsItIsSent) {
  const std::string path = Path("reports.bin");
  // The existing "old" bytes show the log appends rather than truncating.
  Write(path, "old");
  const Opened o = OpenReportLog(path);
  ASSERT_TRUE(o.transport) << o.error;
  EXPECT_NE(o.transport->Target().find(path), std::string::npos) << o.transport->Target();

  QByteArray expected("old");
  const Report reports[] = {At(4, 0, 0, 0, 0), At(36, 0xA0, 0, 0, 0), At(548, 0xA0, 0, 0x5A, 0x5B)};
  for (const Report& r : reports) {
    ASSERT_TRUE(o.transport->Send(r.data()));
    expected.append(reinterpret_cast<const char*>(r.data()), 7);
    EXPECT_EQ(Read(path), expected);   // on disk at once, while the log is still open
  }
}

TEST_F(TransportTest, LogOnAFullDeviceFailsEverySend) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Opened o = OpenReportLog("/dev/full");
  ASSERT_TRUE(o.transport) << o.error;
  // Every write to /dev/full fails, so each of the three sends must report failure, not just the
  // first.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(o.transport->Send(At(4 + 4 * i, 1, 2, 3, 4).data()));
}

// --- Files that cannot be opened -----------------------------------------------------------

struct UnopenableCase {
  const char* name;
  // A pointer to the opener, so one test body checks both OpenSimulatedKeypad and OpenReportLog.
  Opened (*open)(const std::string&);
  friend void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }
};

class Unopenable : public TransportTest, public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(Unopenable, FailsWithAMessageNamingThePath) {
  // "plain" is a regular file, so no folder plain/sub can be made below it and both openers must
  // fail.
  Write(Path("plain"), "not a folder");
  const std::string path = Path("plain/sub/target.bin");
  const Opened o = GetParam().open(path);
  EXPECT_FALSE(o.transport);
  EXPECT_NE(o.error.find(path), std::string::npos) << o.error;
}

// The name lambda makes the instances end in /Sim and /Log.
INSTANTIATE_TEST_SUITE_P(Transport, Unopenable,
                         ::testing::Values(UnopenableCase{"Sim", &OpenSimulatedKeypad},
                                           UnopenableCase{"Log", &OpenReportLog}),
                         [](const auto& info) { return std::string(info.param.name); });

// A path with a terminal escape and a line break is named, never written raw: the
// messages and targets reach terminals.
TEST_F(TransportTest, PathsInMessagesAndTargetsAreEscaped) {
  const std::string hostile = Path("a\x1b[2J\nb");
  const std::string shown = Path("a\\u001b[2J\\u000ab");
  Write(Path("plain"), "not a folder");
  for (auto open : {&OpenSimulatedKeypad, &OpenReportLog}) {
    const Opened o = open(Path("plain") + "/a\x1b[2J\nb");   // below a file: cannot be made
    EXPECT_FALSE(o.transport);
    EXPECT_EQ(o.error.find('\x1b'), std::string::npos) << o.error;
    EXPECT_NE(o.error.find("/a\\u001b[2J\\u000ab"), std::string::npos) << o.error;
    // This path can be created, so the open succeeds; the file is unlinked afterwards so the
    // second opener starts without the first one's file.
    const Opened made = open(hostile);
    ASSERT_TRUE(made.transport) << made.error;
    EXPECT_EQ(made.transport->Target().find('\x1b'), std::string::npos);
    EXPECT_NE(made.transport->Target().find(shown), std::string::npos) << made.transport->Target();
    ::unlink(hostile.c_str());
  }
}

// --- V72_KEYPAD --------------------------------------------------------------------------

struct BadValue {
  const char* value;
  friend void PrintTo(const BadValue& c, std::ostream* os) { *os << '"' << c.value << '"'; }
};

class BadKeypadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadKeypadValue, OpensNothingAndNamesTheAcceptedForms) {
  const Opened o = OpenTransport(GetParam().value);
  EXPECT_FALSE(o.transport);
  // Every rejected value, whatever its fault, must list all five accepted forms.
  for (const char* form : {"auto", "hid", "hid:VVVV:PPPP", "sim:PATH", "log:PATH"})
    EXPECT_NE(o.error.find(form), std::string::npos) << form << " missing from: " << o.error;
}

// Matching is exact: upper case, a trailing space, wrong-length or non-digit vendor/product parts,
// a missing product and an empty PATH are each rejected.
INSTANTIATE_TEST_SUITE_P(Transport, BadKeypadValue,
                         ::testing::Values(BadValue{"bogus"}, BadValue{"hid:12"}, BadValue{"hid:zzzz:0001"},
                                           BadValue{"hid:12345:0001"}, BadValue{"hid:1234:"},
                                           BadValue{"HID"}, BadValue{"auto "}, BadValue{"sim:"},
                                           BadValue{"log:"}),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.value; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           // The index prefix keeps names unique even where two values map to the
                           // same characters. For example, index 6, "auto ", becomes v6_auto_.
                           return "v" + std::to_string(info.index) + "_" + name;
                         });

TEST_F(TransportTest, SimAndLogValuesOpenTheNamedFile) {
  const std::string sim = Path("k.bin"), log = Path("r.bin");
  const Opened s = OpenTransport(("sim:" + sim).c_str());
  ASSERT_TRUE(s.transport) << s.error;
  EXPECT_EQ(s.transport->Target(), "simulated keypad " + sim);
  EXPECT_EQ(Read(sim).size(), 768);

  const Opened l = OpenTransport(("log:" + log).c_str());
  ASSERT_TRUE(l.transport) << l.error;
  ASSERT_TRUE(l.transport->Send(At(4, 1, 2, 3, 4).data()));
  // At(4,1,2,3,4) is logged as id 3, address bytes 04 00, then 01 02 03 04.
  EXPECT_EQ(Read(log), QByteArray("\x03\x04\x00\x01\x02\x03\x04", 7));
}

TEST(HidTransport, WithoutAKeypadSaysNoneWasFound) {
  if (HidrawPresent()) GTEST_SKIP() << "this machine has HID devices";
  for (const char* value : {"hid", "hid:1234:5678"}) {
    const Opened o = OpenTransport(value);
    EXPECT_FALSE(o.transport) << value;
    // rfind at position 0 returning 0 is a starts-with check on the message.
    EXPECT_EQ(o.error.rfind("No Veltrain 712 keypad is plugged in (no HID device ", 0), 0u) << o.error;
  }
}

TEST_F(TransportTest, AutoWithoutAKeypadFallsBackToTheSimulatedKeypadInTheStateFolder) {
  if (HidrawPresent()) GTEST_SKIP() << "a real keypad might be plugged in";
  const std::string state = Path("state");
  // Points the state folder into the temporary folder, so the fallback file lands there.
  const ScopedEnv env("XDG_STATE_HOME", state.c_str());
  const std::string expected = state + "/veltrain712/keypad.bin";
  // An unset value, an empty one and "auto" must all behave alike; the second and third reopen the
  // file the first made.
  for (const char* value : {static_cast<const char*>(nullptr), "", "auto"}) {
    const Opened o = OpenTransport(value);
    ASSERT_TRUE(o.transport) << (value ? value : "(unset)") << ": " << o.error;
    EXPECT_EQ(o.transport->Target(), "simulated keypad " + expected);
  }
  EXPECT_EQ(Read(expected), QByteArray(768, '\0'));
}

struct StateCase {
  const char* name;
  const char* xdgStateHome;   // null: unset
  const char* home;
  const char* expected;
  friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class DefaultSimPath : public ::testing::TestWithParam<StateCase> {};

TEST_P(DefaultSimPath, FollowsTheStateFolder) {
  const StateCase& c = GetParam();
  const ScopedEnv xdg("XDG_STATE_HOME", c.xdgStateHome);
  const ScopedEnv home("HOME", c.home);
  EXPECT_EQ(DefaultSimulatedKeypadPath(), c.expected);
}

// An absolute XDG_STATE_HOME wins. Otherwise, whether it is unset, empty or relative, the path is
// HOME/.local/state/veltrain712/keypad.bin. With neither variable set, the result is an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Transport, DefaultSimPath,
    ::testing::Values(StateCase{"XdgSet", "/x/state", "/home/u", "/x/state/veltrain712/keypad.bin"},
                      StateCase{"XdgUnset", nullptr, "/home/u", "/home/u/.local/state/veltrain712/keypad.bin"},
                      StateCase{"XdgEmpty", "", "/home/u", "/home/u/.local/state/veltrain712/keypad.bin"},
                      // Relative values are to be ignored.
                      StateCase{"XdgRelative", "rel/state", "/home/u", "/home/u/.local/state/veltrain712/keypad.bin"},
                      // Never a fixed name in a shared folder.
                      StateCase{"Neither", nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The keypad nobody named is only ever a file in this user's own folder: a folder or file that
// another user could have put in place is refused, and the download writes nothing.
enum class Plant { Nothing, FolderLink, FileLink, ForeignFolder, NoVariables };

struct DefaultSimCase {
  const char* name;
  Plant plant;
  // Holds a piece of the expected error message rather than the whole of it.
  const char* says;   // null: opened
  friend void PrintTo(const DefaultSimCase& c, std::ostream* os) { *os << c.name; }
};

class DefaultSim : public TransportTest, public ::testing::WithParamInterface<DefaultSimCase> {};

TEST_P(DefaultSim, OpensOnlyInAFolderOfThisUsersOwn) {
  const DefaultSimCase& c = GetParam();
  // Giving a folder to another owner with chown needs root.
  if (c.plant == Plant::ForeignFolder && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const std::string state = Path("state"), folder = state + "/veltrain712", other = Path("other.bin");
  // This file stands for another user's memory; the checks after opening confirm it never changed,
  // whatever the case.
  Write(other, QByteArray(768, '\x11'));   // a keypad memory of someone else's
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  if (c.plant == Plant::FolderLink) {
    // The planted veltrain712 is a link to a world-writable folder; the check that
    // elsewhere/keypad.bin does not exist confirms nothing was made through it.
    ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0777), 0);
    ASSERT_EQ(::symlink(Path("elsewhere").c_str(), folder.c_str()), 0);
  }
  if (c.plant == Plant::FileLink) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // keypad.bin is a link to other.bin, which must not be followed or written.
    ASSERT_EQ(::symlink(other.c_str(), (folder + "/keypad.bin").c_str()), 0);
  }
  if (c.plant == Plant::ForeignFolder) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Hands the folder to an owner other than root, the only user this case runs as.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  }
  const bool none = c.plant == Plant::NoVariables;
  const ScopedEnv xdg("XDG_STATE_HOME", none ? nullptr : state.c_str());
  // HOME names a folder that doesn't exist, so in every case but NoVariables only XDG_STATE_HOME
  // decides where the file goes.
  const ScopedEnv home("HOME", none ? nullptr : Path("home").c_str());
  const Opened o = OpenDefaultSimulatedKeypad();
  if (!c.says) {
    ASSERT_TRUE(o.transport) << o.error;
    EXPECT_EQ(o.transport->Target(), "simulated keypad " + folder + "/keypad.bin");
    EXPECT_EQ(Read(folder + "/keypad.bin"), QByteArray(768, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // In the Nothing case the opener itself makes veltrain712, and it must make it private, with
    // mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  } else {
    EXPECT_FALSE(o.transport);
    EXPECT_NE(o.error.find(c.says), std::string::npos) << o.error;
  }
  EXPECT_EQ(Read(other), QByteArray(768, '\x11'));
  EXPECT_FALSE(QFile::exists(dir_.filePath("elsewhere/keypad.bin")));
}

INSTANTIATE_TEST_SUITE_P(
    Transport, DefaultSim,
    ::testing::Values(
        DefaultSimCase{"made_in_the_state_folder", Plant::Nothing, nullptr},
        DefaultSimCase{"folder_is_a_link", Plant::FolderLink,
                       "There is no folder of this user for the simulated keypad: "},
        DefaultSimCase{"memory_file_is_a_link", Plant::FileLink, "keypad.bin is a symbolic link; it is not followed"},
        DefaultSimCase{"folder_of_another_user", Plant::ForeignFolder, "veltrain712 belongs to another user"},
        DefaultSimCase{"no_state_folder_named", Plant::NoVariables,
                       "There is no folder of this user for the simulated keypad: neither XDG_STATE_HOME nor HOME is "
                       "set. Name one with XDG_STATE_HOME, or a file with V72_KEYPAD=sim:PATH"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// hidapi as the transport sees it: the bytes of each hid_write, and what it answers.
class RecordingHidOutput : public v72::transfer::HidOutput {
 public:
  // Keeps a reference to the caller's vector, which must outlive this output.
  RecordingHidOutput(std::vector<QByteArray>& writes, int answer) : writes_(writes), answer_(answer) {}
  int Write(const std::uint8_t* data, std::size_t length) override {
    writes_.emplace_back(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    // Any answer below -1 reports the full length as written; -1 and all other values are returned
    // as given.
    return answer_ < -1 ? static_cast<int>(length) : answer_;
  }

 private:
  std::vector<QByteArray>& writes_;
  int answer_;   // below -1: all of it
};

// One report is one output report: report id 3 first, then the address and the 4 bytes,
// 7 bytes in all; a write hidapi cuts short or refuses is not delivered.
TEST(HidTransport, HandsHidapiTheReportIdFirstAndTheWholeReport) {
  struct Case {
    int answer;
    bool delivered;
  };
  // -2 and 7 report the whole 7 bytes as written. 6 is a short write, -1 a refusal and 0 nothing
  // written, so none of those is delivered.
  for (const Case c : {Case{-2, true}, Case{7, true}, Case{6, false}, Case{-1, false}, Case{0, false}}) {
    std::vector<QByteArray> writes;
    const std::unique_ptr<Transport> keypad =
        MakeHidKeypad(std::make_unique<RecordingHidOutput>(writes, c.answer), "/dev/hidraw7");
    EXPECT_EQ(keypad->Target(), "keypad /dev/hidraw7");
    const Report report = At(0x0224, 0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(keypad->Send(report.data()), c.delivered) << c.answer;
    // Exactly one write even when it fails, so Send makes no second attempt.
    ASSERT_EQ(writes.size(), 1u);
    // Address 0x0224 goes out low byte first, as 24 then 02, after the report id 3.
    EXPECT_EQ(writes[0], QByteArray("\x03\x24\x02\x11\x22\x33\x44", 7));
  }
}

}  // namespace
