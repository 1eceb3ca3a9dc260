#include "keycfg/HelpPage.h"

#include <QFileInfo>
#include <QUrl>

#include "keycfg/DesktopServices.h"
#include "platform/Prompt.h"

namespace v72 {

QString HelpPagePath(const QString& dataDirectory) {
  return dataDirectory + u'/' + QLatin1String(HelpPageName);
}

bool OpenHelpPage(const QString& path, UrlOpener& opener, Prompt& prompt, const QString& title, QWidget* owner,
                  const HelpPageTexts& texts) {
  if (!QFileInfo(path).isFile()) {
    prompt.Message(owner, title, texts.notFound.arg(path));
    return false;
  }
  if (!opener.OpenUrl(QUrl::fromLocalFile(path))) {
    prompt.Message(owner, title, texts.notOpened.arg(path));
    return false;
  }
  return true;
}

}  // namespace v72
