#include "platform/LocalPath.h"

#include <sys/stat.h>

#include <cstdint>

namespace v72 {

namespace {

constexpr char16_t EscapeBase = 0xDC00;   // byte b (0x80..0xFF) is kept as U+DC00 + b

bool IsEscapedByte(char16_t u) { return u >= EscapeBase + 0x80 && u <= EscapeBase + 0xFF; }

// The length of a well-formed UTF-8 sequence at `p` (no surrogates, no overlongs), or 0.
qsizetype Utf8Length(const std::uint8_t* p, qsizetype left, char32_t& c) {
  const std::uint8_t b0 = p[0];
  qsizetype n;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) n = 2, c = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) n = 3, c = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) n = 4, c = b0 & 0x07, min = 0x10000;
  else return 0;
  if (left < n) return 0;
  for (qsizetype i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QString PathFromBytes(QByteArrayView bytes) {
  QString path;
  path.reserve(bytes.size());
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (qsizetype i = 0; i < bytes.size();) {
    char32_t c = 0;
    const qsizetype n = Utf8Length(p + i, bytes.size() - i, c);
    if (n == 0) {
      path += QChar(static_cast<char16_t>(EscapeBase + p[i]));
      ++i;
      continue;
    }
    const char32_t one[1] = {c};
    path += QString::fromUcs4(one, 1);
    i += n;
  }
  return path;
}

QByteArray PathBytes(const QString& path) {
  QByteArray bytes;
  bytes.reserve(path.size());
  qsizetype plain = 0;   // start of the run of ordinary text not yet converted
  const auto flush = [&](qsizetype end) {
    if (end > plain) bytes += QStringView(path).mid(plain, end - plain).toUtf8();
  };
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t u = path[i].unicode();
    if (!IsEscapedByte(u)) continue;
    // A low surrogate after a high one is half of a real character, not a kept byte.
    if (i > 0 && path[i - 1].isHighSurrogate()) continue;
    flush(i);
    bytes += static_cast<char>(u - EscapeBase);
    plain = i + 1;
  }
  flush(path.size());
  return bytes;
}

QString DisplayPath(const QString& path) {
  QString shown = path;
  for (qsizetype i = 0; i < shown.size(); ++i)
    if (IsEscapedByte(shown[i].unicode()) && !(i > 0 && shown[i - 1].isHighSurrogate()))
      shown[i] = QChar::ReplacementCharacter;
  return shown;
}

std::optional<QString> LocalFileFromUrl(QByteArrayView url) {
  constexpr QByteArrayView Scheme = "file:";
  if (url.size() < Scheme.size() || QByteArrayView(url.first(Scheme.size())).compare(Scheme, Qt::CaseInsensitive) != 0)
    return std::nullopt;
  QByteArrayView rest = url.sliced(Scheme.size());
  // The query and fragment are not part of the file's name.
  if (const qsizetype end = rest.indexOf('?'); end >= 0) rest = rest.first(end);
  if (const qsizetype end = rest.indexOf('#'); end >= 0) rest = rest.first(end);
  if (rest.startsWith("//")) {
    rest = rest.sliced(2);
    const qsizetype slash = rest.indexOf('/');
    const QByteArrayView host = slash < 0 ? rest : rest.first(slash);
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0) return std::nullopt;
    rest = slash < 0 ? QByteArrayView() : rest.sliced(slash);
  }
  if (!rest.startsWith('/')) return std::nullopt;
  QByteArray bytes;
  bytes.reserve(rest.size());
  for (qsizetype i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      bytes += rest[i];
    }
  }
  // A NUL cannot be part of a name; the system would cut the path there.
  if (bytes.contains('\0')) return std::nullopt;
  return PathFromBytes(bytes);
}

QString PathFromArgument(QByteArrayView argument) {
  if (std::optional<QString> local = LocalFileFromUrl(argument)) return *local;
  return PathFromBytes(argument);
}

bool PathExists(const QString& path) {
  struct stat st {};
  return ::lstat(PathBytes(path).constData(), &st) == 0;
}

}  // namespace v72
