#include "LoaderSession.h"

#include <unistd.h>

#include <QDir>

#include "LinkedTransfer.h"
#include "LoaderOptions.h"

namespace v72 {

LoaderSession::LoaderSession(QObject* parent) : DownloadSession(LinkedTransferFunctions(), parent) {}

LoaderSession::~LoaderSession() = default;

QString LoaderSession::LockFilePath() {
  // The user's runtime folder; without one (a bare terminal session) the temporary folder.
  // (per user there: another user's lock in a shared folder could not be cleared).
  const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!folder.isEmpty() && QDir(folder).exists()) return folder + QStringLiteral("/V72CmdLoader.lock");
  return QDir::tempPath() + QStringLiteral("/V72CmdLoader-%1.lock").arg(::getuid());
}

bool LoaderSession::AcquireInstanceLock() {
  lock_ = std::make_unique<QLockFile>(LockFilePath());
  // Stale only when its owner is gone, never by age: a download may wait on a message box.
  lock_->setStaleLockTime(0);
  return lock_->tryLock(0);
}

bool LoaderSession::ReadProfile(const QString& path, ProfileReporter& reporter) {
  ProfileFileName = path.toStdU16String();
  Library.Clear();
  return ReadProfileFile(path, Profile, &Library, ProfileProgram::Loader, reporter);
}

int LoaderSession::ExitStatus() const { return Download.Succeeded() ? ExitOk : ExitIncomplete; }

int LoaderSession::StartRefusedStatus() const { return TargetBusy() ? ExitAlreadyRunning : ExitTransport; }

}  // namespace v72
