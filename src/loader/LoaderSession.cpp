#include "loader/LoaderSession.h"

#include <unistd.h>

#include <QFile>

#include "download/LinkedTransfer.h"
#include "loader/LoaderOptions.h"
#include "platform/PrivateFolder.h"
#include "padlink/Transport.h"
#include "profiletext/AnyProfileFile.h"

namespace v72 {

LoaderSession::LoaderSession(QObject* parent) : DownloadSession(LinkedTransferFunctions(), parent) {}

LoaderSession::~LoaderSession() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

QString LoaderSession::LockFilePath(QString* error) {
  // Never a fixed name in a shared folder: another user could have put a file or link there.
  const paths::PrivateFolder folder = paths::UserRuntimeFolder();
  if (!folder) {
    if (error) *error = QString::fromLocal8Bit(folder.error);
    return {};
  }
  return QFile::decodeName(QByteArray::fromStdString(folder.path)) + QStringLiteral("/V72CmdLoader.lock");
}

bool LoaderSession::AcquireInstanceLock() {
  if (lockFd_ >= 0) return true;
  QString why;
  const QString path = LockFilePath(&why);
  if (path.isEmpty()) {
    lockError_ = QStringLiteral("There is no folder of this user for the loader's lock: %1; nothing was loaded.").arg(why);
    return false;
  }
  // The kernel's lock, not a process id written into the file: it is freed with its owner,
  // whenever that ends, and never by age (a download may wait on a message box).
  std::string error;
  switch (transfer::LockFile(QFile::encodeName(path).toStdString(), "loader lock", lockFd_, error)) {
    case transfer::LockResult::Locked: return true;
    case transfer::LockResult::Busy:
      lockError_ = QStringLiteral("Another V72CmdLoader is running; nothing was loaded.");
      return false;
    case transfer::LockResult::Failed: break;
  }
  lockError_ = QString::fromLocal8Bit(error) + QStringLiteral("; nothing was loaded.");
  return false;
}

bool LoaderSession::ReadProfile(const QString& path, ProfileReporter& reporter) {
  ProfileFileName = path.toStdU16String();
  Library.Clear();
  return ReadAnyProfileFile(path, Profile, &Library, ProfileProgram::Loader, reporter);
}

int LoaderSession::ExitStatus() const { return Download.Succeeded() ? ExitOk : ExitIncomplete; }

int LoaderSession::StartRefusedStatus() const { return TargetBusy() ? ExitAlreadyRunning : ExitTransport; }

}  // namespace v72
