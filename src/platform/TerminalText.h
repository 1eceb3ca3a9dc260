#pragma once
// Texts from outside in messages on a terminal, escaped by EscapeForTerminal: every message
// that quotes a path, a name or a user's value goes through these.

#include <string_view>

#include <QByteArray>
#include <QString>

namespace v72 {

// A path or a value from outside (file name, environment, device name, target). Bytes of a
// path that are not UTF-8 (see LocalPath.h) show as \xNN.
QByteArray TerminalText(const QString& text);
// A profile's own text (display text, macro name): lone surrogates show as \uXXXX.
QByteArray TerminalText(std::u16string_view text);
// The same in double quotes, with '"' and '\' escaped.
QByteArray QuotedText(std::u16string_view text);

}  // namespace v72
