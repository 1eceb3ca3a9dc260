/*
 * Tests ParseLanguagePack and ReadLanguagePack on pack bytes built with PackFixture. It covers
 * which encodings are recognised and decoded, which bytes are refused as not text and the reason
 * given, and how control characters inside values are removed. It also covers the code page an
 * 8-bit pack is read in, the INI layout rules, the 511-unit cut of long values, and the file
 * checks made before reading. Each case lists numbers with the expected text, or with nullopt for
 * a number the pack must not hold. ExpectTexts checks these through LanguagePack::Find.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "PackFixture.h"
#include "lang/CodePage.h"
#include "lang/PackReader.h"

using namespace v72;
using fixture::Bytes;
using fixture::Raw;
using fixture::Utf16Be;
using fixture::Utf16LeBom;

namespace {

using Expect = std::vector<std::pair<int, std::optional<std::u16string>>>;

struct Case {
  const char* name;
  Bytes bytes;
  Expect texts;   // number -> text, or missing
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// A nullopt text expects Find to return null; a failed ASSERT_NE leaves this helper early, so a
// null result is never dereferenced.
void ExpectTexts(const LanguagePack& pack, const Expect& texts) {
  for (const auto& [number, text] : texts) {
    const std::u16string* found = pack.Find(number);
    if (text) {
      ASSERT_NE(found, nullptr) << "number " << number;
      EXPECT_EQ(QString::fromStdU16String(*found), QString::fromStdU16String(*text)) << "number " << number;
    } else {
      EXPECT_EQ(found, nullptr) << "number " << number;
    }
  }
}

// ---- Encodings: each is told apart and decoded.

class PackEncodingTest : public ::testing::TestWithParam<Case> {};

TEST_P(PackEncodingTest, DecodesTheTexts) {
  const std::optional<LanguagePack> pack = ParseLanguagePack(GetParam().bytes);
  ASSERT_TRUE(pack.has_value());
  ExpectTexts(*pack, GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, PackEncodingTest,
    ::testing::Values(
        Case{"utf16le_bom", Utf16LeBom(u"[LNG]\r\n1=\u65E5\u672C\u8A9E\r\n2=\u00C4rger\r\n"),
             {{1, u"\u65E5\u672C\u8A9E"}, {2, u"\u00C4rger"}}},
        Case{"utf16le_bom_pair", Utf16LeBom(u"[LNG]\r\n1=a\U0001D11Eb\r\n"), {{1, u"a\U0001D11Eb"}}},
        Case{"utf16be_bom", Utf16Be(u"[LNG]\r\n1=\u65E5\U0001D11E\r\n", true), {{1, u"\u65E5\U0001D11E"}}},
        Case{"utf16be_without_bom", Utf16Be(u";x\n[LNG]\n1=\u00C4\n", false), {{1, u"\u00C4"}}},
        Case{"utf16le_without_bom", Bytes{'[', 0, 'L', 0, 'N', 0, 'G', 0, ']', 0, '\n', 0, '1', 0, '=', 0, 0xC4, 0},
             {{1, u"\u00C4"}}},
        Case{"utf8_bom", Raw("[LNG]\n1=L\xC3\xB6schen \xE6\x97\xA5\n", true), {{1, u"L\u00F6schen \u65E5"}}},
        Case{"utf8_plain", Raw("[LNG]\n1=L\xC3\xB6schen \xE6\x97\xA5\n"), {{1, u"L\u00F6schen \u65E5"}}},
        Case{"latin1", Raw("[LNG]\n1=\xC4rger \xE9t\xE9\n2=\xC3(\n"), {{1, u"\u00C4rger \u00E9t\u00E9"}, {2, u"\u00C3("}}},
        Case{"ascii", Raw("[LNG]\n1=File\n"), {{1, u"File"}}},
        Case{"empty_file", Bytes{}, {{0, std::nullopt}, {1, std::nullopt}}},
        Case{"bom_only", Bytes{0xFF, 0xFE}, {{1, std::nullopt}}}));

// ---- Bytes that are not text: no pack at all.

class NotTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(NotTextTest, IsNoPack) { EXPECT_FALSE(ParseLanguagePack(GetParam().bytes).has_value()); }

Bytes WithoutLast(Bytes b) {
  b.pop_back();
  return b;
}

// An odd byte count or an unpaired surrogate makes UTF-16 not text. A UTF-8 mark commits the file
// to UTF-8, so invalid, cut-off or overlong sequences refuse it. Control characters or zero bytes
// in section, key or comment lines refuse the whole file.
INSTANTIATE_TEST_SUITE_P(
    Broken, NotTextTest,
    ::testing::Values(
        Case{"utf16_odd_length", WithoutLast(Utf16LeBom(u"[LNG]\r\n1=a")), {}},
        Case{"utf16_lone_high", Utf16LeBom(u"[LNG]\r\n1=a\xD834 b"), {}},
        Case{"utf16_lone_low", Utf16LeBom(u"[LNG]\r\n1=a\xDD1E"), {}},
        Case{"utf16_high_at_end", Utf16LeBom(u"[LNG]\r\n1=a\xD834"), {}},
        Case{"utf16be_lone_low", Utf16Be(u"[LNG]\r\n1=a\xDD1E", true), {}},
        Case{"utf16_without_bom_odd_length", Bytes{'[', 0, 'L', 0, 'N', 0, 'G', 0, ']', 0, '\n', 0, '1', 0, '=', 0, 'a'}, {}},
        Case{"utf8_bom_invalid", Raw("[LNG]\n1=\xC3(\n", true), {}},
        Case{"utf8_bom_truncated", Raw("[LNG]\n1=\xE6\x97", true), {}},
        Case{"utf8_bom_overlong", Raw("[LNG]\n1=\xC0\xAF\n", true), {}},
        Case{"png_header", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, {}},
        Case{"control_in_a_section_line", Raw("[LN\x01G]\n1=a\n"), {}},
        Case{"control_before_the_equals", Raw("[LNG]\n1\x02=a\n"), {}},
        Case{"zero_byte_in_a_comment", Bytes{'[', 'L', 'N', 'G', ']', '\n', ';', 0, '\n', '1', '=', 'a'}, {}}));

// What the user is told about a pack that is not text: exactly why.
TEST(PackReason, SaysWhyBytesAreNotText) {
  // PackReasonWords holds the messages; the reason written through the second argument must be
  // exactly the one for the fault found.
  const PackReasonWords words;
  const struct {
    const char* name;
    Bytes bytes;
    QString why;
  } cases[] = {
      {"utf16 odd length", WithoutLast(Utf16LeBom(u"[LNG]\r\n1=a")), words.halfUnit},
      {"utf16be lone high", Utf16Be(u"[LNG]\n1=\xD834", true), words.halfPair},
      {"utf8 mark, latin-1 bytes", Raw("[LNG]\n1=\xC4\n", true), words.notUtf8},
      {"control before the equals", Raw("[LNG]\n1\x02=a\n"), words.notText},
  };
  for (const auto& c : cases) {
    QString why;
    EXPECT_FALSE(ParseLanguagePack(c.bytes, &why).has_value()) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
}

// ---- Control characters inside a value: the value loses them, the pack keeps its texts.

class ValueControlTest : public ::testing::TestWithParam<Case> {};

TEST_P(ValueControlTest, CostOnlyThatValueTheBadCharacters) {
  const std::optional<LanguagePack> pack = ParseLanguagePack(GetParam().bytes);
  ASSERT_TRUE(pack.has_value());
  ExpectTexts(*pack, GetParam().texts);
}

// Control characters, ESC, DEL and C1 controls included, are removed from that value only. A zero
// byte or zero unit ends the value, dropping the "b". A value left empty counts as missing, and
// because the first occurrence wins even when empty, the later "1=late" stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Controls, ValueControlTest,
    ::testing::Values(
        Case{"control_character", Raw("[LNG]\n1=a\x01" "b\n2=c\n"), {{1, u"ab"}, {2, u"c"}}},
        Case{"terminal_escape", Raw("[LNG]\n1=\x1B[2Jred\x7F\n2=c\n"), {{1, u"[2Jred"}, {2, u"c"}}},
        Case{"eight_bit_zero_byte_ends_the_value", Bytes{'[', 'L', 'N', 'G', ']', '\n', '1', '=', 'a', 0, 'b', '\n', '2', '=', 'c'},
             {{1, u"a"}, {2, u"c"}}},
        Case{"utf16_zero_unit_ends_the_value", Utf16LeBom(std::u16string(u"[LNG]\r\n1=a\0b\r\n2=c", 17)),
             {{1, u"a"}, {2, u"c"}}},
        Case{"c1_control_in_utf8", Raw("[LNG]\n1=a\xC2\x9B" "b\n"), {{1, u"ab"}}},
        Case{"value_of_controls_only_is_missing", Raw("[LNG]\n1=\x01\x02\n1=late\n"), {{1, std::nullopt}}}));

// ---- 8-bit packs that are not UTF-8: the Windows code page of the pack's language.

INSTANTIATE_TEST_SUITE_P(
    CodePages, PackEncodingTest,
    ::testing::Values(
        Case{"cp1252_without_id", Raw("[LNG]\n1=\x93quoted\x94 \x80 5\n"), {{1, u"\u201Cquoted\u201D \u20AC 5"}}},
        Case{"cp1252_for_french", Raw("[LNG]\n0=1036\n1=l\x92" "eau \x85\n"), {{1, u"l\u2019eau \u2026"}}},
        Case{"shift_jis_for_1041", Raw("[LNG]\n0=1041\n1=\x93\xFA\x96\x7B\x8C\xEA\n"), {{1, u"\u65E5\u672C\u8A9E"}}},
        Case{"cp1251_for_russian", Raw("[LNG]\n0=1049\n1=\xCF\xF0\xE8\xE2\xE5\xF2\n"),
             {{1, u"\u041F\u0440\u0438\u0432\u0435\u0442"}}},
        Case{"cp1253_for_greek", Raw("[LNG]\n0=1032\n1=\xC1\xE8\xDE\xED\xE1\n"), {{1, u"\u0391\u03B8\u03AE\u03BD\u03B1"}}},
        Case{"undefined_byte_replaced", Raw("[LNG]\n1=a\x81" "b\x93\n"), {{1, u"a\uFFFDb\u201C"}}}));

// The listed ids map to 932, 936, 950, 949, 1250, 1251, 1253, 1254 or 1257. Any other id, 0 and
// 65535 included, falls back to 1252, the page the cp1252_without_id case is read in. A byte the
// chosen page leaves undefined decodes to U+FFFD.
TEST(CodePage, FollowsTheLanguageId) {
  const std::pair<std::uint16_t, int> cases[] = {
      {1041, 932},  {2052, 936},  {4100, 936},  {1028, 950},  {3076, 950},  {5124, 950},  {1042, 949},
      {1029, 1250}, {1038, 1250}, {1045, 1250}, {1050, 1250}, {2074, 1250}, {1051, 1250}, {1060, 1250},
      {1049, 1251}, {1026, 1251}, {1058, 1251}, {3098, 1251}, {1032, 1253}, {1055, 1254}, {1061, 1257},
      {1062, 1257}, {1063, 1257}, {1033, 1252}, {1031, 1252}, {1036, 1252}, {0, 1252},    {65535, 1252}};
  for (const auto& [id, page] : cases) EXPECT_EQ(CodePageOf(id), page) << id;
}

// ---- The INI layout as users write it.

class PackLayoutTest : public ::testing::TestWithParam<Case> {};

TEST_P(PackLayoutTest, FindsTheTexts) {
  const std::optional<LanguagePack> pack = ParseLanguagePack(GetParam().bytes);
  ASSERT_TRUE(pack.has_value());
  ExpectTexts(*pack, GetParam().texts);
}

// Section names match without case and with blanks trimmed, only the first [LNG] section counts,
// and keys outside it are ignored. A key must be plain decimal with no sign, inner blank or
// leading zero, and at most nine digits. Blanks around key and value are trimmed, and one matching
// pair of quotes is dropped while inner blanks stay. ";" starts a comment only at the start of a
// line, the first occurrence of a number wins, and a trailing 0x1A is ignored.
INSTANTIATE_TEST_SUITE_P(
    Layout, PackLayoutTest,
    ::testing::Values(
        Case{"section_name_any_case", Raw("[lng]\n1=a\n"), {{1, u"a"}}},
        Case{"section_name_blanks", Raw("  [ Lng ]  \n1=a\n"), {{1, u"a"}}},
        Case{"other_section_name", Raw("[LNGX]\n1=a\n[XLNG]\n2=b\n"), {{1, std::nullopt}, {2, std::nullopt}}},
        Case{"keys_outside_the_section", Raw("0=1041\n1=a\n[Other]\n2=b\n[LNG]\n3=c\n"),
             {{0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt}, {3, u"c"}}},
        Case{"only_the_first_section", Raw("[LNG]\n1=a\n[Other]\n2=b\n[LNG]\n3=c\n"),
             {{1, u"a"}, {2, std::nullopt}, {3, std::nullopt}}},
        Case{"blanks_around_key_and_value", Raw("[LNG]\n  12 \t=\t Save  As \t\n"), {{12, u"Save  As"}}},
        Case{"crlf", Raw("[LNG]\r\n1=a\r\n2=b\r\n"), {{1, u"a"}, {2, u"b"}}},
        Case{"cr_only", Raw("[LNG]\r1=a\r2=b"), {{1, u"a"}, {2, u"b"}}},
        Case{"no_final_line_end", Raw("[LNG]\n7=last"), {{7, u"last"}}},
        Case{"blank_lines_and_comments", Raw("\n; 1=no\n[LNG]\n\n  ;2=no\n;\n3=yes ; not a comment\n"),
             {{1, std::nullopt}, {2, std::nullopt}, {3, u"yes ; not a comment"}}},
        Case{"first_occurrence_wins", Raw("[LNG]\n1=a\n1=b\n"), {{1, u"a"}}},
        Case{"empty_value_is_missing", Raw("[LNG]\n1=\n2=   \n3\n"), {{1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}}},
        Case{"empty_first_value_hides_later", Raw("[LNG]\n1=\n1=b\n"), {{1, std::nullopt}}},
        Case{"equals_in_value", Raw("[LNG]\n1=a=b\n"), {{1, u"a=b"}}},
        Case{"matching_quotes_dropped", Raw("[LNG]\n1=\"  padded \"\n2='x'\n3=\"\"\n"),
             {{1, u"  padded "}, {2, u"x"}, {3, std::nullopt}}},
        Case{"unmatched_quotes_kept", Raw("[LNG]\n1=\"a\n2=\"a'\n3=\"\n4=l'eau\n"),
             {{1, u"\"a"}, {2, u"\"a'"}, {3, u"\""}, {4, u"l'eau"}}},
        Case{"keys_not_written_as_lookups_write_them",
             Raw("[LNG]\n01=a\n+2=b\n3a=c\n-4=d\n 5 6=e\n1000000000=f\n999999999=g\n"),
             {{1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}, {4, std::nullopt}, {5, std::nullopt},
              {1000000000, std::nullopt}, {999999999, u"g"}}},
        Case{"bracket_without_close_is_a_key_line", Raw("[LNG]\n[Other\n1=a\n"), {{1, u"a"}}},
        Case{"dos_end_of_file_mark", Raw("[LNG]\n1=a\n\x1A"), {{1, u"a"}}}));

// ---- Values cut to what the lookup buffer holds.

std::u16string Units(std::size_t n, char16_t u = u'x') { return std::u16string(n, u); }

class PackCutTest : public ::testing::TestWithParam<Case> {};

TEST_P(PackCutTest, CutsLongValues) {
  const std::optional<LanguagePack> pack = ParseLanguagePack(GetParam().bytes);
  ASSERT_TRUE(pack.has_value());
  ExpectTexts(*pack, GetParam().texts);
}

// Values keep at most 511 UTF-16 units. A surrogate pair that would straddle the limit is dropped
// whole: 510 units plus a pair would need 512, so only 510 remain, while 509 plus a pair is
// exactly 511 and fits. Quotes are removed before the cut, so 511 q's in quotes (513 units) keep
// all 511.
INSTANTIATE_TEST_SUITE_P(
    Cut, PackCutTest,
    ::testing::Values(
        Case{"exactly_511", Utf16LeBom(u"[LNG]\r\n1=" + Units(511)), {{1, Units(511)}}},
        Case{"512_to_511", Utf16LeBom(u"[LNG]\r\n1=" + Units(512)), {{1, Units(511)}}},
        Case{"long_to_511", Utf16LeBom(u"[LNG]\r\n1=" + Units(5000) + u"\r\n2=b"), {{1, Units(511)}, {2, u"b"}}},
        // A pair across units 511 and 512 goes whole.
        Case{"pair_across_the_cut", Utf16LeBom(u"[LNG]\r\n1=" + Units(510) + u"\U0001D11Eyz"), {{1, Units(510)}}},
        Case{"pair_before_the_cut", Utf16LeBom(u"[LNG]\r\n1=" + Units(509) + u"\U0001D11Eyz"),
             {{1, Units(509) + u"\U0001D11E"}}},
        Case{"quotes_dropped_before_the_cut", Raw("[LNG]\n1=\"" + std::string(511, 'q') + "\"\n"),
             {{1, Units(511, u'q')}}}));

// Bytes this process has read from files so far (Linux).
long long BytesRead() {
  // Reads the rchar field of /proc/self/io, the running count of bytes this process has read; -1
  // means the count cannot be had.
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

TEST(LanguagePackFile, APackOverTheLimitIsRefusedWithoutBeingRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("big.lng"));
  ASSERT_TRUE(fixture::WriteFile(path, Raw("[LNG]\n1=a\n")));
  // The file grows to one byte past MaxPackFileBytes with no data written. Reading it must cost
  // under 64 KiB, so the size has to be checked before the contents are read.
  ASSERT_TRUE(QFile::resize(path, MaxPackFileBytes + 1));   // sparse: costs no disk
  // Without the counter the byte check below would mean nothing, so the test is skipped.
  if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
  const long long before = BytesRead();
  EXPECT_FALSE(ReadLanguagePack(path).has_value());
  EXPECT_LT(BytesRead() - before, 64 * 1024);

  // At the limit (blanks after the texts): still a pack.
  QByteArray atLimit("[LNG]\n1=a\n");
  // Blank padding brings the file to exactly MaxPackFileBytes, showing the limit itself is
  // allowed; the blanks form a trailing line that adds no text.
  atLimit.append(QByteArray(MaxPackFileBytes - atLimit.size(), ' '));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(atLimit), MaxPackFileBytes);
  file.close();
  const std::optional<LanguagePack> pack = ReadLanguagePack(path);
  ASSERT_TRUE(pack.has_value());
  ExpectTexts(*pack, {{1, u"a"}});
}

TEST(LanguagePackFile, OnlyARegularReadableFileIsAPack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A missing path and a folder are both refused; only the regular file below yields a pack.
  EXPECT_FALSE(ReadLanguagePack(dir.filePath(QStringLiteral("missing.lng"))).has_value());
  EXPECT_FALSE(ReadLanguagePack(dir.path()).has_value());
  ASSERT_TRUE(fixture::WriteFile(dir.filePath(QStringLiteral("p.lng")), Raw("[LNG]\n1=a\n")));
  const std::optional<LanguagePack> pack = ReadLanguagePack(dir.filePath(QStringLiteral("p.lng")));
  ASSERT_TRUE(pack.has_value());
  ExpectTexts(*pack, {{1, u"a"}});
}

}  // namespace
