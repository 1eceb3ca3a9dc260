// Round trips as properties: seeded random .V72 files, built byte by byte from the file's
// layout, go .V72 -> text -> .V72 byte-identical, and their text reads back to the same text.

#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "profile/ProfileFile.h"
#include "profiletext/TextProfileReader.h"
#include "profiletext/TextProfileWriter.h"
#include "ProfileFixture.h"

using namespace v72;
using fixture::ProfileBytes;

namespace {

// Seeded, so one seed always yields the same files and a failing seed can be replayed. Every
// helper draws from the one shared engine, so adding, removing or reordering any draw changes
// every later file for that seed.
class RandomProfile {
 public:
  explicit RandomProfile(unsigned seed) : rng_(seed) {}

  // Without U+0085, U+2028 and U+2029, which YAML 1.1 and 1.2 readers take differently when
  // another tool writes them raw.
  bool lineSeparators = true;

  // Returns an integer from 0 to n - 1 inclusive, so n must be at least 1; each caller passing a
  // count keeps it above zero.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Units from every plane: ASCII, controls and the characters YAML escapes, the BMP,
  // pairs for planes 1..16, and now and then a lone surrogate.
  std::u16string Text() {
    const int shape = Below(10);
    // One text in ten is empty and one in ten aims at 255 units, one short of the fixture's
    // 256-unit field. The rest are 0 to 39 units long.
    std::size_t length = shape == 0 ? 0 : shape == 1 ? 255 : static_cast<std::size_t>(Below(40));
    std::u16string t;
    // A round may add nothing, as with a dropped separator, a pair with no room or no lone
    // surrogate. The loop then simply draws again until the length is reached.
    while (t.size() < length) {
      switch (Below(9)) {
        // Printable ASCII, 0x20 through 0x7E.
        case 0: t.push_back(static_cast<char16_t>(0x20 + Below(0x5F))); break;
        case 1: {
          static constexpr char16_t odd[] = {1, 9, 10, 13, 0x1B, u'"', u'\\', 0x7F, 0x85, 0x9F, 0xA0,
                                             0x2028, 0x2029, 0xFEFF, 0xFFFE, 0xFFFF, u'#', u':', u'\''};
          const char16_t c = odd[Below(sizeof odd / sizeof odd[0])];
          // With the flag off, a separator drawn here adds nothing this round.
          if (lineSeparators || (c != 0x85 && c != 0x2028 && c != 0x2029)) t.push_back(c);
          break;
        }
        case 2: {
          // Units from 0x100 up to 0xD7FF, just below the surrogate range.
          const char16_t c = static_cast<char16_t>(0x100 + Below(0xD800 - 0x100));
          if (lineSeparators || (c != 0x2028 && c != 0x2029)) t.push_back(c);
          break;
        }
        // Units from 0xE000 to 0xFFFF.
        case 3: t.push_back(static_cast<char16_t>(0xE000 + Below(0x2000))); break;
        case 4:
        case 5: {
          const char32_t c = 0x10000 + static_cast<char32_t>(Below(0x100000));
          // A pair needs two units, so it is skipped when only one is left. For example, at 254 of
          // 255 units no pair is added and the text never overruns its length.
          if (t.size() + 2 > length) break;
          // Splits the code point into its high and low halves. For example, 0x1F600 minus 0x10000
          // is 0xF600, giving 0xD83D and then 0xDE00.
          t.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
          t.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
          break;
        }
        case 6:
          // One round in four adds a unit from 0xD800 to 0xDFFF with no partner chosen for it.
          if (Below(4) == 0) t.push_back(static_cast<char16_t>(0xD800 + Below(0x800)));
          break;
        // Cases 7 and 8 both land here, so lowercase letters come up two rounds in nine.
        default: t.push_back(static_cast<char16_t>(u'a' + Below(26))); break;
      }
      // Gives each round of a long text a 1-in-300 chance to stop early, so long texts also reach
      // the reader at lengths just under 255.
      if (length == 255 && t.size() < length && Below(300) == 0) break;
    }
    return t;
  }

  // A 34-byte record: 16 two-byte entries, then bytes 32 and 33. All 16 entries are used in at
  // least a fifth of bodies; otherwise 0 to 16 are used.
  std::vector<std::uint8_t> Body() {
    std::vector<std::uint8_t> b(34, 0);
    const int n = Below(5) == 0 ? 16 : Below(17);
    for (int i = 0; i < n; ++i) {
      // The first byte is mostly 1 to 117 but any byte one time in six. The second byte holds the
      // 0x80 bit at random and a value below 64, with 0x40 left for the lines below.
      b[2 * i] = static_cast<std::uint8_t>(Below(6) == 0 ? Below(256) : 1 + Below(117));
      b[2 * i + 1] = static_cast<std::uint8_t>(Below(2) * 0x80 | Below(64));
    }
    if (n > 0 && Below(4) != 0) b[2 * (n - 1) + 1] |= 0x40;   // as the editor finalises
    else if (n > 0) b[2 * Below(n) + 1] |= static_cast<std::uint8_t>(Below(2) * 0x40);
    if (Below(8) == 0) b[2 * Below(16)] = 0;   // a hole
    // Byte 32 is mostly 0xA0 to 0xA2 and any byte one time in six.
    b[32] = static_cast<std::uint8_t>(Below(6) == 0 ? Below(256) : 0xA0 + Below(3));
    b[33] = static_cast<std::uint8_t>(Below(256));
    return b;
  }

  // A file with `n` macros, every assignment kind on its keys, and names that sometimes repeat.
  ProfileBytes File(std::uint16_t n) {
    ProfileBytes f(n);
    std::vector<std::vector<std::uint8_t>> bodies;
    std::vector<std::u16string> names;
    for (int i = 0; i < n; ++i) {
      // From the second macro on, one name in six repeats an earlier one, so duplicate names must
      // survive the round trip.
      names.push_back(i > 0 && Below(6) == 0 ? names[static_cast<std::size_t>(Below(i))] : Text());
      bodies.push_back(Body());
      // Names and bodies are kept so that slots in cases 6 and 7 can copy a macro's own name and
      // body.
      f.name(i, names.back()).body(i, bodies.back());
    }
    // Case 5 reads this table by slot % 15.
    static constexpr std::uint8_t defaults[] = {0x02, 0x11, 0x07, 0x24, 0x1B, 0x1C, 0x05, 0x17,
                                                0x12, 0x01, 0x13, 0x04, 0x64, 0x63, 0x29};
    for (int slot = 0; slot < 45; ++slot) {
      // Starts from the record the fixture's constructor already writes: byte 32 at 0xA0, the
      // label Normal and code 0.
      std::vector<std::uint8_t> a(34, 0);
      a[32] = 0xA0;
      std::uint16_t code = 0;
      std::u16string label = u"Normal";
      // Nonzero only one time in three. It is stored in byte 33 only by cases 1 and 3.
      const std::uint8_t interval = Below(3) == 0 ? static_cast<std::uint8_t>(Below(256)) : 0;
      switch (Below(9)) {
        case 0: break;   // as a new profile has it
        case 1: a[33] = interval; label = Below(2) ? u"Macro Disappear" : Text(); break;
        case 2: code = 2; label = u"Macro Off"; break;
        case 3: {
          // Mostly 1 to 114, any byte one time in five. The record then uses it as two entries,
          // the second carrying 0xC0.
          const std::uint8_t k = static_cast<std::uint8_t>(Below(5) == 0 ? Below(256) : 1 + Below(114));
          a = {k, 0, k, 0xC0};
          a.resize(34, 0);
          a[32] = 0xA3;
          a[33] = interval;
          code = 1;
          label = Text();
          break;
        }
        case 4:
          a[0] = static_cast<std::uint8_t>(115 + Below(3));
          a[32] = 0xA3;
          code = 3;
          label = a[0] == 115 ? u"L-Mouse" : a[0] == 116 ? u"M-Mouse" : u"R-Mouse";
          break;
        case 5: {
          const std::uint8_t k = defaults[slot % 15];
          a = {k, 0, k, 0xC0};
          a.resize(34, 0);
          a[32] = 0xA3;
          code = 4;
          label = Below(2) ? Text() : u"";
          break;
        }
        case 6:
        case 7:
          // Needs at least one macro to point at.
          if (n == 0) break;
          {
            // Capping at 65526 keeps 10 + i within 16 bits, since 10 + 65525 = 65535.
            const int i = Below(std::min<int>(n, 65526));
            code = static_cast<std::uint16_t>(10 + i);
            // One time in four, the body or label differs from the macro's, so the reader must not
            // assume they agree.
            a = Below(4) ? bodies[static_cast<std::size_t>(i)] : Body();
            label = Below(4) ? names[static_cast<std::size_t>(i)] : Text();
          }
          break;
        default:
          // One time in three the code is 5 to 9; otherwise it is any 16-bit value, including
          // codes beyond the macro count.
          code = static_cast<std::uint16_t>(Below(3) == 0 ? 5 + Below(5) : Below(65536));
          a = Body();
          label = Text();
          break;
      }
      f.action(slot, a).displayText(slot, label).code(slot, code);
    }
    return f;
  }

 private:
  std::mt19937 rng_;
};

struct Model {
  KeyProfile profile;
  MacroLibrary library;
};

// Uses EXPECT, not ASSERT, so a parse failure is recorded and the partly filled model still comes
// back. The macros keep their file order.
Model FromV72(const std::vector<std::uint8_t>& bytes) {
  Model m;
  std::vector<MacroEntry> macros;
  EXPECT_TRUE(ParseProfile(bytes, m.profile, &macros));
  m.library.AppendAll(std::move(macros));
  return m;
}

// On failure, prints the reason and the first 4000 bytes of the text.
Model FromText(const QByteArray& text, TextSyntax syntax = TextSyntax::Yaml) {
  Model m;
  std::vector<MacroEntry> macros;
  const std::optional<TextReadFailure> failed = ParseProfileText(text, m.profile, &macros, syntax);
  EXPECT_FALSE(failed) << (failed ? TextFailureReason(*failed).toStdString() : "") << "\n"
                       << text.left(4000).toStdString();
  m.library.AppendAll(std::move(macros));
  return m;
}

// Both spellings; JSON is also YAML, and a YAML reader takes it to the same model.
void ExpectRoundTrips(const ProfileBytes& file) {
  // Later checks compare against what a save of this model writes, not against the generated bytes
  // themselves.
  const Model v72 = FromV72(file.bytes());
  // What the program itself would save for this file.
  const QByteArray saved = SerializeProfile(v72.profile, v72.library);
  for (const TextSyntax syntax : {TextSyntax::Yaml, TextSyntax::Json}) {
    SCOPED_TRACE(syntax == TextSyntax::Json ? "JSON" : "YAML");
    const QByteArray text = ProfileTextBytes(v72.profile, v72.library, syntax);
    const Model back = FromText(text, syntax);
    // Text to model to .V72 must give the saved bytes. The next check requires writing the model
    // again to give the same text, making the text a fixed point.
    ASSERT_EQ(SerializeProfile(back.profile, back.library), saved) << text.left(4000).toStdString();
    ASSERT_EQ(ProfileTextBytes(back.profile, back.library, syntax), text);
    if (syntax == TextSyntax::Json) {
      // Reads the JSON with the default YAML syntax.
      const Model asYaml = FromText(text);
      ASSERT_EQ(SerializeProfile(asYaml.profile, asYaml.library), saved);
    }
  }
}

TEST(TextRoundTrip, SeededRandomProfilesGoThroughTextByteForByte) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomProfile random(seed);
    // Every seventh seed gets no macros; the rest get 0 to 39. The count is drawn before File's
    // own draws.
    ExpectRoundTrips(random.File(static_cast<std::uint16_t>(seed % 7 == 0 ? 0 : random.Below(40))));
    // Stops at the first failing seed, so only that seed's trace is reported.
    if (HasFatalFailure()) return;
  }
}

TEST(TextRoundTrip, TheLargestLibraryGoesThroughText) {
  // 65535 is the largest count the 16-bit field holds.
  RandomProfile random(65535);
  ProfileBytes f = random.File(200);
  // 65,535 macros: the random ones first, then copies with their own names.
  ProfileBytes big(65535);
  // Parses the small file so the big one copies names and bodies as the parser returns them.
  const Model small = FromV72(f.bytes());
  for (int i = 0; i < 65535; ++i) {
    const MacroEntry& e = small.library.At(static_cast<std::size_t>(i % 200));
    std::vector<std::uint8_t> body(e.body.begin(), e.body.end());
    // Only the first 200 keep the random names; every later macro gets a distinct name.
    big.name(i, i < 200 ? e.name.Units() : u"macro " + QString::number(i).toStdU16String()).body(i, body);
  }
  // Slot 0 gets 65535 and slot 44 gets 65491, so every slot points at a macro near the end of the
  // library.
  for (int slot = 0; slot < 45; ++slot) big.code(slot, static_cast<std::uint16_t>(10 + 65525 - slot));
  ExpectRoundTrips(big);
}

// Other tools read what the writer writes as it does: JSON readers and jq the JSON, a YAML 1.1
// loader the YAML to the same data (every raw form a string), both valid for the schema, and a
// file that loader dumps again reads back to the same text.
TEST(TextRoundTrip, OtherToolsReadTheWrittenFilesAlike) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<QByteArray> yamls;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomProfile random(seed);
    // Separators are drawn only for every fourth seed.
    random.lineSeparators = seed % 4 == 0;
    const Model m = FromV72(random.File(static_cast<std::uint16_t>(random.Below(12))).bytes());
    const QString base = dir.filePath(QString::number(seed));
    for (const TextSyntax syntax : {TextSyntax::Yaml, TextSyntax::Json}) {
      QFile f(base + (syntax == TextSyntax::Json ? ".json" : ".yaml"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      const QByteArray text = ProfileTextBytes(m.profile, m.library, syntax);
      f.write(text);
      // Kept so that index seed - 1 holds that seed's YAML for the comparison below.
      if (syntax == TextSyntax::Yaml) yamls.push_back(text);
    }
  }
  QProcess tools;
  // Passes the script the schema and the folder; both paths come from build-time definitions. A
  // nonzero exit fails with the script's stderr.
  tools.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(V72_TESTS_DIR "/other_tools.py"), QStringLiteral(V72_SCHEMA_FILE), dir.path()});
  ASSERT_TRUE(tools.waitForFinished(60000));
  ASSERT_EQ(tools.exitCode(), 0) << tools.readAllStandardError().toStdString();
  int kept = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    QFile dumped(dir.filePath(QString::number(seed) + ".dumped.yaml"));
    // A seed with no dumped file is skipped, but at least 30 of the 40 must be present.
    if (!dumped.open(QIODevice::ReadOnly)) continue;
    ++kept;
    const QByteArray text = dumped.readAll();
    // Looks for three backslashes followed by a newline.
    if (text.contains("\\\\\\\n")) {
      // PyYAML folded a line right after an escaped backslash, which the parser would misread.
      KeyProfile p;
      const auto failed = ParseProfileText(text, p, nullptr);
      ASSERT_TRUE(failed);
      EXPECT_TRUE(failed->message.contains(QStringLiteral("write the text on one line")));
      continue;
    }
    const Model back = FromText(text);
    // Compared as std::string so a mismatch prints both texts.
    EXPECT_EQ(ProfileTextBytes(back.profile, back.library).toStdString(), yamls[seed - 1].toStdString());
  }
  EXPECT_GE(kept, 30);
  if (HasFailure()) {
    // Keeps the folder so the files can be inspected after a failure.
    dir.setAutoRemove(false);
    ADD_FAILURE() << "the files are kept in " << dir.path().toStdString();
  }
}

TEST(TextRoundTrip, ANewProfileIsShortAndNamesNoKey) {
  // An empty profile and library give three empty modes and no macros.
  const QByteArray text = ProfileTextBytes(KeyProfile{}, MacroLibrary{});
  EXPECT_TRUE(text.endsWith("veltrain712: 1\nmodes:\n  A: {}\n  B: {}\n  C: {}\nmacros: []\n")) << text.toStdString();
  EXPECT_TRUE(text.startsWith("# yaml-language-server: $schema=/usr/share/veltrain712/v72-profile.schema.json\n"))
      << text.toStdString();
  EXPECT_EQ(ProfileTextBytes(KeyProfile{}, MacroLibrary{}, TextSyntax::Json),
            "{\n  \"$schema\": \"/usr/share/veltrain712/v72-profile.schema.json\",\n  \"veltrain712\": 1,\n"
            "  \"modes\": {\n    \"A\": {},\n    \"B\": {},\n    \"C\": {}\n  },\n  \"macros\": []\n}\n");
}

}  // namespace
