#pragma once
// Names and texts from files (macro names, display texts, language packs) shown by widgets
// that would otherwise guess at markup or break lines.

#include <QString>

namespace v72 {

// A tool tip that shows `text` as it is: Qt takes a tool tip that looks like markup as rich
// text.
QString PlainToolTip(const QString& text);

// The text itself, readable whatever it holds and always one line: control characters become
// their visible symbols (a line break "␊", escape "␛"; line and paragraph separators
// U+FFFD; a bidi control its abbreviation, a right-to-left override "‹RLO›"), and such a text
// is isolated (U+2068 ... U+2069), so that right-to-left letters in it cannot reorder the menu,
// label or list around it.
// Any other text comes back unchanged.
QString ShownName(const QString& text);

}  // namespace v72
