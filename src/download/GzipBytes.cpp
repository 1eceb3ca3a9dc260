#include "download/GzipBytes.h"

#include <zlib.h>

namespace v72 {

namespace {

constexpr int GzipWindowBits = 15 + 16;   // the largest window, with a gzip header and trailer only

}  // namespace

QByteArray Gzip(QByteArrayView bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // zlib's own bound for one call: the whole member is written at once.
  QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  return status == Z_STREAM_END ? out : QByteArray();
}

GunzipResult Gunzip(QByteArrayView gz, qsizetype limit, QByteArray& out) {
  out.clear();
  z_stream z{};
  if (const int status = inflateInit2(&z, GzipWindowBits); status != Z_OK)
    return {GunzipFailure::Damaged, QString::fromLatin1(zError(status))};
  // One byte past the limit: filling it tells a member that is too large from one that fits.
  QByteArray buffer(limit + 1, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = reinterpret_cast<Bytef*>(buffer.data());
  z.avail_out = static_cast<uInt>(buffer.size());
  const int status = inflate(&z, Z_FINISH);
  GunzipResult result;
  if (z.total_out > static_cast<uLong>(limit))
    result = {GunzipFailure::TooLarge, {}};
  else if (status == Z_STREAM_END)
    result = {z.avail_in == 0 ? GunzipFailure::None : GunzipFailure::Trailing, {}};
  else if (status == Z_BUF_ERROR)   // all input used, room left, and no end: cut short
    result = {GunzipFailure::EndsEarly, {}};
  else
    result = {GunzipFailure::Damaged, QString::fromLatin1(z.msg ? z.msg : zError(status))};
  if (result) {
    buffer.resize(static_cast<qsizetype>(z.total_out));
    out = std::move(buffer);
  }
  inflateEnd(&z);
  return result;
}

}  // namespace v72
