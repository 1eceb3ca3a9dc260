#pragma once
// New, Open, Save, Save As, the close question and the profile named on the command line:
// the profile as a whole. No widgets; the main window runs these and shows the caption after.

#include <QString>
#include <QStringList>

#include "profile/ProfileFile.h"
#include "profiletext/AnyProfileFile.h"

class QWidget;

namespace v72 {

struct KeyCfgState;
class FileChooser;
class MainWindowService;
class Prompt;

// The file-exists question (Yes means "choose another name") in the pack's language when we
// have it, else in English.
QString FileExistsText(const KeyCfgState& state);

// The close question's text and the reader's and writer's messages, with the pack's title.
class KeyCfgReporter : public ProfileReporter {
 public:
  KeyCfgReporter(const KeyCfgState& state, Prompt& prompt, QWidget* owner = nullptr)
      : state_(state), prompt_(prompt), owner_(owner) {}
  void ReportProfileFailure(ProfileFailure failure, const QString& text) override;
  ProfileReasonWords ReasonWords() const override;
  // The pack's line when it has one, then ours: the file and the reason.
  void ReportFileFailure(ProfileFailure failure, const QString& text, const QString& path,
                         const QString& reason) override;
  void ReportSaveNote(const QString& path, const QString& note) override;

 private:
  const KeyCfgState& state_;
  Prompt& prompt_;
  QWidget* owner_;
};

class FileCommands {
 public:
  // The answers of the unsaved-changes question and of the file-exists question, in the
  // order they are offered.
  enum UnsavedAnswer { SaveAnswer, DiscardAnswer, KeepEditingAnswer };
  enum ExistsAnswer { AnotherNameAnswer, ReplaceAnswer, CancelSaveAnswer };

  FileCommands(KeyCfgState& state, MainWindowService& window, Prompt& prompt, FileChooser& chooser,
               QWidget* owner = nullptr);

  // What the profile is given up for: the question says it.
  enum class DiscardFor { New, Open, LastSent, Close };

  // True when nothing unsaved is at stake, or the user saved it (Save, or Save As for a
  // profile without a file) or chose to give it up.
  bool ConfirmDiscard(DiscardFor reason);

  void New1Click();
  void Open1Click();
  // Opens `path` as Open does once a file is chosen (a file dropped on the window).
  void OpenPath(const QString& path);
  // True when the profile was written.
  bool Save1Click();
  bool SaveAs1Click();
  // Exit and the window's close query: true when the window may close.
  bool Exit1Click();
  bool FormCloseQuery();

  // The command line, program first: the last argument (a path or a file: URL) is opened.
  // Nothing happens with fewer than two. A file that cannot be read gives a fresh profile.
  void OpenProfileFromCommandLine(const QStringList& commandLine);

 private:
  void ResetProfile();
  bool WriteTo(const QString& path, ProfileKind kind);

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
  FileChooser& chooser_;
  QWidget* owner_;
  KeyCfgReporter reporter_;
};

}  // namespace v72
