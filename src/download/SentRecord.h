#pragma once
// The keypad cannot be read back, so the programs remember what they wrote: after every
// download that delivered all its reports, a copy of what was sent (the keys of mode 0 and
// the macros they name), with the time, the target and the file it came from. Kept under
// $XDG_STATE_HOME/veltrain712/sent: for each download the copy as a gzip-compressed .V72
// (NAME.V72.gz, a few kilobytes; zcat gives the file) and a JSON note beside it; the newest 50
// stay, within MaxRecordBytes. Plain .V72 copies of earlier versions still read.

#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QString>

#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "profile/ProfileFile.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeFile.h"

namespace v72 {

struct SentCopy {
  QDateTime time;        // UTC
  QString target;        // as the download named it: "keypad /dev/hidraw3", "simulated keypad PATH"
  QString sourcePath;    // the profile file the download was started from; may be empty
  QString profilePath;   // the kept .V72 copy
};

// A kept copy read back: the profile as it was sent, with its macros.
struct SentProfile {
  SentCopy copy;
  KeyProfile profile;
  MacroLibrary library;
};

// A note or copy of the record that cannot be read, and why; skipped so older ones still show.
struct DamagedSentCopy {
  QString path;
  QString reason;
};

// The messages of a copy that could not be kept; KeyCfgTool passes its language's.
struct SentRecordWords {
  QString notKept = QStringLiteral("The download is complete, but the copy of what was sent could not be kept: %1");
  QString notKeptIn = QStringLiteral("The download is complete, but the copy of what was sent could not be kept in %1: %2");
  // Why a copy was not kept or is skipped.
  QString tooManyMacros = QStringLiteral("the profile has more macros than a file holds");
  QString folderNotCreated = QStringLiteral("the folder cannot be created");
  QString notANote = QStringLiteral("not a note of this record");
  QString copyMissing = QStringLiteral("the copy is missing");
  QString notRegular = QString::fromLatin1(NotRegularFileReason);
  QString largerThan = QString::fromLatin1(LargerThanReason);
  ProfileReasonWords profile;   // why a kept copy does not read as a profile
  // Why a compressed copy does not unpack.
  QString notCompressed = QStringLiteral("the copy could not be compressed");
  QString gzipDamaged = QStringLiteral("the compressed copy is damaged (%1)");   // %1: zlib's reason
  QString gzipEndsEarly = QStringLiteral("the compressed copy ends early");
  QString gzipTooLarge = QStringLiteral("the compressed copy unpacks to more than %1 bytes, more than a copy can hold");
  QString gzipTrailing = QStringLiteral("bytes follow the end of the compressed copy");
};

// What a download sent, as a profile: the keys of mode 0 with the macros they name (numbered
// anew from 0), modes 1 and 2 as after New.
void WhatWasSent(const KeyProfile& profile, const SentMacros& sent, KeyProfile& copy, MacroLibrary& library);

class SentRecord {
 public:
  static constexpr int KeptCopies = 50;
  // Copies are a few kilobytes; the bound also clears the whole-profile copies that earlier
  // versions kept.
  static constexpr qint64 MaxRecordBytes = 4 << 20;
  // The most a copy unpacks to: the fixed part and one macro per key of mode 0.
  static constexpr qsizetype MaxCopyBytes = static_cast<qsizetype>(ProfileFileSize(KeyCount));
  // The most a compressed copy can take: deflate's stored blocks, gzip's header and trailer.
  static constexpr qint64 MaxCompressedCopyBytes = MaxCopyBytes + MaxCopyBytes / 1000 + 1024;

  // `folder` empty: DefaultFolder().
  explicit SentRecord(QString folder = {});

  // $XDG_STATE_HOME/veltrain712/sent (~/.local/state/... when unset).
  static QString DefaultFolder();
  const QString& Folder() const { return folder_; }
  // Why the default folder cannot hold the record (none of the user's own, or something of
  // another user's in its place); empty when it can. Then nothing is kept or read.
  const QString& Unusable() const { return unusable_; }

  // Keeps a copy of what was sent and drops the oldest beyond KeptCopies. Never fails the
  // download: on failure false, and `message` says what the user should be told.
  bool Keep(const KeyProfile& profile, const MacroLibrary& library, const QString& target, const QString& sourcePath,
            const QDateTime& time, QString& message) const;
  // The same from the macros mode 0 names (the loader reads no others).
  bool KeepSent(const KeyProfile& profile, const SentMacros& sent, const QString& target, const QString& sourcePath,
            const QDateTime& time, QString& message) const;

  // The words of its messages and reasons; English unless set.
  void SetWords(SentRecordWords words) { words_ = std::move(words); }

  // Every kept copy whose note and profile are both there, newest first. Notes that cannot
  // be read, or name no copy, are added to `damaged` when it is given.
  std::vector<SentCopy> All(std::vector<DamagedSentCopy>* damaged = nullptr) const;
  // The newest copy per target, newest first.
  std::vector<SentCopy> LastPerTarget() const;
  // The newest copy of all.
  std::optional<SentCopy> Last() const;

  // The newest copy per target that reads as a profile, newest first; the notes and copies
  // skipped on the way (a damaged copy hides none older) are added to `damaged`.
  std::vector<SentProfile> ReadLastPerTarget(std::vector<DamagedSentCopy>& damaged) const;
  // The newest copy of all that reads as a profile, and those skipped on the way.
  std::optional<SentProfile> ReadLast(std::vector<DamagedSentCopy>& damaged) const;

 private:
  void Prune(const QDir& dir) const;

  QString folder_;
  QString writeFolder_;   // the same, reached through the checked state folder's descriptor
  std::shared_ptr<const paths::PrivateFolder> state_;
  QString unusable_;
  SentRecordWords words_;
};

}  // namespace v72
