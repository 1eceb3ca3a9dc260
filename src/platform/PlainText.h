#pragma once
// Names and texts from files (macro names, display texts, language packs) shown by widgets
// that would otherwise guess at markup or break lines.

#include <QString>

namespace v72 {

// A tool tip that shows `text` as it is: Qt takes a tool tip that looks like markup as rich
// text.
QString PlainToolTip(const QString& text);

// `text` on one line: line breaks, line and paragraph separators and other control
// characters become spaces, so a menu item or a title stays one line.
QString OneLine(const QString& text);

}  // namespace v72
