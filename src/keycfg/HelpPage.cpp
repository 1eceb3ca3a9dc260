/*
 * Locates and opens the help page. HelpPagePath picks VT712.<code>.htm beside the English page
 * when the code is a plain one and that file exists, and falls back to the English page otherwise.
 * OpenHelpPage checks that the file exists, hands its file URL to the opener, and reports either
 * failure through the prompt.
 */
#include "keycfg/HelpPage.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "keycfg/DesktopServices.h"
#include "platform/Prompt.h"

namespace v72 {

QString HelpPagePath(const QString& dataDirectory, const QString& languageCode) {
  const QString english = dataDirectory + u'/' + QLatin1String(HelpPageName);
  // Only a plain code names a file: a pack's id never leads outside the folder.
  static const QRegularExpression plainCode(QStringLiteral("^[a-z]{2,3}$"));
  // Codes such as "pt-BR" or "../x" fail the pattern and get the English page; "en" skips the
  // lookup.
  if (languageCode == QLatin1String("en") || !plainCode.match(languageCode).hasMatch()) return english;
  const QString translated = dataDirectory + QStringLiteral("/VT712.") + languageCode + QStringLiteral(".htm");
  // A missing translation gives the English path even when that file is missing too; OpenHelpPage
  // then reports it.
  return QFileInfo(translated).isFile() ? translated : english;
}

bool OpenHelpPage(const QString& path, UrlOpener& opener, Prompt& prompt, const QString& title, QWidget* owner,
                  const HelpPageTexts& texts) {
  // Tested first, so a missing file is reported as not found rather than left to the opener.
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
