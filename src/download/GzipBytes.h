#pragma once
// gzip members (RFC 1952) in memory, through zlib: what gzip(1) writes and zcat reads.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace v72 {

// `bytes` as one gzip member, most compressed, with no name and no time, so the same bytes
// always give the same member. Empty when zlib could not work (it had no memory).
QByteArray Gzip(QByteArrayView bytes);

enum class GunzipFailure {
  None,
  Damaged,    // zlib refused the data; `zlibReason` says why
  EndsEarly,  // the member ends before its end
  TooLarge,   // it unpacks to more than the limit
  Trailing,   // bytes follow the member
};

struct GunzipResult {
  GunzipFailure failure = GunzipFailure::None;
  QString zlibReason;   // zlib's own words, with Damaged
  explicit operator bool() const { return failure == GunzipFailure::None; }
};

// Unpacks exactly one gzip member into `out`, never more than `limit` bytes of it: a member
// that unpacks to more is refused once the limit is passed, without unpacking the rest.
GunzipResult Gunzip(QByteArrayView gz, qsizetype limit, QByteArray& out);

}  // namespace v72
