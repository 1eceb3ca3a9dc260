// The copy of what was sent: kept after a complete download, read back per target, the
// newest 50 kept, and a folder that cannot be written never fails the caller.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "profile/ProfileFile.h"
#include "GzipFixture.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "RecordingReporter.h"
#include "ScopedEnv.h"
#include "Unprivileged.h"
#include "download/SentRecord.h"

using namespace v72;

namespace {

QDateTime At(int second) {
  return QDateTime(QDate(2026, 12, 12), QTime(13, 0, 0).addSecs(second), Qt::UTC);
}

class SentRecordTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Folder() const { return dir_.filePath(QStringLiteral("state/veltrain712/sent")); }

  // A profile with one macro on key 1, read from bytes laid out by hand.
  fixture::ProfileBytes File() const {
    return fixture::ProfileBytes(1)
        .code(0, 10)
        .action(0, {0x01, 0x02, 0x01, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x0F})
        .displayText(0, u"Tap A")
        .name(0, u"Tap A")
        .body(0, {0x01, 0x02, 0x01, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x0F});
  }

  void Read(const fixture::ProfileBytes& file, KeyProfile& profile, MacroLibrary& library) {
    std::vector<MacroEntry> macros;
    ASSERT_TRUE(ParseProfile(file.bytes(), profile, &macros));
    library.AppendAll(std::move(macros));
  }

  QTemporaryDir dir_;
};

TEST_F(SentRecordTest, KeepsTheProfileAsSentWithTimeTargetAndSource) {
  KeyProfile profile;
  MacroLibrary library;
  Read(File(), profile, library);
  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep(profile, library, "keypad /dev/hidraw3", "/home/u/game.V72", At(5), message)) << message.toStdString();
  EXPECT_TRUE(message.isEmpty());

  const std::optional<SentCopy> last = record.Last();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->time, At(5));
  EXPECT_EQ(last->target, "keypad /dev/hidraw3");
  EXPECT_EQ(last->sourcePath, "/home/u/game.V72");
  EXPECT_TRUE(last->profilePath.startsWith(Folder() + "/"));
  EXPECT_TRUE(last->profilePath.endsWith(".V72.gz"));
  // The copy is the profile file itself, byte for byte as the layout gives it, compressed.
  EXPECT_EQ(fixture::zcat(last->profilePath), File().qbytes());
}

TEST_F(SentRecordTest, WhatEachTargetGotLast) {
  const SentRecord record(Folder());
  KeyProfile a, b, c;
  a.keySlots[0].displayText = u"first";
  b.keySlots[0].displayText = u"second";
  c.keySlots[0].displayText = u"third";
  QString message;
  ASSERT_TRUE(record.Keep(a, {}, "keypad /dev/hidraw3", "/p/a.V72", At(1), message));
  ASSERT_TRUE(record.Keep(b, {}, "simulated keypad /tmp/k.bin", "/p/b.V72", At(2), message));
  ASSERT_TRUE(record.Keep(c, {}, "keypad /dev/hidraw3", "/p/c.V72", At(3), message));

  const std::vector<SentCopy> last = record.LastPerTarget();
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].target, "keypad /dev/hidraw3");
  EXPECT_EQ(last[0].sourcePath, "/p/c.V72");
  EXPECT_EQ(last[1].target, "simulated keypad /tmp/k.bin");
  EXPECT_EQ(last[1].sourcePath, "/p/b.V72");
  KeyProfile read;
  const QByteArray copy = fixture::zcat(last[0].profilePath);
  ASSERT_TRUE(ParseProfile(std::span(reinterpret_cast<const std::uint8_t*>(copy.constData()), static_cast<std::size_t>(copy.size())),
                           read, nullptr));
  EXPECT_EQ(read.keySlots[0].displayText, u"third");
  EXPECT_EQ(record.All().size(), 3u);
}

TEST_F(SentRecordTest, KeepsTheNewestFifty) {
  const SentRecord record(Folder());
  QString message;
  for (int i = 0; i < 55; ++i)
    ASSERT_TRUE(record.Keep({}, {}, "keypad", QStringLiteral("/p/%1.V72").arg(i), At(i), message));
  const std::vector<SentCopy> all = record.All();
  ASSERT_EQ(all.size(), 50u);
  EXPECT_EQ(all.front().sourcePath, "/p/54.V72");
  EXPECT_EQ(all.back().sourcePath, "/p/5.V72");
  // Notes and copies go together.
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files).size(), 100);
}

// Only what was sent is kept: the keys of mode 0 and the macros they name, numbered anew; the
// loader, which reads only those macros, keeps the same copy.
TEST_F(SentRecordTest, KeepsOnlyTheKeysOfModeZeroAndTheMacrosTheyName) {
  const std::vector<std::uint8_t> tap(34, 0x21), hold(34, 0x42);
  fixture::ProfileBytes file(40);
  for (int i = 0; i < 40; ++i) file.name(i, u"m" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
  file.name(30, u"Tap").body(30, tap).name(3, u"Hold").body(3, hold);
  file.code(0, 10 + 30).displayText(0, u"Tap").action(0, tap);
  file.code(5, 10 + 3).displayText(5, u"Hold").action(5, hold);
  file.code(7, 10 + 30).displayText(7, u"Tap");
  file.code(9, 10 + 100);                                   // names no macro: stays as it is
  file.code(15, 10 + 1).displayText(15, u"Mode B");         // mode 1: not sent
  const QString source = dir_.filePath("source.V72");
  ASSERT_TRUE(file.writeTo(source));

  fixture::ProfileBytes sent(2);
  sent.name(0, u"Tap").body(0, tap).name(1, u"Hold").body(1, hold);
  sent.code(0, 10).displayText(0, u"Tap").action(0, tap);
  sent.code(5, 11).displayText(5, u"Hold").action(5, hold);
  sent.code(7, 10).displayText(7, u"Tap");
  sent.code(9, 10 + 100);

  KeyProfile profile;
  MacroLibrary library;
  Read(file, profile, library);
  KeyProfile loaderProfile;
  SentMacros loaderMacros;
  RecordingReporter reporter;
  ASSERT_TRUE(ReadProfileFile(source, loaderProfile, loaderMacros, ProfileProgram::Loader, reporter));
  EXPECT_EQ(loaderMacros.libraryCount, 40u);
  ASSERT_EQ(loaderMacros.entries.size(), 2u);

  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep(profile, library, "keypad", source, At(1), message)) << message.toStdString();
  ASSERT_TRUE(record.KeepSent(loaderProfile, loaderMacros, "keypad", source, At(2), message)) << message.toStdString();
  const std::vector<SentCopy> all = record.All();
  ASSERT_EQ(all.size(), 2u);
  for (const SentCopy& copy : all) EXPECT_EQ(fixture::zcat(copy.profilePath), sent.qbytes()) << copy.profilePath.toStdString();
}

TEST_F(SentRecordTest, CopiesNoNoteNamesAndTheOldestBeyondTheBytesAreRemoved) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  // A copy whose note never came (the keeper was killed), a minute old or more; and a
  // whole-profile copy of an earlier version, larger than the record may hold.
  const QString orphan = Folder() + "/20261212T120000000Z-7.V72";
  ASSERT_TRUE(File().writeTo(orphan));
  QFile orphanFile(orphan);
  ASSERT_TRUE(orphanFile.open(QIODevice::ReadWrite));
  ASSERT_TRUE(orphanFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
  orphanFile.close();
  const QString young = Folder() + "/20261212T120000500Z-8.V72";   // another keeper's, its note on the way
  ASSERT_TRUE(File().writeTo(young));
  ASSERT_TRUE(fixture::ProfileBytes(static_cast<std::uint16_t>(SentRecord::MaxRecordBytes / 546 + 10))
                  .writeTo(Folder() + "/20261212T120001000Z-9.V72"));
  ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(Folder() + "/20261212T120001000Z-9.json"),
                                R"({"time":"2026-12-12T12:00:01.000Z","target":"keypad","source":"","profile":"20261212T120001000Z-9.V72"})"));
  ASSERT_EQ(SentRecord(Folder()).All().size(), 1u);

  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep({}, {}, "keypad", "/p/new.V72", At(0), message)) << message.toStdString();
  const std::vector<SentCopy> all = record.All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].sourcePath, "/p/new.V72");
  QStringList left = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
  QStringList want{"20261212T120000500Z-8.V72", QFileInfo(all[0].profilePath).fileName(),
                   QFileInfo(all[0].profilePath).baseName() + ".json"};
  left.sort();
  want.sort();
  EXPECT_EQ(left, want);
}

TEST_F(SentRecordTest, TwoDownloadsInTheSameMillisecondBothKept) {
  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep({}, {}, "a", "/p/1.V72", At(1), message));
  ASSERT_TRUE(record.Keep({}, {}, "b", "/p/2.V72", At(1), message));
  EXPECT_EQ(record.All().size(), 2u);
}

TEST_F(SentRecordTest, AFolderThatCannotBeMadeIsSaidNotThrown) {
  // A regular file where the folder should be: no user, root included, can create it.
  QFile blocker(dir_.filePath("state"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const SentRecord record(Folder());
  QString message;
  EXPECT_FALSE(record.Keep({}, {}, "keypad", "/p/a.V72", At(1), message));
  EXPECT_TRUE(message.contains(Folder())) << message.toStdString();
  EXPECT_TRUE(message.startsWith("The download is complete")) << message.toStdString();
  EXPECT_TRUE(record.All().empty());
  EXPECT_FALSE(record.Last());
}

TEST_F(SentRecordTest, NotesThatAreDamagedOrPointElsewhereAreSkipped) {
  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep({}, {}, "keypad", "/p/good.V72", At(1), message));
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(QDir(Folder()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write("20270101T000000000Z-1.json", "{not json");
  write("20270101T000000000Z-2.json", R"({"time":"2027-01-01T00:00:00.000Z","target":"x","source":"","profile":"../escape.V72"})");
  write("20270101T000000000Z-3.json", R"({"time":"2027-01-01T00:00:00.000Z","target":"x","source":"","profile":"missing.V72"})");
  write("20270101T000000000Z-4.json", R"({"time":"yesterday","target":"x","source":"","profile":"x.V72"})");
  const std::vector<SentCopy> all = record.All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].sourcePath, "/p/good.V72");
}

TEST(SentRecordFolder, FollowsXdgStateHome) {
  // The folder is made as it is asked for: both variables name temporary folders.
  QTemporaryDir dir;
  const QByteArray old = qgetenv("XDG_STATE_HOME");
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("XDG_STATE_HOME", dir.filePath("state").toLocal8Bit());
  qputenv("HOME", dir.filePath("home").toLocal8Bit());
  EXPECT_EQ(SentRecord::DefaultFolder(), dir.filePath("state/veltrain712/sent"));
  qputenv("XDG_STATE_HOME", "relative/is/ignored");
  EXPECT_EQ(SentRecord::DefaultFolder(), dir.filePath("home/.local/state/veltrain712/sent"));
  if (old.isNull()) qunsetenv("XDG_STATE_HOME"); else qputenv("XDG_STATE_HOME", old);
  qputenv("HOME", oldHome);
}

// The copies are kept only in this user's own state folder: not through a link put in its
// place, and not in a shared folder when no variable names one.
TEST(SentRecordFolder, NeverOneAnotherUserCouldHavePutInPlace) {
  QTemporaryDir dir;
  const QByteArray old = qgetenv("XDG_STATE_HOME");
  const QByteArray oldHome = qgetenv("HOME");
  ASSERT_TRUE(QDir(dir.path()).mkpath("state"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("elsewhere"));
  ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath("state/veltrain712")));
  qputenv("XDG_STATE_HOME", dir.filePath("state").toLocal8Bit());
  QString message;
  EXPECT_FALSE(SentRecord().Keep(KeyProfile{}, MacroLibrary{}, "keypad", "/p.V72", At(0), message));
  EXPECT_FALSE(message.isEmpty());
  EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());

  EXPECT_FALSE(SentRecord().Unusable().isEmpty());
  EXPECT_TRUE(message.contains(SentRecord().Unusable())) << message.toStdString();   // says why

  qunsetenv("XDG_STATE_HOME");
  qunsetenv("HOME");
  const QString none = SentRecord::DefaultFolder();
  EXPECT_FALSE(none.startsWith(QDir::tempPath())) << none.toStdString();
  EXPECT_FALSE(SentRecord().Keep(KeyProfile{}, MacroLibrary{}, "keypad", "/p.V72", At(0), message));
  EXPECT_FALSE(SentRecord().Unusable().isEmpty());
  // Nothing is read from anywhere else either, not even the working folder.
  ASSERT_TRUE(SentRecord(dir.path()).Keep(KeyProfile{}, MacroLibrary{}, "keypad", "/p.V72", At(0), message));
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(dir.path());
  EXPECT_TRUE(SentRecord().All().empty());
  QDir::setCurrent(cwd);
  if (old.isNull()) qunsetenv("XDG_STATE_HOME"); else qputenv("XDG_STATE_HOME", old);
  qputenv("HOME", oldHome);
}

// A FIFO (or a link to one) among the notes or copies is refused, never opened blocking;
// if it were, the test would hang until a writer came: the guard opens one after 5 s.
TEST_F(SentRecordTest, AFifoBehindALinkIsSkippedWithoutWaiting) {
  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep({}, {}, "keypad", "/p/good.V72", At(1), message));
  const QByteArray fifo = QFile::encodeName(dir_.filePath("fifo"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(dir_.filePath("fifo"), QDir(Folder()).filePath("20270101T000000000Z-1.json")));
  auto read = std::async(std::launch::async, [&] {
    std::vector<DamagedSentCopy> damaged;
    const std::vector<SentProfile> last = record.ReadLastPerTarget(damaged);
    return std::make_pair(last.size(), damaged);
  });
  if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    const int unblock = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    read.wait();
    ::close(unblock);
    FAIL() << "reading the record waited on a FIFO";
  }
  const auto [shown, damaged] = read.get();
  EXPECT_EQ(shown, 1u);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged[0].path, QDir(Folder()).filePath("20270101T000000000Z-1.json"));
  EXPECT_EQ(damaged[0].reason, "not a regular file");
}

// A damaged copy hides nothing: each target shows its newest good one, and the damaged ones
// are named with the reason.
TEST_F(SentRecordTest, ADamagedCopyIsSkippedForTheNewestGoodOneOfItsTarget) {
  const SentRecord record(Folder());
  KeyProfile older;
  older.keySlots[0].displayText = u"older";
  QString message;
  ASSERT_TRUE(record.Keep(older, {}, "keypad", "/p/older.V72", At(1), message));
  ASSERT_TRUE(record.Keep({}, {}, "keypad", "/p/newer.V72", At(2), message));
  ASSERT_TRUE(record.Keep({}, {}, "simulated keypad /k", "/p/sim.V72", At(3), message));
  const QString damagedCopy = record.All()[1].profilePath;   // the keypad's newest
  {
    QFile copy(damagedCopy);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(fixture::gzipStored(fixture::ProfileBytes().qbytes().left(300)));
  }
  std::vector<DamagedSentCopy> damaged;
  const std::vector<SentProfile> last = record.ReadLastPerTarget(damaged);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].copy.sourcePath, "/p/sim.V72");
  EXPECT_EQ(last[1].copy.sourcePath, "/p/older.V72");
  EXPECT_EQ(last[1].profile.keySlots[0].displayText, u"older");
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged[0].path, damagedCopy);
  EXPECT_EQ(damaged[0].reason, "the file ends after 300 bytes (a profile has 24698)");

  damaged.clear();
  const std::optional<SentProfile> newest = record.ReadLast(damaged);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->copy.sourcePath, "/p/sim.V72");
  EXPECT_TRUE(damaged.empty());   // nothing newer was skipped
}

// A download from a library of 65,535 macros keeps only what the keypad got: a copy of a few
// kilobytes that zcat turns back into the file of what was sent, byte for byte, and that reads
// back as that profile.
TEST_F(SentRecordTest, TheCopyOfAHugeLibraryIsAFewKilobytesAndUnpacksToWhatWasSent) {
  fixture::ProfileBytes file(65535);
  fixture::ProfileBytes sent(15);
  for (int k = 0; k < 15; ++k) {
    const int index = 65525 - 4321 * k;   // 65,525: the last a 16-bit code names
    std::vector<std::uint8_t> body(34);
    for (int b = 0; b < 34; ++b) body[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(k * 37 + b * 11);
    const std::u16string name = u"Macro " + QString::number(index).toStdU16String();
    file.name(index, name).body(index, body).code(k, static_cast<std::uint16_t>(10 + index)).displayText(k, name).action(k, body);
    file.code(15 + k, static_cast<std::uint16_t>(10 + k));   // mode B names others: not sent
    sent.name(k, name).body(k, body).code(k, static_cast<std::uint16_t>(10 + k)).displayText(k, name).action(k, body);
  }
  const QString source = dir_.filePath("huge.V72");
  ASSERT_TRUE(file.writeTo(source));
  KeyProfile profile;
  SentMacros macros;
  RecordingReporter reporter;
  ASSERT_TRUE(ReadProfileFile(source, profile, macros, ProfileProgram::Loader, reporter));

  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.KeepSent(profile, macros, "keypad", source, At(1), message)) << message.toStdString();
  const std::optional<SentCopy> last = record.Last();
  ASSERT_TRUE(last);
  const qint64 size = QFileInfo(last->profilePath).size();
  RecordProperty("copy_bytes", static_cast<int>(size));
  EXPECT_LT(size, 4096) << "the copy of what was sent has " << size << " bytes";
  EXPECT_EQ(fixture::zcat(last->profilePath), sent.qbytes());

  std::vector<DamagedSentCopy> damaged;
  const std::optional<SentProfile> read = record.ReadLast(damaged);
  ASSERT_TRUE(read);
  EXPECT_TRUE(damaged.empty());
  ASSERT_EQ(read->library.Count(), 15u);
  EXPECT_EQ(read->library.At(14).name, u"Macro " + QString::number(65525 - 4321 * 14).toStdU16String());
  EXPECT_EQ(read->profile.AssignCode[14], 10 + 14);
  EXPECT_EQ(read->profile.keySlots[14].displayText, read->library.At(14).name);
}

// A compressed copy that does not unpack to a profile is named with the reason, and the older
// copy of its target still shows; no copy unpacks to more than the largest one can be.
TEST_F(SentRecordTest, ACompressedCopyThatDoesNotUnpackIsSkippedWithTheReason) {
  KeyProfile older;
  older.keySlots[0].displayText = u"older";
  QString message;
  QByteArray good;
  {
    const SentRecord record(dir_.filePath("good"));
    ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad", "/p/good.V72", At(1), message));
    good = fixture::readAll(record.Last()->profilePath);
    ASSERT_GT(good.size(), 20);
  }
  QByteArray badCrc = good;
  badCrc[badCrc.size() - 5] = static_cast<char>(badCrc[badCrc.size() - 5] ^ 0x55);   // the CRC-32's last byte
  const struct {
    const char* what;
    QByteArray bytes;
    QString reason;
  } cases[] = {
      {"not gzip", "damaged", "the compressed copy is damaged (incorrect header check)"},
      {"empty", "", "the compressed copy ends early"},
      {"cut in half", good.left(good.size() / 2), "the compressed copy ends early"},
      {"wrong CRC-32", badCrc, "the compressed copy is damaged (incorrect data check)"},
      {"bytes after it", good + "x", "bytes follow the end of the compressed copy"},
      {"a profile of 16 macros", fixture::gzipStored(fixture::ProfileBytes(16).qbytes()),
       "the compressed copy unpacks to more than 32888 bytes, more than a copy can hold"},
      {"larger than a copy packs to", fixture::gzipStored(QByteArray(SentRecord::MaxCompressedCopyBytes, 'x')),
       QStringLiteral("larger than %1 bytes").arg(SentRecord::MaxCompressedCopyBytes)},
      {"no profile inside", fixture::gzipStored("not a profile"), "it does not begin with \".V72\""},
      {"a profile cut short", fixture::gzipStored(fixture::ProfileBytes(1).qbytes().left(24698)),
       "the file ends after 24698 bytes (a profile has 25244)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SentRecord record(Folder() + QString::number(++n));
    ASSERT_TRUE(record.Keep(older, {}, "keypad", "/p/older.V72", At(1), message));
    ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad", "/p/newer.V72", At(2), message));
    const QString newest = record.Last()->profilePath;
    ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(newest), c.bytes));
    std::vector<DamagedSentCopy> damaged;
    const std::vector<SentProfile> shown = record.ReadLastPerTarget(damaged);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].copy.sourcePath, "/p/older.V72");
    EXPECT_EQ(shown[0].profile.keySlots[0].displayText, u"older");
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].path, newest);
    EXPECT_EQ(damaged[0].reason, c.reason);
  }
}

// Copies earlier versions kept as plain .V72 files still list, open and stay while their notes
// do; a compressed copy no note names goes like a plain one.
TEST_F(SentRecordTest, PlainCopiesOfEarlierVersionsStillReadAndStay) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  ASSERT_TRUE(File().writeTo(Folder() + "/20261212T120000000Z-7.V72"));
  ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(Folder() + "/20261212T120000000Z-7.json"),
                                R"({"time":"2026-12-12T12:00:00.000Z","target":"old keypad","source":"/p/old.V72","profile":"20261212T120000000Z-7.V72"})"));
  const QString orphan = Folder() + "/20261212T110000000Z-6.V72.gz";
  ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(orphan), fixture::gzipStored(File().qbytes())));
  QFile orphanFile(orphan);
  ASSERT_TRUE(orphanFile.open(QIODevice::ReadWrite));
  ASSERT_TRUE(orphanFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-120), QFileDevice::FileModificationTime));
  orphanFile.close();

  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep({}, {}, "keypad", "/p/new.V72", At(0), message)) << message.toStdString();
  EXPECT_FALSE(QFile::exists(orphan));
  std::vector<DamagedSentCopy> damaged;
  const std::vector<SentProfile> shown = record.ReadLastPerTarget(damaged);
  EXPECT_TRUE(damaged.empty());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].copy.target, "old keypad");
  EXPECT_EQ(shown[1].copy.profilePath, Folder() + "/20261212T120000000Z-7.V72");
  EXPECT_EQ(shown[1].profile.keySlots[0].displayText, u"Tap A");
  ASSERT_EQ(shown[1].library.Count(), 1u);
  EXPECT_EQ(shown[1].library.At(0).name, u"Tap A");
}

}  // namespace

namespace {

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// The copies say what was sent from where: in a state folder another program made 0755,
// under a umask of 022, `sent/` is 0700 and its files 0600, and an older version's readable
// files are narrowed. A second user reads nothing of it.
TEST(SentRecordPrivacy, CopiesAndNotesArePrivateInAStateFolderOthersMayRead) {
  if (!unprivileged::IsRoot()) GTEST_SKIP() << "needs root to act as the second user";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString state = dir.filePath("state");
  for (const char* sub : {"state", "state/veltrain712"}) {
    ASSERT_EQ(::mkdir(QFile::encodeName(dir.filePath(sub)).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(sub)).constData(), 0755), 0);
  }
  const QByteArray stateBytes = QFile::encodeName(state);
  const ScopedEnv xdg("XDG_STATE_HOME", stateBytes.constData());
  const mode_t oldMask = ::umask(022);
  const QString sent = dir.filePath("state/veltrain712/sent");
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "sent/ and a note left readable by an older version" : "sent/ made now");
    if (existing) {
      ASSERT_EQ(::chmod(QFile::encodeName(sent).constData(), 0755), 0);
      ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(sent + "/20200101T000000000Z-1.json"), "{}"));
      ASSERT_EQ(::chmod(QFile::encodeName(sent + "/20200101T000000000Z-1.json").constData(), 0644), 0);
    }
    QString message;
    ASSERT_TRUE(SentRecord().Keep({}, {}, "keypad", "/home/u/secret-plans.V72", At(existing ? 2 : 1), message))
        << message.toStdString();
    EXPECT_EQ(ModeOf(sent), 0700u);
    const QStringList files = QDir(sent).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(files.size(), existing ? 5 : 2) << files.join(' ').toStdString();
    for (const QString& f : files) EXPECT_EQ(ModeOf(sent + "/" + f), 0600u) << f.toStdString();
    // The second user opens none of them, even knowing their names.
    unprivileged::Scope other;
    ASSERT_TRUE(other.ok());
    for (const QString& f : files) {
      const int fd = ::open(QFile::encodeName(sent + "/" + f).constData(), O_RDONLY | O_CLOEXEC);
      EXPECT_LT(fd, 0) << f.toStdString();
      if (fd >= 0) ::close(fd);
    }
  }
  ::umask(oldMask);
}

// A FIFO among the notes is named with its reason, not passed over.
TEST_F(SentRecordTest, AFifoAmongTheNotesIsNamed) {
  const SentRecord record(Folder());
  QString message;
  ASSERT_TRUE(record.Keep({}, {}, "keypad", "/p/good.V72", At(1), message));
  const QString fifo = QDir(Folder()).filePath("20270101T000000000Z-1.json");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  std::vector<DamagedSentCopy> damaged;
  ASSERT_EQ(record.ReadLastPerTarget(damaged).size(), 1u);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged[0].path, fifo);
  EXPECT_EQ(damaged[0].reason, "not a regular file");
}
