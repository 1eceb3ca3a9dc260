#include "ProfileFile.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "LocalPath.h"
#include "ProfileState.h"
#include "ProfileText.h"
#include "SafeFile.h"

namespace v72 {

namespace {

std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutU16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

// A 256-unit text field: up to its zero unit; a field without one reads as its first
// MaxTextUnits units so the text always fits back with its terminator.
// One pass and one string: 65,535 names are read at the speed of the file.
std::u16string ReadTextField(const std::uint8_t* p) {
  std::size_t n = 0;
  while (n < TextFieldUnits && (p[2 * n] | p[2 * n + 1]) != 0) ++n;
  std::u16string units(n, u'\0');
  for (std::size_t i = 0; i < n; ++i) units[i] = ReadU16(p + 2 * i);
  units.resize(SafeCutLength(units, MaxTextUnits));
  return units;
}

// The text as the field holds it (cut as FieldText cuts), then zero units to the end of the
// field (already zero). No copy of the text on the way.
void PutTextField(char* p, std::u16string_view text) {
  if (const std::size_t zero = text.find(u'\0'); zero != std::u16string_view::npos) text = text.substr(0, zero);
  const std::size_t n = SafeCutLength(text, MaxTextUnits);
  for (std::size_t i = 0; i < n; ++i) PutU16(p + 2 * i, text[i]);
}

// The size of the file the header announces: the fixed part and the n macro records of its
// count. Nothing when the bytes do not begin with a profile header.
std::optional<std::size_t> AnnouncedSize(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), ProfileMagic, sizeof ProfileMagic) != 0)
    return std::nullopt;
  return ProfileFileSize(ReadU16(bytes.data() + CountOffset));
}

std::span<const std::uint8_t> View(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

QString ProfileFailureText(ProfileFailure failure, ProfileProgram program) {
  switch (failure) {
    case ProfileFailure::OpenForWrite:
      return QStringLiteral("File open for write failed");
    case ProfileFailure::OpenForRead:
      return program == ProfileProgram::Loader ? QStringLiteral(".V72 File open for read failed")
                                               : QStringLiteral("File open for read failed");
    case ProfileFailure::Unsupported:
      return QStringLiteral("Unsupported file");
  }
  return {};
}

void ProfileReporter::ReportFileFailure(ProfileFailure failure, const QString& text, const QString& path,
                                        const QString& reason) {
  ReportProfileFailure(failure, FileFailureText(text, path, reason));
}

QString FileFailureText(const QString& text, const QString& path, const QString& reason) {
  return text + u'\n' + DisplayPath(path) + QStringLiteral(": ") + reason;
}

QString WhyNotAProfile(std::span<const std::uint8_t> bytes) {
  const std::size_t head = std::min(bytes.size(), sizeof ProfileMagic);
  if (head > 0 && std::memcmp(bytes.data(), ProfileMagic, head) != 0)
    return QStringLiteral("it does not begin with \".V72\"");
  const std::optional<std::size_t> size = AnnouncedSize(bytes);
  if (!size || bytes.size() < *size)
    return QStringLiteral("the file ends after %1 bytes (a profile has %2)")
        .arg(bytes.size())
        .arg(size ? *size : FixedPartSize);
  return {};
}

std::optional<CodeThatDoesNotFit> FindCodeThatDoesNotFit(const KeyProfile& profile) {
  for (std::size_t j = 0; j < SlotCount; ++j) {
    const std::int32_t code = profile.AssignCode[j];
    if (code < 0 || code > 0xFFFF)
      return CodeThatDoesNotFit{static_cast<int>(j) / KeyCount, static_cast<int>(j) % KeyCount, code};
  }
  return std::nullopt;
}

QByteArray SerializeProfile(const KeyProfile& profile, const MacroLibrary& library) {
  const std::size_t n = std::min(library.Count(), MaxMacroCount);
  QByteArray out(static_cast<qsizetype>(ProfileFileSize(n)), '\0');
  char* p = out.data();
  std::memcpy(p, ProfileMagic, sizeof ProfileMagic);
  PutU16(p + CountOffset, static_cast<std::uint16_t>(n));
  for (std::size_t j = 0; j < SlotCount; ++j)
    PutU16(p + CodesOffset + 2 * j, static_cast<std::uint16_t>(profile.AssignCode[j]));
  char* slot = p + HeaderSize;
  for (const KeySlot& s : profile.keySlots) {
    std::memcpy(slot, s.action.data(), KeyActionSize);
    PutTextField(slot + KeyActionSize, s.displayText);
    slot += SlotRecordSize;
  }
  char* name = p + FixedPartSize;
  char* body = name + NameRecordSize * n;
  for (std::size_t i = 0; i < n; ++i) {
    PutTextField(name + NameRecordSize * i, library.At(i).name);
    std::memcpy(body + KeyActionSize * i, library.At(i).body.data(), KeyActionSize);
  }
  return out;
}

bool ParseProfile(std::span<const std::uint8_t> bytes, KeyProfile& profile,
                  std::vector<MacroEntry>* macros) {
  const std::optional<std::size_t> size = AnnouncedSize(bytes);
  if (!size || bytes.size() < *size) return false;
  const std::size_t n = ReadU16(bytes.data() + CountOffset);

  KeyProfile parsed;
  const std::uint8_t* p = bytes.data();
  for (std::size_t j = 0; j < SlotCount; ++j)
    parsed.AssignCode[j] = ReadU16(p + CodesOffset + 2 * j);
  const std::uint8_t* slot = p + HeaderSize;
  for (KeySlot& s : parsed.keySlots) {
    std::copy_n(slot, KeyActionSize, s.action.begin());
    s.displayText = ReadTextField(slot + KeyActionSize);
    slot += SlotRecordSize;
  }

  if (macros) {
    std::vector<MacroEntry> entries(n);
    const std::uint8_t* name = p + FixedPartSize;
    const std::uint8_t* body = name + NameRecordSize * n;
    for (MacroEntry& e : entries) {
      e.name = ReadTextField(name);
      std::copy_n(body, KeyActionSize, e.body.begin());
      name += NameRecordSize;
      body += KeyActionSize;
    }
    *macros = std::move(entries);
  }
  profile = std::move(parsed);
  return true;
}

namespace {

// Reads no more than the header announces (the parser decides whether it is all there).
bool ReadAnnounced(RegularFileReader& file, QByteArray& bytes) {
  if (!file.Read(static_cast<qint64>(HeaderSize), bytes)) return false;
  // A short file gives what it has, never a buffer of the announced size.
  if (const std::optional<std::size_t> size = AnnouncedSize(View(bytes)))
    return file.Read(std::min(static_cast<qint64>(*size), file.Size()) - static_cast<qint64>(HeaderSize), bytes);
  return true;
}

}  // namespace

bool ReadProfileFile(const QString& path, KeyProfile& profile, MacroLibrary* library,
                     ProfileProgram program, ProfileReporter& reporter) {
  auto fail = [&](ProfileFailure f, const QString& reason) {
    reporter.ReportFileFailure(f, ProfileFailureText(f, program), path, reason);
    return false;
  };

  QByteArray bytes;
  {
    RegularFileReader file;
    if (!file.Open(path) || !ReadAnnounced(file, bytes)) return fail(ProfileFailure::OpenForRead, file.Error());
  }
  if (const QString why = WhyNotAProfile(View(bytes)); !why.isEmpty()) return fail(ProfileFailure::Unsupported, why);

  std::vector<MacroEntry> macros;
  if (!ParseProfile(View(bytes), profile, library ? &macros : nullptr))
    return fail(ProfileFailure::Unsupported, QStringLiteral("not a profile"));
  if (library) library->AppendAll(std::move(macros));
  return true;
}

bool WriteProfileFile(const QString& path, const KeyProfile& profile, const MacroLibrary& library,
                      ProfileReporter& reporter) {
  auto fail = [&](const QString& text) {
    reporter.ReportProfileFailure(ProfileFailure::OpenForWrite, text);
    return false;
  };
  const QString cannotWrite = ProfileFailureText(ProfileFailure::OpenForWrite, ProfileProgram::KeyCfgTool);
  // The count field has 16 bits; more macros would be silently dropped from the file.
  if (library.Count() > MaxMacroCount) {
    reporter.ReportFileFailure(ProfileFailure::OpenForWrite, cannotWrite, path,
                               QStringLiteral("the profile has more macros than a file holds (%1)").arg(MaxMacroCount));
    return false;
  }
  // So has each key's code: a cut code would read back as another action.
  if (const std::optional<CodeThatDoesNotFit> bad = FindCodeThatDoesNotFit(profile)) {
    const QString what = bad->code >= AssignMacroBase
                             ? QStringLiteral("macro %1").arg(bad->code - AssignMacroBase + 1)
                             : QStringLiteral("code %1").arg(bad->code);
    return fail(QStringLiteral("Key %1 of mode %2 uses %3, more than a profile file can name (%4 macros at most); "
                               "nothing was saved")
                    .arg(bad->key + 1)
                    .arg(QChar(u'A' + bad->mode))
                    .arg(what)
                    .arg(0xFFFF - AssignMacroBase + 1));
  }

  // Never written in place: a failure must leave the old file whole.
  QString reason;
  if (!WriteFileAtomically(path, SerializeProfile(profile, library), reason)) {
    reporter.ReportFileFailure(ProfileFailure::OpenForWrite, cannotWrite, path, reason);
    return false;
  }
  return true;
}

bool ReadProfileFile(ProfileState& state, ProfileReporter& reporter) {
  return ReadProfileFile(QString::fromStdU16String(state.ProfileFileName), state.Profile, &state.Library,
                         ProfileProgram::KeyCfgTool, reporter);
}

bool WriteProfileFile(const ProfileState& state, ProfileReporter& reporter) {
  return WriteProfileFile(QString::fromStdU16String(state.ProfileFileName), state.Profile, state.Library,
                          reporter);
}

}  // namespace v72
