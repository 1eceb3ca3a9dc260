/*
 * Exercises reading and writing .V72 profile files, comparing against byte layouts built
 * independently by ProfileBytes. The sizes used here show the layout: 24698 fixed bytes (a
 * 128-byte header, then 45 key slot records of 546 bytes), followed by 546 bytes per macro, with
 * all 512-byte name fields first and then all 34-byte bodies. A read must either fill the profile
 * and library or report exactly one failure and leave both as they were. A write must refuse codes
 * and counts the format cannot hold, and on any failure must keep the old file whole with no
 * temporary left behind. Non-regular files, non-UTF-8 paths and files resized while open are
 * covered too.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/LocalPath.h"
#include "profile/ProfileFile.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "profile/ProfileState.h"
#include "RecordingReporter.h"
#include "platform/SafeFile.h"

using namespace v72;
using fixture::ProfileBytes;

namespace {

// Builds a 34-byte action whose byte 0, byte 32 (kind) and byte 33 (interval) vary per call; byte
// 1 is fixed and every other byte is zero.
std::vector<std::uint8_t> Bytes34(std::uint8_t first, std::uint8_t kind, std::uint8_t interval) {
  std::vector<std::uint8_t> b(34, 0);
  b[0] = first;
  b[1] = 0x40;
  b[32] = kind;
  b[33] = interval;
  return b;
}

// Copies the bytes into a KeyAction. b must not be longer than the action, because std::copy does
// no bound check; a shorter b leaves the tail zero.
KeyAction Action(const std::vector<std::uint8_t>& b) {
  KeyAction a{};
  std::copy(b.begin(), b.end(), a.begin());
  return a;
}

// A profile with something distinct in every field the file stores.
ProfileBytes ThreeMacroFixture() {
  ProfileBytes f(3);
  // Every slot gets its own first byte, a kind cycling through 0xA0 to 0xA3, and a text "Key A",
  // "Key B" and so on.
  for (int slot = 0; slot < 45; ++slot) {
    f.action(slot, Bytes34(static_cast<std::uint8_t>(slot + 1), 0xA0 + slot % 4, static_cast<std::uint8_t>(slot)));
    f.displayText(slot, u"Key " + std::u16string(1, static_cast<char16_t>(u'A' + slot)));
    // Odd slots get codes 10 to 12, which name the fixture's three macros, and even slots get
    // codes 0 to 4. For example, slot 1 gets 10 + 1 % 3 = 11.
    f.code(slot, static_cast<std::uint16_t>(slot % 2 ? 10 + slot % 3 : slot % 5));
  }
  // Slot 44 is even and would get 44 % 5 = 4. Setting 12 instead puts a macro code in the last
  // AssignCode field as well.
  f.code(44, 12);
  f.name(0, u"Reload").name(1, u"Dash \u00e9\u4e2d").name(2, u"");
  f.body(0, Bytes34(18, 0xA0, 0)).body(1, Bytes34(23, 0xA1, 3)).body(2, Bytes34(1, 0xA2, 255));
  return f;
}

// Each test gets a fresh temporary folder, removed along with the fixture, and a reporter that
// records failure kinds and texts.
class ProfileFileTest : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
  RecordingReporter reporter;
};

}  // namespace

TEST_F(ProfileFileTest, ReadsEveryFieldOfAFixture) {
  ASSERT_TRUE(ThreeMacroFixture().writeTo(path("p.V72")));
  ProfileState s;
  s.ProfileFileName = path("p.V72").toStdU16String();
  // The overload taking a ProfileState reads the file named by its ProfileFileName.
  ASSERT_TRUE(ReadProfileFile(s, reporter));
  EXPECT_TRUE(reporter.failures.empty());
  for (int slot = 0; slot < 45; ++slot) {
    EXPECT_EQ(s.Profile.keySlots[slot].action,
              Action(Bytes34(static_cast<std::uint8_t>(slot + 1), 0xA0 + slot % 4, static_cast<std::uint8_t>(slot))));
    EXPECT_EQ(s.Profile.keySlots[slot].displayText, u"Key " + std::u16string(1, static_cast<char16_t>(u'A' + slot)));
  }
  EXPECT_EQ(s.Profile.AssignCode[1], 11);
  EXPECT_EQ(s.Profile.AssignCode[44], 12);
  ASSERT_EQ(s.Library.Count(), 3u);
  EXPECT_EQ(s.Library.At(1).name, u"Dash \u00e9\u4e2d");
  EXPECT_EQ(s.Library.At(2).name, u"");
  EXPECT_EQ(s.Library.At(2).body, Action(Bytes34(1, 0xA2, 255)));
}

TEST_F(ProfileFileTest, AppendsTheFileMacrosToTheLibrary) {
  ASSERT_TRUE(ThreeMacroFixture().writeTo(path("p.V72")));
  KeyProfile profile;
  MacroLibrary library;
  library.Append(u"kept", EmptyAction());
  // Reading into a library appends after the entries already there, so "kept" stays at index 0 and
  // the file's first macro lands at index 1.
  ASSERT_TRUE(ReadProfileFile(path("p.V72"), profile, &library, ProfileProgram::KeyCfgTool, reporter));
  ASSERT_EQ(library.Count(), 4u);
  EXPECT_EQ(library.At(0).name, u"kept");
  EXPECT_EQ(library.At(1).name, u"Reload");
}

TEST_F(ProfileFileTest, WritesTheFixtureByteForByte) {
  const ProfileBytes f = ThreeMacroFixture();
  ASSERT_TRUE(f.writeTo(path("in.V72")));
  ProfileState s;
  s.ProfileFileName = path("in.V72").toStdU16String();
  ASSERT_TRUE(ReadProfileFile(s, reporter));
  s.ProfileFileName = path("out.V72").toStdU16String();
  ASSERT_TRUE(WriteProfileFile(s, reporter));
  const QByteArray out = fixture::readAll(path("out.V72"));
  // 24698 fixed bytes plus 3 macros of 546 bytes each gives 26336 bytes.
  EXPECT_EQ(out.size(), 24698 + 3 * 546);
  EXPECT_EQ(out, f.qbytes());
}

TEST_F(ProfileFileTest, FreshProfileIsTheBareLayout) {
  ProfileState s;
  // A default ProfileState has no macros, so the file written is the bare 24698-byte layout with a
  // count of 0.
  ASSERT_TRUE(WriteProfileFile(path("fresh.V72"), s.Profile, s.Library, reporter));
  EXPECT_EQ(fixture::readAll(path("fresh.V72")), ProfileBytes(0).qbytes());
}

TEST_F(ProfileFileTest, CodesThatFit16BitsAreStoredAndReadBack) {
  ProfileState s;
  s.Profile.AssignCode[0] = 12;
  s.Profile.AssignCode[1] = 0xFFFF;   // macro 65525, the last a file can name
  s.Profile.AssignCode[44] = 0x2345;
  for (int i = 0; i < 300; ++i) s.Library.Append(u"m", EmptyAction());
  ASSERT_TRUE(WriteProfileFile(path("c.V72"), s.Profile, s.Library, reporter));
  const QByteArray out = fixture::readAll(path("c.V72"));
  ASSERT_EQ(out.size(), 24698 + 300 * 546);
  // The macro count is stored little-endian at offset 8: 300 is 0x012C, stored as 2C 01.
  EXPECT_EQ(out.mid(8, 2), QByteArray("\x2C\x01", 2));
  // AssignCode fields start at offset 32, two bytes each, little-endian: slot 0 holds 12 and slot
  // 1 holds 0xFFFF.
  EXPECT_EQ(out.mid(32, 4), QByteArray("\x0C\x00\xFF\xFF", 4));
  // Slot 44's field is at 32 + 2 * 44 = 120, and 0x2345 is stored as 45 23.
  EXPECT_EQ(out.mid(32 + 88, 2), QByteArray("\x45\x23", 2));

  KeyProfile back;
  // With a null library and the Loader program, only the profile is read back.
  ASSERT_TRUE(ReadProfileFile(path("c.V72"), back, nullptr, ProfileProgram::Loader, reporter));
  EXPECT_EQ(back.AssignCode, s.Profile.AssignCode);
}

// A code cut to 16 bits would read back as another action ("Default", say): the writer
// refuses, says which key, and writes nothing.
struct CodeCase {
  const char* name;
  int slot;
  // This value goes into AssignCode unchanged. Codes from 10 up name macros by index, so 10 +
  // 65526 names index 65526, which the user sees as macro 65527.
  std::int32_t code;
  // The exact report text, which numbers keys and macros from 1 and modes from A.
  const char* says;
  friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }
};

class OversizedCode : public ProfileFileTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(OversizedCode, IsRefusedWithAClearMessageAndNothingWritten) {
  const QString target = path("p.V72");
  // The old bytes are kept in memory so the test can prove that the refused save left the file
  // unchanged.
  const QByteArray old = ProfileBytes(1).name(0, u"old").qbytes();
  ASSERT_TRUE(ProfileBytes(1).name(0, u"old").writeTo(target));
  ProfileState s;
  // Slots run mode by mode, 15 keys each: slot 2 is key 3 of mode A, slot 16 is key 2 of mode B,
  // and slot 44 is key 15 of mode C.
  s.Profile.AssignCode[static_cast<std::size_t>(GetParam().slot)] = GetParam().code;
  EXPECT_FALSE(WriteProfileFile(target, s.Profile, s.Library, reporter));
  ASSERT_EQ(reporter.texts.size(), 1u);
  // A refused code is reported with the same failure kind as a write that could not open its file.
  EXPECT_EQ(reporter.failures[0], ProfileFailure::OpenForWrite);
  EXPECT_EQ(reporter.texts[0], GetParam().says);
  EXPECT_EQ(fixture::readAll(target), old);
  // Only the old file remains in the folder, so no temporary or partial file was left.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.V72"});
  // Every code in a fresh profile is 0, so the check finds nothing to report.
  EXPECT_FALSE(FindCodeThatDoesNotFit(KeyProfile{}).has_value());
}

// For far_beyond, 0x12345 is 74565, which is macro index 74555 and is shown as 74556. A negative
// code has no macro number and is reported as the code itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, OversizedCode,
    ::testing::Values(
        CodeCase{"macro_65526", 2, 10 + 65526,
                 "Key 3 of mode A uses macro 65527, more than a profile file can name (65526 macros at most); nothing was saved"},
        CodeCase{"far_beyond", 44, 0x12345,
                 "Key 15 of mode C uses macro 74556, more than a profile file can name (65526 macros at most); nothing was saved"},
        CodeCase{"negative", 16, -1,
                 "Key 2 of mode B uses code -1, more than a profile file can name (65526 macros at most); nothing was saved"}),
    [](const auto& info) { return std::string(info.param.name); });

// Many macros, each name and body its own, in both directions: a reader that keeps only the
// low byte of the count, or a writer that mixes up entries across its 128-name and 2048-body
// boundaries, fails here.
TEST_F(ProfileFileTest, ThousandsOfDistinctMacrosGoAndComeBackInOrder) {
  // 2100 macros run past 2048 bodies. 2100 & 0xFF is 52, so a count cut to one byte would read
  // only 52 macros.
  constexpr int n = 2100;
  const auto nameOf = [](int i) { return u"macro " + QString::number(i).toStdU16String(); };
  // Each body differs by index in bytes 0 to 2, the kind and the interval, so an entry taken from
  // the wrong place would not match.
  const auto bodyOf = [](int i) {
    std::vector<std::uint8_t> b(34, 0);
    b[0] = static_cast<std::uint8_t>(i & 0xFF);
    b[1] = static_cast<std::uint8_t>(i >> 8);
    b[2] = static_cast<std::uint8_t>(i * 7);
    b[32] = static_cast<std::uint8_t>(0xA0 + i % 3);
    b[33] = static_cast<std::uint8_t>(i % 251);
    return b;
  };
  ProfileBytes f(n);
  ProfileState s;
  for (int i = 0; i < n; ++i) {
    f.name(i, nameOf(i)).body(i, bodyOf(i));
    s.Library.Append(nameOf(i), Action(bodyOf(i)));
  }
  // Written: byte for byte the layout.
  ASSERT_TRUE(WriteProfileFile(path("w.V72"), s.Profile, s.Library, reporter));
  // The writer's output must equal the layout the fixture builds on its own.
  EXPECT_TRUE(fixture::readAll(path("w.V72")) == f.qbytes());

  // Read: every entry, in order.
  ASSERT_TRUE(f.writeTo(path("r.V72")));
  KeyProfile profile;
  MacroLibrary library;
  ASSERT_TRUE(ReadProfileFile(path("r.V72"), profile, &library, ProfileProgram::KeyCfgTool, reporter));
  ASSERT_EQ(library.Count(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(library.At(static_cast<std::size_t>(i)).name, nameOf(i)) << i;
    ASSERT_EQ(library.At(static_cast<std::size_t>(i)).body, Action(bodyOf(i))) << i;
  }
}

TEST_F(ProfileFileTest, LongTextsAreCutSoTheTerminatorAlwaysFits) {
  ProfileState s;
  // 255 units is the most a text field holds before its terminator.
  s.Profile.keySlots[0].displayText = std::u16string(255, u'd');
  s.Profile.keySlots[1].displayText = std::u16string(400, u'e');   // set without the model's cut
  s.Library.Append(std::u16string(255, u'n'), EmptyAction());
  ASSERT_TRUE(WriteProfileFile(path("t.V72"), s.Profile, s.Library, reporter));
  const QByteArray out = fixture::readAll(path("t.V72"));
  const auto unitAt = [&](std::size_t byte) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(out[byte]) | static_cast<std::uint8_t>(out[byte + 1]) << 8);
  };
  // textAt gives a slot's text field. 24698 is the first macro name field, right after the 45
  // slots.
  for (std::size_t field : {ProfileBytes::textAt(0), ProfileBytes::textAt(1), std::size_t{24698}}) {
    // Unit 254 is still text, so the cut kept exactly 255 units rather than fewer.
    EXPECT_NE(unitAt(field + 2 * 254), 0u);
    EXPECT_EQ(unitAt(field + 2 * 255), 0u);   // the last unit of the field is the terminator
  }
  EXPECT_EQ(unitAt(ProfileBytes::textAt(2)), u'N');   // the next record starts where it should
}

struct TextFieldCase {
  const char* name;
  char16_t fill;
  std::size_t expectedUnits;
  friend void PrintTo(const TextFieldCase& c, std::ostream* os) { *os << c.name; }
};

class UnterminatedText : public ProfileFileTest, public ::testing::WithParamInterface<TextFieldCase> {};

TEST_P(UnterminatedText, ReadsAsItsFirst255UnitsWithoutHalfCharacters) {
  ProfileBytes f(1);
  // Fills slot 7's text and the only macro's name across the whole field, leaving no zero unit to
  // end either of them.
  f.fillText(ProfileBytes::textAt(7), GetParam().fill).fillText(24698, GetParam().fill);
  ASSERT_TRUE(f.writeTo(path("u.V72")));
  KeyProfile profile;
  MacroLibrary library;
  ASSERT_TRUE(ReadProfileFile(path("u.V72"), profile, &library, ProfileProgram::KeyCfgTool, reporter));
  // A plain fill reads as 255 units. A run of high surrogates reads as 254, because the unit at
  // the cut is dropped when its partner would lie past the cut.
  EXPECT_EQ(profile.keySlots[7].displayText, std::u16string(GetParam().expectedUnits, GetParam().fill));
  EXPECT_EQ(library.At(0).name, std::u16string(GetParam().expectedUnits, GetParam().fill));
  // Slot 8 follows slot 7 and still reads its default text, so reading the full field did not
  // spill into it.
  EXPECT_EQ(profile.keySlots[8].displayText, u"Normal");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnterminatedText,
                         ::testing::Values(TextFieldCase{"plain", u'x', 255},
                                           TextFieldCase{"high_surrogates", u'\xD83D', 254}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, BytesAfterTheAnnouncedRecordsAreIgnored) {
  ProfileBytes f = ThreeMacroFixture();
  // Grows the file by 1000 bytes and sets the last one to 0x55, so the tail is not all zero.
  f.resize(f.bytes().size() + 1000).byte(f.bytes().size() - 1, 0x55);
  ASSERT_TRUE(f.writeTo(path("long.V72")));
  KeyProfile profile;
  MacroLibrary library;
  ASSERT_TRUE(ReadProfileFile(path("long.V72"), profile, &library, ProfileProgram::KeyCfgTool, reporter));
  // Only the three announced macros are read, and the extra bytes cause no failure.
  EXPECT_EQ(library.Count(), 3u);
}

struct RefusedCase {
  const char* name;
  ProfileBytes bytes;   // written to the file unless `missing`
  bool missing;
  ProfileFailure failure;
  // Shown when the key configuration tool reads. In these cases the loader's text differs only for
  // a missing file.
  const char* toolText;
  const char* loaderText;
  QString reason;       // the second line: the file, then this
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedFile : public ProfileFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, ReportsTheProgramsTextAndChangesNothing) {
  const RefusedCase& c = GetParam();
  const QString p = path("r.V72");
  if (!c.missing) {
    ASSERT_TRUE(c.bytes.writeTo(p));
  }

  // Both programs are tried, each with its own reporter, profile and library.
  for (ProfileProgram program : {ProfileProgram::KeyCfgTool, ProfileProgram::Loader}) {
    RecordingReporter r;
    KeyProfile profile;
    profile.keySlots[3].displayText = u"before";
    profile.AssignCode[3] = 11;
    MacroLibrary library;
    library.Append(u"old", EmptyAction());
    // Copies taken before the read; a refused read must leave the profile and library equal to
    // these.
    const KeyProfile profileBefore = profile;
    const MacroLibrary libraryBefore = library;

    EXPECT_FALSE(ReadProfileFile(p, profile, &library, program, r));
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0], c.failure);
    // The report has two lines: the program's text, then the path and the reason.
    EXPECT_EQ(r.texts[0], QString::fromUtf8(program == ProfileProgram::Loader ? c.loaderText : c.toolText) + "\n" +
                              p + ": " + c.reason);
    EXPECT_EQ(profile, profileBefore);
    EXPECT_EQ(library, libraryBefore);
  }
}

const ProfileBytes kTwoMacros = ProfileBytes(2);

// Size reasons come from the count at offset 8. Two macros need 24698 + 2 * 546 = 25790 bytes, and
// 65535 need 24698 + 65535 * 546 = 35806808. A file too short to hold the header is measured
// against the bare 24698.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFile,
    ::testing::Values(
        RefusedCase{"missing", ProfileBytes(), true, ProfileFailure::OpenForRead, "File open for read failed",
                    ".V72 File open for read failed", "No such file or directory"},
        RefusedCase{"lower_case_magic", ProfileBytes().byte(2, 'v'), false, ProfileFailure::Unsupported,
                    "Unsupported file", "Unsupported file", "it does not begin with \".V72\""},
        RefusedCase{"empty", ProfileBytes().resize(0), false, ProfileFailure::Unsupported, "Unsupported file",
                    "Unsupported file", "the file ends after 0 bytes (a profile has 24698)"},
        RefusedCase{"magic_only", ProfileBytes().resize(8), false, ProfileFailure::Unsupported, "Unsupported file",
                    "Unsupported file", "the file ends after 8 bytes (a profile has 24698)"},
        RefusedCase{"half_magic", ProfileBytes().resize(3), false, ProfileFailure::Unsupported, "Unsupported file",
                    "Unsupported file", "the file ends after 3 bytes (a profile has 24698)"},
        RefusedCase{"header_only", ProfileBytes().resize(128), false, ProfileFailure::Unsupported,
                    "Unsupported file", "Unsupported file", "the file ends after 128 bytes (a profile has 24698)"},
        RefusedCase{"last_slot_cut", ProfileBytes().resize(24697), false, ProfileFailure::Unsupported,
                    "Unsupported file", "Unsupported file", "the file ends after 24697 bytes (a profile has 24698)"},
        RefusedCase{"announced_macro_missing", ProfileBytes(2).resize(24698 + 546 * 2 - 1), false,
                    ProfileFailure::Unsupported, "Unsupported file", "Unsupported file",
                    "the file ends after 25789 bytes (a profile has 25790)"},
        RefusedCase{"count_65535_without_records", ProfileBytes().u16(8, 0xFFFF), false,
                    ProfileFailure::Unsupported, "Unsupported file", "Unsupported file",
                    "the file ends after 24698 bytes (a profile has 35806808)"}),
    [](const auto& info) { return std::string(info.param.name); });

// What is not a regular file is refused with the reason, and never waited on: a FIFO with
// no writer (or a link to one) would block a plain open for ever.
// The reader takes records through a buffer of 256 KiB and trusts no size: a file that
// shrinks after it was opened is refused wherever it now ends, also inside a record that
// straddles the buffer's end; one that grows is read to the records its header announces.
struct ResizedCase {
  const char* name;
  std::size_t size;   // the file's size once it is open
  friend void PrintTo(const ResizedCase& c, std::ostream* os) { *os << c.name; }
};

class ResizedWhileRead : public ProfileFileTest, public ::testing::WithParamInterface<ResizedCase> {};

TEST_P(ResizedWhileRead, IsRefusedWhereItEndsOrReadToItsRecords) {
  constexpr int n = 1000;
  // 24698 + 546 * 1000 = 570698 bytes.
  constexpr std::size_t full = 24698 + 546 * n;
  ProfileBytes f(n);
  for (int i = 0; i < n; ++i) f.name(i, u"m" + QString::number(i).toStdU16String()).body(i, Bytes34(i & 0xFF, 0xA1, 7));
  const QString p = path("r.V72");
  ASSERT_TRUE(f.writeTo(p));
  RegularFileReader file;
  ASSERT_TRUE(file.Open(p));
  // The file is cut after it was opened, so its size at open differs from what the reader finds.
  ASSERT_EQ(::truncate(PathBytes(p).constData(), static_cast<off_t>(GetParam().size)), 0);

  KeyProfile profile;
  profile.AssignCode[3] = 11;
  const KeyProfile before = profile;
  // Starts with one entry. A refused read must leave it at one, and a full read must end with
  // exactly n, so a successful read replaces rather than appends.
  std::vector<MacroEntry> macros(1);
  const std::optional<ProfileReadFailure> failed = ReadProfile(file, profile, &macros);
  if (GetParam().size >= full) {
    ASSERT_FALSE(failed) << failed->reason.toStdString();
    // Name fields start at 24698 and take 512 bytes each, so name 464 spans 262266 to 262778,
    // across the buffer's end at 128 + 262144 = 262272.
    ASSERT_EQ(macros.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(macros[464].name, u"m464");   // the name across the first buffer's end
    EXPECT_EQ(macros[n - 1].body[0], (n - 1) & 0xFF);
    return;
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->failure, ProfileFailure::Unsupported);
  // The reason gives where the file now ends and the size its header announces, 570698 here.
  EXPECT_EQ(failed->reason,
            QStringLiteral("the file ends after %1 bytes (a profile has %2)").arg(GetParam().size).arg(full));
  EXPECT_EQ(profile, before);
  EXPECT_EQ(macros.size(), 1u);
}

// For inside_a_body, 24698 + 512 * 1000 is where the names end, so 17 more bytes end the file
// inside the first body.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizedWhileRead,
    ::testing::Values(ResizedCase{"inside_the_slots", 20000}, ResizedCase{"before_the_first_name", 24698},
                      ResizedCase{"where_the_first_buffer_ends", 128 + 256 * 1024},
                      ResizedCase{"inside_a_name_across_the_buffer_end", 128 + 256 * 1024 + 100},
                      ResizedCase{"inside_a_body", 24698 + 512 * 1000 + 17},
                      ResizedCase{"one_byte_short", 24698 + 546 * 1000 - 1},
                      ResizedCase{"grown", 24698 + 546 * 1000 + 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFileTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  QDir(dir.path()).mkdir("folder.V72");
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.V72")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(path("fifo.V72"), path("link.V72")));
  // The directory fails with the system's reason. The FIFO, the link to it and /dev/zero all fail
  // as not regular files, and the test does not hang on any of them.
  const std::pair<QString, QString> cases[] = {{path("folder.V72"), "Is a directory"},
                                               {path("fifo.V72"), "not a regular file"},
                                               {path("link.V72"), "not a regular file"},
                                               {"/dev/zero", "not a regular file"}};
  for (const auto& [file, reason] : cases) {
    RecordingReporter r;
    KeyProfile profile;
    EXPECT_FALSE(ReadProfileFile(file, profile, nullptr, ProfileProgram::Loader, r));
    ASSERT_EQ(r.failures.size(), 1u) << file.toStdString();
    EXPECT_EQ(r.failures[0], ProfileFailure::OpenForRead);
    EXPECT_EQ(r.texts[0], ".V72 File open for read failed\n" + file + ": " + reason);
    // Nothing was read, so the profile stays at its defaults.
    EXPECT_EQ(profile, KeyProfile{});
  }
}

// A name that is not UTF-8 (Latin-1 é) is read and written back as the very same file.
TEST_F(ProfileFileTest, ANameThatIsNotUtf8IsReadAndSavedByteForByte) {
  const QByteArray folder = QFile::encodeName(dir.path());
  // The path is built as raw bytes, so the name is not valid UTF-8.
  const QByteArray name = folder + "/lat\xe9in.V72";
  ASSERT_TRUE(fixture::writeRaw(name, ThreeMacroFixture().qbytes()));
  ProfileState s;
  // PathFromBytes turns the raw bytes into the QString the model keeps; the save must map it back
  // to the same bytes.
  s.ProfileFileName = PathFromBytes(name).toStdU16String();
  ASSERT_TRUE(ReadProfileFile(s, reporter)) << (reporter.texts.empty() ? "" : reporter.texts[0].toStdString());
  ASSERT_EQ(s.Library.Count(), 3u);
  // With the library cleared, the saved file is 24698 bytes, so a size match shows the new content
  // reached the same file.
  s.Library.Clear();
  ASSERT_TRUE(WriteProfileFile(s, reporter));
  EXPECT_TRUE(reporter.failures.empty());
  // The same file, now without macros; no twin under another name, no temporary left.
  EXPECT_EQ(fixture::readRaw(name).size(), 24698);
  EXPECT_EQ(fixture::rawEntries(folder), std::vector<QByteArray>{"lat\xe9in.V72"});
  fixture::removeRawEntries(folder);
}

// A failed save reports, returns false, keeps the old file whole and leaves no temporary.
class FailedSave : public ProfileFileTest {
 protected:
  // Each test saves 100 new macros, so a failure can be told apart from writing the one-macro old
  // file.
  void SetUp() override {
    old = ProfileBytes(1).name(0, u"old").qbytes();
    for (int i = 0; i < 100; ++i) s.Library.Append(u"new", EmptyAction());
  }
  void ExpectReportedAndNothingLeft(bool ok, const QString& target, const QString& reason) {
    EXPECT_FALSE(ok);
    ASSERT_EQ(reporter.failures.size(), 1u);
    EXPECT_EQ(reporter.failures[0], ProfileFailure::OpenForWrite);
    EXPECT_EQ(reporter.texts[0], "File open for write failed\n" + target + ": " + reason);
    // Allows either no file at all or only the target itself; any temporary left behind fails the
    // check.
    const QStringList left = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty() || left == QStringList{QFileInfo(target).fileName()}) << left.join(",").toStdString();
  }
  QByteArray old;
  ProfileState s;
};

TEST_F(FailedSave, FolderDoesNotExist) {
  const QString target = path("no/such/folder/p.V72");
  ExpectReportedAndNothingLeft(WriteProfileFile(target, s.Profile, s.Library, reporter), target,
                               "No such file or directory");
  EXPECT_FALSE(QFile::exists(target));
}

TEST_F(FailedSave, TargetIsAFolder) {
  QDir(dir.path()).mkdir("p.V72");
  const QString target = path("p.V72");
  ExpectReportedAndNothingLeft(WriteProfileFile(target, s.Profile, s.Library, reporter), target, "Is a directory");
  EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(FailedSave, DiskFullLeavesTheOldFileWhole) {
  const QString target = path("p.V72");
  ASSERT_TRUE(ProfileBytes(1).name(0, u"old").writeTo(target));
  // A file size limit below the new file stands in for a full disk, also for root.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // 30000 bytes is above the 24698-byte fixed part but below the 24698 + 100 * 546 = 79298 bytes
  // of the new file.
  small.rlim_cur = 30000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = WriteProfileFile(target, s.Profile, s.Library, reporter);
  // The limit is restored before any checks, so the test's own reads and any later writes are not
  // cut.
  setrlimit(RLIMIT_FSIZE, &saved);
  ExpectReportedAndNothingLeft(ok, target, "File too large");
  EXPECT_EQ(fixture::readAll(target), old);
}

// The writer streams: a failure after the first chunks went out still leaves the old file
// whole and says why.
TEST_F(FailedSave, DiskFullHalfWayLeavesTheOldFileWhole) {
  const QString target = path("p.V72");
  ASSERT_TRUE(ProfileBytes(1).name(0, u"old").writeTo(target));
  // With the 100 from SetUp this makes 2100 macros, 24698 + 2100 * 546 = 1171298 bytes.
  for (int i = 0; i < 2000; ++i) s.Library.Append(u"new", EmptyAction());
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 700 * 1024;   // past two chunks of 256 KiB, short of the 1.1 MB file
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool ok = WriteProfileFile(target, s.Profile, s.Library, reporter);
  setrlimit(RLIMIT_FSIZE, &saved);
  ExpectReportedAndNothingLeft(ok, target, "File too large");
  EXPECT_EQ(fixture::readAll(target), old);
}

TEST_F(FailedSave, MoreMacrosThanTheCountFieldHoldsIsRefused) {
  const QString target = path("p.V72");
  ASSERT_TRUE(ProfileBytes(1).name(0, u"old").writeTo(target));
  // 100 + 65436 = 65536 macros, one more than the 16-bit count at offset 8 can hold.
  for (int i = 0; i < 65536 - 100; ++i) s.Library.Append(u"", EmptyAction());
  ExpectReportedAndNothingLeft(WriteProfileFile(target, s.Profile, s.Library, reporter), target,
                               "the profile has more macros than a file holds (65535)");
  EXPECT_EQ(fixture::readAll(target), old);
}

TEST_F(ProfileFileTest, SaveReplacesAnExistingFile) {
  const QString target = path("p.V72");
  ASSERT_TRUE(ProfileBytes(1).name(0, u"old").writeTo(target));
  ProfileState s;
  ASSERT_TRUE(WriteProfileFile(target, s.Profile, s.Library, reporter));
  EXPECT_EQ(fixture::readAll(target), ProfileBytes(0).qbytes());
  // The file was replaced in place: no second file or temporary remains beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.V72"});
}
