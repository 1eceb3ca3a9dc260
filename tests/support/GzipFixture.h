#pragma once
// gzip files built byte by byte as RFC 1952 lays them out (header, stored deflate blocks,
// CRC-32, size), independent of the compressor under test; and a file unpacked by the
// system's own gzip, as a user would with zcat.

#include <algorithm>
#include <cstdint>

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace fixture {

inline std::uint32_t crc32(const QByteArray& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void appendU32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One gzip member holding `data` uncompressed, in stored blocks of at most 65,535 bytes.
inline QByteArray gzipStored(const QByteArray& data) {
  QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);   // deflate, no flags, no time, unknown OS
  qsizetype at = 0;
  do {
    const auto len = static_cast<std::uint16_t>(std::min<qsizetype>(data.size() - at, 0xFFFF));
    const bool last = at + len == data.size();
    out.append(static_cast<char>(last ? 1 : 0));   // BFINAL, BTYPE 00 (stored)
    const std::uint16_t nlen = static_cast<std::uint16_t>(~len);
    out.append(static_cast<char>(len & 0xFF)).append(static_cast<char>(len >> 8));
    out.append(static_cast<char>(nlen & 0xFF)).append(static_cast<char>(nlen >> 8));
    out.append(data.mid(at, len));
    at += len;
  } while (at < data.size());
  appendU32(out, crc32(data));
  appendU32(out, static_cast<std::uint32_t>(data.size()));
  return out;
}

// What `gzip -dc` (zcat) makes of the file; empty when it refuses it.
inline QByteArray zcat(const QString& path) {
  QProcess gzip;
  gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QStringLiteral("--"), path});
  if (!gzip.waitForFinished(10000) || gzip.exitStatus() != QProcess::NormalExit || gzip.exitCode() != 0) return {};
  return gzip.readAllStandardOutput();
}

}  // namespace fixture
