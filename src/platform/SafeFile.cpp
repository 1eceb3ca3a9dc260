/*
 * Reads regular files without ever waiting on a FIFO or device, and names failures in the system's
 * words. RegularFileReader opens with O_NONBLOCK, checks the opened descriptor with fstat, then
 * clears O_NONBLOCK; Read and ReadInto loop over read until the count or the end of the file.
 * ReadRegularFile takes a whole file up to a limit through it, and SaveLossNote turns a SaveLosses
 * record into one message.
 */
#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LocalPath.h"

namespace v72 {

QString SystemReason(int errnum) { return QString::fromLocal8Bit(std::strerror(errnum)); }

namespace {

// A folder gets the system's words for EISDIR; every other non-regular type shares one reason.
QString NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return SystemReason(EISDIR);
  return QString::fromLatin1(NotRegularFileReason);
}

}  // namespace

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFileReader::Open(const QString& path) {
  // Open may be called again on the same reader; the old descriptor is closed first.
  if (fd_ >= 0) ::close(fd_);
  // O_NONBLOCK keeps open from waiting for a writer on a FIFO; O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  fd_ = ::open(PathBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    error_ = SystemReason(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = S_ISREG(st.st_mode) ? SystemReason(errno) : NotRegular(st.st_mode);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  // A regular file never blocks; reads go on as usual.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  // The size when opened; the file may still grow or shrink.
  size_ = st.st_size;
  return true;
}

bool RegularFileReader::Read(qint64 count, QByteArray& out) {
  const qsizetype start = out.size();
  // Grown first, then cut back to what arrived; on failure the appended part is removed again.
  out.resize(start + count);
  const qint64 got = ReadInto(out.data() + start, count);
  out.resize(start + std::max<qint64>(got, 0));
  return got >= 0;
}

qint64 RegularFileReader::ReadInto(char* data, qint64 count) {
  qint64 got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd_, data + got, static_cast<std::size_t>(count - got));
    // A signal during read is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = SystemReason(errno);
      return -1;
    }
    // End of file: the shorter count is returned.
    if (n == 0) break;
    got += n;
  }
  return got;
}

QString SaveLossNote(const SaveLosses& losses, const SaveLossWords& words) {
  QStringList what;
  if (losses.group) what << words.group;
  if (losses.specialBits) what << words.specialBits;
  if (losses.acl) what << words.acl;
  if (!losses.attributes.isEmpty()) what << words.attributes.arg(losses.attributes.join(QStringLiteral(", ")));
  QString note = what.isEmpty() ? QString() : words.lead.arg(what.join(QStringLiteral("; ")));
  // The flush note goes on its own line, after the lead sentence when there is one.
  if (losses.folderNotFlushed) note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + words.notFlushed;
  return note;
}

bool ReadRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString& reason) {
  RegularFileReader file;
  bytes.clear();
  // One byte more than the limit is read, so a file grown past it since Open is still caught:
  // limit 100 and Size 500 read 101 bytes, which are refused.
  if (!file.Open(path) || !file.Read(std::min(file.Size(), limit) + 1, bytes)) {
    reason = file.Error();
    return false;
  }
  if (bytes.size() > limit) {
    reason = QString::fromLatin1(LargerThanReason).arg(limit);
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace v72
