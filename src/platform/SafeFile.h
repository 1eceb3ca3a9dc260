#pragma once
// Reading and writing files in the user's folders so that nothing can block or half-write:
// a FIFO, a device or a link to one is refused after it is opened (never waited on), reads
// are bounded, and a write replaces the file only when it is complete. Paths are those of
// LocalPath.h (byte for byte). Failures say why in the system's words.

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace v72 {

// The system's words for an errno value ("No such file or directory", ...).
QString SystemReason(int errnum);
// The reason given for a path that names no regular file (a FIFO, a device, ...); a program
// with a language shows its own words for it.
inline constexpr char NotRegularFileReason[] = "not a regular file";
// %1: the limit in bytes.
inline constexpr char LargerThanReason[] = "larger than %1 bytes";

class RegularFileReader {
 public:
  RegularFileReader() = default;
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;
  ~RegularFileReader();

  // Opens without waiting (O_NONBLOCK) and keeps it only when it is a regular file.
  bool Open(const QString& path);
  qint64 Size() const { return size_; }
  // Appends up to `count` bytes to `out`; fewer only at the end of the file.
  bool Read(qint64 count, QByteArray& out);
  // Reads up to `count` bytes into `data`: how many (fewer only at the end), -1 on failure.
  qint64 ReadInto(char* data, qint64 count);
  // Why the last call failed.
  const QString& Error() const { return error_; }

 private:
  int fd_ = -1;
  qint64 size_ = 0;
  QString error_;
};

// The whole file, refused (with a reason) when it is larger than `limit` bytes.
bool ReadRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString& reason);

// Why a save refused to replace a file the user may not write.
inline constexpr char NotWritableReason[] = "the file is not writable";
// Why a save could not put its new file into the folder; %1: the folder, %2: the system's words.
inline constexpr char FolderCannotTakeReason[] = "the folder %1 cannot take a new file: %2";
// What a save could not carry over from the file it replaced. Each is said to the user.
struct SaveLosses {
  bool group = false;        // another user's file: its group is now the saver's
  bool specialBits = false;  // set-user-ID, set-group-ID or sticky bit
  bool acl = false;          // its access control list; the group gets only what it had
  QStringList attributes;    // extended attributes, by name
  bool folderNotFlushed = false;   // a folder this user may not read: the rename is not yet on disk
  bool Any() const { return group || specialBits || acl || !attributes.isEmpty() || folderNotFlushed; }
};

// The words of a SaveLosses note; a program with a language passes its own.
struct SaveLossWords {
  QString lead = QStringLiteral("The file was saved, but not all it had could be kept: %1.");
  QString group = QStringLiteral("its group (it now belongs to your group)");
  QString specialBits = QStringLiteral("its set-user-ID, set-group-ID or sticky bit");
  QString acl = QStringLiteral("its access control list (ACL)");
  QString attributes = QStringLiteral("its extended attributes %1");
  QString notFlushed = QStringLiteral(
      "The folder cannot be read, so the save could not be flushed to disk: a power cut soon after may undo it.");
};
// One sentence naming every loss; empty when nothing was lost.
QString SaveLossNote(const SaveLosses& losses, const SaveLossWords& words = {});

// Writes `bytes` to a private new file beside `path` and renames it over `path` once it is
// complete and on disk; on failure the old file is untouched and nothing is left behind (nor
// by a save killed half-way). A file the user may not write is refused. An existing file
// keeps its mode, its owner and group where this user may give them, its ACL and extended
// attributes; a link is followed to the file it names, made when it does not exist.
// `losses`, when given, says what a successful save could not keep.
bool WriteFileAtomically(const QString& path, QByteArrayView bytes, QString& reason, SaveLosses* losses = nullptr);

// Takes the next piece of the file; false when it could not be written.
using ChunkWriter = std::function<bool(QByteArrayView)>;
// The same, with the bytes handed over piece by piece by `produce`, which stops and returns
// false as soon as the writer does; no buffer of the whole file is needed.
bool WriteFileAtomically(const QString& path, const std::function<bool(const ChunkWriter&)>& produce,
                         QString& reason, SaveLosses* losses = nullptr);

// The same for a file that is this user's alone: a new file is made 0600 whatever the umask,
// and an existing one is narrowed to this user's own bits.
bool WritePrivateFileAtomically(const QString& path, QByteArrayView bytes, QString& reason);

// Tests of the named temporary (file systems without unnamed files) turn the unnamed one off.
void UseUnnamedTemporaries(bool use);

}  // namespace v72
