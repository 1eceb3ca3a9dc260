#pragma once
// The .V72 profile file: a 128-byte header, the 45 slot records, then n macro names and
// n macro bodies. All values little-endian, all text UTF-16LE.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/SafeFile.h"
#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"

namespace v72 {

class ProfileState;

inline constexpr std::size_t HeaderSize = 128;
inline constexpr std::size_t CountOffset = 8;
inline constexpr std::size_t CodesOffset = 32;
inline constexpr std::size_t SlotRecordSize = KeyActionSize + 512;   // 546
inline constexpr std::size_t NameRecordSize = 512;
inline constexpr std::size_t MacroRecordsSize = NameRecordSize + KeyActionSize;   // 546 per macro
inline constexpr std::size_t FixedPartSize = HeaderSize + SlotCount * SlotRecordSize;   // 24698
inline constexpr std::size_t MaxMacroCount = 0xFFFF;
inline constexpr char ProfileMagic[8] = {'.', 0, 'V', 0, '7', 0, '2', 0};

constexpr std::size_t ProfileFileSize(std::size_t macroCount) {
  return FixedPartSize + MacroRecordsSize * macroCount;
}

enum class ProfileFailure { OpenForWrite, OpenForRead, Unsupported };

// Which program's texts a failure is reported with.
enum class ProfileProgram { KeyCfgTool, Loader };

QString ProfileFailureText(ProfileFailure failure, ProfileProgram program);

// The reasons the reader and writer give themselves; KeyCfgTool's reporter gives its
// language's, the loader keeps these.
struct ProfileReasonWords {
  QString endsAfter = QStringLiteral("the file ends after %1 bytes (a profile has %2)");
  QString notV72 = QStringLiteral("it does not begin with \".V72\"");
  QString notRegular = QStringLiteral("not a regular file");
  QString tooManyMacros = QStringLiteral("the profile has more macros than a file holds (%1)");
  QString codeBeyondFile = QStringLiteral("Key %1 of mode %2 uses %3, more than a profile file can name (%4 macros at "
                                          "most); nothing was saved");
  QString macroN = QStringLiteral("macro %1");
  QString codeN = QStringLiteral("code %1");
  SaveLossWords saveLoss;
};

// Failures reach the user through this; the core never shows a box itself.
class ProfileReporter {
 public:
  virtual ~ProfileReporter() = default;
  virtual ProfileReasonWords ReasonWords() const { return {}; }
  virtual void ReportProfileFailure(ProfileFailure failure, const QString& text) = 0;
  // A failure of one file: `text` is the program's line (ProfileFailureText), `reason` why
  // (the system's words, or what is wrong with the bytes). By default the two lines of
  // FileFailureText; a reporter that words or escapes them itself overrides this.
  virtual void ReportFileFailure(ProfileFailure failure, const QString& text, const QString& path,
                                 const QString& reason);
  // A save that succeeded but could not keep everything the old file had (its group, ACL,
  // attributes, set-ID bits): `note` says what, for the user. Nothing by default.
  virtual void ReportSaveNote(const QString& path, const QString& note) {
    (void)path;
    (void)note;
  }
};

// The program's line, then the file and the reason: "Unsupported file\n/p/x.V72: why".
QString FileFailureText(const QString& text, const QString& path, const QString& reason);

// A key whose AssignCode the file's 16 bits cannot hold (it would read back as another).
struct CodeThatDoesNotFit {
  int mode;
  int key;
  std::int32_t code;
};
std::optional<CodeThatDoesNotFit> FindCodeThatDoesNotFit(const KeyProfile& profile);

class RegularFileReader;

// The file's bytes for a profile and its library, in one buffer (WriteProfileFile streams
// them instead). The library's size and every AssignCode must fit 16 bits (WriteProfileFile
// checks).
QByteArray SerializeProfile(const KeyProfile& profile, const MacroLibrary& library);

// Why `bytes` are not a complete profile file (empty when they are): not beginning with
// ".V72", or ending before the records its header announces.
QString WhyNotAProfile(std::span<const std::uint8_t> bytes, const ProfileReasonWords& words = {});

// Parses a whole file. Nothing in `profile` or `macros` changes unless the bytes are a
// complete profile file. With `macros` null the macro records are checked for length only.
bool ParseProfile(std::span<const std::uint8_t> bytes, KeyProfile& profile,
                  std::vector<MacroEntry>* macros);

// What a download sends of the library: the macros the keys of mode 0 name (at most one per
// key), each with its index in the library, and the library's size. The loader reads only
// these; the record of what was sent keeps only these.
struct SentMacros {
  std::size_t libraryCount = 0;
  std::vector<std::pair<std::size_t, MacroEntry>> entries;   // in the order the keys name them
  MacroEntry* Find(std::size_t index);
};

// The macros `profile`'s mode 0 names in a library of `libraryCount` entries, still empty.
SentMacros SentMacrosNamedBy(const KeyProfile& profile, std::size_t libraryCount);

struct ProfileReadFailure {
  ProfileFailure failure;   // OpenForRead when reading failed, Unsupported for what was read
  QString reason;
};

// Reads an open file record by record through a buffer of fixed size, so no more than the
// profile and the buffer is ever held. Only what the header announces is read; a file that
// ends early, or shrinks while read, is refused. On failure nothing changes.
// With `sent`, the macros mode 0 names are kept there as well.
std::optional<ProfileReadFailure> ReadProfile(RegularFileReader& file, KeyProfile& profile,
                                              std::vector<MacroEntry>* macros, const ProfileReasonWords& words = {},
                                              SentMacros* sent = nullptr);

// Reads the file at `path` into `profile` and appends its macros to `library` (skipped when
// `library` is null, as the loader does). All or nothing: on failure it reports and changes
// nothing. Only a regular file is read, and never waited on (a FIFO or device is refused).
bool ReadProfileFile(const QString& path, KeyProfile& profile, MacroLibrary* library,
                     ProfileProgram program, ProfileReporter& reporter);
// The same keeping only the macros mode 0 names, as the loader does (it sends nothing else).
bool ReadProfileFile(const QString& path, KeyProfile& profile, SentMacros& sent, ProfileProgram program,
                     ProfileReporter& reporter);
// Both at once; either may be null.
bool ReadProfileFile(const QString& path, KeyProfile& profile, MacroLibrary* library, SentMacros* sent,
                     ProfileProgram program, ProfileReporter& reporter);

// Writes through a temporary file renamed over `path` (byte for byte the name the path
// holds), streamed through a buffer of fixed size, so a failed save leaves the old file whole
// and no copy of the whole file is made. Reports "File open for write failed" on any failure, and a clear message
// (nothing written) when a key's AssignCode does not fit the file's 16 bits.
bool WriteProfileFile(const QString& path, const KeyProfile& profile, const MacroLibrary& library,
                      ProfileReporter& reporter);

// KeyCfgTool's forms: the path is the state's ProfileFileName. The caller empties the
// library before reading, as Open does.
bool ReadProfileFile(ProfileState& state, ProfileReporter& reporter);
bool WriteProfileFile(const ProfileState& state, ProfileReporter& reporter);

}  // namespace v72
