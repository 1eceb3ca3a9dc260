#include "SentRecord.h"

#include <algorithm>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "PrivateFolder.h"
#include "ProfileFile.h"

namespace v72 {

namespace {

constexpr qint64 MaxNoteSize = 64 * 1024;   // a note is a few hundred bytes; anything larger is not ours
const QString NoteSuffix = QStringLiteral(".json");
const QString CopySuffix = QStringLiteral(".V72");

bool WriteWhole(const QString& path, const QByteArray& bytes, QString& error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

// Note names start with the UTC time, so name order is time order.
QStringList NoteNamesOldestFirst(const QDir& dir) {
  QStringList names = dir.entryList({QStringLiteral("*") + NoteSuffix}, QDir::Files, QDir::Name);
  return names;
}

std::optional<SentCopy> ReadNote(const QDir& dir, const QString& noteName) {
  QFile file(dir.filePath(noteName));
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxNoteSize) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(file.read(MaxNoteSize));
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  SentCopy copy;
  copy.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
  copy.target = o.value(QStringLiteral("target")).toString();
  copy.sourcePath = o.value(QStringLiteral("source")).toString();
  const QString profile = o.value(QStringLiteral("profile")).toString();
  // Only a file of this folder: a note never points elsewhere.
  if (!copy.time.isValid() || profile.isEmpty() || profile.contains(u'/') || profile.startsWith(u'.'))
    return std::nullopt;
  copy.profilePath = dir.filePath(profile);
  if (!QFileInfo(copy.profilePath).isFile()) return std::nullopt;
  copy.time = copy.time.toUTC();
  return copy;
}

}  // namespace

SentRecord::SentRecord(QString folder) : folder_(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

QString SentRecord::DefaultFolder() {
  // Only inside this user's own state folder (made 0700 here), never one another user made.
  const paths::PrivateFolder state = paths::UserStateFolder();
  if (state) return QFile::decodeName(QByteArray::fromStdString(state.path)) + QStringLiteral("/sent");
  // Without one, a folder that cannot be made stands in, so nothing is kept or read elsewhere:
  // the wanted one when nothing of another user's is in its way, else one below /dev/null.
  if (!state.unsafe) return QFile::decodeName(QByteArray::fromStdString(state.wanted)) + QStringLiteral("/sent");
  return QStringLiteral("/dev/null/veltrain712/sent");
}

bool SentRecord::Keep(const KeyProfile& profile, const MacroLibrary& library, const QString& target,
                      const QString& sourcePath, const QDateTime& time, QString& message) const {
  const auto fail = [&](const QString& why) {
    message = QStringLiteral("The download is complete, but the copy of what was sent could not be kept in %1: %2")
                  .arg(folder_, why);
    return false;
  };
  if (library.Count() > MaxMacroCount) return fail(QStringLiteral("the profile has more macros than a file holds"));
  QDir dir(folder_);
  if (!dir.mkpath(QStringLiteral("."))) return fail(QStringLiteral("the folder cannot be created"));

  const QDateTime utc = time.toUTC();
  QString base = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'")) + QStringLiteral("-%1").arg(::getpid());
  for (int n = 2; QFileInfo::exists(dir.filePath(base + NoteSuffix)) || QFileInfo::exists(dir.filePath(base + CopySuffix)); ++n)
    base = base.section(u'~', 0, 0) + QStringLiteral("~%1").arg(n);

  QString error;
  const QString copyPath = dir.filePath(base + CopySuffix);
  if (!WriteWhole(copyPath, SerializeProfile(profile, library), error)) return fail(error);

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

  const QStringList notes = NoteNamesOldestFirst(dir);
  for (qsizetype i = 0; i + KeptCopies < notes.size(); ++i) {
    const QString stem = notes[i].chopped(NoteSuffix.size());
    QFile::remove(dir.filePath(notes[i]));
    QFile::remove(dir.filePath(stem + CopySuffix));
  }
  return true;
}

std::vector<SentCopy> SentRecord::All() const {
  const QDir dir(folder_);
  std::vector<SentCopy> copies;
  const QStringList notes = NoteNamesOldestFirst(dir);
  for (auto it = notes.crbegin(); it != notes.crend(); ++it)
    if (std::optional<SentCopy> copy = ReadNote(dir, *it)) copies.push_back(std::move(*copy));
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

}  // namespace v72
