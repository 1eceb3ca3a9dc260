/*
 * Three steps around a download to the keypad: the profile is checked before it goes, a copy is
 * kept after it went, and that copy can be reopened as an unsaved profile. They share the warning
 * title text and report problems through the Prompt.
 */
#include "SentCommands.h"

#include <QDateTime>

#include "DownloadChecks.h"
#include "FileCommands.h"
#include "KeyCfgState.h"
#include "MainWindowService.h"
#include "Prompt.h"

namespace v72 {

namespace {
// Numbers of texts looked up through the state's language texts, not literal strings.
constexpr int WarningTitle = 53;
constexpr int MacroDisappearTextNumber = 41;
}  // namespace

bool ConfirmDownload(const KeyCfgState& state, Prompt& prompt, QWidget* owner) {
  DownloadCheckOptions options;
  // A key whose macro was deleted shows the pack's text for it, or the built-in one.
  options.disappearTexts = {state.Text(MacroDisappearTextNumber), std::u16string(MacroDisappearText)};
  options.macroCount = state.Profile.Library.Count();
  const std::vector<DownloadFinding> findings = CheckDownload(state.Profile.Profile, options);
  // With no findings the download goes ahead without a question; otherwise the prompt's two-button
  // answer is returned as the decision.
  if (findings.empty()) return true;
  return prompt.Choose(owner, state.QText(WarningTitle), FindingsQuestion(findings),
                       QString::fromLatin1(DownloadAnywayText), QString::fromLatin1(CancelDownloadText));
}

void KeepSentCopy(const KeyCfgState& state, const QString& target, const SentRecord& record, Prompt& prompt,
                  QWidget* owner) {
  const ProfileState& p = state.Profile;
  QString message;
  // A failed Keep is only reported: the download already happened, and nothing is returned to the
  // caller.
  if (!record.Keep(p.Profile, p.Library, target, QString::fromStdU16String(p.ProfileFileName),
                   QDateTime::currentDateTimeUtc(), message))
    prompt.Message(owner, state.QText(WarningTitle), message);
}

bool OpenLastSent(KeyCfgState& state, MainWindowService& window, const SentRecord& record, Prompt& prompt,
                  QWidget* owner) {
  const std::optional<SentCopy> last = record.Last();
  if (!last) {
    prompt.Message(owner, state.QText(WarningTitle),
                   QStringLiteral("Nothing has been sent to the keypad yet (the record is kept in %1).")
                       .arg(record.Folder()));
    return false;
  }
  KeyCfgReporter reporter(state, prompt, owner);
  // Read into local copies, so a failed read leaves the open profile and library as they were.
  KeyProfile profile = state.Profile.Profile;
  MacroLibrary library;
  if (!ReadProfileFile(last->profilePath, profile, &library, ProfileProgram::KeyCfgTool, reporter)) return false;

  ProfileState& p = state.Profile;
  p.Profile = std::move(profile);
  p.Library = std::move(library);
  // The reopened copy counts as unmodified, and with both file names cleared it is bound to no
  // file, the kept copy's path included.
  p.ModifiedLevel = NotModified;
  p.ModifiedMarkShown = false;
  p.ProfileFileName.clear();
  state.SaveFileName.clear();
  // The macro menu and key labels follow the replaced library and key assignments.
  window.RebuildMacroMenu();
  window.RefreshKeyLabels();
  return true;
}

}  // namespace v72
