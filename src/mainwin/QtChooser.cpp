#include "mainwin/QtChooser.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "platform/LocalPath.h"
#include "profiletext/AnyProfileFile.h"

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
  return ChosenPath(QFileDialog::getOpenFileUrl(owner_, QString(), StartUrl(current), OpenFilterOf(Words())));
}

std::optional<QString> QtFileChooser::ChooseSaveFile(const QString& current) {
  // The file-exists question is ours (it also covers the name with ".V72" added). The text
  // kind offered first when the current file is one, so Save As keeps it unless changed.
  const FileFilterWords words = Words();
  const QString binary = SaveFilterOf(words);
  const QString text = SaveTextFilterOf(words);
  QString selected = KindOfName(current) == ProfileKind::Text ? text : binary;
  std::optional<QString> path =
      ChosenPath(QFileDialog::getSaveFileUrl(owner_, QString(), StartUrl(current), binary + QStringLiteral(";;") + text,
                                             &selected, QFileDialog::DontConfirmOverwrite));
  if (path && !path->isEmpty() && selected == text && KindOfName(*path) != ProfileKind::Text)
    *path += QLatin1String(TextProfileSuffix);
  return path;
}

bool DesktopUrlOpener::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace v72
