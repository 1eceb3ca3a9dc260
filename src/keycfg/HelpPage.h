#pragma once
// The help page's place: VT712.htm in the data folder, with its translations beside it.

#include <QString>

class QWidget;

namespace v72 {

inline constexpr char HelpPageName[] = "VT712.htm";

// The page in the language of `languageCode` (ISO 639, "de"): VT712.<code>.htm beside the
// English page when it is there, else the English page. Empty or "en": the English page.
QString HelpPagePath(const QString& dataDirectory, const QString& languageCode = {});

class UrlOpener;
class Prompt;

// The two messages, %1 the path; the language's when the caller has them.
struct HelpPageTexts {
  QString notFound = QStringLiteral("Help page not found: %1");
  QString notOpened = QStringLiteral("No program could open the help page %1");
};

// Opens the page; a page that is missing or that no program opens is said, naming the path.
// True when it was handed to a viewer.
bool OpenHelpPage(const QString& path, UrlOpener& opener, Prompt& prompt, const QString& title, QWidget* owner,
                  const HelpPageTexts& texts = {});

}  // namespace v72
