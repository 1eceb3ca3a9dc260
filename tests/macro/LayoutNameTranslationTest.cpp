// Layout names translated from a gettext catalogue (.mo), read in either byte order; damaged
// catalogues give the English name, never a read outside the bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "macro/LayoutNameTranslation.h"

using namespace v72;

namespace {

// A catalogue laid out as gettext writes it: magic, revision, count, the offsets of the
// originals' and translations' tables (length, offset pairs), an empty hash table, then the
// strings with their NULs.
class MoBytes {
 public:
  MoBytes(const std::vector<std::pair<std::string, std::string>>& messages, bool bigEndian)
      : big_(bigEndian) {
    const auto n = static_cast<std::uint32_t>(messages.size());
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t text = translations + 8 * n;
    for (std::uint32_t v : {0x950412DEu, 0u, n, originals, translations, 0u, text}) Word(v);
    std::vector<std::uint8_t> strings;
    for (int table = 0; table < 2; ++table) {
      for (const auto& m : messages) {
        const std::string& s = table == 0 ? m.first : m.second;
        Word(static_cast<std::uint32_t>(s.size()));
        Word(text);
        text += static_cast<std::uint32_t>(s.size()) + 1;
        strings.insert(strings.end(), s.begin(), s.end());
        strings.push_back(0);
      }
    }
    bytes.insert(bytes.end(), strings.begin(), strings.end());
  }
  void Put(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (big_ ? 24 - 8 * i : 8 * i));
  }
  QByteArray Q() const { return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())); }
  std::vector<std::uint8_t> bytes;

 private:
  void Word(std::uint32_t v) {
    bytes.resize(bytes.size() + 4);
    Put(bytes.size() - 4, v);
  }
  bool big_;
};

const std::vector<std::pair<std::string, std::string>> Messages = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"French", "Franz\xC3\xB6sisch"},
    {"German", "Deutsch"},
    {"Dutch", ""},                       // not translated
    {"Korean", std::string("Koreanisch\0more", 15)},   // a plural: the singular counts
};

std::optional<std::string> Lookup(const QByteArray& mo, const char* msgid) {
  const std::optional<QByteArray> t = CatalogueTranslation(mo, msgid);
  return t ? std::optional<std::string>(t->toStdString()) : std::nullopt;
}

TEST(LayoutNameTranslation, FindsMessagesInEitherByteOrder) {
  for (const bool big : {false, true}) {
    const QByteArray mo = MoBytes(Messages, big).Q();
    EXPECT_EQ(Lookup(mo, "German"), "Deutsch") << big;
    EXPECT_EQ(Lookup(mo, "French"), "Franz\xC3\xB6sisch") << big;
    EXPECT_EQ(Lookup(mo, "Korean"), "Koreanisch") << big;
    EXPECT_EQ(Lookup(mo, "Dutch"), std::nullopt) << big;
    EXPECT_EQ(Lookup(mo, "Germa"), std::nullopt) << big;
    EXPECT_EQ(Lookup(mo, "Swedish"), std::nullopt) << big;
  }
}

// Offsets and lengths come from the file: each damaged one is refused, whichever entry it is in.
TEST(LayoutNameTranslation, DamagedCataloguesAreRefused) {
  const std::size_t originals = 28, translations = 28 + 8 * Messages.size();
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"magic", 0, 0x12345678u},
      {"count", 8, 0xFFFFFFFFu},
      {"originals' table", 12, 0xFFFFFFF0u},
      {"translations' table", 16, 0xFFFFFFF0u},
      {"an original's length", originals + 8, 0xFFFFFFFFu},   // "French", before "German"
      {"an original's offset", originals + 12, 0xFFFFFFFCu},
      {"the translation's length", translations + 16 + 0, 0x7FFFFFFFu},
      {"the translation's offset", translations + 16 + 4, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    MoBytes mo(Messages, false);
    mo.Put(c.at, c.value);
    EXPECT_EQ(Lookup(mo.Q(), "German"), std::nullopt) << c.what;
  }
  const QByteArray whole = MoBytes(Messages, false).Q();
  // Cut before the header's end, inside the translations' table.
  for (const qsizetype size : {qsizetype{0}, qsizetype{3}, qsizetype{27}, static_cast<qsizetype>(translations + 4)})
    EXPECT_EQ(Lookup(whole.first(size), "German"), std::nullopt) << size << " bytes";
}

TEST(LayoutNameTranslation, NamesFromTheLanguagesCatalogue) {
  QTemporaryDir locale;
  ASSERT_TRUE(QDir(locale.path()).mkpath("de/LC_MESSAGES"));
  QFile file(locale.filePath("de/LC_MESSAGES/xkeyboard-config.mo"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(MoBytes(Messages, false).Q());
  file.close();
  ASSERT_TRUE(QDir(locale.path()).mkpath("zh_TW/LC_MESSAGES"));
  QFile regional(locale.filePath("zh_TW/LC_MESSAGES/xkeyboard-config.mo"));
  ASSERT_TRUE(regional.open(QIODevice::WriteOnly));
  regional.write(MoBytes({{"German", "Deutsch (TW)"}}, true).Q());
  regional.close();
  struct Case {
    const char16_t* name;
    const char* code;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"German", "de", u"Deutsch"},  {u"French", "de", u"Französisch"}, {u"Swedish", "de", u"Swedish"},
      {u"German", "fr", u"German"},   {u"German", "en", u"German"},      {u"German", "", u"German"},
      {u"German", "../de", u"German"}, {u"", "de", u""},
      // A regional catalogue first, then the language's, as gettext looks them up.
      {u"German", "zh_TW", u"Deutsch (TW)"}, {u"German", "de_AT", u"Deutsch"}, {u"German", "zh", u"German"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslatedLayoutName(c.name, QString::fromLatin1(c.code), locale.path()), c.shown) << c.code;
}

}  // namespace
