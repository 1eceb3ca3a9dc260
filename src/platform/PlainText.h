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
// U+FFFD), and a text with bidi controls or control characters is isolated (U+2068 ... U+2069),
// so that a right-to-left override in it cannot reverse the menu, label or list around it.
// Any other text comes back unchanged.
QString ShownName(const QString& text);

}  // namespace v72
