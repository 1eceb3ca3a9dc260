#include "profile/ProfileFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "profile/HugePages.h"
#include "platform/LocalPath.h"
#include "profile/ProfileState.h"
#include "profile/ProfileText.h"
#include "platform/SafeFile.h"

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
// The field's text in `units`: up to its first zero unit, cut as a text field holds it.
std::u16string_view FieldUnits(const std::uint8_t* p, char16_t (&units)[TextFieldUnits]) {
  std::size_t n = 0;
  for (; n < TextFieldUnits; ++n) {
    const std::uint16_t unit = ReadU16(p + 2 * n);
    if (unit == 0) break;
    units[n] = unit;
  }
  const std::u16string_view text(units, n);
  return text.substr(0, SafeCutLength(text, MaxTextUnits));
}

std::u16string ReadTextField(const std::uint8_t* p) {
  char16_t units[TextFieldUnits];
  return std::u16string(FieldUnits(p, units));
}

MacroName ReadNameField(const std::uint8_t* p) {
  char16_t units[TextFieldUnits];
  return MacroName(FieldUnits(p, units));
}

// The text as the field holds it (cut as FieldText cuts), then zero units to the end of the
// field. No copy of the text on the way.
// A Latin-1 name straight into its field: each unit's low byte, then a zero high byte.
void PutLatin1Field(char* p, std::string_view text) {
  if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  const std::size_t n = std::min(text.size(), MaxTextUnits);
  for (std::size_t i = 0; i < n; ++i) {
    p[2 * i] = text[i];
    p[2 * i + 1] = 0;
  }
  std::memset(p + 2 * n, 0, 2 * TextFieldUnits - 2 * n);
}

void PutTextField(char* p, std::u16string_view text) {
  if (const std::size_t zero = text.find(u'\0'); zero != std::u16string_view::npos) text = text.substr(0, zero);
  const std::size_t n = SafeCutLength(text, MaxTextUnits);
  for (std::size_t i = 0; i < n; ++i) PutU16(p + 2 * i, text[i]);
  std::memset(p + 2 * n, 0, 2 * TextFieldUnits - 2 * n);
}

// Records go out through a buffer of this size, and come in through one, so neither side
// ever holds the whole file (65,535 macros make 35.8 MB).
constexpr std::size_t ChunkSize = 256 * 1024;

// Hands out room for the next record, passing full chunks to `write`.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(const ChunkWriter& write) : write_(write), buffer_(ChunkSize) {}
  // Room for `size` bytes, left as it is; null once a write has failed.
  char* Take(std::size_t size) {
    if (used_ + size > buffer_.size() && !Flush()) return nullptr;
    char* p = buffer_.data() + used_;
    used_ += size;
    return p;
  }
  bool Flush() {
    if (ok_ && used_ > 0) ok_ = write_(QByteArrayView(buffer_.data(), static_cast<qsizetype>(used_)));
    used_ = 0;
    return ok_;
  }

 private:
  const ChunkWriter& write_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

bool StreamProfile(const KeyProfile& profile, const MacroLibrary& library, const ChunkWriter& write) {
  const std::size_t n = std::min(library.Count(), MaxMacroCount);
  ChunkedOutput out(write);
  char* p = out.Take(HeaderSize);
  if (!p) return false;
  std::memset(p, 0, HeaderSize);
  std::memcpy(p, ProfileMagic, sizeof ProfileMagic);
  PutU16(p + CountOffset, static_cast<std::uint16_t>(n));
  for (std::size_t j = 0; j < SlotCount; ++j)
    PutU16(p + CodesOffset + 2 * j, static_cast<std::uint16_t>(profile.AssignCode[j]));
  for (const KeySlot& s : profile.keySlots) {
    char* slot = out.Take(SlotRecordSize);
    if (!slot) return false;
    std::memcpy(slot, s.action.data(), KeyActionSize);
    PutTextField(slot + KeyActionSize, s.displayText);
  }
  const std::vector<MacroEntry>& entries = library.Entries();
  for (std::size_t i = 0; i < n; ++i) {
    char* name = out.Take(NameRecordSize);
    if (!name) return false;
    if (const std::string* latin1 = entries[i].name.Latin1()) {
      PutLatin1Field(name, *latin1);
    } else {
      char16_t units[TextFieldUnits];
      PutTextField(name, entries[i].name.CopyUnits(units, TextFieldUnits));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    char* body = out.Take(KeyActionSize);
    if (!body) return false;
    std::memcpy(body, entries[i].body.data(), KeyActionSize);
  }
  return out.Flush();
}

// Fixed-size records off an open file through one buffer. Nothing in the file is trusted:
// a file that ends early (or shrinks while read) just runs out of records.
class ChunkedInput {
 public:
  explicit ChunkedInput(RegularFileReader& file) : file_(file), buffer_(ChunkSize) {}
  // The next `size` bytes (at most ChunkSize), or null at the end of the file or on a failure.
  const std::uint8_t* Next(std::size_t size) {
    if (end_ - pos_ < size && !Fill(size)) return nullptr;
    const std::uint8_t* p = buffer_.data() + pos_;
    pos_ += size;
    return p;
  }
  // Never read beyond this many bytes of the file.
  void Limit(std::size_t total) { limit_ = total; }
  std::size_t BytesRead() const { return read_; }
  bool Failed() const { return failed_; }
  std::span<const std::uint8_t> Left() const { return {buffer_.data() + pos_, end_ - pos_}; }

 private:
  bool Fill(std::size_t size) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < size && read_ < limit_) {
      const std::size_t want = std::min(buffer_.size() - end_, limit_ - read_);
      const qint64 got = file_.ReadInto(reinterpret_cast<char*>(buffer_.data() + end_), static_cast<qint64>(want));
      if (got < 0) failed_ = true;
      if (got <= 0) break;
      end_ += static_cast<std::size_t>(got);
      read_ += static_cast<std::size_t>(got);
    }
    return end_ >= size;
  }

  RegularFileReader& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t read_ = 0;
  std::size_t limit_ = HeaderSize;   // until the header says how much follows
  bool failed_ = false;
};

}  // namespace

SentMacros SentMacrosNamedBy(const KeyProfile& profile, std::size_t libraryCount) {
  SentMacros sent;
  sent.libraryCount = libraryCount;
  for (int k = 0; k < KeyCount; ++k) {
    const std::int32_t code = profile.AssignCode[static_cast<std::size_t>(SlotIndex(0, k))];
    if (code < AssignMacroBase || static_cast<std::size_t>(code - AssignMacroBase) >= libraryCount) continue;
    const auto index = static_cast<std::size_t>(code - AssignMacroBase);
    if (!sent.Find(index)) sent.entries.push_back({index, {}});
  }
  return sent;
}

MacroEntry* SentMacros::Find(std::size_t index) {
  for (auto& [i, entry] : entries)
    if (i == index) return &entry;
  return nullptr;
}

namespace {

// The records after a checked header, from `next` (a record of the given size, or null once
// there are no more). Nothing in `profile` or `macros` changes unless all are there.
// With `sent`, only the macros the keys of mode 0 name are kept there.
template <typename Next>
bool ParseRecords(const std::uint8_t* header, Next&& next, KeyProfile& profile, std::vector<MacroEntry>* macros,
                  SentMacros* sent = nullptr) {
  const std::size_t n = ReadU16(header + CountOffset);
  KeyProfile parsed;
  for (std::size_t j = 0; j < SlotCount; ++j) parsed.AssignCode[j] = ReadU16(header + CodesOffset + 2 * j);
  SentMacros named;
  if (sent) named = SentMacrosNamedBy(parsed, n);
  for (KeySlot& s : parsed.keySlots) {
    const std::uint8_t* slot = next(SlotRecordSize);
    if (!slot) return false;
    std::copy_n(slot, KeyActionSize, s.action.begin());
    s.displayText = ReadTextField(slot + KeyActionSize);
  }
  std::vector<MacroEntry> entries;
  if (macros) {
    entries.reserve(n);
    PreferHugePages(entries.data(), n * sizeof(MacroEntry));
    entries.resize(n);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* name = next(NameRecordSize);
    if (!name) return false;
    if (macros) entries[i].name = ReadNameField(name);
    if (MacroEntry* entry = named.Find(i)) entry->name = ReadNameField(name);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* body = next(KeyActionSize);
    if (!body) return false;
    if (macros) std::copy_n(body, KeyActionSize, entries[i].body.begin());
    if (MacroEntry* entry = named.Find(i)) std::copy_n(body, KeyActionSize, entry->body.begin());
  }
  if (macros) *macros = std::move(entries);
  if (sent) *sent = std::move(named);
  profile = std::move(parsed);
  return true;
}

// The size of the file the header announces: the fixed part and the n macro records of its
// count. Nothing when the bytes do not begin with a profile header.
std::optional<std::size_t> AnnouncedSize(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), ProfileMagic, sizeof ProfileMagic) != 0)
    return std::nullopt;
  return ProfileFileSize(ReadU16(bytes.data() + CountOffset));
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

QString WhyNotAProfile(std::span<const std::uint8_t> bytes, const ProfileReasonWords& words) {
  const std::size_t head = std::min(bytes.size(), sizeof ProfileMagic);
  if (head > 0 && std::memcmp(bytes.data(), ProfileMagic, head) != 0)
    return words.notV72;
  const std::optional<std::size_t> size = AnnouncedSize(bytes);
  if (!size || bytes.size() < *size)
    return words.endsAfter.arg(bytes.size())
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
  QByteArray out;
  out.reserve(static_cast<qsizetype>(ProfileFileSize(std::min(library.Count(), MaxMacroCount))));
  StreamProfile(profile, library, [&out](QByteArrayView chunk) {
    out.append(chunk);
    return true;
  });
  return out;
}

bool ParseProfile(std::span<const std::uint8_t> bytes, KeyProfile& profile,
                  std::vector<MacroEntry>* macros) {
  const std::optional<std::size_t> size = AnnouncedSize(bytes);
  if (!size || bytes.size() < *size) return false;
  std::size_t at = HeaderSize;
  const auto next = [&](std::size_t n) {
    const std::uint8_t* p = bytes.data() + at;
    at += n;
    return p;
  };
  return ParseRecords(bytes.data(), next, profile, macros);
}

std::optional<ProfileReadFailure> ReadProfile(RegularFileReader& file, KeyProfile& profile,
                                              std::vector<MacroEntry>* macros, const ProfileReasonWords& words,
                                              SentMacros* sent) {
  ChunkedInput in(file);
  const auto unreadable = [&]() { return ProfileReadFailure{ProfileFailure::OpenForRead, file.Error()}; };
  const auto endsAfter = [&words](std::size_t read, std::size_t size) {
    return ProfileReadFailure{ProfileFailure::Unsupported, words.endsAfter.arg(read).arg(size)};
  };
  const std::uint8_t* header = in.Next(HeaderSize);
  if (!header) {
    if (in.Failed()) return unreadable();
    return ProfileReadFailure{ProfileFailure::Unsupported, WhyNotAProfile(in.Left(), words)};
  }
  if (std::memcmp(header, ProfileMagic, sizeof ProfileMagic) != 0)
    return ProfileReadFailure{ProfileFailure::Unsupported, WhyNotAProfile({header, HeaderSize}, words)};
  // The header is copied: the buffer moves under it as records come in.
  std::array<std::uint8_t, HeaderSize> head{};
  std::copy_n(header, HeaderSize, head.begin());
  const std::size_t size = ProfileFileSize(ReadU16(head.data() + CountOffset));
  // A file known to be short is refused before anything is built for it.
  if (file.Size() < static_cast<qint64>(size)) return endsAfter(static_cast<std::size_t>(file.Size()), size);
  in.Limit(size);
  if (!ParseRecords(head.data(), [&in](std::size_t n) { return in.Next(n); }, profile, macros, sent))
    return in.Failed() ? unreadable() : endsAfter(in.BytesRead(), size);
  return std::nullopt;
}

bool ReadProfileFile(const QString& path, KeyProfile& profile, MacroLibrary* library,
                     ProfileProgram program, ProfileReporter& reporter) {
  return ReadProfileFile(path, profile, library, nullptr, program, reporter);
}

bool ReadProfileFile(const QString& path, KeyProfile& profile, SentMacros& sent, ProfileProgram program,
                     ProfileReporter& reporter) {
  return ReadProfileFile(path, profile, nullptr, &sent, program, reporter);
}

bool ReadProfileFile(const QString& path, KeyProfile& profile, MacroLibrary* library, SentMacros* sent,
                     ProfileProgram program, ProfileReporter& reporter) {
  const ProfileReasonWords words = reporter.ReasonWords();
  auto fail = [&](ProfileFailure f, const QString& reason) {
    reporter.ReportFileFailure(f, ProfileFailureText(f, program), path,
                               reason == QLatin1String(NotRegularFileReason) ? words.notRegular : reason);
    return false;
  };

  RegularFileReader file;
  if (!file.Open(path)) return fail(ProfileFailure::OpenForRead, file.Error());
  std::vector<MacroEntry> macros;
  if (const std::optional<ProfileReadFailure> failed =
          ReadProfile(file, profile, library ? &macros : nullptr, words, sent))
    return fail(failed->failure, failed->reason);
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
                               reporter.ReasonWords().tooManyMacros.arg(MaxMacroCount));
    return false;
  }
  // So has each key's code: a cut code would read back as another action.
  if (const std::optional<CodeThatDoesNotFit> bad = FindCodeThatDoesNotFit(profile)) {
    const ProfileReasonWords words = reporter.ReasonWords();
    const QString what = bad->code >= AssignMacroBase ? words.macroN.arg(bad->code - AssignMacroBase + 1)
                                                      : words.codeN.arg(bad->code);
    return fail(words.codeBeyondFile.arg(bad->key + 1)
                    .arg(QChar(u'A' + bad->mode))
                    .arg(what)
                    .arg(0xFFFF - AssignMacroBase + 1));
  }

  // Never written in place: a failure must leave the old file whole.
  QString reason;
  SaveLosses losses;
  const auto produce = [&](const ChunkWriter& write) { return StreamProfile(profile, library, write); };
  if (!WriteFileAtomically(path, produce, reason, &losses)) {
    if (reason == QLatin1String(NotRegularFileReason)) reason = reporter.ReasonWords().notRegular;
    reporter.ReportFileFailure(ProfileFailure::OpenForWrite, cannotWrite, path, reason);
    return false;
  }
  if (losses.Any()) reporter.ReportSaveNote(path, SaveLossNote(losses, reporter.ReasonWords().saveLoss));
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
