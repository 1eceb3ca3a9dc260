#include "download/SentRecord.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "download/GzipBytes.h"
#include "platform/PrivateFolder.h"
#include "profile/ProfileFile.h"
#include "platform/SafeFile.h"

namespace v72 {

namespace {

constexpr qint64 MaxNoteSize = 64 * 1024;   // a note is a few hundred bytes; anything larger is not ours
const QString NoteSuffix = QStringLiteral(".json");
const QString CopySuffix = QStringLiteral(".V72.gz");
const QString PlainCopySuffix = QStringLiteral(".V72");   // earlier versions' copies, still read and pruned

// The record goes through the programs' own writer, with its promises.
// Copies and notes say what was sent from where: this user's alone, whatever the umask.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString& error) {
  return WritePrivateFileAtomically(path, bytes, error);
}

// Note names start with the UTC time, so name order is time order. Reading takes FIFOs and
// devices too, so that the reader names them instead of passing over them.
QStringList NoteNamesOldestFirst(const QDir& dir, bool alsoNotRegular = false) {
  const QDir::Filters which = alsoNotRegular ? QDir::Files | QDir::System : QDir::Files;
  return dir.entryList({QStringLiteral("*") + NoteSuffix}, which, QDir::Name);
}

// The reader's reasons in the record's words.
QString WordedReadReason(const QString& reason, qint64 limit, const SentRecordWords& words) {
  if (reason == QLatin1String(NotRegularFileReason)) return words.notRegular;
  if (reason == QString::fromLatin1(LargerThanReason).arg(limit)) return words.largerThan.arg(limit);
  return reason;
}

std::optional<SentCopy> ReadNote(const QDir& dir, const QString& noteName, std::vector<DamagedSentCopy>* damaged,
                                 const SentRecordWords& words) {
  const QString notePath = dir.filePath(noteName);
  const auto skip = [&](const QString& path, const QString& reason) -> std::optional<SentCopy> {
    if (damaged) damaged->push_back({path, reason});
    return std::nullopt;
  };
  // Never waits: a FIFO (or a link to one) among the notes is refused, not opened blocking.
  QByteArray bytes;
  QString reason;
  if (!ReadRegularFile(notePath, MaxNoteSize, bytes, reason))
    return skip(notePath, WordedReadReason(reason, MaxNoteSize, words));
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (!doc.isObject()) return skip(notePath, words.notANote);
  const QJsonObject o = doc.object();
  SentCopy copy;
  copy.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
  copy.target = o.value(QStringLiteral("target")).toString();
  copy.sourcePath = o.value(QStringLiteral("source")).toString();
  const QString profile = o.value(QStringLiteral("profile")).toString();
  // Only a file of this folder: a note never points elsewhere.
  if (!copy.time.isValid() || profile.isEmpty() || profile.contains(u'/') || profile.startsWith(u'.'))
    return skip(notePath, words.notANote);
  copy.profilePath = dir.filePath(profile);
  if (const QFileInfo info(copy.profilePath); !info.isFile())
    return skip(copy.profilePath, info.exists() ? words.notRegular : words.copyMissing);
  copy.time = copy.time.toUTC();
  return copy;
}

// Gathers the failure of one copy's read instead of showing it.
class DamageCollector : public ProfileReporter {
 public:
  explicit DamageCollector(const ProfileReasonWords& words) : words_(words) {}
  ProfileReasonWords ReasonWords() const override { return words_; }
  void ReportProfileFailure(ProfileFailure, const QString& text) override { reason = text; }
  void ReportFileFailure(ProfileFailure, const QString&, const QString&, const QString& why) override { reason = why; }
  QString reason;

 private:
  const ProfileReasonWords& words_;
};

// Why a compressed copy did not unpack.
QString GunzipReason(const GunzipResult& result, const SentRecordWords& words) {
  switch (result.failure) {
    case GunzipFailure::None: break;
    case GunzipFailure::Damaged: return words.gzipDamaged.arg(result.zlibReason);
    case GunzipFailure::EndsEarly: return words.gzipEndsEarly;
    case GunzipFailure::TooLarge: return words.gzipTooLarge.arg(SentRecord::MaxCopyBytes);
    case GunzipFailure::Trailing: return words.gzipTrailing;
  }
  return {};
}

// A compressed copy: read and unpacked within the most a copy can be, then parsed as a file.
bool ReadCompressedCopy(const QString& path, SentProfile& read, QString& reason, const SentRecordWords& words) {
  QByteArray gz;
  if (!ReadRegularFile(path, SentRecord::MaxCompressedCopyBytes, gz, reason)) {
    reason = WordedReadReason(reason, SentRecord::MaxCompressedCopyBytes, words);
    return false;
  }
  QByteArray bytes;
  if (const GunzipResult unpacked = Gunzip(gz, SentRecord::MaxCopyBytes, bytes); !unpacked) {
    reason = GunzipReason(unpacked, words);
    return false;
  }
  const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
  std::vector<MacroEntry> macros;
  if (!ParseProfile(data, read.profile, &macros)) {
    reason = WhyNotAProfile(data, words.profile);
    return false;
  }
  read.library.AppendAll(std::move(macros));
  return true;
}

std::optional<SentProfile> ReadCopy(const SentCopy& copy, std::vector<DamagedSentCopy>& damaged,
                                    const SentRecordWords& words) {
  SentProfile read{copy, {}, {}};
  if (copy.profilePath.endsWith(CopySuffix)) {
    QString reason;
    if (ReadCompressedCopy(copy.profilePath, read, reason, words)) return read;
    damaged.push_back({copy.profilePath, reason});
    return std::nullopt;
  }
  DamageCollector collector(words.profile);
  if (ReadProfileFile(copy.profilePath, read.profile, &read.library, ProfileProgram::Loader, collector)) return read;
  damaged.push_back({copy.profilePath, collector.reason});
  return std::nullopt;
}

}  // namespace

SentRecord::SentRecord(QString folder) : folder_(std::move(folder)), writeFolder_(folder_) {
  if (!folder_.isEmpty()) return;
  // Only inside this user's own state folder (made 0700 here), never one another user made;
  // copies are written into the folder that was checked, held open, never by its name again.
  const paths::PrivateFolder state = paths::UserStateFolder();
  const std::string& base = state ? state.path : state.wanted;
  if (!base.empty()) folder_ = QFile::decodeName(QByteArray::fromStdString(base)) + QStringLiteral("/sent");
  if (!state) unusable_ = QString::fromStdString(state.error);
  if (state) writeFolder_ = QFile::decodeName(QByteArray::fromStdString(state.Anchored())) + QStringLiteral("/sent");
  state_ = std::make_shared<paths::PrivateFolder>(state);
}

QString SentRecord::DefaultFolder() { return SentRecord().Folder(); }

void WhatWasSent(const KeyProfile& profile, const SentMacros& sent, KeyProfile& copy, MacroLibrary& library) {
  copy = KeyProfile{};
  std::vector<MacroEntry> entries;
  for (const auto& [index, entry] : sent.entries) entries.push_back(entry);
  library.Clear();
  library.AppendAll(std::move(entries));
  for (int k = 0; k < KeyCount; ++k) {
    copy.Slot(0, k) = profile.Slot(0, k);
    std::int32_t& code = copy.AssignCode[static_cast<std::size_t>(k)];
    code = profile.AssignCode[static_cast<std::size_t>(k)];
    for (std::size_t t = 0; t < sent.entries.size(); ++t)
      if (code >= AssignMacroBase && static_cast<std::size_t>(code - AssignMacroBase) == sent.entries[t].first)
        code = AssignMacroBase + static_cast<std::int32_t>(t);
  }
}

bool SentRecord::Keep(const KeyProfile& profile, const MacroLibrary& library, const QString& target,
                      const QString& sourcePath, const QDateTime& time, QString& message) const {
  SentMacros sent = SentMacrosNamedBy(profile, library.Count());
  for (auto& [index, entry] : sent.entries) entry = library.At(index);
  return KeepSent(profile, sent, target, sourcePath, time, message);
}

bool SentRecord::KeepSent(const KeyProfile& profile, const SentMacros& sent, const QString& target,
                      const QString& sourcePath, const QDateTime& time, QString& message) const {
  const SentRecordWords& words = words_;
  const auto fail = [&](const QString& why) {
    message = folder_.isEmpty() ? words.notKept.arg(why) : words.notKeptIn.arg(folder_, why);
    return false;
  };
  if (!unusable_.isEmpty()) return fail(unusable_);
  QDir dir(writeFolder_);
  // Made (or narrowed to) 0700 from the folder above it, whatever mode that folder has.
  const QFileInfo sentFolder(writeFolder_);
  if (!QDir().mkpath(sentFolder.path())) return fail(words.folderNotCreated);
  const int above = ::open(QFile::encodeName(sentFolder.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (above < 0) return fail(words.folderNotCreated);
  const std::string why = paths::MakePrivateSubfolder(above, QFile::encodeName(folder_).toStdString(),
                                                      QFile::encodeName(sentFolder.fileName()).toStdString());
  ::close(above);
  if (!why.empty()) return fail(QString::fromLocal8Bit(QByteArray::fromStdString(why)));

  const QDateTime utc = time.toUTC();
  QString base = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'")) + QStringLiteral("-%1").arg(::getpid());
  const auto taken = [&dir](const QString& b) {
    return QFileInfo::exists(dir.filePath(b + NoteSuffix)) || QFileInfo::exists(dir.filePath(b + CopySuffix)) ||
           QFileInfo::exists(dir.filePath(b + PlainCopySuffix));
  };
  for (int n = 2; taken(base); ++n)
    base = base.section(u'~', 0, 0) + QStringLiteral("~%1").arg(n);

  KeyProfile copy;
  MacroLibrary library;
  WhatWasSent(profile, sent, copy, library);
  QString error;
  const QByteArray compressed = Gzip(SerializeProfile(copy, library));
  if (compressed.isEmpty()) return fail(words.notCompressed);
  const QString copyPath = dir.filePath(base + CopySuffix);
  if (!WriteWhole(copyPath, compressed, error)) return fail(error);

  QJsonObject note;
  note.insert(QStringLiteral("time"), utc.toString(Qt::ISODateWithMs));
  note.insert(QStringLiteral("target"), target);
  note.insert(QStringLiteral("source"), sourcePath);
  note.insert(QStringLiteral("profile"), base + CopySuffix);
  // The note goes last: a copy without its note is never listed.
  if (!WriteWhole(dir.filePath(base + NoteSuffix), QJsonDocument(note).toJson(QJsonDocument::Indented), error)) {
    QFile::remove(copyPath);
    return fail(error);
  }
  Prune(dir);
  return true;
}

void SentRecord::Prune(const QDir& dir) const {
  // The newest notes while within the count and the size; older ones go with their copies.
  const QStringList notes = NoteNamesOldestFirst(dir);
  QSet<QString> named;
  qint64 bytes = 0;
  int kept = 0;
  for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
    // A note's copy is compressed, or plain when an earlier version kept it.
    const QString base = it->chopped(NoteSuffix.size());
    const QString copies[] = {base + CopySuffix, base + PlainCopySuffix};
    qint64 size = QFileInfo(dir.filePath(*it)).size();
    for (const QString& copy : copies) size += QFileInfo(dir.filePath(copy)).size();
    if (kept < KeptCopies && (kept == 0 || bytes + size <= MaxRecordBytes)) {
      ++kept;
      bytes += size;
      for (const QString& copy : copies) named.insert(copy);
      continue;
    }
    QFile::remove(dir.filePath(*it));
    for (const QString& copy : copies) QFile::remove(dir.filePath(copy));
  }
  // Copies no note names: a save killed between a copy and its note. One younger than a
  // minute may be another program's, whose note is on its way.
  const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
  for (const QFileInfo& copy :
       dir.entryInfoList({QStringLiteral("*") + CopySuffix, QStringLiteral("*") + PlainCopySuffix}, QDir::Files | QDir::Hidden))
    if (!named.contains(copy.fileName()) && copy.lastModified().toUTC() < settled) QFile::remove(copy.filePath());
}

std::vector<SentCopy> SentRecord::All(std::vector<DamagedSentCopy>* damaged) const {
  if (!unusable_.isEmpty()) return {};   // never another folder, and never the working one
  const QDir dir(folder_);
  std::vector<SentCopy> copies;
  const QStringList notes = NoteNamesOldestFirst(dir, damaged != nullptr);
  for (auto it = notes.crbegin(); it != notes.crend(); ++it)
    if (std::optional<SentCopy> copy = ReadNote(dir, *it, damaged, words_)) copies.push_back(std::move(*copy));
  // Name order is time order for the notes we write; a clock set back still sorts by time.
  std::stable_sort(copies.begin(), copies.end(), [](const SentCopy& a, const SentCopy& b) { return a.time > b.time; });
  return copies;
}

std::vector<SentCopy> SentRecord::LastPerTarget() const {
  std::vector<SentCopy> out;
  for (SentCopy& c : All())
    if (std::none_of(out.begin(), out.end(), [&](const SentCopy& o) { return o.target == c.target; }))
      out.push_back(std::move(c));
  return out;
}

std::optional<SentCopy> SentRecord::Last() const {
  std::vector<SentCopy> all = All();
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

namespace {

// Name order is time order: a damaged note older than `oldest` hid nothing shown.
void KeepNewerThan(std::vector<DamagedSentCopy>& notes, const QString& oldest) {
  const QString stem = QFileInfo(oldest).baseName();
  std::erase_if(notes, [&](const DamagedSentCopy& d) { return QFileInfo(d.path).baseName() < stem; });
}

}  // namespace

std::vector<SentProfile> SentRecord::ReadLastPerTarget(std::vector<DamagedSentCopy>& damaged) const {
  std::vector<DamagedSentCopy> notes;
  std::vector<DamagedSentCopy> copies;
  std::vector<SentProfile> out;
  for (const SentCopy& c : All(&notes)) {
    if (std::any_of(out.begin(), out.end(), [&](const SentProfile& o) { return o.copy.target == c.target; })) continue;
    if (std::optional<SentProfile> read = ReadCopy(c, copies, words_)) out.push_back(std::move(*read));
  }
  if (!out.empty()) KeepNewerThan(notes, out.back().copy.profilePath);
  damaged.insert(damaged.end(), notes.begin(), notes.end());
  damaged.insert(damaged.end(), copies.begin(), copies.end());
  return out;
}

std::optional<SentProfile> SentRecord::ReadLast(std::vector<DamagedSentCopy>& damaged) const {
  std::vector<DamagedSentCopy> notes;
  std::vector<DamagedSentCopy> copies;
  std::optional<SentProfile> last;
  for (const SentCopy& c : All(&notes))
    if ((last = ReadCopy(c, copies, words_))) break;
  if (last) KeepNewerThan(notes, last->copy.profilePath);
  damaged.insert(damaged.end(), notes.begin(), notes.end());
  damaged.insert(damaged.end(), copies.begin(), copies.end());
  return last;
}

}  // namespace v72
