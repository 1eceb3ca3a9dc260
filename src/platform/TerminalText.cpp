#include "platform/TerminalText.h"

#include <string>

#include "platform/EscapeText.h"
#include "platform/LocalPath.h"

namespace v72 {

namespace {

// UTF-8, with a lone surrogate encoded as if it were a character so the escaper can name it.
std::string LooseUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

QByteArray TerminalText(const QString& text) {
  const QByteArray bytes = PathBytes(text);
  return QByteArray::fromStdString(EscapeForTerminal(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

QByteArray TerminalText(std::u16string_view text) {
  return QByteArray::fromStdString(EscapeForTerminal(LooseUtf8(text)));
}

QByteArray QuotedText(std::u16string_view text) {
  return QByteArray::fromStdString(EscapeForTerminal(LooseUtf8(text), true));
}

}  // namespace v72
