#include "mainwin/QtChooser.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "platform/LocalPath.h"

namespace v72 {

namespace {

// The dialogs answer with URLs: their percent-encoded bytes are the file's name byte for
// byte, where a QString path from Qt would have lost what is not UTF-8.
std::optional<QString> ChosenPath(const QUrl& url) {
  if (url.isEmpty()) return std::nullopt;
  const std::optional<QString> path = LocalFileFromUrl(url.toEncoded());
  if (!path || path->isEmpty()) return std::nullopt;
  return path;
}

QUrl StartUrl(const QString& current) {
  if (current.isEmpty()) return {};
  if (!current.startsWith(u'/')) return QUrl::fromLocalFile(current);
  return QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(PathBytes(current), "/"));
}

}  // namespace

std::optional<QString> QtFileChooser::ChooseOpenFile(const QString& current) {
  return ChosenPath(QFileDialog::getOpenFileUrl(owner_, QString(), StartUrl(current), QLatin1String(OpenFilter)));
}

std::optional<QString> QtFileChooser::ChooseSaveFile(const QString& current) {
  // The file-exists question is ours (it also covers the name with ".V72" added).
  return ChosenPath(QFileDialog::getSaveFileUrl(owner_, QString(), StartUrl(current), QLatin1String(SaveFilter),
                                                nullptr, QFileDialog::DontConfirmOverwrite));
}

bool DesktopUrlOpener::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace v72
