// The help page in the pack's language, and the translated pages kept in step with the English
// one: a heading, anchor, link, table row or list item added to one page and not the others fails here.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "keycfg/HelpPage.h"

using namespace v72;

namespace {

void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("<html></html>");
}

TEST(HelpPagePath, TakesThePageOfTheLanguageAndFallsBackToEnglish) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"VT712.htm", "VT712.de.htm", "VT712.fr.htm", "VT712.ja.htm"}) Touch(dir.filePath(name));
  QDir(dir.path()).mkdir("VT712.es.htm");   // a folder is no page
  const struct {
    const char* code;
    const char* page;
  } cases[] = {
      {"de", "VT712.de.htm"}, {"fr", "VT712.fr.htm"}, {"ja", "VT712.ja.htm"},
      {"en", "VT712.htm"},    {"", "VT712.htm"},      {"ko", "VT712.htm"},   // no Korean page
      {"es", "VT712.htm"},    {"../de", "VT712.htm"}, {"de/..", "VT712.htm"}, {"DE", "VT712.htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HelpPagePath(dir.path(), QString::fromLatin1(c.code)).toStdString(), dir.filePath(c.page).toStdString()) << c.code;
}

TEST(HelpPagePath, WithoutTheTranslatedPageIsTheEnglishOneEvenWhenThatIsMissing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The English path is what a missing page message names.
  EXPECT_EQ(HelpPagePath(dir.path(), "fr").toStdString(), dir.filePath("VT712.htm").toStdString());
}

QString ReadPage(const QString& name, bool& valid) {
  QFile f(QStringLiteral(V72_HELP_DIR "/") + name);
  valid = f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(bytes);
  valid = valid && !utf8.hasError();
  return text;
}

// The page's skeleton: headings with their anchors, links, and the tags that hold a row or an
// item, in order.
QStringList Skeleton(const QString& page) {
  static const QRegularExpression tags(
      QStringLiteral(R"(<(h[1-6]|table|tr|ul|ol|li|pre|div|nav|a)\b((?:\s+(?:id|href|class)="[^"]*")*)[^>]*>)"));
  QStringList out;
  for (const QRegularExpressionMatch& m : tags.globalMatch(page)) out << m.captured(1) + m.captured(2);
  return out;
}

TEST(HelpPages, EveryTranslationHasTheEnglishPagesStructureAndSaysItsLanguage) {
  bool valid = false;
  const QString english = ReadPage("VT712.htm", valid);
  ASSERT_TRUE(valid) << "the English page cannot be read as UTF-8";
  const QStringList skeleton = Skeleton(english);
  ASSERT_GT(skeleton.size(), 100);
  const QStringList pages = QDir(QStringLiteral(V72_HELP_DIR)).entryList({"VT712.*.htm"}, QDir::Files, QDir::Name);
  EXPECT_EQ(pages.join(u' ').toStdString(), "VT712.de.htm VT712.fr.htm VT712.ja.htm");
  for (const QString& name : pages) {
    SCOPED_TRACE(name.toStdString());
    const QString code = name.section(u'.', 1, 1);
    const QString page = ReadPage(name, valid);
    ASSERT_TRUE(valid) << "not UTF-8";
    EXPECT_TRUE(page.contains(QStringLiteral("<html lang=\"%1\">").arg(code)));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    const QStringList got = Skeleton(page);
    for (qsizetype i = 0; i < std::min(got.size(), skeleton.size()); ++i)
      ASSERT_EQ(got[i].toStdString(), skeleton[i].toStdString()) << "element " << i << " differs from the English page's";
    EXPECT_EQ(got.size(), skeleton.size());
    EXPECT_NE(page.section(QStringLiteral("<main>"), 1), english.section(QStringLiteral("<main>"), 1)) << "not translated";
  }
}

}  // namespace
