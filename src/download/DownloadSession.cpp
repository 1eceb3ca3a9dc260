#include "DownloadSession.h"

namespace v72 {

DownloadSession::DownloadSession(const TransferFunctions& transfer, QObject* parent)
    : QObject(parent),
      transfer_(transfer),
      driver_(Download, [this](const WriteReport& r) {
        return transfer_.SendTransferReport(TransferParameter, TransferParameter, r.data()) != 0;
      }) {
  connect(&driver_, &DownloadDriver::Progress, this, &DownloadSession::Progress);
  connect(&driver_, &DownloadDriver::Finished, this, [this](bool completed) {
    completed_ = completed;
    // Free before telling anyone: a message box may stay open for a long time.
    ReleaseTarget();
    Q_EMIT Finished(completed);
  });
}

DownloadSession::~DownloadSession() {
  driver_.disconnect(this);
  driver_.Stop();
  ReleaseTarget();
}

bool DownloadSession::RegisterTransfer(QString& error, void* window) {
  ReleaseTarget();   // a new registration replaces the transport and its lock
  if (transfer_.RegisterTransferWindow(window ? window : this, TransferMessage, TransferParameter)) return true;
  error = QString::fromLocal8Bit(transfer_.TransferError());
  return false;
}

QString DownloadSession::Target() const { return QString::fromLocal8Bit(transfer_.TransferTarget()); }

bool DownloadSession::StartDownload(const KeyProfile& profile) {
  if (driver_.Running()) driver_.Stop();
  completed_ = false;
  targetBusy_ = false;
  startError_.clear();
  if (!locked_) {
    const int r = transfer_.LockTransferTarget();
    if (r != 1) {
      targetBusy_ = r == 0;
      startError_ = targetBusy_ ? QStringLiteral("Another download to the %1 is running; nothing was written").arg(Target())
                                : QString::fromLocal8Bit(transfer_.TransferError());
      return false;
    }
    locked_ = true;
  }
  Image = BuildDeviceImage(profile);
  Download.SetImage(Image);
  driver_.Start();
  return true;
}

void DownloadSession::StopDownload() {
  driver_.Stop();
  ReleaseTarget();
}

void DownloadSession::ReleaseTarget() {
  if (!locked_) return;
  locked_ = false;
  transfer_.UnlockTransferTarget();
}

QString DownloadSession::EndMessage() const {
  if (!completed_)
    return QStringLiteral("The download was stopped after %1 of %2 reports; the keypad holds an incomplete profile")
        .arg(Download.ReportsSent)
        .arg(DownloadReportCount);
  if (Download.ReportsLost > 0)
    return QStringLiteral("%1 of %2 reports were not delivered to the keypad")
        .arg(Download.ReportsLost)
        .arg(DownloadReportCount);
  return {};
}

QString DownloadSession::CompletionMessage() const {
  if (QString end = EndMessage(); !end.isEmpty()) return end;
  const QString target = Target();
  QString text = QStringLiteral("The profile was written to the %1.").arg(target);
  if (target.startsWith(QLatin1String("simulated ")))
    text += QStringLiteral(" No real keypad was written: this one is simulated.");
  return text;
}

}  // namespace v72
