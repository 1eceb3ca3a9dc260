// The text form is YAML for every YAML reader, not only ours: every C0 and C1 control and
// DEL in a macro's name comes back from a standard loader (PyYAML) as the unit it was.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "profile/ProfileFile.h"
#include "profiletext/TextProfileWriter.h"

using namespace v72;

namespace {

// Every control: C0 without NUL (a name ends there), DEL and C1.
std::u16string Controls() {
  std::u16string s;
  for (char16_t c = 1; c < 0x20; ++c) s.push_back(c);
  s.push_back(0x7F);
  for (char16_t c = 0x80; c <= 0x9F; ++c) s.push_back(c);
  return s;
}

// What PyYAML makes of the file: each macro's name as UTF-16 code unit numbers, a line each.
QByteArray Loaded(const QString& python, const QString& file) {
  const QString script = QStringLiteral(
      "import sys, yaml\n"
      "d = yaml.safe_load(open(sys.argv[1], encoding='utf-8').read())\n"
      "for m in d['macros']: print(' '.join(str(ord(c)) for c in m['name']))\n");
  QProcess p;
  p.start(python, {"-c", script, file});
  if (!p.waitForFinished(20000)) return "python did not finish";
  return p.readAllStandardOutput() + p.readAllStandardError();
}

TEST(TextForStandardLoaders, EveryControlCharacterReadsBackAsItWas) {
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) GTEST_SKIP() << "no python3";
  QProcess probe;
  probe.start(python, {"-c", "import yaml"});
  probe.waitForFinished(20000);
  if (probe.exitCode() != 0) GTEST_SKIP() << "no PyYAML (python3-yaml)";

  // Macro 0: each control after a letter; then one macro for each control alone.
  const std::u16string controls = Controls();
  std::u16string mixed;
  for (char16_t c : controls) mixed += std::u16string{u'a', c};
  std::vector<std::u16string> names{mixed.substr(0, 128)};
  for (char16_t c : controls) names.push_back(std::u16string{c});
  fixture::ProfileBytes file(static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) file.name(static_cast<int>(i), names[i]);
  KeyProfile profile;
  std::vector<MacroEntry> macros;
  ASSERT_TRUE(ParseProfile(file.bytes(), profile, &macros));
  MacroLibrary library;
  library.AppendAll(std::move(macros));
  const QByteArray bytes = ProfileTextBytes(profile, library);
  QTemporaryDir dir;
  const QString yaml = dir.filePath("p.v72.yaml");
  QFile out(yaml);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();

  QByteArray expected;
  for (const std::u16string& n : names) {
    QByteArrayList units;
    for (char16_t c : n) units << QByteArray::number(int(c));
    expected += units.join(' ') + '\n';
  }
  EXPECT_EQ(Loaded(python, yaml), expected);
  // No raw control in the file at all: a YAML reader refuses most of them.
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE((u >= 0x20 && u != 0x7F) || u == '\n') << "raw byte " << int(u);
  }
}

}  // namespace
