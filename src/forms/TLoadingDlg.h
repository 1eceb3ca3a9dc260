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

  // Escape.
  void reject() override;

  QProgressBar* bsSkinGauge1;
  QListWidget* ListBox1;
  QLabel* TargetLabel;
  SkinData bsSkinData_LoadingWnd;

 protected:
  // The window's close and Escape (reject) end the dialog early: the download stops.
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  void FormCloseQuery();
  QString BoxTitle() const;

  const LanguageState& language_;
  Prompt& prompt_;
  std::unique_ptr<DownloadSession> session_;
};

}  // namespace v72
