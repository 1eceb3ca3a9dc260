#include "platform/PlainText.h"

namespace v72 {

namespace {

constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopDirectionalIsolate = 0x2069;

bool IsBidiControl(char16_t u) {
  return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The Control Pictures block has a symbol for each C0 control and for delete.
char16_t Visible(char16_t u) {
  if (u < 0x20) return static_cast<char16_t>(0x2400 + u);
  if (u == 0x7F) return 0x2421;
  if (u == 0x2028 || u == 0x2029 || (u >= 0x80 && u <= 0x9F)) return 0xFFFD;
  return u;
}

}  // namespace

QString ShownName(const QString& text) {
  bool isolate = false;
  QString out;
  out.reserve(text.size() + 2);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const char16_t shown = Visible(u);
    isolate = isolate || shown != u || IsBidiControl(u);
    out += QChar(shown);
  }
  if (!isolate) return text;
  return QChar(FirstStrongIsolate) + out + QChar(PopDirectionalIsolate);
}

QString PlainToolTip(const QString& text) {
  if (!text.contains(u'<')) return text;   // only a tag makes Qt guess rich text
  return QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(text.toHtmlEscaped());
}

}  // namespace v72
