/*
 * Derives the program's folders from the path of its running executable. ExecutablePath resolves
 * /proc/self/exe once, and the other functions take a path as an argument, so they work on any
 * path given. An empty path gives an empty result or none at every step.
 */
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFileInfo>

namespace v72::paths {

QString ExecutablePath() {
  // Asked by each part that looks for its files; resolving the link takes a call per folder.
  static const QString path = [] {
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? self.canonicalFilePath() : QString();
  }();
  return path;
}

QString FolderOf(const QString& executablePath) {
  if (executablePath.isEmpty()) return {};
  return QFileInfo(executablePath).absolutePath();
}

std::optional<QString> ProfileOpenCommand(const QString& executablePath) {
  const QString folder = FolderOf(executablePath);
  if (folder.isEmpty()) return std::nullopt;
  // The second pair of quotes keeps a literal %1 for the caller to fill: folder /opt/app gives
  // "/opt/app/KeyCfgTool" "%1".
  return QStringLiteral("\"%1/KeyCfgTool\" \"%2\"").arg(folder, QStringLiteral("%1"));
}

std::optional<QString> InstallationFolder(const QString& executablePath) {
  const QString folder = FolderOf(executablePath);
  if (folder.isEmpty()) return std::nullopt;
  const QFileInfo info(folder);
  // A program in a folder named bin is taken to sit under a prefix: /usr/bin/x gives /usr, while
  // /opt/app/x gives /opt/app.
  if (info.fileName() == QLatin1String("bin")) return info.path();
  return folder;
}

QString DataDirectory(const QString& executablePath) {
  const std::optional<QString> prefix = InstallationFolder(executablePath);
  if (!prefix) return {};
  return *prefix + QStringLiteral("/share/") + QLatin1String(DataFolderName);
}

}  // namespace v72::paths
