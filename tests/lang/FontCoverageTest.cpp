// Which writings of a pack no installed font shows. The fixture packs are in scripts the test
// machine has no font for (asked of fontconfig, apart from Qt); a machine that has one skips.

#include <gtest/gtest.h>

#include <QProcess>

#include "lang/FontCoverage.h"
#include "lang/Language.h"
#include "PackFixture.h"
#include "TestApplication.h"

using namespace v72;

namespace {

// Whether fontconfig knows a font with the character; nothing when it cannot be asked.
std::optional<bool> SystemHasFontFor(char32_t c) {
  QProcess list;
  list.start(QStringLiteral("fc-list"), {QStringLiteral(":charset=%1").arg(static_cast<uint>(c), 0, 16),
                                          QStringLiteral("family")});
  if (!list.waitForFinished(10000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
    return std::nullopt;
  return !list.readAllStandardOutput().trimmed().isEmpty();
}

class FontCoverage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
};

LanguagePack Pack(std::string_view utf8Lines) {
  const std::optional<LanguagePack> pack = ParseLanguagePack(fixture::Raw("[LNG]\n" + std::string(utf8Lines)));
  EXPECT_TRUE(pack);
  return pack.value_or(LanguagePack{});
}

TEST_F(FontCoverage, NamesEachWritingWithoutAFontOnceInTheOrderOfTheTexts) {
  for (const char32_t c : {U'\u0E1F', U'\u0D9A'}) {   // Thai, Sinhala
    const std::optional<bool> has = SystemHasFontFor(c);
    if (!has) GTEST_SKIP() << "fontconfig cannot be asked";
    if (*has) GTEST_SKIP() << "this machine has a font for U+" << std::hex << static_cast<unsigned>(c);
  }
  const QFont font = MakeLanguageFont(LanguageFontFor(1054));
  const struct {
    const char* lines;
    const char* missing;
  } cases[] = {
      // "แฟ้ม" (file) and "ตกลง" (OK): Thai, said once.
      {"0=1054\n1=&\xE0\xB9\x81\xE0\xB8\x9F\xE0\xB9\x89\xE0\xB8\xA1\n23=\xE0\xB8\x95\xE0\xB8\x81\xE0\xB8\xA5\xE0\xB8\x87\n",
       "Thai"},
      // Sinhala "ක" at 5 before Thai at 7; Latin, digits and punctuation between them have fonts.
      {"0=1054\n7=\xE0\xB8\x95 OK\n5=\xE0\xB6\x9A\n6=Datei \xC3\xA4\xE2\x80\x94 12\n", "Sinhala|Thai"},
      // German and French letters are drawn.
      {"0=1031\n1=\xC3\x96\x66\x66nen \xC3\x9F\n2=\xC3\xA9t\xC3\xA9 \xC5\x93uvre \xC2\xAB\xC2\xBB\n", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MissingWritingSystems(Pack(c.lines), font).join(u'|').toStdString(), c.missing) << c.lines;
}

// The packs we ship are drawn by the fonts the build's dependencies install.
TEST_F(FontCoverage, TheShippedPacksHaveTheirFonts) {
  for (const auto& [file, id] : {std::pair{"German-1031.lng", 1031}, std::pair{"French-1036.lng", 1036},
                                 std::pair{"Japanese-1041.lng", 1041}}) {
    const std::optional<LanguagePack> pack = ReadLanguagePack(QStringLiteral(V72_LANG_SAMPLES_DIR "/") + QLatin1String(file));
    ASSERT_TRUE(pack) << file;
    const QFont font = MakeLanguageFont(LanguageFontFor(static_cast<std::uint16_t>(id)));
    EXPECT_EQ(MissingWritingSystems(*pack, font).join(u'|').toStdString(), "") << file;
  }
}

}  // namespace
