/*
 * Tests the loader's print command in two ways: in process, by calling RunPrintCommand with
 * temporary files standing in for standard output and error, and as the built V72CmdLoader program
 * run through QProcess. Profiles are built with ProfileBytes and written to a QTemporaryDir, so
 * each test owns its files. The tests check the JSON and text output, the exit status and the
 * two-line standard error message for refused files, option parsing, key naming under a pinned
 * keyboard layout, and which files --print-keypad accepts.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "loader/PrintCommand.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"

using namespace v72;
using fixture::ProfileBytes;

namespace {

// Key 3 of mode 1 holds a two-event macro with a trailing empty slot before a stray event.
ProfileBytes Fixture() {
  ProfileBytes f(2);
  std::vector<std::uint8_t> a(34, 0);
  // Each event slot is two bytes, a code and then a flags byte; going by the expectations below,
  // 05 reads as a press with delay 5, C2 as a release marked last with delay 2, and slot 3's 00 80
  // as a release of code 0 after an all-zero slot 2.
  a[0] = 18, a[1] = 0x05, a[2] = 18, a[3] = 0xC2, a[6] = 0x00, a[7] = 0x80;   // slot 3 is 00 80
  // Going by the expectations below, byte 32 is read as the kind (0xA1) and byte 33 as the
  // interval (15).
  a[32] = 0xA1, a[33] = 15;
  // Index 15 + 2 is mode 1, key 3, with 15 keys per mode; the text mixes a quote, a backslash, a
  // control character and a character outside the BMP so that every JSON escaping path is
  // exercised.
  f.action(15 + 2, a).code(15 + 2, 11).displayText(15 + 2, u"Dash \"\u00e9\" \\ \u0001 \U0001F600");
  f.name(0, u"Reload").name(1, u"Dash");
  // Filling macro 1 with 0xAB makes its hex dump "ab" 34 times, which is easy to tell apart from
  // zero padding.
  std::vector<std::uint8_t> body(34, 0xAB);
  f.body(1, body);
  return f;
}

// Exit status plus the raw bytes written to standard output and standard error.
struct Captured {
  int status;
  QByteArray out;
  QByteArray err;
};

// Runs the command with unnamed temporary files as its streams, then reads both files back, so the
// output is checked byte for byte with no console in between.
Captured RunPrint(const LoaderOptions& options) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunPrintCommand(options, out, err);
  auto slurp = [](std::FILE* f) {
    QByteArray b;
    // The command leaves the file position at the end, so it must be rewound before the contents
    // can be read.
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, static_cast<qsizetype>(n));
    // Closing a tmpfile also deletes it, so nothing is left behind on disk.
    std::fclose(f);
    return b;
  };
  return {status, slurp(out), slurp(err)};
}

}  // namespace

TEST(PrintJson, ShowsEveryFieldOfTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.V72");
  ASSERT_TRUE(Fixture().writeTo(path));
  LoaderOptions o;
  o.print = o.json = true;
  o.files = {dir.filePath("ignored.V72"), path};   // the last one counts
  const Captured c = RunPrint(o);
  ASSERT_EQ(c.status, 0) << c.err.toStdString();
  // The JSON must be compact, so a ": " anywhere means a separator was padded.
  EXPECT_FALSE(c.out.contains(": ")) << "no spaces after separators";

  QJsonParseError error{};
  const QJsonObject root = QJsonDocument::fromJson(c.out, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << c.out.toStdString();
  EXPECT_EQ(root["macro_count"].toInt(), 2);
  const QJsonArray modes = root["modes"].toArray();
  // Three modes of 15 keys each, and a key is listed even when it is untouched.
  ASSERT_EQ(modes.size(), 3);
  for (const auto& mode : modes) ASSERT_EQ(mode.toArray().size(), 15);

  const QJsonObject key = modes[1].toArray()[2].toObject();
  EXPECT_EQ(key["key"].toInt(), 3);
  EXPECT_EQ(key["assign_code"].toInt(), 11);
  EXPECT_EQ(key["display_text"].toString(), QString::fromUtf16(u"Dash \"\u00e9\" \\ \u0001 \U0001F600"));
  // The 34 bytes are dumped as hex: 8 bytes for the first four slots, 24 zero bytes (48
  // characters), then the kind and interval bytes a1 0f, which makes 8 + 24 + 2 = 34.
  EXPECT_EQ(key["bytes"].toString(), "120512c200000080" + QString(48, '0') + "a10f");
  EXPECT_EQ(key["kind"].toInt(), 0xA1);
  EXPECT_EQ(key["interval"].toInt(), 15);
  const QJsonArray events = key["events"].toArray();
  ASSERT_EQ(events.size(), 4);   // up to the last slot that is not 00 00
  EXPECT_EQ(events[0].toObject()["code"].toInt(), 18);
  EXPECT_FALSE(events[0].toObject()["release"].toBool());
  EXPECT_EQ(events[0].toObject()["delay"].toInt(), 5);
  EXPECT_TRUE(events[1].toObject()["release"].toBool());
  EXPECT_TRUE(events[1].toObject()["last"].toBool());
  EXPECT_EQ(events[1].toObject()["delay"].toInt(), 2);
  EXPECT_EQ(events[2].toObject()["code"].toInt(), 0);
  EXPECT_TRUE(events[3].toObject()["release"].toBool());

  // A key the fixture never set still shows its default text and an empty event list.
  const QJsonObject untouched = modes[0].toArray()[0].toObject();
  EXPECT_EQ(untouched["display_text"].toString(), "Normal");
  EXPECT_TRUE(untouched["events"].toArray().isEmpty());

  const QJsonArray macros = root["macros"].toArray();
  ASSERT_EQ(macros.size(), 2);
  EXPECT_EQ(macros[0].toObject()["name"].toString(), "Reload");
  EXPECT_EQ(macros[1].toObject()["bytes"].toString(), QString("ab").repeated(34));
}

TEST(PrintJson, LoneSurrogatesSurviveAsEscapes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.V72");
  ASSERT_TRUE(ProfileBytes().displayText(0, u"a\xD800z").writeTo(path));
  LoaderOptions o;
  o.print = o.json = true;
  o.files = {path};
  const Captured c = RunPrint(o);
  EXPECT_TRUE(c.out.contains(R"("display_text":"a\ud800z")")) << c.out.left(300).toStdString();
}

// One refusal: whether to create the file with the given bytes, the expected exit status, the
// first stderr message, and the file-specific reason, or nullptr when no second line is expected.
struct FailureCase {
  const char* name;
  bool writeFile;
  QByteArray bytes;
  int status;
  const char* message;
  const char* reason;
  // Lets gtest print the case by its name instead of dumping its bytes.
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class PrintRefused : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PrintRefused, SaysWhyOnStandardErrorAndPrintsNothing) {
  QTemporaryDir dir;
  LoaderOptions o;
  o.print = true;
  if (GetParam().writeFile) {
    QFile f(dir.filePath("x.V72"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().bytes);
  }
  // For the no-argument case no file is passed at all, so the command has nothing to open.
  if (GetParam().status != ExitNoArgument) o.files = {dir.filePath("x.V72")};
  const Captured c = RunPrint(o);
  EXPECT_EQ(c.status, GetParam().status);
  // Named as command-line tools do; then the file and why.
  QByteArray expected = "V72CmdLoader: " + QByteArray(GetParam().message) + "\n";
  // The second line names the file path and then the reason, each line carrying the program's
  // prefix.
  if (GetParam().reason) expected += "V72CmdLoader: " + dir.filePath("x.V72").toUtf8() + ": " + GetParam().reason + "\n";
  EXPECT_EQ(c.err, expected);
  EXPECT_TRUE(c.out.isEmpty());
}

// The truncated case keeps the first 20000 bytes of a valid profile, so only the length check can
// reject it; the expected message gives the full size as 24698.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRefused,
    ::testing::Values(FailureCase{"missing", false, {}, ExitRefusedFile, ".V72 File open for read failed",
                                  "No such file or directory"},
                      FailureCase{"not_a_profile", true, "hello", ExitRefusedFile, "Unsupported file",
                                  "it does not begin with \".V72\""},
                      FailureCase{"truncated", true, ProfileBytes().qbytes().left(20000), ExitRefusedFile,
                                  "Unsupported file", "the file ends after 20000 bytes (a profile has 24698)"},
                      FailureCase{"no_file_given", false, {}, ExitNoArgument, "No profile file given.", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The built program: options in any order, help, and a bad option.
class LoaderCommandLine : public ::testing::Test {
 protected:
  // Starts the built program with the given arguments and waits up to 30 seconds before collecting
  // its status and both streams.
  Captured Run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  // Each test gets its own temporary directory, which is removed when the fixture is destroyed.
  QTemporaryDir dir;
};

TEST_F(LoaderCommandLine, OptionsInAnyOrder) {
  const QString path = dir.filePath("p.V72");
  ASSERT_TRUE(Fixture().writeTo(path));
  const Captured a = Run({"--print", "--json", path});
  const Captured b = Run({path, "--json", "--print"});
  ASSERT_EQ(a.status, 0) << a.err.toStdString();
  // Output is identical whatever the order of the options and the file argument.
  EXPECT_EQ(a.out, b.out);
  // The top-level keys come out as macro_count and then modes, and key numbers start at 1.
  EXPECT_TRUE(a.out.startsWith("{\"macro_count\":2,\"modes\":[[{\"key\":1,"));
  const Captured text = Run({"--print", path});
  EXPECT_TRUE(text.out.contains("Dash")) << text.out.toStdString();
}

TEST_F(LoaderCommandLine, HelpListsTheOptionsAndExitStatuses) {
  const Captured c = Run({"--help"});
  EXPECT_EQ(c.status, 0);
  for (const char* word : {"--print", "--json", "--no-gui", "--print-keypad", "--version", "Exit status"})
    EXPECT_TRUE(c.out.contains(word)) << word;
  // A profile named with a leading "-" needs "--", and the help says how.
  EXPECT_TRUE(c.out.contains("V72CmdLoader -- -")) << c.out.toStdString();
}

// A name beginning with "-" would be read as an option; after "--" it is taken as the file.
TEST_F(LoaderCommandLine, AProfileWhoseNameBeginsWithADashFollowsTwoDashes) {
  ASSERT_TRUE(Fixture().writeTo(dir.filePath("-odd.V72")));
  QProcess p;
  // Running in the temporary directory lets the bare relative name "-odd.V72" be found.
  p.setWorkingDirectory(dir.path());
  p.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), {"--print", "--", "-odd.V72"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(p.readAllStandardOutput().contains("Dash"));
}

// No display: the system's layout names the keys, pinned here through the environment. The
// code stored for the key left of X is the same under both; its name is what the layout types.
TEST_F(LoaderCommandLine, PrintNamesKeysInTheSystemsLayout) {
  ProfileBytes f(0);
  std::vector<std::uint8_t> a(34, 0);
  // Code 26 pressed, then released and marked last; with kind A0 and interval 0 the text output
  // reads "play once, interval 0.0 s".
  a[0] = 26, a[1] = 0x00, a[2] = 26, a[3] = 0xC0, a[32] = 0xA0;   // press and release of code 26
  f.action(0, a).code(0, 1);
  const QString path = dir.filePath("layout.V72");
  ASSERT_TRUE(f.writeTo(path));
  auto print = [&](const char* layout, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these display and XKB variables, a running session or other XKB defaults could
    // decide the layout; removing them leaves XKB_DEFAULT_LAYOUT as the only input.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XKB_DEFAULT_RULES", "XKB_DEFAULT_MODEL",
                             "XKB_DEFAULT_VARIANT", "XKB_DEFAULT_OPTIONS"})
      env.remove(name);
    env.insert("XKB_DEFAULT_LAYOUT", layout);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
  };
  // The same stored code 26 is named Y under the German layout and Z under the US one.
  const QByteArray de = print("de", {"--print", path});
  EXPECT_TRUE(de.contains("Key 1: \"Normal\" (assign code 1)\n    play once, interval 0.0 s\n      Y  press\n"))
      << de.toStdString();
  EXPECT_TRUE(de.contains("      Y  release\n")) << de.toStdString();
  const QByteArray us = print("us", {"--print", path});
  EXPECT_TRUE(us.contains("      Z  press\n")) << us.toStdString();

  const QByteArray deJson = print("de", {"--print", "--json", path});
  const QByteArray usJson = print("us", {"--print", "--json", path});
  const QJsonObject deKey = QJsonDocument::fromJson(deJson).object()["modes"].toArray()[0].toArray()[0].toObject();
  const QJsonObject usKey = QJsonDocument::fromJson(usJson).object()["modes"].toArray()[0].toArray()[0].toObject();
  EXPECT_EQ(deKey["events"].toArray()[0].toObject()["code"].toInt(), 26);
  EXPECT_EQ(deKey["events"].toArray()[0].toObject()["name"].toString(), "Y");
  EXPECT_EQ(usKey["events"].toArray()[0].toObject()["name"].toString(), "Z");
  // Only the names depend on the layout; the stored bytes stay the same.
  EXPECT_EQ(deKey["bytes"], usKey["bytes"]);

  // A layout the system does not know is said, and the names are US.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY"), env.remove("WAYLAND_DISPLAY");
  env.insert("XKB_DEFAULT_LAYOUT", "zz");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(V72_TEST_BIN_DIR "/V72CmdLoader"), {"--print", path});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().contains("      Z  press\n"));
  // An unknown layout is not an error: the exit status stays 0, a warning goes to stderr and the
  // names fall back to US.
  EXPECT_EQ(p.readAllStandardError(), "V72CmdLoader: The keyboard layout XKB_DEFAULT_LAYOUT=\"zz\" is not one this "
                                      "system knows; keys are named as on a US keyboard\n");
}

// --print-keypad prints only what a simulated keypad's memory can be.
struct KeypadFileCase {
  // The bytes to write as the keypad file and whether --print-keypad should accept them.
  const char* name;
  QByteArray bytes;
  bool accepted;
  friend void PrintTo(const KeypadFileCase& c, std::ostream* os) { *os << c.name; }
};

// Takes its argument by value, so each case changes its own copy of the buffer.
QByteArray WithByte(QByteArray b, int at, char value) {
  b[at] = value;
  return b;
}

class PrintKeypadFile : public LoaderCommandLine, public ::testing::WithParamInterface<KeypadFileCase> {};

TEST_P(PrintKeypadFile, RefusesWhatIsNoKeypadMemory) {
  QFile f(dir.filePath("k.bin"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(GetParam().bytes);
  f.close();
  const Captured c = Run({"--print-keypad", dir.filePath("k.bin")});
  if (GetParam().accepted) {
    EXPECT_EQ(c.status, 0) << c.err.toStdString();
    // An accepted file is printed key by key, and the first key is at address 4.
    EXPECT_TRUE(c.out.startsWith("Key 1 at address 4\n")) << c.out.left(100).toStdString();
    return;
  }
  EXPECT_EQ(c.status, ExitRefusedFile);
  EXPECT_TRUE(c.out.isEmpty()) << c.out.left(100).toStdString();
  // The path is converted with toLocal8Bit here, and the message states the one accepted size of
  // 768 bytes.
  EXPECT_EQ(c.err, "V72CmdLoader: " + dir.filePath("k.bin").toLocal8Bit() +
                       " is not a simulated keypad's memory (a file of 768 bytes written by V72_KEYPAD=sim:PATH)\n");
}

// The file must be exactly 768 bytes, and a nonzero byte at offset 3, 257 or 552 is refused while
// one at 551 is accepted; blank memory is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintKeypadFile,
    ::testing::Values(KeypadFileCase{"profile", ProfileBytes().qbytes(), false},
                      KeypadFileCase{"empty", QByteArray(), false},
                      KeypadFileCase{"short", QByteArray(767, '\0'), false},
                      KeypadFileCase{"long", QByteArray(769, '\0'), false},
                      KeypadFileCase{"byte_before_the_first_key", WithByte(QByteArray(768, '\0'), 3, 1), false},
                      KeypadFileCase{"byte_at_the_second_block_start", WithByte(QByteArray(768, '\0'), 257, 1), false},
                      KeypadFileCase{"byte_past_the_last_report", WithByte(QByteArray(768, '\0'), 552, 1), false},
                      KeypadFileCase{"blank_memory", QByteArray(768, '\0'), true},
                      KeypadFileCase{"last_report_bytes", WithByte(QByteArray(768, '\0'), 551, 7), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Unknown options exit with status 1 and name the option on stderr.
TEST_F(LoaderCommandLine, UnknownOptionIsAUsageError) {
  const Captured c = Run({"--frobnicate", "x.V72"});
  EXPECT_EQ(c.status, 1);
  EXPECT_TRUE(c.err.contains("frobnicate"));
  EXPECT_EQ(Run({"--json", "x.V72"}).status, 1);   // --json alone means nothing
}
