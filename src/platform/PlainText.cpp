#include "PlainText.h"

namespace v72 {

QString PlainToolTip(const QString& text) {
  if (!text.contains(u'<')) return text;   // only a tag makes Qt guess rich text
  return QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(text.toHtmlEscaped());
}

QString OneLine(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) c = u' ';
  }
  return out;
}

}  // namespace v72
