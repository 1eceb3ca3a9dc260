/*
 * Links the download checks and the record of sent profiles to the window. ConfirmDownload runs
 * CheckDownload and asks whether to go on. KeepSentCopy stores a copy of what was sent.
 * OpenLastSent replaces the profile with the newest copy that can be read. Messages use the
 * state's language texts; WordedRecord gives the record these words before it keeps or reads.
 * OpenLastSent leaves the profile untouched until a copy is read and the caller's confirm agrees.
 * Only then does it clear the file names, the history and the mark.
 */
#include "keycfg/SentCommands.h"

#include "keycfg/ProfileHistory.h"

#include <QDateTime>

#include "download/DownloadChecks.h"
#include "keycfg/FileCommands.h"
#include "keycfg/KeyCfgState.h"
#include "platform/LocalPath.h"
#include "keycfg/MainWindowService.h"
#include "platform/Prompt.h"

namespace v72 {

namespace {
constexpr int WarningTitle = 53;
constexpr int MacroDisappearTextNumber = 41;
}  // namespace

bool ConfirmDownload(const KeyCfgState& state, Prompt& prompt, QWidget* owner) {
  DownloadCheckOptions options;
  // A key whose macro was deleted shows the pack's text for it, or the built-in one.
  options.disappearTexts = {state.Text(MacroDisappearTextNumber), std::u16string(MacroDisappearText)};
  options.macroCount = state.Profile.Library.Count();
  const std::vector<DownloadFinding> findings = CheckDownload(state.Profile.Profile, options);
  // Without findings the download goes on and no question is asked.
  if (findings.empty()) return true;
  // The words are given by position, so their order must follow FindingLineWords' fields.
  const FindingLineWords line{state.QText(FindingKeyEventText), state.QText(FindingKeyText),
                              state.QText(FindingStuckText),    state.QText(FindingDeletedText),
                              state.QText(FindingMissingText),  state.QText(FindingZeroText),
                              state.QText(FindingUnsendableText), state.QText(FindingPlayModeText),
                              state.QText(FindingLeftMouseText), state.QText(FindingMiddleMouseText),
                              state.QText(FindingRightMouseText), state.QText(CodeNumberText),
                              state.EditorWords()};
  const FindingsWords words{state.QText(FindingsOneText), state.QText(FindingsManyText), state.QText(FindingsMoreText),
                            state.QText(FindingsQuestionText), line};
  // Choose's answer decides whether the download goes on; Download anyway is offered first, Cancel
  // second.
  return prompt.Choose(owner, state.QText(WarningTitle), FindingsQuestion(findings, 12, state.Names(), words),
                       state.QText(DownloadAnywayAnswerText), state.QText(CancelAnswerText));
}

namespace {

// The record with the words of the program's language.
SentRecord WordedRecord(const KeyCfgState& state, const SentRecord& record, Prompt& prompt, QWidget* owner) {
  // The words are set on a copy, so the caller's record stays unworded.
  SentRecord worded = record;
  // Given by position as well; the order must follow the fields SetWords takes.
  worded.SetWords({state.QText(SentCopyNotKeptText), state.QText(SentCopyNotKeptInText),
                   state.QText(SentTooManyMacrosText), state.QText(SentFolderNotCreatedText),
                   state.QText(SentNotANoteText), state.QText(SentCopyMissingText), state.QText(ReasonNotRegularText),
                   state.QText(LargerThanText), KeyCfgReporter(state, prompt, owner).ReasonWords(),
                   state.QText(SentNotCompressedText), state.QText(SentGzipDamagedText),
                   state.QText(SentGzipEndsEarlyText), state.QText(SentGzipTooLargeText),
                   state.QText(SentGzipTrailingText)});
  return worded;
}

}  // namespace

void KeepSentCopy(const KeyCfgState& state, const QString& target, const SentRecord& record, Prompt& prompt,
                  QWidget* owner) {
  const ProfileState& p = state.Profile;
  QString message;
  // Keep reports failure through `message`, shown as a warning; the caller is not told. The time
  // is taken in UTC.
  if (!WordedRecord(state, record, prompt, owner)
           .Keep(p.Profile, p.Library, target, QString::fromStdU16String(p.ProfileFileName),
                 QDateTime::currentDateTimeUtc(), message))
    prompt.Message(owner, state.QText(WarningTitle), message);
}

namespace {

// The copies skipped on the way to the one opened, each with its name and why.
QString DamagedLines(const std::vector<DamagedSentCopy>& damaged) {
  QString lines;
  // Each skipped copy adds a line "path: reason" after a newline.
  for (const DamagedSentCopy& d : damaged)
    lines += QStringLiteral("\n") + DisplayPath(d.path) + QStringLiteral(": ") + d.reason;
  return lines;
}

}  // namespace

bool OpenLastSent(KeyCfgState& state, MainWindowService& window, const SentRecord& record, Prompt& prompt,
                  QWidget* owner, const std::function<bool()>& confirm) {
  std::vector<DamagedSentCopy> damaged;
  // ReadLast fills `damaged` with the newer copies it had to skip.
  std::optional<SentProfile> last = WordedRecord(state, record, prompt, owner).ReadLast(damaged);
  // A non-empty Unusable means the record itself cannot be used; its text goes into the message
  // and nothing changes.
  if (!record.Unusable().isEmpty()) {
    prompt.Message(owner, state.QText(WarningTitle),
                   state.QText(NoSentRecordText).arg(record.Unusable()));
    return false;
  }
  if (!last) {
    prompt.Message(owner, state.QText(WarningTitle),
                   state.QText(damaged.empty() ? NothingSentYetText : NoSentCopyReadText)
                           .arg(DisplayPath(record.Folder())) +
                       DamagedLines(damaged));
    return false;
  }
  // An empty confirm asks nothing; a false answer leaves the profile as it was.
  if (confirm && !confirm()) return false;

  ProfileState& p = state.Profile;
  // The profile and its library are replaced together, so the keys' macro codes match the library
  // they came with.
  p.Profile = std::move(last->profile);
  p.Library = std::move(last->library);
  p.ModifiedLevel = NotModified;
  p.ModifiedMarkShown = false;
  // Both file names are cleared; the caption then shows UntitledName.
  p.ProfileFileName.clear();
  state.SaveFileName.clear();
  // The old steps belong to the replaced profile; ForgetSteps drops them and makes the opened copy
  // the clean state.
  ForgetSteps(state);
  state.UntitledName =
      state.QText(LastSentNameText).arg(last->copy.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))).toStdU16String();
  // The key menu and the labels are rebuilt from the new library and profile.
  window.RebuildMacroMenu();
  window.RefreshKeyLabels();
  // Newer copies that could not be read are said, so the user knows this is an older one.
  if (!damaged.empty())
    prompt.Message(owner, state.QText(WarningTitle),
                   state.QText(OpenedOlderSentText)
                           .arg(last->copy.time.toLocalTime().toString(Qt::ISODate), last->copy.target) +
                       DamagedLines(damaged));
  // True even when the copy opened is older than the damaged ones.
  return true;
}

}  // namespace v72
