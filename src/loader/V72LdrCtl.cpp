/*
 * Runs the loader's dialog from the open request to the Done signal that ends the program. The
 * constructor builds the widgets, ties the gauge to the session and connects the session's
 * Finished to OnFinished; FormCreate sizes and centres the dialog and registers the transfer.
 * OpenProfile, reached through event when the OpenProfileEvent arrives, reads the profile, asks
 * about findings and starts the download. Every way out, whether refusal, finish or close, goes
 * through End, whose ended_ flag lets Done fire at most once.
 */
#include "loader/V72LdrCtl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>

#include "platform/DownloadProgressView.h"
#include "loader/LoaderChecks.h"
#include "loader/LoaderOptions.h"
#include "platform/Prompt.h"
#include "platform/SkinApply.h"
#include "platform/SkinPath.h"

namespace v72 {

TV72CmdLdrDlg::TV72CmdLdrDlg(LoaderSession& session, Prompt& prompt, QWidget* parent)
    : QDialog(parent), session_(session), prompt_(prompt) {
  setObjectName(QStringLiteral("TV72CmdLdrDlg"));
  setWindowTitle(QString::fromLatin1(LoaderDialogCaption));
  // No border icons but the close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // Never shown; its size alone sets the dialog's size in FormCreate.
  Panel1->resize(265, 90);
  Panel1->hide();

  auto* progress = new DownloadProgressView(*this, DownloadReportCount);
  progress->Follow(session_);
  bsSkinGauge1 = progress->Gauge();
  TargetLabel = progress->Target();
  TargetLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

  CheckBox1 = new QCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  // Checked before the connection below is made, so this sets no WriteEnable; only a later toggle
  // does.
  CheckBox1->setChecked(true);
  TntEdit1 = new QLineEdit(this);
  TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));

  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { session_.Download.WriteEnable = on; });
  connect(&session_, &LoaderSession::Finished, this, &TV72CmdLdrDlg::OnFinished);

  FormCreate();
}

void TV72CmdLdrDlg::FormCreate() {
  ApplySkin(this, SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini")));

  // The hidden panel sets the size: 295 x 93 with its 265 x 90.
  Panel1->move(1, 1);
  setFixedSize(Panel1->width() + 30, Panel1->height() + 3);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  TntEdit1->hide();
  ListBox1->hide();
  CheckBox1->hide();

  // A failed registration ends nothing here: its reason is kept and shown once OpenProfile is
  // asked for a profile.
  registered_ = session_.RegisterTransfer(registerError_);
  TargetLabel->setText(registered_ ? QStringLiteral("Writing to %1").arg(session_.Target()) : QString());
}

bool TV72CmdLdrDlg::event(QEvent* e) {
  // Only an OpenProfileEvent carrying the WM_OPENPROFILE type is handled here; every other event
  // goes to QDialog.
  if (auto* open = dynamic_cast<OpenProfileEvent*>(e); open && e->type() == static_cast<QEvent::Type>(WM_OPENPROFILE)) {
    OpenProfile(open->CommandLine);
    return true;
  }
  return QDialog::event(e);
}

void TV72CmdLdrDlg::OpenProfile(const QStringList& commandLine) {
  if (ended_) return;   // stopped (a signal) before the profile came
  if (commandLine.size() < 2) return End(ExitNoArgument);   // nothing to load: end silently
  const QString path = commandLine.last();
  TntEdit1->setText(path);
  if (!registered_) {
    prompt_.Message(this, QString::fromLatin1(LoaderApplicationTitle), registerError_);
    return End(ExitTransport);
  }
  // ReadProfile gets this dialog as its ProfileReporter, so any refusal it reports appears as a
  // box through ReportProfileFailure; this line only sets the status.
  if (!session_.ReadProfile(path, *this)) return End(ExitRefusedFile);

  // Before the first report: the user decides about what the checks find.
  if (const std::vector<DownloadFinding> findings = CheckLoaderProfile(session_); !findings.empty()) {
    const QString title = QString::fromLatin1(LoaderApplicationTitle);
    if (Strict) {
      prompt_.Message(this, title, FindingsSummary(findings, 12, session_.Names()) + QStringLiteral("\nNothing was sent (--strict)."));
      return End(ExitFindings);
    }
    if (!prompt_.Choose(this, title, FindingsQuestion(findings, 12, session_.Names()), QString::fromLatin1(DownloadAnywayText),
                        QString::fromLatin1(CancelDownloadText)))
      return End(ExitFindings);
  }

  // Shown before the download starts, so the gauge is on screen for the first report.
  show();
  ListBox1->clear();
  if (!session_.StartDownload()) {
    // Nothing is being written: the dialog behind the box says why, not "Writing to".
    TargetLabel->setText(session_.StartError());
    prompt_.Message(this, QString::fromLatin1(LoaderApplicationTitle), session_.StartError());
    // The status comes from the session, which knows why the start was refused.
    return End(session_.StartRefusedStatus());
  }
}

void TV72CmdLdrDlg::ReportProfileFailure(ProfileFailure, const QString& text) {
  // No parent, so the box stands on its own even before the dialog is shown.
  prompt_.Message(nullptr, QString::fromLatin1(LoaderApplicationTitle), text);
}

void TV72CmdLdrDlg::OnFinished(bool completed) {
  // A download the user stopped by closing the dialog ends without a box.
  if (completed && !session_.EndMessage().isEmpty())
    prompt_.Message(this, QString::fromLatin1(LoaderApplicationTitle), session_.EndMessage());
  // Runs after every finish, completed or not; a non-empty result is shown as one more box before
  // the program ends.
  if (const QString kept = KeepSentCopy(session_, SentRecord()); !kept.isEmpty())
    prompt_.Message(this, QString::fromLatin1(LoaderApplicationTitle), kept);
  End(session_.ExitStatus());
}

void TV72CmdLdrDlg::closeEvent(QCloseEvent* e) {
  session_.StopDownload();   // the close stays allowed
  e->accept();
  // If End has not run yet, the status depends on the download: the session's own status when it
  // is complete, ExitIncomplete otherwise.
  if (!ended_) End(session_.Download.Complete() ? session_.ExitStatus() : ExitIncomplete);
}

// Escape and other rejections go through closeEvent, so they stop the download just as the close
// box does.
void TV72CmdLdrDlg::reject() { close(); }

void TV72CmdLdrDlg::End(int status) {
  // A close after OnFinished or after a refusal finds ended_ set, so Done is never emitted twice.
  if (ended_) return;
  ended_ = true;
  Q_EMIT Done(status);
}

bool AcquireInstanceLock(LoaderSession& session, Prompt& prompt) {
  // Success shows nothing; a failure shows the session's reason in a parentless box.
  if (session.AcquireInstanceLock()) return true;
  prompt.Message(nullptr, QString::fromLatin1(LoaderApplicationTitle), session.InstanceLockError());
  return false;
}

}  // namespace v72
