#pragma once
// KeyCfgTool's Loading dialog: a gauge while mode 0 of the profile goes into the keypad; it
// closes itself at the end, and the end is said through the prompt.

#include <memory>

#include <QDialog>

#include "download/DownloadSession.h"
#include "profile/KeyProfile.h"
#include "platform/SkinData.h"

class QLabel;
class QListWidget;
class QProgressBar;

namespace v72 {

class Prompt;
struct LanguageState;

class TLoadingDlg : public QDialog {
  Q_OBJECT

 public:
  // Downloads through libpadlink, the transfer library KeyCfgTool links.
  TLoadingDlg(const LanguageState& language, Prompt& prompt, QWidget* parent = nullptr);
  // Through another transfer library (tests).
  TLoadingDlg(const LanguageState& language, Prompt& prompt, const TransferFunctions& transfer,
              QWidget* parent = nullptr);
  ~TLoadingDlg() override;

  // Downloads mode 0 of `profile` modally; says the end (success, lost reports, simulated
  // target named as simulated) through `prompt`. True when every report was delivered.
  bool RunDownload(const KeyProfile& profile);

  DownloadSession& Session() { return *session_; }

  QProgressBar* bsSkinGauge1;
  QListWidget* ListBox1;
  QLabel* TargetLabel;
  SkinData bsSkinData_LoadingWnd;

  // Escape: asks before it stops a running download.
  void reject() override;

 protected:
  // The window's close and Escape (reject) end the dialog early, after asking while the
  // download runs: the download stops.
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  void FormCloseQuery();
  QString BoxTitle() const;
  // True when the user chose to stop the running download (nothing else stops it from the
  // keyboard or the window's close); the download goes on meanwhile.
  bool ConfirmStop();

  const LanguageState& language_;
  Prompt& prompt_;
  std::unique_ptr<DownloadSession> session_;
  bool asking_ = false;
};

}  // namespace v72
