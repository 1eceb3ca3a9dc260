#include "lang/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace v72 {

int CodePageOf(std::uint16_t languageId) {
  const unsigned primary = languageId & 0x3FF;
  const unsigned sub = languageId >> 10;
  switch (primary) {
    case 0x11: return 932;                                   // Japanese
    case 0x12: return 949;                                   // Korean
    case 0x04: return sub == 2 || sub == 4 ? 936 : 950;      // Chinese: PRC, Singapore simplified
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1B: case 0x1C: case 0x24:
      return 1250;                                           // cs hu pl ro sk sq sl
    case 0x1A: return sub == 3 || sub == 7 || sub == 8 ? 1251 : 1250;   // hr, sr/bs Latin or Cyrillic
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: case 0x3F: case 0x40: case 0x44: case 0x50:
      return 1251;                                           // bg ru uk be mk kk ky tt mn
    case 0x08: return 1253;                                  // Greek
    case 0x1F: return 1254;                                  // Turkish
    case 0x2C: case 0x43: return sub == 2 ? 1251 : 1254;     // az, uz: Latin or Cyrillic
    case 0x25: case 0x26: case 0x27: return 1257;            // et lv lt
    default: return 1252;
  }
}

QString DecodeCodePage(QByteArrayView bytes, int codePage) {
  const QByteArray name = "CP" + QByteArray::number(codePage);
  iconv_t cd = ::iconv_open("UTF-16LE", name.constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QString out;
  out.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = static_cast<std::size_t>(bytes.size());
  std::vector<char> buffer(4096);
  while (inLeft > 0) {
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    const std::size_t r = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    out.append(reinterpret_cast<const QChar*>(buffer.data()), static_cast<qsizetype>((buffer.size() - toLeft) / 2));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Undefined or cut-off sequence: one replacement character for its first byte.
      out.append(QChar(QChar::ReplacementCharacter));
      ++in;
      --inLeft;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace v72
