#include "keycfg/FileCommands.h"

#include <optional>
#include <utility>

#include "keycfg/FileChooser.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/MainCaption.h"
#include "platform/LocalPath.h"
#include "keycfg/MainWindowService.h"
#include "keycfg/ProfileHistory.h"
#include "platform/Prompt.h"

namespace v72 {

namespace {

constexpr int WarningTitle = 53;
constexpr int NormalTextNumber = 49;

int TextNumberOf(ProfileFailure failure) {
  switch (failure) {
    case ProfileFailure::OpenForWrite: return 50;
    case ProfileFailure::OpenForRead: return 51;
    case ProfileFailure::Unsupported: return 52;
  }
  return 52;
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

QString FileExistsText(const KeyCfgState& state) {
  // The system's own wording stood here; these are ours for the packs we ship.
  if (state.Language.LanguageLoaded) {
    std::u16string id;
    LookupText(state.Language, LanguageIdNumber, id);
    switch (ParseLanguageId(id)) {
      case 1031:
        return QStringLiteral("Eine Datei mit dem angegebenen Namen existiert bereits. Geben Sie einen anderen Dateinamen an.");
      case 1036:
        return QStringLiteral("Un fichier portant le nom spécifié existe déjà. Indiquez un autre nom de fichier.");
      case 1041:
        return QStringLiteral("指定された名前のファイルは既に存在します。別のファイル名を指定してください。");
      default: break;
    }
  }
  return QStringLiteral("A file with the name your specified already exists. Specify a different file name.");
}

void KeyCfgReporter::ReportProfileFailure(ProfileFailure failure, const QString& text) {
  // The pack words the standard failures; a specific reason (a key code that does not fit)
  // is shown as the reader or writer gave it.
  const bool standard = text == ProfileFailureText(failure, ProfileProgram::KeyCfgTool);
  const std::u16string pack = standard ? state_.Text(TextNumberOf(failure)) : std::u16string();
  prompt_.Message(owner_, state_.QText(WarningTitle), pack.empty() ? text : Q(pack));
}

ProfileReasonWords KeyCfgReporter::ReasonWords() const {
  return {state_.QText(ReasonEndsAfterText), state_.QText(ReasonNotV72Text), state_.QText(ReasonNotRegularText),
          state_.QText(ReasonTooManyMacrosText), state_.QText(CodeBeyondFileText), state_.QText(MacroNumberText),
          state_.QText(CodeNumberText),
          {state_.QText(SaveLossLeadText), state_.QText(SaveLossGroupText), state_.QText(SaveLossSpecialBitsText),
           state_.QText(SaveLossAclText), state_.QText(SaveLossAttributesText),
           state_.QText(SaveNotFlushedText)}};
}

void KeyCfgReporter::ReportFileFailure(ProfileFailure failure, const QString& text, const QString& path,
                                       const QString& reason) {
  const std::u16string pack = state_.Text(TextNumberOf(failure));
  prompt_.Message(owner_, state_.QText(WarningTitle), FileFailureText(pack.empty() ? text : Q(pack), path, reason));
}

void KeyCfgReporter::ReportSaveNote(const QString& path, const QString& note) {
  prompt_.Message(owner_, state_.QText(WarningTitle), DisplayPath(path) + u'\n' + note);
}

FileCommands::FileCommands(KeyCfgState& state, MainWindowService& window, Prompt& prompt, FileChooser& chooser,
                           QWidget* owner)
    : state_(state), window_(window), prompt_(prompt), chooser_(chooser), owner_(owner), reporter_(state, prompt, owner) {}

bool FileCommands::ConfirmDiscard(DiscardFor reason) {
  if (!state_.Profile.IsModified()) return true;
  // The question names what its answers answer: which profile, and what comes after.
  const int question = reason == DiscardFor::New        ? SaveBeforeNewText
                       : reason == DiscardFor::Open     ? SaveBeforeOpenText
                       : reason == DiscardFor::LastSent ? SaveBeforeLastSentText
                                                        : SaveBeforeCloseText;
  // Enter saves and Escape stays: only an explicit answer throws the edits away.
  const int answer = prompt_.Ask(owner_, state_.QText(WarningTitle), state_.QText(question).arg(ProfileName(state_)),
                                 {state_.QText(SaveAnswerText), state_.QText(DontSaveAnswerText),
                                  state_.QText(CancelAnswerText)},
                                 SaveAnswer, KeepEditingAnswer);
  if (answer == SaveAnswer) return Save1Click();
  return answer == DiscardAnswer;
}

void FileCommands::ResetProfile() {
  state_.Profile.Reset(state_.Text(NormalTextNumber));
  ForgetSteps(state_);
  state_.UntitledName.clear();
  window_.RefreshKeyLabels();
  state_.OpenFileName.clear();
  state_.SaveFileName.clear();
  window_.RebuildMacroMenu();
}

void FileCommands::New1Click() {
  if (!ConfirmDiscard(DiscardFor::New)) return;
  ResetProfile();
}

void FileCommands::Open1Click() {
  if (!ConfirmDiscard(DiscardFor::Open)) return;
  const std::optional<QString> chosen = chooser_.ChooseOpenFile(Q(state_.OpenFileName));
  if (!chosen || chosen->isEmpty()) return;
  OpenPath(*chosen);
}

void FileCommands::OpenPath(const QString& path) {
  const QString* chosen = &path;
  state_.OpenFileName = chosen->toStdU16String();

  // The reader takes a file as a whole or not at all; a refused file leaves the open profile
  // as it was, caption and mark included.
  KeyProfile profile = state_.Profile.Profile;
  MacroLibrary library;
  ProfileKind kind = ProfileKind::V72;
  if (!ReadAnyProfileFile(*chosen, profile, &library, ProfileProgram::KeyCfgTool, reporter_, &kind)) return;

  ProfileState& p = state_.Profile;
  p.Profile = std::move(profile);
  p.Library = std::move(library);
  p.ModifiedLevel = NotModified;
  p.ModifiedMarkShown = false;
  p.ProfileFileName = chosen->toStdU16String();
  state_.SaveFileName = p.ProfileFileName;
  state_.SaveKind = kind;
  ForgetSteps(state_);
  window_.RebuildMacroMenu();
  window_.RefreshKeyLabels();
}

bool FileCommands::WriteTo(const QString& path, ProfileKind kind) {
  ProfileState& p = state_.Profile;
  if (!WriteAnyProfileFile(path, kind, p.Profile, p.Library, reporter_)) return false;
  p.ProfileFileName = path.toStdU16String();
  state_.SaveFileName = p.ProfileFileName;
  state_.SaveKind = kind;
  p.ModifiedLevel = NotModified;
  p.ModifiedMarkShown = false;
  // Undoing back to here removes the mark again.
  MarkSaved(state_);
  return true;
}

bool FileCommands::Save1Click() {
  if (state_.SaveFileName.empty()) return SaveAs1Click();
  // Writes whenever chosen, modified or not. A failed write keeps the mark and the level.
  return WriteTo(Q(state_.SaveFileName), state_.SaveKind);
}

bool FileCommands::SaveAs1Click() {
  QString start = Q(state_.SaveFileName);
  for (;;) {
    const std::optional<QString> chosen = chooser_.ChooseSaveFile(start);
    if (!chosen || chosen->isEmpty()) return false;
    QString path = *chosen;
    const ProfileKind kind = KindOfName(path);
    if (kind == ProfileKind::V72 && !path.endsWith(QStringLiteral(".V72"))) path += QStringLiteral(".V72");
    if (!PathExists(path)) return WriteTo(path, kind);
    // "Choose another name": the dialog comes again, and the refused name never becomes the
    // file that Save writes. Escape and the box's close write nothing and ask nothing more.
    const int answer = prompt_.Ask(owner_, state_.QText(WarningTitle), FileExistsText(state_),
                                   {state_.QText(AnotherNameAnswerText), state_.QText(ReplaceAnswerText),
                                    state_.QText(CancelAnswerText)},
                                   AnotherNameAnswer, CancelSaveAnswer);
    if (answer == AnotherNameAnswer) {
      start = path;
      continue;
    }
    if (answer != ReplaceAnswer) return false;
    const bool written = WriteTo(path, kind);
    prompt_.Beep();
    return written;
  }
}

bool FileCommands::Exit1Click() {
  if (!ConfirmDiscard(DiscardFor::Close)) return false;
  state_.Profile.ModifiedLevel = NotModified;
  return true;
}

bool FileCommands::FormCloseQuery() {
  if (!ConfirmDiscard(DiscardFor::Close)) return false;
  state_.Profile.ModifiedLevel = NotModified;
  state_.Profile.ModifiedMarkShown = false;
  return true;
}

void FileCommands::OpenProfileFromCommandLine(const QStringList& commandLine) {
  if (commandLine.size() < 2) return;
  // A desktop entry may hand over a URL (file:///p or file://localhost/p); main has decoded
  // argv already, byte for byte, and decoding again changes nothing.
  const QString path = PathFromArgument(PathBytes(commandLine.last()));
  ProfileState& p = state_.Profile;
  p.ProfileFileName = path.toStdU16String();
  p.ModifiedLevel = NotModified;
  p.ModifiedMarkShown = false;
  state_.OpenFileName = p.ProfileFileName;
  state_.SaveFileName = p.ProfileFileName;
  p.Library.Clear();
  state_.SaveKind = ProfileKind::V72;
  if (ReadAnyProfileFile(path, p.Profile, &p.Library, ProfileProgram::KeyCfgTool, reporter_, &state_.SaveKind)) {
    ForgetSteps(state_);
    window_.RebuildMacroMenu();
    window_.RefreshKeyLabels();
  } else {
    ResetProfile();
  }
}

}  // namespace v72
