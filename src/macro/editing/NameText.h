#pragma once
// Names and display texts from files as widgets show them.

#include <QString>

namespace v72 {

// The text itself, readable whatever it holds: control characters become their visible
// symbols (a line break "␊", escape "␛"), and a text with bidi controls or control characters
// is isolated (U+2068 ... U+2069), so that a right-to-left override in it cannot reverse the
// menu, label or list around it. Any other text comes back unchanged.
QString ShownName(const QString& text);

// The text isolated when it holds bidi controls, otherwise unchanged; for a menu item, whose
// caption turns control characters into spaces of its own.
QString IsolatedName(const QString& text);

}  // namespace v72
