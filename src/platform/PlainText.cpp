#include "platform/PlainText.h"

namespace v72 {

namespace {

constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopDirectionalIsolate = 0x2069;

// Bidi controls have no picture of their own: each shows as its abbreviation, so a name
// cannot reorder itself ("exe.txt" behind a right-to-left override stays "exe.txt").
const char16_t* BidiSymbol(char16_t u) {
  switch (u) {
    case 0x061C: return u"\u2039ALM\u203A";
    case 0x200E: return u"\u2039LRM\u203A";
    case 0x200F: return u"\u2039RLM\u203A";
    case 0x202A: return u"\u2039LRE\u203A";
    case 0x202B: return u"\u2039RLE\u203A";
    case 0x202C: return u"\u2039PDF\u203A";
    case 0x202D: return u"\u2039LRO\u203A";
    case 0x202E: return u"\u2039RLO\u203A";
    case 0x2066: return u"\u2039LRI\u203A";
    case 0x2067: return u"\u2039RLI\u203A";
    case 0x2068: return u"\u2039FSI\u203A";
    case 0x2069: return u"\u2039PDI\u203A";
    default: return nullptr;
  }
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
    if (const char16_t* symbol = BidiSymbol(u)) {
      out += QString::fromUtf16(symbol);
      isolate = true;
      continue;
    }
    const char16_t shown = Visible(u);
    isolate = isolate || shown != u;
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
