// New, Open, Save, Save As, the close question and the command line, against real files in a
// temporary folder; the dialogs are answered through the chooser and the prompt.

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "profile/DefaultKeys.h"
#include "keycfg/FileCommands.h"
#include "keycfg/KeyCommands.h"
#include "platform/LocalPath.h"
#include "MainTestDoubles.h"
#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "RecordingPrompt.h"
#include "Unprivileged.h"
#include "lang/TextTable.h"

using namespace v72;

namespace {

// The fixed start of every window caption; the tests expect it followed by the file's name, then
// "*" while there are unsaved edits.
const QString Prefix = "Norvex Gaming Keyboard Veltrain 712 - ";
// The close question when the profile has neither a file nor an untitled name: "Untitled" stands
// in the question.
const QString CloseQuestion = "Save the changes to Untitled before closing?";

// Sets or clears a folder's immutable flag (needs root and a file system that has it).
bool SetImmutable(const QString& path, bool on) {
  // O_DIRECTORY makes the open fail on anything but a folder, so the flag is only ever set on the
  // folder meant.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // Reads the flags first and changes only the immutable bit, so the folder's other attribute
  // flags stay as they were; a file system without these flags fails here and the function returns
  // false.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// An unreadable or missing file reads as an empty array, so "before" and "after" of a file that
// never exists compare equal in the tests.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built in declaration order: the window is built from the state, and the commands
// from state, window, prompt and chooser, so they must stay below those members.
class Files : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }
  // A key edit as the key menu makes it.
  void EditKey(int key) {
    state.Profile.CurrentKey = static_cast<std::int16_t>(key);
    ApplyDefault(state);
    window.MarkModified();
  }
  // Built from the profile state alone, so tests read what the window would show.
  QString Caption() const { return MainCaption(state.Profile); }

  QTemporaryDir dir;
  KeyCfgState state;
  CountingWindow window{state};
  // Queues the answers the dialogs get (answers for yes/no boxes, picks for the three-way
  // questions) and records each box and question shown.
  RecordingPrompt prompt;
  // Queued file names stand for the file dialog's answers; an empty queue stands for a cancelled
  // dialog.
  QueuedChooser chooser;
  FileCommands files{state, window, prompt, chooser};
};

// An unmodified profile closes at once without asking anything.
TEST_F(Files, CloseQuestionOnlyWhenModified) {
  EXPECT_TRUE(files.FormCloseQuery());
  EXPECT_TRUE(prompt.boxes.empty());

  EditKey(0);
  // A "No" answer refuses the close, and the caption keeps its mark.
  prompt.answers = {false};
  EXPECT_FALSE(files.FormCloseQuery());   // No keeps the window
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].question);
  EXPECT_EQ(prompt.boxes[0].title, "Warning");
  EXPECT_EQ(prompt.boxes[0].text, CloseQuestion);
  EXPECT_EQ(Caption(), Prefix + "*");

  // Don't Save lets the close go on and clears both the modified level and the shown mark.
  prompt.picks = {FileCommands::DiscardAnswer};
  EXPECT_TRUE(files.FormCloseQuery());
  EXPECT_EQ(state.Profile.ModifiedLevel, NotModified);
  EXPECT_FALSE(state.Profile.ModifiedMarkShown);
}

// The unsaved-changes question: Enter saves, Escape keeps editing, and only "Don't Save"
// gives the edits up. Save without a file asks for one and goes on only when written.
struct UnsavedCase {
  const char* name;
  std::optional<int> pick;   // none: Enter
  // True puts an existing one-macro file behind the profile, so the question names it and Save
  // goes there without a dialog.
  bool hasFile;
  const char* chosenName;    // the Save As dialog's answer; empty: cancelled
  // What FormCloseQuery must return: whether the close may go on.
  bool proceeds;
  // Whether the target must now hold the macro-free profile, seen by its size.
  bool written;
};

class FilesUnsaved : public Files, public ::testing::WithParamInterface<UnsavedCase> {};

// Each case is one answer to the same question.
TEST_P(FilesUnsaved, KeepsTheWorkUnlessToldOtherwise) {
  const UnsavedCase& c = GetParam();
  const QString open = path("open.V72");
  // Without a file, Save As adds ".V72" to the chosen name; for the cancelled case the name is
  // empty, so the target is a ".V72" that never exists and reads empty before and after.
  const QString target = c.hasFile ? open : path(QString(c.chosenName) + ".V72");
  if (c.hasFile) {
    ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(open));   // one macro: a save is seen by its size
    // All three names set, as after an Open, so Save needs no dialog.
    state.SaveFileName = state.OpenFileName = state.Profile.ProfileFileName = open.toStdU16String();
  } else if (c.chosenName[0]) {
    chooser.answers = {path(c.chosenName)};
  }
  EditKey(4);
  const QByteArray before = ReadAll(target);
  // With no pick, the prompt takes the default answer, which the test checks is Save: that is
  // Enter.
  if (c.pick) prompt.picks = {*c.pick};

  EXPECT_EQ(files.FormCloseQuery(), c.proceeds);
  ASSERT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(prompt.asked[0].answers, QStringList({"&Save", "&Don't Save", "Cancel"}));
  EXPECT_EQ(prompt.asked[0].defaultAnswer, FileCommands::SaveAnswer);
  EXPECT_EQ(prompt.asked[0].escapeAnswer, FileCommands::KeepEditingAnswer);
  EXPECT_EQ(prompt.boxes[0].text, c.hasFile ? "Save the changes to open.V72 before closing?" : CloseQuestion);
  if (c.written) {
    // 24698 bytes is a profile with no macros; the file written at the start had one more macro at
    // 546 bytes (25244), so the smaller size shows the save replaced it.
    EXPECT_EQ(ReadAll(target).size(), 24698);
  } else {
    EXPECT_EQ(ReadAll(target), before);
  }
  // Staying keeps the edit itself and its mark, not only the window.
  if (!c.proceeds) {
    // The edits are still there, and still marked.
    EXPECT_EQ(state.Profile.Profile.AssignCode[4], AssignDefault);
    EXPECT_TRUE(state.Profile.IsModified());
    EXPECT_EQ(Caption().right(1), "*");
  }
}

// The lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Answers, FilesUnsaved,
    ::testing::Values(UnsavedCase{"EnterSavesTheOpenFile", std::nullopt, true, "", true, true},
                      UnsavedCase{"SaveWithoutAFileAsksAndWrites", FileCommands::SaveAnswer, false, "named", true, true},
                      UnsavedCase{"SaveAsCancelledStays", FileCommands::SaveAnswer, false, "", false, false},
                      UnsavedCase{"EscapeStays", FileCommands::KeepEditingAnswer, true, "", false, false},
                      UnsavedCase{"DontSaveGoesOnWithoutWriting", FileCommands::DiscardAnswer, true, "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The question says what its answers answer: the profile by name and the command that waits.
TEST_F(Files, TheUnsavedQuestionNamesTheProfileAndTheCommand) {
  struct Case {
    const char* file;   // the profile's file; empty for none
    std::u16string untitledName;
    // A plain function pointer; the captureless lambdas below convert to it.
    void (*run)(FileCommands&);
    const char* question;
  };
  // The question names the file's last path part, else the untitled name, else "Untitled"; the
  // backslash case shows the name is split only at "/".
  const Case cases[] = {
      {"/p/fps.V72", u"", [](FileCommands& f) { f.New1Click(); }, "Save the changes to fps.V72 before starting a new profile?"},
      {"", u"", [](FileCommands& f) { f.Open1Click(); }, "Save the changes to Untitled before opening another profile?"},
      {"", u"Last sent 2026-12-13 15:20", [](FileCommands& f) { f.Exit1Click(); },
       "Save the changes to Last sent 2026-12-13 15:20 before closing?"},
      {"/p/a\\b.V72", u"", [](FileCommands& f) { f.FormCloseQuery(); }, "Save the changes to a\\b.V72 before closing?"},
  };
  for (const Case& c : cases) {
    // Cleared so each case sees only its own question.
    prompt.boxes.clear();
    state.Profile.ProfileFileName = QString(c.file).toStdU16String();
    state.UntitledName = c.untitledName;
    EditKey(1);
    // Keep Editing cancels the command, so the profile stays modified for the next case.
    prompt.picks = {FileCommands::KeepEditingAnswer};
    c.run(files);
    ASSERT_EQ(prompt.boxes.size(), 1u) << c.question;
    EXPECT_EQ(prompt.boxes[0].text, c.question);
    EXPECT_TRUE(state.Profile.IsModified());   // Cancel changed nothing
  }
}

// As an ordinary user (modes do not bind root): a profile the user may not write is not
// replaced, by Save or by the unsaved question's Save; the edits and the mark stay.
TEST_F(Files, AProfileTheUserMayNotWriteIsRefusedAndTheEditsStay) {
  // Modes do not bind root, so the folder and file are handed to an ordinary user who then tries
  // the save.
  ASSERT_TRUE(unprivileged::GiveToUser(dir.path()));
  const QString target = path("ro.V72");
  ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(target));
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  ASSERT_TRUE(unprivileged::GiveToUser(target));
  chooser.answers = {target};
  // Opened while still root, so reading succeeds and the file becomes the save target.
  files.Open1Click();
  const QByteArray old = ReadAll(target);
  const QString refusal = "File open for write failed\n" + target + ": the file is not writable";
  EditKey(0);
  {
    // For this scope the process acts as the ordinary user; both saves are tried as that user.
    unprivileged::Scope user;
    ASSERT_TRUE(user.ok());
    EXPECT_FALSE(files.Save1Click());
    prompt.picks = {FileCommands::SaveAnswer};
    // The question's Save fails the same way, so the close is refused rather than the edits lost.
    EXPECT_FALSE(files.FormCloseQuery());
  }
  // The refusal from Save, the close question, then the same refusal from the question's Save.
  ASSERT_EQ(prompt.boxes.size(), 3u);   // the refusal, the question, the refusal again
  EXPECT_EQ(prompt.boxes[0].text, refusal);
  EXPECT_EQ(prompt.boxes[2].text, refusal);
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(Caption(), Prefix + "ro.V72*");
  EXPECT_EQ(state.Profile.Profile.AssignCode[0], AssignDefault);
  // No temporary or other entry is left beside the untouched profile.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"ro.V72"});
}

TEST_F(Files, FailedSaveFromTheQuestionStays) {
  // A folder that does not exist, so the save the question starts must fail.
  state.SaveFileName = path("missing/folder/x.V72").toStdU16String();
  EditKey(2);
  prompt.picks = {FileCommands::SaveAnswer};
  // Exit asks, the Save answer fails, and Exit is refused.
  EXPECT_FALSE(files.Exit1Click());
  EXPECT_TRUE(state.Profile.IsModified());
}

TEST_F(Files, DeletingAMacroAloneAlsoAsks) {
  state.Profile.Library.Append(u"m", EmptyAction());
  // Removing a macro marks the profile modified without any key edit, so Exit still asks.
  state.Profile.RemoveMacro(0);
  prompt.answers = {false};
  EXPECT_FALSE(files.Exit1Click());
  EXPECT_EQ(prompt.boxes.size(), 1u);
}

TEST_F(Files, NewAsksThenGivesTheInitialProfile) {
  EditKey(3);
  state.Profile.Library.Append(u"m", EmptyAction());
  state.SaveFileName = state.OpenFileName = state.Profile.ProfileFileName = path("x.V72").toStdU16String();
  // "No" to the question makes New do nothing; the key edit stays.
  prompt.answers = {false};
  files.New1Click();
  EXPECT_EQ(state.Profile.Profile.AssignCode[3], AssignDefault);   // No: nothing changed

  // Don't Save lets New reset the profile, the macro library and both file names.
  prompt.picks = {FileCommands::DiscardAnswer};
  files.New1Click();
  EXPECT_EQ(state.Profile.Profile, KeyProfile{});
  EXPECT_TRUE(state.Profile.Library.Empty());
  EXPECT_TRUE(state.SaveFileName.empty());
  EXPECT_TRUE(state.OpenFileName.empty());
  EXPECT_EQ(Caption(), Prefix);
  EXPECT_GE(window.refreshes, 1);
  EXPECT_GE(window.rebuilds, 1);
}

TEST_F(Files, OpenReadsTheProfileAndItsMacros) {
  ASSERT_TRUE(fixture::ProfileBytes(2).displayText(0, u"Jump").code(0, 10).name(0, u"one").name(1, u"two")
                  .writeTo(path("fps.V72")));
  chooser.answers = {path("fps.V72")};
  files.Open1Click();
  EXPECT_EQ(state.Profile.Profile.Slot(0, 0).displayText, u"Jump");
  // Code 10 names the library's first macro: a macro's code is 10 plus its index.
  EXPECT_EQ(state.Profile.Profile.AssignCode[0], 10);
  ASSERT_EQ(state.Profile.Library.Count(), 2u);
  EXPECT_EQ(state.Profile.Library.At(1).name, u"two");
  EXPECT_EQ(Caption(), Prefix + "fps.V72");
  // The opened file becomes the Save target, so the Save below needs no dialog.
  EXPECT_EQ(state.SaveFileName, path("fps.V72").toStdU16String());

  EditKey(1);
  EXPECT_EQ(Caption(), Prefix + "fps.V72*");
  EXPECT_TRUE(files.Save1Click());
  EXPECT_EQ(Caption(), Prefix + "fps.V72");
  EXPECT_EQ(state.Profile.ModifiedLevel, NotModified);
}

TEST_F(Files, OpenCancelledChangesNothing) {
  EditKey(2);
  const KeyProfile before = state.Profile.Profile;
  // With no queued file name the dialog counts as cancelled.
  files.Open1Click();   // asks (Yes), then the dialog is cancelled
  EXPECT_EQ(state.Profile.Profile, before);
  EXPECT_EQ(Caption(), Prefix + "*");
}

struct RefusedOpen {
  // The file's name in the folder; its part before the first dot is also the test's name.
  const char* name;
  // Empty means no file is written, so the read fails for a missing file.
  QByteArray bytes;   // empty: no such file
  const char* message;
  const char* reason;   // after the file's path, on the second line
};

class FilesRefuseOpen : public Files, public ::testing::WithParamInterface<RefusedOpen> {};

TEST_P(FilesRefuseOpen, KeepsTheOpenProfileCaptionAndMark) {
  ASSERT_TRUE(fixture::ProfileBytes(1).name(0, u"kept").writeTo(path("kept.V72")));
  chooser.answers = {path("kept.V72")};
  files.Open1Click();
  EditKey(4);
  const KeyProfile before = state.Profile.Profile;
  const QString target = path(GetParam().name);
  // Only a case with bytes gets a file on disk.
  if (!GetParam().bytes.isEmpty()) {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().bytes);
  }
  prompt.boxes.clear();
  chooser.answers = {target};
  // Don't Save gives up the edits first; the reader's refusal comes only after that.
  prompt.picks = {FileCommands::DiscardAnswer};
  files.Open1Click();   // edits given up, then the reader refuses
  // The unsaved question, then the refusal.
  ASSERT_EQ(prompt.boxes.size(), 2u);
  // The standard message, a new line, then the path, ": " and the reader's reason.
  EXPECT_EQ(prompt.boxes[1].text, GetParam().message + ("\n" + target) + ": " + GetParam().reason);
  EXPECT_EQ(prompt.boxes[1].title, "Warning");
  // The refused read replaces nothing: the profile, its macro and the modified mark all stay.
  EXPECT_EQ(state.Profile.Profile, before);
  EXPECT_EQ(state.Profile.Library.Count(), 1u);
  EXPECT_EQ(Caption(), Prefix + "kept.V72*");
  EXPECT_EQ(state.SaveFileName, path("kept.V72").toStdU16String());
}

// The fourth case is a text profile naming key 16, where only keys 1 to 15 are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilesRefuseOpen,
    ::testing::Values(RefusedOpen{"missing.V72", {}, "File open for read failed", "No such file or directory"},
                      RefusedOpen{"notes.V72", QByteArray("hello, this is not a profile"), "Unsupported file",
                                  "it does not begin with \".V72\""},
                      RefusedOpen{"lower.V72", fixture::ProfileBytes().byte(2, 'v').qbytes(), "Unsupported file",
                                  "it does not begin with \".V72\""},
                      RefusedOpen{"key16.v72.yaml", QByteArray("veltrain712: 1\nmodes:\n  A:\n    16: default\n"),
                                  "Unsupported file",
                                  "line 4, column 5: expected a key number, 1 to 15, found the value \"16\""}),
    [](const auto& info) { return std::string(info.param.name).substr(0, std::string(info.param.name).find('.')); });

TEST_F(Files, ATextProfileOpensAndSaveKeepsItsKind) {
  // Key 1 of mode A is set to the macro Run; it is key index 0 in the profile.
  const QByteArray text = "veltrain712: 1\nmodes:\n  A:\n    1: {macro: Run}\nmacros:\n  - name: Run\n";
  QFile f(path("mine.yaml"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
  f.close();
  chooser.answers = {path("mine.yaml")};
  files.Open1Click();
  EXPECT_EQ(state.Profile.Profile.AssignCode[0], 10);
  EXPECT_EQ(state.Profile.Profile.Slot(0, 0).displayText, u"Run");
  ASSERT_EQ(state.Profile.Library.Count(), 1u);
  EXPECT_EQ(Caption(), Prefix + "mine.yaml");

  EditKey(1);
  EXPECT_TRUE(files.Save1Click());
  const QByteArray saved = ReadAll(path("mine.yaml"));
  // After the edit of key index 1 the text form writes key 2 as default and quotes the macro name.
  EXPECT_TRUE(saved.contains("\n    1: {macro: \"Run\"}\n    2: default\n")) << saved.toStdString();

  // Save As: a text profile's name keeps the text kind, any other name gives a .V72.
  chooser.answers = {path("copy.v72.json")};
  // A name that keeps a text kind, here JSON, is written in that kind.
  EXPECT_TRUE(files.SaveAs1Click());
  // JSON by its name: a JSON reader's file, its schema a member.
  const QByteArray json = ReadAll(path("copy.v72.json"));
  EXPECT_TRUE(json.startsWith("{\n  \"$schema\": ") && json.contains("\"veltrain712\": 1,")) << json.toStdString();
  EXPECT_TRUE(json.contains("\"1\": {\"macro\": \"Run\"}")) << json.toStdString();
  // Any other name becomes a binary profile with ".V72" added.
  chooser.answers = {path("bin")};
  EXPECT_TRUE(files.SaveAs1Click());
  // The binary header is ".V72" in UTF-16 little-endian, two bytes per letter.
  EXPECT_EQ(ReadAll(path("bin.V72")).left(8), QByteArray(".\0V\x00" "7\0" "2\0", 8));
  EXPECT_TRUE(files.Save1Click());
  // Save now goes to bin.V72: a profile of 24698 bytes plus the one macro's 546.
  EXPECT_EQ(ReadAll(path("bin.V72")).size(), 24698 + 546);
}

TEST_F(Files, SaveAfterNewAsksForAName) {
  chooser.answers = {path("keys")};
  EXPECT_TRUE(files.Save1Click());
  // With no file yet, Save opened the dialog exactly once.
  EXPECT_EQ(chooser.saved.size(), 1u);
  EXPECT_TRUE(QFile::exists(path("keys.V72")));
  // The initial profile has no macros: exactly the 24698-byte base.
  EXPECT_EQ(ReadAll(path("keys.V72")).size(), 24698);
  EXPECT_EQ(Caption(), Prefix + "keys.V72");
}

// The match is case-sensitive: "keys.v72" is not exactly ".V72" and gets "keys.v72.V72".
TEST_F(Files, SaveAsAddsTheExtensionOnlyWhenItIsNotExactlyV72) {
  const std::pair<const char*, const char*> cases[] = {
      {"keys", "keys.V72"}, {"keys.V72", "keys.V72"}, {"keys.v72", "keys.v72.V72"}};
  for (auto [given, written] : cases) {
    // The folder is emptied each round so the previous round's file does not bring the replace
    // question.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    chooser.answers = {path(given)};
    EXPECT_TRUE(files.SaveAs1Click()) << given;
    EXPECT_TRUE(QFile::exists(path(written))) << given;
    EXPECT_EQ(state.SaveFileName, path(written).toStdU16String());
  }
}

TEST_F(Files, SaveAsOntoAnExistingFileReplaceOverwritesWithABeep) {
  ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(path("old.V72")));
  EditKey(0);
  chooser.answers = {path("old.V72")};
  // Replace is picked over the default, which is to choose another name.
  prompt.picks = {FileCommands::ReplaceAnswer};
  EXPECT_TRUE(files.SaveAs1Click());
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text,
            "A file with the name your specified already exists. Specify a different file name.");
  ASSERT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(prompt.asked[0].answers, QStringList({"Choose &another name", "&Replace", "Cancel"}));
  EXPECT_EQ(prompt.asked[0].defaultAnswer, FileCommands::AnotherNameAnswer);
  EXPECT_EQ(prompt.asked[0].escapeAnswer, FileCommands::CancelSaveAnswer);
  // The question comes with one beep.
  EXPECT_EQ(prompt.beeps, 1);
  EXPECT_EQ(ReadAll(path("old.V72")).size(), 24698);   // the one macro is gone: overwritten
  EXPECT_EQ(Caption(), Prefix + "old.V72");
}

TEST_F(Files, SaveAsOntoAnExistingFileCancelWritesNothingAndAsksNothingMore) {
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(path("mine.V72")));
  ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(path("theirs.V72")));
  chooser.answers = {path("mine.V72")};
  files.Open1Click();
  EditKey(0);
  const QByteArray theirs = ReadAll(path("theirs.V72"));

  chooser.answers = {path("theirs.V72")};
  prompt.picks = {FileCommands::CancelSaveAnswer};
  EXPECT_FALSE(files.SaveAs1Click());
  // Cancel ends Save As; the dialog is not shown again.
  EXPECT_EQ(chooser.saved.size(), 1u);   // the dialog did not come again
  EXPECT_EQ(ReadAll(path("theirs.V72")), theirs);
  EXPECT_EQ(prompt.beeps, 0);
  // A cancelled Save As leaves both file names and the mark as they were.
  EXPECT_EQ(state.SaveFileName, path("mine.V72").toStdU16String());
  EXPECT_EQ(state.Profile.ProfileFileName, path("mine.V72").toStdU16String());
  EXPECT_EQ(Caption(), Prefix + "mine.V72*");
}

TEST_F(Files, SaveAsOntoAnExistingFileAnotherNameAsksAgainAndNeverTargetsTheRefusedFile) {
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(path("mine.V72")));
  ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(path("theirs.V72")));
  chooser.answers = {path("mine.V72")};
  files.Open1Click();
  EditKey(0);

  // Another name for theirs.V72, then the dialog comes again and is cancelled.
  chooser.answers = {path("theirs.V72")};
  prompt.picks = {FileCommands::AnotherNameAnswer};
  EXPECT_FALSE(files.SaveAs1Click());
  // Another Name brings the dialog back, which here gets no answer and so is cancelled.
  ASSERT_EQ(chooser.saved.size(), 2u);
  EXPECT_EQ(chooser.saved[1], path("theirs.V72"));
  // The refused file keeps its one macro: 24698 + 546 bytes.
  EXPECT_EQ(ReadAll(path("theirs.V72")).size(), 24698 + 546);
  EXPECT_EQ(Caption(), Prefix + "mine.V72*");

  // Save still writes the file that was open, not the refused one.
  EXPECT_TRUE(files.Save1Click());
  EXPECT_EQ(ReadAll(path("theirs.V72")).size(), 24698 + 546);
  EXPECT_EQ(state.Profile.ProfileFileName, path("mine.V72").toStdU16String());

  // Another name, then that name: written there.
  EditKey(1);
  // The first dialog's answer is refused again, then the second dialog gets "third".
  chooser.answers = {path("theirs.V72"), path("third")};
  prompt.picks = {FileCommands::AnotherNameAnswer};
  EXPECT_TRUE(files.SaveAs1Click());
  EXPECT_TRUE(QFile::exists(path("third.V72")));
  EXPECT_EQ(Caption(), Prefix + "third.V72");
}

TEST_F(Files, FailedSaveInAReadOnlyFolderKeepsTheOldFileTheMarkAndTheQuestion) {
  QDir(dir.path()).mkdir("ro");
  const QString target = path("ro/p.V72");
  ASSERT_TRUE(fixture::ProfileBytes(1).writeTo(target));
  chooser.answers = {target};
  files.Open1Click();
  const QByteArray old = ReadAll(target);
  // Owner may read and enter but not write, so no new file can be made there.
  QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Root writes past permissions; the immutable flag stops root too, where the file system has it.
  const bool immutable = ::geteuid() == 0 && SetImmutable(path("ro"), true);
  // If a file can still be made here, neither way worked and the test cannot run.
  if (QFile f(path("ro/probe")); f.open(QIODevice::WriteOnly)) {
    QFile::remove(path("ro/probe"));
    GTEST_SKIP() << "no way to make a folder read-only for this user here";
  }

  EditKey(0);
  prompt.boxes.clear();
  EXPECT_FALSE(files.Save1Click());
  // Write access is given back so the temporary folder can be removed at the end.
  if (immutable) SetImmutable(path("ro"), false);
  QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  // The standard line, then the file and the system's reason.
  const QStringList lines = prompt.boxes[0].text.split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "File open for write failed");
  // The folder is what refused, and the reason says so.
  const QString folder = target + ": the folder " + path("ro") + " cannot take a new file: ";
  // Modes refuse with EACCES, the immutable flag with EPERM; either text is accepted.
  EXPECT_TRUE(lines[1] == folder + "Permission denied" || lines[1] == folder + "Operation not permitted")
      << lines[1].toStdString();
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(Caption(), Prefix + "p.V72*");
  EXPECT_EQ(state.Profile.ModifiedLevel, KeyChangedLevel);
  prompt.answers = {false};
  // The profile is still modified, so the close question comes and "No" keeps the window.
  EXPECT_FALSE(files.FormCloseQuery());
}

TEST_F(Files, SaveAsIntoAFolderNobodyCanWriteKeepsTheFileThatWasOpen) {
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(path("a.V72")));
  chooser.answers = {path("a.V72")};
  files.Open1Click();
  EditKey(0);
  // Chosen as a path no user can write, root included, so the write fails for everyone.
  chooser.answers = {"/proc/keys"};   // not writable, not even for root
  EXPECT_FALSE(files.SaveAs1Click());
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("File open for write failed\n/proc/keys")) << prompt.boxes[0].text.toStdString();
  EXPECT_EQ(state.SaveFileName, path("a.V72").toStdU16String());
  EXPECT_EQ(Caption(), Prefix + "a.V72*");
}

TEST_F(Files, FailedSaveAsOnAFullDiskKeepsThePreviousFileAsTarget) {
  ASSERT_TRUE(fixture::ProfileBytes().writeTo(path("a.V72")));
  chooser.answers = {path("a.V72")};
  files.Open1Click();
  EditKey(0);

  // The file-size limit stands in for a full disk: every write past it fails.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // 4096 bytes is far below the 24698 a profile needs, so the write of the new file fails.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  chooser.answers = {path("b")};
  const bool ok = files.SaveAs1Click();
  // The limit is restored before any check, so a failed check cannot leave it in place.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_FALSE(ok);
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().text, "File open for write failed\n" + path("b.V72") + ": File too large");
  EXPECT_FALSE(QFile::exists(path("b.V72")));
  EXPECT_EQ(state.SaveFileName, path("a.V72").toStdU16String());
  EXPECT_EQ(Caption(), Prefix + "a.V72*");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.V72"}));   // no temporary left
}

// A pack words the standard failures; a specific reason still reaches the user as it is.
TEST_F(Files, APackWordsTheStandardFailureButNotASpecificReason) {
  state.Language.LanguageLoaded = true;
  // The pack's text for the standard write failure replaces the first line only.
  state.Language.MessageTexts[static_cast<std::size_t>(MessageSlotOf(50))] = u"Schreiben fehlgeschlagen";

  chooser.answers = {dir.filePath("missing/folder/a")};
  EXPECT_FALSE(files.SaveAs1Click());
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().text,
            "Schreiben fehlgeschlagen\n" + dir.filePath("missing/folder/a.V72") + ": No such file or directory");

  // 0x10000 is 65536, one more than a 16-bit code can hold, so the save is refused before any file
  // is made.
  state.Profile.Profile.AssignCode[0] = 0x10000;   // a code the file's 16 bits cannot hold
  chooser.answers = {path("b")};
  EXPECT_FALSE(files.SaveAs1Click());
  EXPECT_TRUE(prompt.boxes.back().text.contains("more than a profile file can name")) << prompt.boxes.back().text.toStdString();
  EXPECT_FALSE(QFile::exists(path("b.V72")));
}

TEST_F(Files, CommandLineOpensOnlyTheLastArgument) {
  ASSERT_TRUE(fixture::ProfileBytes().displayText(0, u"A").writeTo(path("a.V72")));
  ASSERT_TRUE(fixture::ProfileBytes().displayText(0, u"B").writeTo(path("with space.V72")));
  // The first entry is the program's own name and is never opened.
  files.OpenProfileFromCommandLine({"KeyCfgTool", path("a.V72"), path("with space.V72")});
  EXPECT_EQ(state.Profile.Profile.Slot(0, 0).displayText, u"B");
  EXPECT_EQ(Caption(), Prefix + "with space.V72");
  EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(Files, CommandLineAcceptsAFileUrl) {
  ASSERT_TRUE(fixture::ProfileBytes().displayText(0, u"U").writeTo(path("u.V72")));
  files.OpenProfileFromCommandLine({"KeyCfgTool", QUrl::fromLocalFile(path("u.V72")).toString()});
  EXPECT_EQ(state.Profile.Profile.Slot(0, 0).displayText, u"U");
}

// Both forms of a local file URL, with percent-encoded bytes that are not UTF-8, open the file
// that has exactly those bytes as its name.
TEST_F(Files, CommandLineTakesEveryLocalFileUrlForm) {
  const QByteArray folder = QFile::encodeName(dir.path());
  ASSERT_TRUE(fixture::writeRaw(folder + "/lat\xe9in.V72", fixture::ProfileBytes().displayText(0, u"L").qbytes()));
  ASSERT_TRUE(fixture::ProfileBytes().displayText(0, u"S").writeTo(path("a b.V72")));
  struct Case {
    QByteArray url;
    std::u16string text;
  };
  // Both hex cases, an explicit "localhost" host, an empty host, and "file:" without slashes all
  // name the same files.
  const Case cases[] = {{"file://localhost" + folder + "/lat%E9in.V72", u"L"},
                        {"file://" + folder + "/lat%e9in.V72", u"L"},
                        {"file://localhost" + folder + "/a%20b.V72", u"S"},
                        {"file:" + folder + "/a%20b.V72", u"S"}};
  for (const Case& c : cases) {
    state.Profile.Profile = KeyProfile{};
    files.OpenProfileFromCommandLine({"KeyCfgTool", QString::fromLatin1(c.url)});
    EXPECT_EQ(state.Profile.Profile.Slot(0, 0).displayText, c.text) << c.url.constData();
    EXPECT_TRUE(prompt.boxes.empty()) << c.url.constData() << " " << prompt.boxes[0].text.toStdString();
  }
  // The entries are removed by their raw bytes, as they were made.
  fixture::removeRawEntries(folder);
}

// A name that is not UTF-8, as main hands it over: opened, shown readably, saved back to the
// same file (never to a U+FFFD twin).
TEST_F(Files, ANameThatIsNotUtf8OpensAndSavesBackToTheSameFile) {
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray name = folder + "/lat\xe9in.V72";
  ASSERT_TRUE(fixture::writeRaw(name, fixture::ProfileBytes().displayText(0, u"L").qbytes()));
  // The name goes in as main gives it, from the raw bytes.
  files.OpenProfileFromCommandLine({"KeyCfgTool", PathFromBytes(name)});
  ASSERT_TRUE(prompt.boxes.empty()) << prompt.boxes[0].text.toStdString();
  EXPECT_EQ(state.Profile.Profile.Slot(0, 0).displayText, u"L");
  // The caption shows U+FFFD in place of the byte that is not UTF-8.
  EXPECT_EQ(Caption(), Prefix + QString::fromUtf8("lat\xef\xbf\xbdin.V72"));
  EditKey(0);
  const std::u16string edited = state.Profile.Profile.Slot(0, 0).displayText;
  ASSERT_NE(edited, u"L");
  ASSERT_TRUE(files.Save1Click());
  EXPECT_TRUE(prompt.boxes.empty());
  EXPECT_NE(fixture::readRaw(name), fixture::ProfileBytes().displayText(0, u"L").qbytes());
  // The save went back to the same raw name: the folder still holds only that one entry.
  EXPECT_EQ(fixture::rawEntries(folder), std::vector<QByteArray>{"lat\xe9in.V72"});
  // And through Open, as the chooser answers.
  chooser.answers = {PathFromBytes(name)};
  files.Open1Click();
  EXPECT_TRUE(prompt.boxes.empty());
  EXPECT_EQ(state.Profile.Profile.Slot(0, 0).displayText, edited);

  // Save As onto that name asks before it replaces it, as for any other name.
  const QByteArray before = fixture::readRaw(name);
  EditKey(1);
  chooser.answers = {PathFromBytes(name)};
  // Cancel at the replace question leaves the file's bytes untouched.
  prompt.picks = {FileCommands::CancelSaveAnswer};
  EXPECT_FALSE(files.SaveAs1Click());
  EXPECT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(fixture::readRaw(name), before);
  fixture::removeRawEntries(folder);
}

// The pack's line, then ours: which file and why.
TEST_F(Files, ReadFailuresNameTheFileAndTheReason) {
  state.Language.LanguageLoaded = true;
  // Slot 51 is the standard read failure; the pack's text replaces only the first line of the box.
  state.Language.MessageTexts[static_cast<std::size_t>(MessageSlotOf(51))] = u"Lesen fehlgeschlagen";
  // A folder with a profile's name, so the read fails with "Is a directory".
  QDir(dir.path()).mkdir("folder.V72");
  files.OpenProfileFromCommandLine({"KeyCfgTool", path("missing.V72")});
  files.OpenProfileFromCommandLine({"KeyCfgTool", path("folder.V72")});
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[0].text, "Lesen fehlgeschlagen\n" + path("missing.V72") + ": No such file or directory");
  EXPECT_EQ(prompt.boxes[1].text, "Lesen fehlgeschlagen\n" + path("folder.V72") + ": Is a directory");
}

TEST_F(Files, CommandLineWithoutAFileChangesNothing) {
  // Only the program's name: nothing is opened and the window is not rebuilt.
  files.OpenProfileFromCommandLine({"KeyCfgTool"});
  EXPECT_EQ(state.Profile.Profile, KeyProfile{});
  EXPECT_EQ(window.rebuilds, 0);
}

TEST_F(Files, CommandLineBadFileGivesTheMessageAndAFreshProfile) {
  // The first byte is changed, so the header check refuses the file.
  ASSERT_TRUE(fixture::ProfileBytes().byte(0, 'x').writeTo(path("bad.V72")));
  files.OpenProfileFromCommandLine({"KeyCfgTool", path("bad.V72")});
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "Unsupported file\n" + path("bad.V72") + ": it does not begin with \".V72\"");
  // On the command line a refused file leaves a fresh profile with no file, unlike Open, which
  // keeps the open one.
  EXPECT_EQ(state.Profile.Profile, KeyProfile{});
  EXPECT_EQ(Caption(), Prefix);
  EXPECT_TRUE(state.SaveFileName.empty());
}

}  // namespace

// Save (either kind) of another user's file that the user may write: the profile is saved,
// and a box names what the new file could not keep.
TEST_F(Files, SaveSaysWhatTheReplacedFileCouldNotKeepForBothKinds) {
  // Only root can plant a file owned by root that an ordinary user may write.
  if (!unprivileged::IsRoot()) GTEST_SKIP() << "needs root to plant another user's file";
  ASSERT_TRUE(unprivileged::GiveToUser(dir.path()));
  for (const char* name : {"shared.V72", "shared.v72.yaml"}) {
    SCOPED_TRACE(name);
    const QString target = path(name);
    ASSERT_TRUE(fixture::writeRaw(QFile::encodeName(target), "placeholder"));
    // 02666 is set-group-ID plus read and write for everyone; the file stays root's, so the saved
    // copy cannot keep its owner's group or that bit.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 02666), 0);   // root's, root's group
    prompt.boxes.clear();
    chooser.answers = {target};
    prompt.picks = {FileCommands::ReplaceAnswer};
    {
      unprivileged::Scope user;
      ASSERT_TRUE(user.ok());
      // Save As onto it with Replace, acting as the ordinary user.
      EXPECT_TRUE(files.SaveAs1Click());
    }
    ASSERT_FALSE(prompt.boxes.empty());
    EXPECT_EQ(prompt.boxes.back().text,
              target + "\nThe file was saved, but not all it had could be kept: its group (it now belongs to your "
                       "group); its set-user-ID, set-group-ID or sticky bit.");
    // The profile replaced the file's bytes even though some of its attributes could not be kept.
    EXPECT_NE(ReadAll(target), "placeholder");
  }
}
