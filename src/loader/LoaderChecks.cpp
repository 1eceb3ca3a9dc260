#include "loader/LoaderChecks.h"

#include <QDateTime>
#include <QFileInfo>

namespace v72 {

std::vector<DownloadFinding> CheckLoaderProfile(const LoaderSession& session) {
  DownloadCheckOptions options;
  options.macroCount = session.Sent.libraryCount;
  return CheckDownload(session.Profile, options);
}

QString KeepSentCopy(const LoaderSession& session, const SentRecord& record) {
  // A stopped download, or one with lost reports, is not what the keypad holds.
  if (!session.Completed() || !session.Download.Succeeded()) return {};
  const QString source = QFileInfo(QString::fromStdU16String(session.ProfileFileName)).absoluteFilePath();
  QString message;
  record.KeepSent(session.Profile, session.Sent, session.Target(), source, QDateTime::currentDateTimeUtc(), message);
  return message;
}

}  // namespace v72
