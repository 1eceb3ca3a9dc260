#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "platform/LocalPath.h"

namespace v72 {

QString SystemReason(int errnum) { return QString::fromLocal8Bit(std::strerror(errnum)); }

namespace {

QString NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return SystemReason(EISDIR);
  return QString::fromLatin1(NotRegularFileReason);
}

bool WriteAll(int fd, const char* p, qint64 left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<std::size_t>(std::min<qint64>(left, 1 << 20)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFileReader::Open(const QString& path) {
  if (fd_ >= 0) ::close(fd_);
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
  size_ = st.st_size;
  return true;
}

bool RegularFileReader::Read(qint64 count, QByteArray& out) {
  const qsizetype start = out.size();
  out.resize(start + count);
  const qint64 got = ReadInto(out.data() + start, count);
  out.resize(start + std::max<qint64>(got, 0));
  return got >= 0;
}

qint64 RegularFileReader::ReadInto(char* data, qint64 count) {
  qint64 got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd_, data + got, static_cast<std::size_t>(count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = SystemReason(errno);
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool ReadRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString& reason) {
  RegularFileReader file;
  bytes.clear();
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

bool WriteFileAtomically(const QString& path, const std::function<bool(const ChunkWriter&)>& produce,
                         QString& reason) {
  QByteArray target = PathBytes(path);
  const auto fail = [&](int errnum) {
    reason = SystemReason(errnum);
    return false;
  };
  struct stat st {};
  bool exists = ::stat(target.constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    reason = QString::fromLatin1(NotRegularFileReason);
    return false;
  }
  // Through a link: replace the file it names, not the link.
  if (struct stat lst {}; ::lstat(target.constData(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(target.constData(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
  const QByteArray name = target.mid(slash + 1);

  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = folder + (slash < 0 ? "/." : ".") + name.left(200) + ".tmp" +
                QByteArray::number(QRandomGenerator::global()->generate(), 36);
    // 0666 less the umask, as any new file; an existing file's mode is copied below.
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);
  const auto abandon = [&](int errnum) {
    ::close(fd);
    ::unlink(temporary.constData());
    return fail(errnum);
  };
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  int writeError = 0;
  const ChunkWriter write = [&](QByteArrayView chunk) {
    if (WriteAll(fd, chunk.data(), chunk.size())) return true;
    writeError = errno;
    return false;
  };
  if (!produce(write) || writeError != 0) return abandon(writeError != 0 ? writeError : EIO);
  if (::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int errnum = errno;
    ::unlink(temporary.constData());
    return fail(errnum);
  }
  if (::rename(temporary.constData(), target.constData()) != 0) {
    const int errnum = errno;
    ::unlink(temporary.constData());
    return fail(errnum);
  }
  return true;
}

bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString& reason) {
  return WriteFileAtomically(path, [bytes](const ChunkWriter& write) { return write(bytes); }, reason);
}

}  // namespace v72
