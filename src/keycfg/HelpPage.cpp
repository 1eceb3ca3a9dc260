#include "HelpPage.h"

#include <QFileInfo>
#include <QUrl>

#include "DesktopServices.h"
#include "Prompt.h"

namespace v72 {

QString HelpPagePath(const QString& dataDirectory) {
  return dataDirectory + u'/' + QLatin1String(HelpPageName);
}

bool OpenHelpPage(const QString& path, UrlOpener& opener, Prompt& prompt, const QString& title, QWidget* owner) {
  if (!QFileInfo(path).isFile()) {
    prompt.Message(owner, title, QStringLiteral("Help page not found: %1").arg(path));
    return false;
  }
  if (!opener.OpenUrl(QUrl::fromLocalFile(path))) {
    prompt.Message(owner, title, QStringLiteral("No program could open the help page %1").arg(path));
    return false;
  }
  return true;
}

}  // namespace v72
