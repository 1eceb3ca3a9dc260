// Paths byte for byte, file URLs, texts on a terminal, and reads that never wait.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "platform/EscapeText.h"
#include "platform/LocalPath.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "platform/SafeFile.h"
#include "platform/TerminalText.h"

using namespace v72;

namespace {

// Reads a file by its raw byte path, so a name that is not UTF-8 is reached exactly as it is.
QByteArray ReadBack(const QByteArray& path) { return fixture::readRaw(path); }

TEST(TerminalEscapes, HostileTextsNeverReachTheTerminalRaw) {
  struct Case {
    const char* name;
    std::string_view in;
    const char* shown;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain", "/home/u/game.V72", "/home/u/game.V72", "\"/home/u/game.V72\""},
      {"clear screen", "a\x1b[2Jb", "a\\u001b[2Jb", "\"a\\u001b[2Jb\""},
      {"line break", "a\nFake line", "a\\u000aFake line", "\"a\\u000aFake line\""},
      {"carriage return", "a\rb", "a\\u000db", "\"a\\u000db\""},
      {"C1 CSI", "a\xc2\x9b" "2Jb", "a\\u009b2Jb", "\"a\\u009b2Jb\""},
      {"line separator", "a\xe2\x80\xa8z", "a\\u2028z", "\"a\\u2028z\""},
      {"right-to-left override", "a\xe2\x80\xaezyx.V72", "a\\u202ezyx.V72", "\"a\\u202ezyx.V72\""},
      {"isolate", "a\xe2\x81\xa6z", "a\\u2066z", "\"a\\u2066z\""},
      {"Arabic letter mark", "a\xd8\x9cz", "a\\u061cz", "\"a\\u061cz\""},
      {"left-to-right mark", "a\xe2\x80\x8ez", "a\\u200ez", "\"a\\u200ez\""},
      {"right-to-left mark", "a\xe2\x80\x8fz", "a\\u200fz", "\"a\\u200fz\""},
      {"zero width space", "a\xe2\x80\x8bz", "a\\u200bz", "\"a\\u200bz\""},
      {"byte order mark", "\xef\xbb\xbfz", "\\ufeffz", "\"\\ufeffz\""},
      {"soft hyphen", "a\xc2\xadz", "a\\u00adz", "\"a\\u00adz\""},
      {"joiners stay (emoji, scripts)", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x92\xbb",
       "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x92\xbb", "\"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x92\xbb\""},
      {"quote and backslash", "a\"b\\c", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"Latin-1 byte", "lat\xe9in.V72", "lat\\xe9in.V72", "\"lat\\xe9in.V72\""},
      {"truncated sequence", "a\xe2\x80", "a\\xe2\\x80", "\"a\\xe2\\x80\""},
      {"overlong slash", "a\xc0\xaf", "a\\xc0\\xaf", "\"a\\xc0\\xaf\""},
      {"readable non-ASCII", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeForTerminal(c.in), c.shown) << c.name;
    EXPECT_EQ(EscapeForTerminal(c.in, true), c.quoted) << c.name;
  }
  // The Qt forms: a path keeps its undecodable bytes as \xNN, a profile text its lone surrogates as \uXXXX.
  EXPECT_EQ(TerminalText(PathFromBytes("/p/lat\xe9in\x1b[2J.V72")), "/p/lat\\xe9in\\u001b[2J.V72");
  // A lone surrogate in UTF-16 text cannot become UTF-8, so it is shown by its code unit.
  EXPECT_EQ(TerminalText(std::u16string_view(u"a\xD800z\u2028")), "a\\ud800z\\u2028");
  // QuotedText keeps readable non-ASCII as UTF-8 and escapes only the quote and the backslash.
  EXPECT_EQ(QuotedText(u"Dash \"\u00e9\" \\"), "\"Dash \\\"\xc3\xa9\\\" \\\\\"");
}

TEST(PathBytes, EveryByteStringComesBackExactly) {
  // Covers a Latin-1 byte, invalid UTF-8 of several kinds, an encoded surrogate and the empty
  // path; each must survive PathFromBytes followed by PathBytes unchanged.
  const QByteArray cases[] = {"/tmp/plain.V72", "/tmp/lat\xe9in.V72", "/tmp/\xff\xfe\x80", "/tmp/caf\xc3\xa9.V72",
                              "/tmp/\xed\xa0\x80 encoded surrogate", "/tmp/\xf0\x9f\x98\x80 emoji", "\xc3", ""};
  for (const QByteArray& bytes : cases) {
    const QString path = PathFromBytes(bytes);
    // The hex form identifies the failing case, since the raw bytes would not print.
    EXPECT_EQ(PathBytes(path), bytes) << bytes.toHex().constData();
  }
  // Readable where it is UTF-8; the odd byte shows as U+FFFD for people.
  EXPECT_EQ(PathFromBytes("/tmp/caf\xc3\xa9"), QString::fromUtf8("/tmp/caf\xc3\xa9"));
  EXPECT_EQ(DisplayPath(PathFromBytes("/tmp/lat\xe9in.V72")), QString::fromUtf8("/tmp/lat\xef\xbf\xbdin.V72"));
  // A real character beyond U+FFFF is not mistaken for a kept byte.
  EXPECT_EQ(PathBytes(QString::fromUtf8("\xf0\x9f\x98\x80")), "\xf0\x9f\x98\x80");
}

TEST(FileUrl, LocalFormsReachTheSystemByteForByte) {
  struct Case {
    const char* url;
    std::optional<QByteArray> path;
  };
  // file: URLs with an empty host or localhost, in any letter case, give their path. Percent
  // escapes decode to raw bytes: an encoded slash becomes a real one and a malformed escape stays
  // literal. Query and fragment are dropped. Another host, a relative form, an encoded NUL byte,
  // another scheme or no scheme at all give nullopt.
  const Case cases[] = {
      {"file:///home/u/game.V72", "/home/u/game.V72"},
      {"file://localhost/home/u/game.V72", "/home/u/game.V72"},
      {"FILE://LocalHost/home/u/game.V72", "/home/u/game.V72"},
      {"file:/home/u/game.V72", "/home/u/game.V72"},
      {"file:///home/u/lat%E9in.V72", "/home/u/lat\xe9in.V72"},
      {"file:///home/u/caf%C3%A9%20two.V72", "/home/u/caf\xc3\xa9 two.V72"},
      {"file:///home/u/100%25.V72", "/home/u/100%.V72"},
      {"file:///home/u/a%2Fb.V72", "/home/u/a/b.V72"},
      {"file:///home/u/bad%zz.V72", "/home/u/bad%zz.V72"},
      {"file:///home/u/game.V72?x=1#top", "/home/u/game.V72"},
      {"file://otherhost/home/u/game.V72", std::nullopt},
      {"file:relative.V72", std::nullopt},
      {"file:///home/u/nul%00.V72", std::nullopt},
      {"http://localhost/game.V72", std::nullopt},
      {"/home/u/game.V72", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<QString> path = LocalFileFromUrl(c.url);
    // ASSERT rather than EXPECT, so a wrong answer stops before *c.path is read from an empty
    // optional.
    ASSERT_EQ(path.has_value(), c.path.has_value()) << c.url;
    if (path) {
      EXPECT_EQ(PathBytes(*path), *c.path) << c.url;
    }
  }
  // Arguments: URLs decoded, paths as they are (also one that merely looks odd).
  EXPECT_EQ(PathBytes(PathFromArgument("file://localhost/p/lat%E9in.V72")), "/p/lat\xe9in.V72");
  EXPECT_EQ(PathBytes(PathFromArgument("/p/lat\xe9in.V72")), "/p/lat\xe9in.V72");
  // A text that is not a local file URL is taken as a path unchanged, scheme-like prefix included.
  EXPECT_EQ(PathBytes(PathFromArgument("file:x.V72")), "file:x.V72");
}

class SafeFileTest : public ::testing::Test {
 protected:
  // Builds the raw byte path of a name inside the temporary folder, so names that are not UTF-8
  // stay exact.
  QByteArray at(const char* name) const { return QFile::encodeName(dir.path()) + "/" + name; }
  QTemporaryDir dir;
};

TEST_F(SafeFileTest, OnlyRegularFilesAreReadAndNothingWaits) {
  // A FIFO with no writer means any read that waits would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(at("fifo").constData(), 0600), 0);
  ASSERT_EQ(::symlink(at("fifo").constData(), at("link").constData()), 0);
  ASSERT_EQ(::mkdir(at("folder").constData(), 0700), 0);
  {
    // 101 bytes, one past the limit of 100 passed to ReadRegularFile below.
    QFile f(QFile::decodeName(at("big")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(101, 'x'));
  }
  struct Case {
    QByteArray path;
    QString reason;
  };
  const Case cases[] = {
      {at("fifo"), "not a regular file"},
      {at("link"), "not a regular file"},
      {"/dev/null", "not a regular file"},
      {at("folder"), SystemReason(EISDIR)},
      {at("missing"), SystemReason(ENOENT)},
      {at("big"), "larger than 100 bytes"},
  };
  for (const Case& c : cases) {
    QByteArray bytes;
    QString reason;
    EXPECT_FALSE(ReadRegularFile(PathFromBytes(c.path), 100, bytes, reason)) << c.path.constData();
    EXPECT_EQ(reason, c.reason) << c.path.constData();
    // A refused read must hand back no bytes, not a partial buffer.
    EXPECT_TRUE(bytes.isEmpty());
  }
}

TEST_F(SafeFileTest, AtomicWriteAddressesTheNameByteForByte) {
  const QString latin1 = PathFromBytes(at("lat\xe9in.V72"));
  QString reason;
  ASSERT_TRUE(WriteFileAtomically(latin1, "first", reason)) << reason.toStdString();
  // The mode is changed between the two saves, so the second save shows that a replaced file keeps
  // the permissions it had.
  ASSERT_EQ(::chmod(at("lat\xe9in.V72").constData(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(latin1, "second", reason)) << reason.toStdString();
  EXPECT_EQ(ReadBack(at("lat\xe9in.V72")), "second");
  struct stat st {};
  ASSERT_EQ(::stat(at("lat\xe9in.V72").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);   // the file keeps its permissions
  QByteArray read;
  // Reads back through the same QString path, showing that the reader reaches the same raw name as
  // the writer.
  ASSERT_TRUE(ReadRegularFile(latin1, 100, read, reason));
  EXPECT_EQ(read, "second");
  // Nothing else appeared: no U+FFFD twin, no temporary left.
  EXPECT_EQ(fixture::rawEntries(QFile::encodeName(dir.path())), std::vector<QByteArray>{"lat\xe9in.V72"});

  // Through a link, the file it names is replaced and the link stays.
  ASSERT_EQ(::symlink(at("lat\xe9in.V72").constData(), at("link.V72").constData()), 0);
  ASSERT_TRUE(WriteFileAtomically(PathFromBytes(at("link.V72")), "third", reason));
  EXPECT_EQ(ReadBack(at("lat\xe9in.V72")), "third");
  struct stat lst {};
  ASSERT_EQ(::lstat(at("link.V72").constData(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));
  // Removes the entries by their raw names before QTemporaryDir cleans up.
  fixture::removeRawEntries(QFile::encodeName(dir.path()));
}

}  // namespace
