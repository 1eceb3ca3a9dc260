// The sample packs in resources/lang and examples/, copied as UILANG.lng beside the program.

#include <gtest/gtest.h>

#include <ostream>

#include <QFile>
#include <QTemporaryDir>

#include "lang/Language.h"
#include "PackFixture.h"

using namespace v72;

namespace {

// Each value names what IsInItsOwnEncoding demands of the raw bytes. Utf16LeBom needs the FF FE
// mark. Utf8NoBom needs valid UTF-8 with no UTF-8 mark. Latin1 needs bytes that are not valid
// UTF-8. CodePage needs neither valid UTF-8 nor a UTF-16LE mark.
enum class Encoding { Utf16LeBom, Utf8NoBom, Latin1, CodePage };

// One sample file and what loading it must give. The same file may appear in several rows, each
// checking a different text number.
struct SampleCase {
  const char* file;
  std::uint16_t id;
  QString face;
  int size;
  Encoding encoding;
  int number;               // one text checked word for word
  std::u16string text;
  friend void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }
};

class SamplePackTest : public ::testing::TestWithParam<SampleCase> {
 protected:
  // The sample is copied from the source tree into a fresh folder as UILANG.lng, and SetUpLanguage
  // is given sources for that folder. Each parameter is therefore loaded under the name the
  // program looks for beside itself.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    source = QStringLiteral(V72_SOURCE_DIR "/") + QString::fromLatin1(GetParam().file);
    ASSERT_TRUE(QFile::copy(source, dir.filePath(QStringLiteral("UILANG.lng")))) << source.toStdString();
    ASSERT_TRUE(SetUpLanguage(state, fixture::SourcesFor(dir.path())));
  }
  QTemporaryDir dir;
  QString source;
  LanguageState state;
};

TEST_P(SamplePackTest, IsInItsOwnEncoding) {
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Decoding and re-encoding gives back the same bytes only when they were valid UTF-8. Invalid
  // sequences come back as replacement characters.
  const bool validUtf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
  switch (GetParam().encoding) {
    case Encoding::Utf16LeBom: EXPECT_TRUE(bytes.startsWith("\xFF\xFE")); break;
    case Encoding::Utf8NoBom: EXPECT_TRUE(validUtf8 && !bytes.startsWith("\xEF\xBB\xBF")); break;
    case Encoding::Latin1: EXPECT_FALSE(validUtf8); break;
    case Encoding::CodePage: EXPECT_FALSE(validUtf8 || bytes.startsWith("\xFF\xFE")); break;
  }
}

// Every number in TextNumbers must resolve. The hint font must equal the UI font, and every
// message text must be non-empty after FillMessageTexts.
TEST_P(SamplePackTest, HasEveryNumberAndItsFont) {
  std::u16string text;
  ASSERT_TRUE(LookupText(state, LanguageIdNumber, text));
  EXPECT_EQ(ParseLanguageId(text), GetParam().id);
  for (const TextNumber& n : TextNumbers()) EXPECT_TRUE(LookupText(state, n.number, text)) << n.number;
  EXPECT_TRUE(LookupText(state, GetParam().number, text));
  EXPECT_EQ(QString::fromStdU16String(text), QString::fromStdU16String(GetParam().text));
  EXPECT_EQ(state.UiFont.family(), GetParam().face);
  EXPECT_EQ(state.UiFont.pointSize(), GetParam().size);
  EXPECT_EQ(state.HintFont, state.UiFont);
  FillMessageTexts(state);
  for (const std::u16string& m : state.MessageTexts) EXPECT_FALSE(m.empty());
}

// The two Japanese files are expected to give the same text 53 from different encodings. The
// cp1252 French rows check characters such as the euro sign, curly quotes and the em dash.
INSTANTIATE_TEST_SUITE_P(
    Samples, SamplePackTest,
    ::testing::Values(
        SampleCase{"resources/lang/German-1031.lng", 1031, QStringLiteral("Arial"), 8, Encoding::Utf8NoBom, 28,
                   u"L\u00F6schen"},
        SampleCase{"resources/lang/French-1036.lng", 1036, QStringLiteral("Arial"), 8, Encoding::Latin1, 25,
                   u"\u00C9diteur de macro"},
        SampleCase{"resources/lang/Japanese-1041.lng", 1041, QStringLiteral("MS PGothic"), 9, Encoding::Utf16LeBom, 53,
                   u"\u8B66\u544A"},
        // 8-bit packs in their language's Windows code page.
        SampleCase{"examples/French-1036-cp1252.lng", 1036, QStringLiteral("Arial"), 8, Encoding::CodePage, 54,
                   u"(r\u00E9serv\u00E9 \u2014 0 \u20AC)"},
        SampleCase{"examples/French-1036-cp1252.lng", 1036, QStringLiteral("Arial"), 8, Encoding::CodePage, 34,
                   u"Cette macro existe d\u00E9j\u00E0, veuillez changer son \u201Cnom\u201D."},
        SampleCase{"examples/Japanese-1041-sjis.lng", 1041, QStringLiteral("MS PGothic"), 9, Encoding::CodePage, 53,
                   u"\u8B66\u544A"},
        SampleCase{"examples/Japanese-1041-sjis.lng", 1041, QStringLiteral("MS PGothic"), 9, Encoding::CodePage, 1,
                   u"\u30D5\u30A1\u30A4\u30EB(&F)"}));

}  // namespace

// Every number the program looks up, the original windows' and our own, is in every pack
// we ship, and a translation keeps the %1 the program fills in.
TEST(ShippedPacks, HoldEveryTextTheProgramUses) {
  // The shipped packs are read with ReadLanguagePack and queried through pack->Find, so each
  // number must be present in the pack file itself.
  for (const char* file : {"German-1031.lng", "French-1036.lng", "Japanese-1041.lng"}) {
    const QString path = QStringLiteral(V72_LANG_SAMPLES_DIR "/") + QLatin1String(file);
    const std::optional<LanguagePack> pack = ReadLanguagePack(path);
    ASSERT_TRUE(pack) << file;
    for (const std::span<const TextNumber> numbers : {TextNumbers(), OwnTextNumbers()}) {
      for (const TextNumber& n : numbers) {
        if (n.builtIn.empty()) continue;   // a slot never shown
        const std::u16string* text = pack->Find(n.number);
        ASSERT_NE(text, nullptr) << file << " lacks " << n.number;
        // A translation must contain %1 exactly when the built-in text does. Either a dropped or
        // an added %1 fails.
        const bool argument = std::u16string_view(n.builtIn).find(u"%1") != std::u16string_view::npos;
        EXPECT_EQ(text->find(u"%1") != std::u16string::npos, argument) << file << " " << n.number;
      }
    }
  }
  // Own numbers must lie within FirstOwnTextNumber..LastOwnTextNumber, and BuiltInText must return
  // the same text as the table.
  for (const TextNumber& n : OwnTextNumbers()) {
    EXPECT_GE(n.number, FirstOwnTextNumber);
    EXPECT_LE(n.number, LastOwnTextNumber);
    EXPECT_EQ(BuiltInText(n.number), n.builtIn);
  }
  // Each form's own texts must also agree with BuiltInText.
  for (std::string_view form : FormNames())
    for (const FormText& e : OwnFormTexts(form)) EXPECT_EQ(BuiltInText(e.number), e.builtIn) << e.number;
}
