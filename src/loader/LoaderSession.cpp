#include "loader/LoaderSession.h"

#include <unistd.h>

#include "download/LinkedTransfer.h"
#include "loader/LoaderOptions.h"
#include "platform/PrivateFolder.h"
#include "padlink/Transport.h"

namespace v72 {

LoaderSession::LoaderSession(QObject* parent) : DownloadSession(LinkedTransferFunctions(), parent) {}

LoaderSession::~LoaderSession() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool LoaderSession::AcquireInstanceLock() {
  if (lockFd_ >= 0) return true;
  // Never a fixed name in a shared folder: another user could have put a file or link there.
  // The lock is made in the folder that was checked, by its descriptor.
  const paths::PrivateFolder folder = paths::UserRuntimeFolder();
  if (!folder) {
    lockError_ = QStringLiteral("There is no folder of this user for the loader's lock: %1; nothing was loaded.")
                     .arg(QString::fromLocal8Bit(folder.error));
    return false;
  }
  // The kernel's lock, not a process id written into the file: it is freed with its owner,
  // whenever that ends, and never by age (a download may wait on a message box).
  std::string error;
  switch (transfer::LockFileAt(folder.Fd(), "V72CmdLoader.lock", folder.path + "/V72CmdLoader.lock", "loader lock",
                               lockFd_, error)) {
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
  return ReadProfileFile(path, Profile, Sent, ProfileProgram::Loader, reporter);
}

int LoaderSession::ExitStatus() const { return Download.Succeeded() ? ExitOk : ExitIncomplete; }

int LoaderSession::StartRefusedStatus() const { return TargetBusy() ? ExitAlreadyRunning : ExitTransport; }

}  // namespace v72
