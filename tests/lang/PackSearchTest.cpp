// Where the pack comes from: each place present, missing or broken, and the locale's language.

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QTemporaryDir>

#include "PackFixture.h"
#include "lang/PackSearch.h"

using namespace v72;
using fixture::Raw;

namespace {

// The places are bit flags, so one int can name several places at once, and `c.present & place` or
// `c.broken & place` tests a single place.
enum Place : int { User = 1, Program = 2, Installed = 4 };

// SearchCase is one row of the table below. It says which places hold a good pack and which hold a
// broken file, what id and locale go into PackPlaces, and what FindLanguagePack must report back.
struct SearchCase {
  const char* name;
  int present;        // places holding a good pack
  int broken;         // places holding a file that is not text
  // Empty when no language is chosen. Rows that choose EnglishLanguageId expect the built-in
  // texts, even when an installed pack would match the locale.
  std::optional<std::uint16_t> chosen;
  const char* locale;
  PackOrigin origin;
  const char* text1;  // text 1 of the pack found; "" for the built-in texts
  // The number of problems expected. Each problem must name its path and say "not text".
  int problems;
  // gtest names each instance by this in failure output, instead of dumping the struct's bytes.
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class PackSearchTest : public ::testing::TestWithParam<SearchCase> {
 protected:
  // Each mkdir must succeed, so the test stops here unless all three folders were newly made in a
  // fresh temporary folder.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* sub : {"user", "bin", "lang"}) ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(sub)));
  }
  QTemporaryDir dir;
};

TEST_P(PackSearchTest, TakesTheFirstUsablePlace) {
  const SearchCase& c = GetParam();
  // This file starts with the same "[LNG]" line as a good pack and then holds bytes 0, 1 and 2. It
  // therefore reaches the "not text" rejection rather than failing on a missing header.
  const fixture::Bytes notText{'[', 'L', 'N', 'G', ']', '\n', 0, 1, 2};
  const auto put = [&](int place, const QString& path, const char* good) {
    if (c.present & place) {
      ASSERT_TRUE(fixture::WriteFile(path, Raw(good)));
    }
    if (c.broken & place) {
      ASSERT_TRUE(fixture::WriteFile(path, notText));
    }
  };
  put(User, dir.filePath("user/UILANG.lng"), "[LNG]\n1=user\n");
  put(Program, dir.filePath("bin/UILANG.lng"), "[LNG]\n1=program\n");
  // Text 0 holds the pack's language id. The "de" rows expect this German pack, and LocaleLanguage
  // below maps id 1031 to "de".
  put(Installed, dir.filePath("lang/German-1031.lng"), "[LNG]\n0=1031\n1=Datei\n");
  // The French pack is written only when Installed is present. That gives chosen id 1036 and the
  // "fr" locale entry a pack to land on, while rows with a broken Installed place have only the
  // broken German file.
  if (c.present & Installed) {
    ASSERT_TRUE(fixture::WriteFile(dir.filePath("lang/French-1036.lng"), Raw("[LNG]\n0=1036\n1=Fichier\n")));
  }

  PackPlaces places;
  places.userFile = dir.filePath("user/UILANG.lng");
  places.programFile = dir.filePath("bin/UILANG.lng");
  // The first folder is never created. The rows' problem counts include no entry for it, so a
  // missing folder must be passed over silently.
  places.installedFolders = {dir.filePath("missing"), dir.filePath("lang")};
  places.chosenId = c.chosen;
  places.localeCode = QLatin1String(c.locale);
  const PackFound found = FindLanguagePack(places);

  EXPECT_EQ(found.origin, c.origin);
  const std::u16string* text = found.pack.Find(1);
  // A missing text 1 becomes an empty QString. The rows with "" therefore accept either no text 1
  // or an empty one.
  EXPECT_EQ(text ? QString::fromStdU16String(*text) : QString(), QString::fromUtf8(c.text1));
  EXPECT_EQ(found.path.isEmpty(), c.origin == PackOrigin::BuiltIn);
  // ASSERT rather than EXPECT, so the loop below never runs over an unexpected list.
  ASSERT_EQ(static_cast<int>(found.problems.size()), c.problems);
  for (const PackProblem& p : found.problems) {
    EXPECT_FALSE(p.path.isEmpty());
    EXPECT_TRUE(p.why.contains(QLatin1String("not text"))) << p.why.toStdString();
  }
}

// One-letter aliases keep each table row on one line.
constexpr auto U = PackOrigin::UserFolder;
constexpr auto P = PackOrigin::ProgramFolder;
constexpr auto C = PackOrigin::Chosen;
constexpr auto L = PackOrigin::Locale;
constexpr auto E = PackOrigin::BuiltIn;

// The rows trace the search order: user file, program file, chosen installed id, locale codes,
// then built-in. For example, "chosen_not_installed_falls_to_locale" asks for 1041, finds no such
// pack, and so "de" picks Datei. Likewise "pt:ja:fr" skips pt and ja and lands on Fichier. Each
// broken place that is read adds one problem.
INSTANTIATE_TEST_SUITE_P(
    Places, PackSearchTest,
    ::testing::Values(
        SearchCase{"all_present_user_wins", User | Program | Installed, 0, 1036, "de", U, "user", 0},
        SearchCase{"program_before_installed", Program | Installed, 0, std::nullopt, "de", P, "program", 0},
        SearchCase{"program_before_chosen", Program | Installed, 0, 1036, "de", P, "program", 0},
        SearchCase{"locale_picks_installed", Installed, 0, std::nullopt, "de", L, "Datei", 0},
        SearchCase{"chosen_before_locale", Installed, 0, 1036, "de", C, "Fichier", 0},
        SearchCase{"chosen_english_before_locale", Installed, 0, EnglishLanguageId, "de", E, "", 0},
        SearchCase{"chosen_not_installed_falls_to_locale", Installed, 0, 1041, "de", L, "Datei", 0},
        SearchCase{"locale_without_pack", Installed, 0, std::nullopt, "ja", E, "", 0},
        SearchCase{"locale_list_walked_to_an_installed_pack", Installed, 0, std::nullopt, "pt:ja:fr", L, "Fichier", 0},
        SearchCase{"c_locale_is_english", Installed, 0, std::nullopt, "", E, "", 0},
        SearchCase{"nothing_anywhere", 0, 0, std::nullopt, "de", E, "", 0},
        SearchCase{"broken_user_said_program_used", Program, User, std::nullopt, "", P, "program", 1},
        SearchCase{"broken_user_and_program_locale_used", Installed, User | Program, std::nullopt, "de", L, "Datei",
                   2},
        SearchCase{"broken_installed_said_english_used", 0, Installed, std::nullopt, "de", E, "", 1},
        // Nothing asks for an installed pack: none is read, so none is complained of.
        SearchCase{"c_locale_reads_no_installed_pack", 0, Installed, std::nullopt, "", E, "", 0},
        SearchCase{"chosen_english_reads_no_installed_pack", 0, Installed, EnglishLanguageId, "de", E, "", 0}));

// The folders are searched in order a, b. The de.lng in b has the same id 1031 as a's German file,
// so only a's copy is listed. noid.lng is reported instead, which leaves three packs from five
// files.
TEST(InstalledPacks, NamedInTheirOwnLanguageFirstFolderWins) {
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  ASSERT_TRUE(fixture::WriteFile(a.filePath("German-1031.lng"), Raw("[LNG]\n0=1031\n1=a\n")));
  ASSERT_TRUE(fixture::WriteFile(b.filePath("de.lng"), Raw("[LNG]\n0=1031\n1=b\n")));
  ASSERT_TRUE(fixture::WriteFile(b.filePath("ja.lng"), fixture::Utf16LeBom(u"[LNG]\r\n0=1041\r\n")));
  // The literal is split after each \x escape because the letters that follow (a, b, e, c) are hex
  // digits and would otherwise be read into the escape.
  ASSERT_TRUE(fixture::WriteFile(b.filePath("own.lng"), Raw("[LNG]\n0=1036\n200=Fran\xC3\xA7" "ais (Qu\xC3\xA9" "bec)\n")));
  // This file has no text 0. It becomes the one problem, and its reason must mention "language
  // id".
  ASSERT_TRUE(fixture::WriteFile(b.filePath("noid.lng"), Raw("[LNG]\n1=x\n")));
  std::vector<PackProblem> problems;
  const std::vector<InstalledPack> packs = ListInstalledPacks({a.path(), b.path()}, problems);
  ASSERT_EQ(packs.size(), 3u);
  EXPECT_EQ(packs[0].path, a.filePath("German-1031.lng"));
  // Neither German-1031.lng nor ja.lng has a text 200. German comes out as "Deutsch", and ja.lng
  // is named 日本語 in its own script, while own.lng takes its name from its text 200.
  EXPECT_EQ(packs[0].name, QStringLiteral("Deutsch"));
  EXPECT_EQ(packs[1].languageId, 1041);
  EXPECT_EQ(packs[1].name, QStringLiteral("\u65E5\u672C\u8A9E"));
  EXPECT_EQ(packs[2].name, QStringLiteral("Fran\u00E7ais (Qu\u00E9bec)"));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].path, b.filePath("noid.lng"));
  EXPECT_TRUE(problems[0].why.contains(QLatin1String("language id")));
}

// The fields are, in order, LANGUAGE, LC_ALL, LC_MESSAGES and LANG. The function returns the
// variable whose plain C or POSIX value makes LANGUAGE ignored, and LC_ALL wins over LANG.
TEST(LocaleLanguage, APlainCLocaleSaysWhyLanguageIsIgnored) {
  EXPECT_EQ(LanguageIgnoringLocale({"de", "", "", "C"}), QStringLiteral("LANG"));
  EXPECT_EQ(LanguageIgnoringLocale({"de", "POSIX", "", "de_DE.UTF-8"}), QStringLiteral("LC_ALL"));
  // The reason quotes both the ignored LANGUAGE value and the variable that overrides it.
  const QString why = LanguageIgnoredReason({"de", "", "C", ""});
  EXPECT_TRUE(why.contains(QStringLiteral("LANGUAGE=de"))) << why.toStdString();
  EXPECT_TRUE(why.contains(QStringLiteral("LC_MESSAGES=C"))) << why.toStdString();
  // Nothing to say when LANGUAGE counts or is not set.
  for (const LocaleVariables& v : {LocaleVariables{"de", "", "", "C.UTF-8"}, LocaleVariables{"", "", "", "C"},
                                   LocaleVariables{"de", "", "", "fr_FR.UTF-8"}, LocaleVariables{"de", "", "", ""}})
    EXPECT_TRUE(LanguageIgnoredReason(v).isEmpty()) << v.language.toStdString() << "|" << v.lang.toStdString();
}

struct LocaleCase {
  LocaleVariables vars;
  const char* code;
};

// The first non-empty variable among LC_ALL, LC_MESSAGES and LANG decides, and the region,
// encoding and @modifier are dropped. LANGUAGE comes first unless that locale is plain C or POSIX.
// Its entries are reduced to language codes, with duplicates and empty entries dropped:
// "pt_BR:fr:pt" gives "pt:fr". "no" becomes "nb".
TEST(LocaleLanguage, FirstSetVariableDecides) {
  const LocaleCase cases[] = {
      {{"", "", "", ""}, ""},
      {{"", "", "", "de_DE.UTF-8"}, "de"},
      {{"", "", "fr_CA.UTF-8", "de_DE.UTF-8"}, "fr"},
      {{"", "ja_JP.UTF-8", "fr_FR", "de_DE"}, "ja"},
      {{"fr:de", "", "", "de_DE.UTF-8"}, "fr:de"},  // LANGUAGE's entries, in order
      {{"de_AT:fr", "en_US.UTF-8", "", ""}, "de:fr"},
      {{"pt_BR:fr:pt", "", "", "pt_BR.UTF-8"}, "pt:fr"},
      {{":fr:", "", "", ""}, "fr"},
      {{"fr", "C", "", "de_DE.UTF-8"}, ""},         // "C": English, LANGUAGE or not
      {{"", "POSIX", "", "de_DE"}, ""},
      {{"", "", "", "C.UTF-8"}, ""},
      {{"de", "", "", "C.UTF-8"}, "de"},             // C.UTF-8 lets LANGUAGE count
      {{"ja:fr", "C.utf8", "", "de_DE"}, "ja:fr"},
      {{"de", "", "", "C"}, ""},                     // plain C and POSIX do not
      {{"de", "", "POSIX", "de_DE.UTF-8"}, ""},
      {{"de", "", "", "en_US.UTF-8"}, "de"},
      {{"", "", "", "sr_RS@latin"}, "sr"},
      {{"", "", "", "no_NO"}, "nb"},
      {{"de", "", "", ""}, "de"},
  };
  for (const LocaleCase& c : cases) {
    // On failure the message prints all four variables, separated by "|".
    EXPECT_EQ(LocaleLanguageCode(c.vars), QLatin1String(c.code))
        << c.vars.language.toStdString() << "|" << c.vars.lcAll.toStdString() << "|"
        << c.vars.lcMessages.toStdString() << "|" << c.vars.lang.toStdString();
  }
  // Both 1031 and 0x0C07 give "de". An id with no known code, such as 0x3FF, gives an empty
  // string.
  EXPECT_EQ(LanguageCodeOfId(1031), QStringLiteral("de"));
  EXPECT_EQ(LanguageCodeOfId(0x0C07), QStringLiteral("de"));   // Austrian German
  EXPECT_EQ(LanguageCodeOfId(1036), QStringLiteral("fr"));
  EXPECT_EQ(LanguageCodeOfId(1041), QStringLiteral("ja"));
  EXPECT_EQ(LanguageCodeOfId(0x3FF), QString());
}

}  // namespace

// Chinese catalogues are kept by region; other languages by their code alone.
TEST(CatalogueLocale, ChineseByScriptOthersByLanguage) {
  // Each id maps to either zh_CN or zh_TW. Non-Chinese ids give only the language code.
  const std::pair<std::uint16_t, const char*> cases[] = {
      {2052, "zh_CN"}, {4100, "zh_CN"}, {1028, "zh_TW"}, {3076, "zh_TW"}, {5124, "zh_TW"}, {1031, "de"}, {1041, "ja"}};
  for (const auto& [id, code] : cases) EXPECT_EQ(CatalogueLocaleOfId(id), QLatin1String(code)) << id;
}
