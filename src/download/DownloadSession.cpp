/*
 * Runs one download of a profile through a DownloadDriver that sends each report with the transfer
 * library's SendTransferReport. The target is reserved between a successful StartDownload and the
 * driver's Finished, a StopDownload or destruction, whichever comes first. After Finished, the
 * message methods read the counters of Download and completed_ to tell the user how it ended.
 */
#include "download/DownloadSession.h"

#include <utility>

#include <QStringList>

namespace v72 {

DownloadSession::DownloadSession(const TransferFunctions& transfer, QObject* parent)
    : QObject(parent),
      transfer_(transfer),
      driver_(Download, [this](const WriteReport& r) {
        // transfer_ is declared before driver_, so it already holds the table when this lambda is
        // stored. A nonzero return counts as delivered.
        return transfer_.SendTransferReport(TransferParameter, TransferParameter, r.data()) != 0;
      }) {
  connect(&driver_, &DownloadDriver::Progress, this, &DownloadSession::Progress);
  // completed_ must be set before Finished goes out, because the message methods read it in the
  // handlers.
  connect(&driver_, &DownloadDriver::Finished, this, [this](bool completed) {
    completed_ = completed;
    // Free before telling anyone: a message box may stay open for a long time.
    ReleaseTarget();
    Q_EMIT Finished(completed);
  });
}

DownloadSession::~DownloadSession() {
  // Disconnecting first keeps a Finished raised by the Stop below from reaching this
  // half-destroyed session.
  driver_.disconnect(this);
  driver_.Stop();
  ReleaseTarget();
}

bool DownloadSession::RegisterTransfer(QString& error, void* window) {
  ReleaseTarget();   // a new registration replaces the transport and its lock
  // A null window registers the session itself.
  if (transfer_.RegisterTransferWindow(window ? window : this, TransferMessage, TransferParameter)) return true;
  error = QString::fromLocal8Bit(transfer_.TransferError());
  return false;
}

QString DownloadSession::Target() const { return QString::fromLocal8Bit(transfer_.TransferTarget()); }

QString DownloadSession::ShownTarget() const {
  const QString target = Target();
  // Longest beginning first: "simulated keypad " before "keypad ".
  const std::pair<QLatin1String, const QString*> kinds[] = {{QLatin1String("simulated keypad "), &words_.simulatedKeypad},
                                                            {QLatin1String("report log "), &words_.reportLog},
                                                            {QLatin1String("keypad "), &words_.keypad}};
  for (const auto& [english, format] : kinds)
    if (target.startsWith(english)) return format->arg(target.mid(english.size()));
  // A target with none of the three beginnings is shown as the library names it.
  return target;
}

bool DownloadSession::StartDownload(const KeyProfile& profile) {
  if (driver_.Running()) driver_.Stop();
  completed_ = false;
  targetBusy_ = false;
  startError_.clear();
  // The lock is taken only when the session does not already hold one.
  if (!locked_) {
    const int r = transfer_.LockTransferTarget();
    if (r != 1) {
      // A return of 0 means busy and names the target; -1 takes the library's own error text.
      targetBusy_ = r == 0;
      startError_ = targetBusy_ ? words_.busy.arg(ShownTarget()) : QString::fromLocal8Bit(transfer_.TransferError());
      return false;
    }
    locked_ = true;
  }
  // The image is kept in Image and given to Download before the first tick can run.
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
  // Nothing reached the keypad: it holds what it held before.
  if (!completed_ && Download.ReportsSent == 0) return words_.stoppedBeforeAny;
  // The stopped message counts reports sent, whether or not they were delivered.
  if (!completed_)
    return words_.stopped.arg(Download.ReportsSent).arg(DownloadReportCount);
  if (Download.ReportsLost > 0)
    return words_.lost.arg(Download.ReportsLost).arg(DownloadReportCount);
  return {};
}

QString DownloadSession::StoppedHoldings() const {
  if (completed_) return {};
  // For example, newKeys 4 and partKey 5 give the lines "1-4", "5" and "6-15". With newKeys 0 and
  // partKey 0 they give "none" and "1-15".
  const KeypadHoldings h = HoldingsOf(Download);
  const auto keys = [this](int first, int last) {
    if (first > last) return words_.none;
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
  };
  QStringList lines{words_.keysNew.arg(keys(1, h.newKeys))};
  if (h.partKey > 0) lines << words_.keyPart.arg(h.partKey);
  lines << words_.keysOld.arg(keys(h.partKey > 0 ? h.partKey + 1 : h.newKeys + 1, 15)) << words_.again;
  return lines.join(u'\n');
}

QString DownloadSession::CompletionMessage() const {
  if (QString end = EndMessage(); !end.isEmpty()) return end;
  QString text = words_.written.arg(ShownTarget());
  // The simulated note is appended only after a fully delivered download, since EndMessage
  // returned empty.
  if (Target().startsWith(QLatin1String("simulated ")))
    text += u' ' + words_.simulated;
  return text;
}

}  // namespace v72
