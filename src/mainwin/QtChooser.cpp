#include "QtChooser.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace v72 {

std::optional<QString> QtFileChooser::ChooseOpenFile(const QString& current) {
  const QString path = QFileDialog::getOpenFileName(owner_, QString(), current, QLatin1String(OpenFilter));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtFileChooser::ChooseSaveFile(const QString& current) {
  // The file-exists question is ours (it also covers the name with ".V72" added).
  const QString path = QFileDialog::getSaveFileName(owner_, QString(), current, QLatin1String(SaveFilter), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool DesktopUrlOpener::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace v72
