// KeyCfgTool around a download, without a display: the checks' question, the copy kept after
// a complete download, and File > Open Last Sent.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "keycfg/KeyCfgState.h"
#include "MainTestDoubles.h"
#include "profile/ProfileFile.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "RecordingPrompt.h"
#include "keycfg/SentCommands.h"
#include "download/SentRecord.h"

using namespace v72;

namespace {

// 34 bytes: events from slot 0, then kind and interval.
std::vector<std::uint8_t> Action(std::initializer_list<std::uint8_t> events, std::uint8_t kind) {
  // The vector starts as 34 zeros, so the interval byte at index 33 stays 0, and so does every
  // event byte the list does not fill.
  std::vector<std::uint8_t> a(34, 0);
  std::size_t i = 0;
  // Events are copied in order from index 0. The callers here pass at most four, which stays well
  // before the kind byte at index 32.
  for (std::uint8_t b : events) a[i++] = b;
  a[32] = kind;
  return a;
}

// Each test gets a fresh temporary directory, an empty KeyCfgState, a prompt that records every
// box and choice and replays its queued answers, and a window that counts its refreshes and
// rebuilds.
class SentCommands : public ::testing::Test {
 protected:
  // Tests that keep a sent record write into this directory, so the test stops here if the
  // directory could not be made.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Parses the fixture's bytes into the open profile and replaces the macro library with the
  // parsed macros, so the state looks like a file that was just opened.
  void Load(const fixture::ProfileBytes& file) {
    std::vector<MacroEntry> macros;
    ASSERT_TRUE(ParseProfile(file.bytes(), state.Profile.Profile, &macros));
    // Clearing the library first keeps macros from an earlier Load out of it.
    state.Profile.Library.Clear();
    state.Profile.Library.AppendAll(std::move(macros));
  }

  QTemporaryDir dir;
  KeyCfgState state;
  RecordingPrompt prompt;
  // The window is built from state, which works because members initialize in declaration order
  // and state is declared before window.
  CountingWindow window{state};
};

// A profile with nothing to report downloads at once: ConfirmDownload returns true and no box is
// shown.
TEST_F(SentCommands, ACleanProfileDownloadsWithoutAQuestion) {
  Load(fixture::ProfileBytes().action(0, Action({0x01, 0x00, 0x01, 0xC0}, 0xA3)));
  EXPECT_TRUE(ConfirmDownload(state, prompt, nullptr));
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SentCommands, FindingsAskDownloadAnywayOrCancel) {
  // Key 2 presses B and never releases it; key 9 was left on a deleted macro.
  Load(fixture::ProfileBytes().action(1, Action({0x02, 0x40}, 0xA0)).displayText(8, u"Macro Disappear"));
  // Both answers are tried. Either way the same single box and the same two buttons appear, and
  // the return value is the answer given.
  for (const bool answer : {false, true}) {
    // The prompt is shared across the loop's passes, so the records from the last pass are cleared
    // and exactly one answer is queued.
    prompt.boxes.clear();
    prompt.choices.clear();
    prompt.answers = {answer};
    EXPECT_EQ(ConfirmDownload(state, prompt, nullptr), answer);
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, "Warning");
    // The text gives the count first, then one line per finding in key order. startsWith is used
    // because more text may follow the list.
    EXPECT_TRUE(prompt.boxes[0].text.startsWith("This profile has 2 things that may not work as meant:\n\n"
                                                "Key 2, event 1 (B  press): B is pressed and never released; "
                                                "it would stay down on the computer\n"
                                                "Key 9: its macro was deleted; the key does nothing\n"))
        << prompt.boxes[0].text.toStdString();
    ASSERT_EQ(prompt.choices.size(), 1u);
    EXPECT_EQ(prompt.choices[0].accept, "Download anyway");
    EXPECT_EQ(prompt.choices[0].reject, "Cancel");
  }
}

// The profile holds one macro, but key 5 gets code 11. The message reports this as macro 2 of the
// macro list.
TEST_F(SentCommands, AMacroCodePastTheLibraryIsFound) {
  Load(fixture::ProfileBytes(1).code(4, 11).name(0, u"Only").body(0, Action({0x01, 0x00, 0x01, 0xC0}, 0xA0)));
  // The queued false answer means ConfirmDownload must return false after showing its box.
  prompt.answers = {false};
  EXPECT_FALSE(ConfirmDownload(state, prompt, nullptr));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.contains("Key 5: it is set to macro 2 of the macro list, which the profile does not hold"));
}

// With an empty record, Open Last Sent fails, says why in one box and leaves the window untouched.
TEST_F(SentCommands, KeptAfterTheDownloadAndOpenedAgainWithItsMacros) {
  const SentRecord record(dir.filePath("sent"));
  EXPECT_FALSE(OpenLastSent(state, window, record, prompt, nullptr));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Nothing has been sent to the keypad yet"));
  EXPECT_EQ(window.refreshes, 0);

  // The key's slot has the same action and label as the library's only macro, so reading the copy
  // back must restore both the key and the library.
  const fixture::ProfileBytes sent = fixture::ProfileBytes(1)
                                         .code(0, 10)
                                         .action(0, Action({0x01, 0x02, 0x01, 0xC0}, 0xA0))
                                         .displayText(0, u"Tap A")
                                         .name(0, u"Tap A")
                                         .body(0, Action({0x01, 0x02, 0x01, 0xC0}, 0xA0));
  Load(sent);
  // The kept copy records this path as its source, and the record reports it back.
  state.Profile.ProfileFileName = dir.filePath("game.V72").toStdU16String();
  // A successful keep adds no box, so the count stays at the one box from the empty open above.
  KeepSentCopy(state, "keypad /dev/hidraw3", record, prompt, nullptr);
  ASSERT_EQ(prompt.boxes.size(), 1u);   // nothing to say
  ASSERT_TRUE(record.Last());
  EXPECT_EQ(record.Last()->target, "keypad /dev/hidraw3");
  EXPECT_EQ(record.Last()->sourcePath, dir.filePath("game.V72"));

  // Another profile is open, with a file and unsaved changes.
  state.Profile.Reset();
  // These lines set up an open profile with a file name, a save name and unsaved changes, all of
  // which Open Last Sent must replace.
  state.Profile.ProfileFileName = u"/p/other.V72";
  state.SaveFileName = u"/p/other.V72";
  state.Profile.ModifiedLevel = KeyChangedLevel;
  state.Profile.ModifiedMarkShown = true;
  // No answers are queued and the box count does not grow, so the open replaces the modified
  // profile without showing a new box.
  EXPECT_TRUE(OpenLastSent(state, window, record, prompt, nullptr));
  EXPECT_EQ(prompt.boxes.size(), 1u);
  // The serialized bytes must equal the sent fixture's bytes exactly, which covers both the key
  // slots and the macro library.
  EXPECT_EQ(SerializeProfile(state.Profile.Profile, state.Profile.Library), sent.qbytes());
  EXPECT_TRUE(state.Profile.ProfileFileName.empty());   // Save asks for a name
  EXPECT_TRUE(state.SaveFileName.empty());
  EXPECT_FALSE(state.Profile.IsModified());
  EXPECT_FALSE(state.Profile.ModifiedMarkShown);
  // One refresh and one rebuild of the window follow a successful open.
  EXPECT_EQ(window.refreshes, 1);
  EXPECT_EQ(window.rebuilds, 1);
}

TEST_F(SentCommands, ACopyThatCannotBeKeptIsSaidOnce) {
  // A plain file named "state" occupies the path where the record's directory would have to be
  // made, so keeping the copy must fail.
  QFile blocker(dir.filePath("state"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const SentRecord record(dir.filePath("state/sent"));
  // The failure is reported in one Warning box, and the message says the download itself is
  // complete.
  KeepSentCopy(state, "keypad", record, prompt, nullptr);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Warning");
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("The download is complete, but the copy of what was sent could not be kept"));
}

TEST_F(SentCommands, ADamagedCopyIsSaidAndTheOpenProfileStays) {
  const SentRecord record(dir.filePath("sent"));
  QString message;
  // Keeps an empty profile with no source path. Any error text would be written into message.
  ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad", "", QDateTime::currentDateTimeUtc(), message));
  // The kept copy is overwritten with bytes that are not compressed data, so reading it back fails
  // on its header.
  QFile copy(record.Last()->profilePath);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write("damaged");
  copy.close();
  // These marks on the open profile show afterwards that a failed open left it untouched.
  state.Profile.Profile.keySlots[0].displayText = u"mine";
  state.Profile.ProfileFileName = u"/p/mine.V72";
  EXPECT_FALSE(OpenLastSent(state, window, record, prompt, nullptr));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  // The message names the record's path, then each copy that could not be read along with its
  // reason.
  EXPECT_EQ(prompt.boxes[0].text, "No copy of what was sent could be read (the record is kept in " + dir.filePath("sent") +
                                      "):\n" + record.Last()->profilePath + ": the compressed copy is damaged (incorrect header check)");
  EXPECT_EQ(state.Profile.Profile.keySlots[0].displayText, u"mine");
  EXPECT_EQ(state.Profile.ProfileFileName, u"/p/mine.V72");
}

// Open Last Sent never waits on a FIFO behind a link among the copies; if it did, the guard
// opens a writer after 5 s and the test fails.
TEST_F(SentCommands, OpenLastSentSkipsAFifoWithoutWaitingAndSaysSo) {
  const SentRecord record(dir.filePath("sent"));
  QString message;
  KeyProfile good;
  good.keySlots[0].displayText = u"good";
  // The good copy is dated a minute earlier, so the copy kept next is the newest one and is tried
  // first.
  ASSERT_TRUE(record.Keep(good, {}, "keypad", "/p/good.V72", QDateTime::currentDateTimeUtc().addSecs(-60), message));
  ASSERT_TRUE(record.Keep(KeyProfile{}, {}, "keypad", "/p/fifo.V72", QDateTime::currentDateTimeUtc(), message));
  const QString newest = record.Last()->profilePath;
  const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
  // The real newest copy is removed so that its name can become a symbolic link to the FIFO.
  ASSERT_TRUE(QFile::remove(newest));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(dir.filePath("fifo"), newest));

  // The open runs on another thread, so the test can detect a block instead of hanging.
  auto opened = std::async(std::launch::async, [&] { return OpenLastSent(state, window, record, prompt, nullptr); });
  if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Opening the FIFO for writing, without blocking, releases a reader stuck in open, which lets
    // the thread finish before the test fails.
    const int unblock = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    opened.wait();
    ::close(unblock);
    FAIL() << "Open Last Sent waited on a FIFO";
  }
  // Open Last Sent falls back to the older, readable copy and succeeds.
  EXPECT_TRUE(opened.get());
  EXPECT_EQ(state.Profile.Profile.keySlots[0].displayText, u"good");
  // The note says which copy was left out and why.
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Opened the copy sent on ")) << prompt.boxes[0].text.toStdString();
  EXPECT_TRUE(prompt.boxes[0].text.endsWith("newer copies could not be read:\n" + newest + ": not a regular file"))
      << prompt.boxes[0].text.toStdString();
}

}  // namespace
