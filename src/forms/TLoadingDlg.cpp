#include "forms/DialogScale.h"
#include "forms/TLoadingDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "download/LinkedTransfer.h"
#include "platform/DownloadProgressView.h"
#include "lang/FormLanguage.h"
#include "lang/Language.h"
#include "platform/Prompt.h"
#include "platform/SkinApply.h"
#include "platform/SkinPath.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {
constexpr int kWidth = 225;
constexpr int kHeight = 132;
constexpr int kBoxTitleText = 53;
}  // namespace

TLoadingDlg::TLoadingDlg(const LanguageState& language, Prompt& prompt, QWidget* parent)
    : TLoadingDlg(language, prompt, LinkedTransferFunctions(), parent) {}

TLoadingDlg::TLoadingDlg(const LanguageState& language, Prompt& prompt, const TransferFunctions& transfer,
                         QWidget* parent)
    : QDialog(parent), language_(language), prompt_(prompt), session_(std::make_unique<DownloadSession>(transfer)) {
  setObjectName(QStringLiteral("TLoadingDlg"));
  setWindowTitle(QStringLiteral("Loading"));
  // No border icons: the download ends it, or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  auto* progress = new DownloadProgressView(*this, DownloadReportCount);
  progress->Follow(*session_);
  bsSkinGauge1 = progress->Gauge();
  // The gauge holds the keyboard while the download runs, so a screen reader reads the progress
  // and Escape (the question whether to stop) reaches the dialog; no Tab stop besides.
  bsSkinGauge1->setFocusPolicy(Qt::StrongFocus);
  bsSkinGauge1->setAccessibleName(QStringLiteral("Loading"));
  TargetLabel = progress->Target();

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  progress->Column()->addWidget(ListBox1);

  // The completion action: the dialog closes itself, and the question whether to stop it,
  // asked meanwhile, goes: there is nothing left to stop.
  connect(session_.get(), &DownloadSession::Finished, this, [this](bool) {
    if (asking_)
      for (QMessageBox* box : findChildren<QMessageBox*>()) box->done(0);
    if (isVisible()) done(QDialog::Accepted);
  });

  FormCreate();
}

TLoadingDlg::~TLoadingDlg() = default;

void TLoadingDlg::FormCreate() {
  bsSkinData_LoadingWnd = SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini"));
  ApplySkin(this, bsSkinData_LoadingWnd);
  setFixedSize(kWidth, kHeight);
  ListBox1->hide();   // the download leaves it empty
  ApplyFormTexts(*this, "TLoadingDlg", language_);
  // The pack's face at the desktop's size, as the other dialogs; the gauge's column grows.
  const QFont shown = AtDesktopSize(font());
  ScaleLayout(*this, Growth(font(), shown));
  setFont(shown);
  setProperty(FollowsDesktopFontProperty, true);
  FitTexts(*this);
}

QString TLoadingDlg::BoxTitle() const { return QString::fromStdU16String(TextOrBuiltIn(language_, kBoxTitleText)); }

bool TLoadingDlg::RunDownload(const KeyProfile& profile) {
  // Each download registers anew: the keypad may have been plugged in since the last one.
  QString error;
  if (!session_->RegisterTransfer(error, this)) {
    prompt_.Message(parentWidget(), BoxTitle(), error);
    return false;
  }
  const auto text = [this](int number) { return QString::fromStdU16String(TextOrBuiltIn(language_, number)); };
  session_->SetWords({text(DownloadBusyText), text(DownloadStoppedText), text(DownloadLostText), text(DownloadWrittenText),
                      text(DownloadSimulatedText), text(TargetKeypadText), text(TargetSimulatedText),
                      text(TargetReportLogText), text(KeysNewText), text(KeyPartText), text(KeysOldText),
                      text(NoKeysText), text(LoadAgainText)});
  SetFittedText(TargetLabel, text(WritingToText).arg(session_->ShownTarget()));
  bsSkinGauge1->setValue(0);
  ListBox1->clear();
  if (!session_->StartDownload(profile)) {
    prompt_.Message(parentWidget(), BoxTitle(), session_->StartError());
    return false;
  }
  FormShow();
  if (session_->Running()) exec();
  // A close while it ran already stopped it; anything else left running stops here.
  FormCloseQuery();

  const bool succeeded = session_->Completed() && session_->Download.Succeeded();
  // Success is news, not a warning; a stopped or lossy download is a problem, and a stopped
  // one says what the keypad holds now.
  if (succeeded) {
    prompt_.Inform(parentWidget(), windowTitle(), session_->CompletionMessage());
  } else {
    const QString holdings = session_->StoppedHoldings();
    prompt_.Message(parentWidget(), BoxTitle(),
                    session_->CompletionMessage() + (holdings.isEmpty() ? QString() : u'\n' + holdings));
  }
  return succeeded;
}

void TLoadingDlg::FormShow() {
  bsSkinGauge1->setFocus(Qt::OtherFocusReason);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TLoadingDlg::FormCloseQuery() { session_->StopDownload(); }

bool TLoadingDlg::ConfirmStop() {
  if (!session_->Running()) return true;
  if (asking_) return false;
  asking_ = true;
  const auto text = [this](int number) { return QString::fromStdU16String(TextOrBuiltIn(language_, number)); };
  enum { ContinueAnswer, StopAnswer };
  // Enter, Escape and the box's close go on loading: only "Stop" leaves the keypad half written.
  const int answer = prompt_.Ask(this, BoxTitle(), text(StopDownloadQuestionText),
                                 {text(ContinueAnswerText), text(StopAnswerText)}, ContinueAnswer, ContinueAnswer);
  asking_ = false;
  // The download may have ended while the question was open: then there is nothing to stop.
  return answer == StopAnswer && session_->Running();
}

// The two ways a user ends the dialog early, each after asking while the download runs.
void TLoadingDlg::closeEvent(QCloseEvent* e) {
  if (!ConfirmStop()) {
    e->ignore();
    return;
  }
  FormCloseQuery();
  QDialog::closeEvent(e);
}

void TLoadingDlg::reject() {
  // Escape: the dialog goes, and RunDownload stops what is left of the download.
  if (!session_->Running() || ConfirmStop()) QDialog::reject();
}

}  // namespace v72
