/*
 * Reads and writes key profiles in either the binary .V72 form or the text form, choosing the
 * reader from the file's first bytes and the writer from the caller's kind. ReadAnyProfileFile
 * opens the file once through RegularFileReader and reads a 4096-byte head. It then either hands
 * the path to ReadProfileFile or streams that head and the rest of the open file into
 * ReadProfileText. Every failure goes through the reporter, with the platform's not-regular-file
 * reason replaced by the reporter's own words. Saving runs WhyNotSavable first, then
 * WriteFileAtomically, and reports any detail the text form lost as a note.
 */
#include "profiletext/AnyProfileFile.h"

#include <cstring>

#include "platform/SafeFile.h"
#include "profiletext/TextProfileWords.h"
#include "profiletext/TextProfileWriter.h"

namespace v72 {

namespace {
// A view over TextFormatMember's bytes, so the head can be searched for it with
// QByteArray::contains.
constexpr QByteArrayView TextFormatMemberBytes(TextFormatMember.data(), qsizetype(TextFormatMember.size()));
}  // namespace

// Only the extension decides, in any case: "a.JSON" is text, while "a.txt" or a name with no
// extension counts as V72.
ProfileKind KindOfName(const QString& path) {
  for (const char* ext : {".yaml", ".yml", ".json"})
    if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return ProfileKind::Text;
  return ProfileKind::V72;
}

// A head shorter than the magic cannot match, so an empty or tiny file counts as text.
ProfileKind KindOfContent(QByteArrayView head) {
  return head.size() >= qsizetype(sizeof ProfileMagic) && std::memcmp(head.data(), ProfileMagic, sizeof ProfileMagic) == 0
             ? ProfileKind::V72
             : ProfileKind::Text;
}

// `kind` and `sent` are optional. `kind` is set before either reader runs, so after a parse
// failure it still tells which reader was tried; an open failure leaves it untouched.
bool ReadAnyProfileFile(const QString& path, KeyProfile& profile, MacroLibrary* library, ProfileProgram program,
                        ProfileReporter& reporter, ProfileKind* kind, SentMacros* sent) {
  const ProfileReasonWords words = reporter.ReasonWords();
  // Reports the failure and returns false, so each failure path is a single return.
  const auto fail = [&](ProfileFailure f, const QString& reason) {
    reporter.ReportFileFailure(f, ProfileFailureText(f, program), path,
                               reason == QLatin1String(NotRegularFileReason) ? words.notRegular : reason);
    return false;
  };
  RegularFileReader file;
  if (!file.Open(path)) {
    // A FIFO or device named as a text profile is refused at its start, as a text file too
    // large is: nothing of it is read, so nothing waits on a writer.
    if (file.Error() == QLatin1String(NotRegularFileReason) && KindOfName(path) == ProfileKind::Text)
      return fail(ProfileFailure::OpenForRead, TextFailureReason({1, 1, words.notRegular}));
    return fail(ProfileFailure::OpenForRead, file.Error());
  }
  QByteArray head;
  // A file shorter than 4096 bytes gives a shorter head; a read error here counts as a failure to
  // open.
  if (!file.Read(4096, head)) return fail(ProfileFailure::OpenForRead, file.Error());
  // A file named .V72 that does not begin with the magic is read as text only when it looks
  // like a text profile; otherwise the .V72 reader says what is wrong with it.
  const bool namedV72 = path.endsWith(QLatin1String(".v72"), Qt::CaseInsensitive);
  // Content wins over the name: "x.yaml" that begins with the magic goes to the .V72 reader.
  // "x.v72" with neither the magic nor the member name also goes there, so that reader can say
  // what is wrong.
  if (KindOfContent(head) == ProfileKind::V72 || (namedV72 && !head.contains(TextFormatMemberBytes))) {
    if (kind) *kind = ProfileKind::V72;
    return ReadProfileFile(path, profile, library, sent, program, reporter);
  }
  if (kind) *kind = ProfileKind::Text;
  // Checked only for text, and before any parsing, since the text path reads the whole file.
  if (file.Size() > MaxProfileTextSize)
    return fail(ProfileFailure::Unsupported,
                TextFailureReason({1, 1, QStringLiteral("the file is larger than %1 bytes").arg(MaxProfileTextSize)}));
  // The bytes already taken go first.
  qsizetype given = 0;
  // Serves the buffered head first, then continues from the same open file, so the bytes already
  // read are not lost and the file is not reopened. With a 4096-byte head and max 1000, calls give
  // 1000, 1000, 1000, 1000, 96, then file reads.
  const TextSource source = [&](char* data, std::int64_t max, QString& error) -> std::int64_t {
    if (given < head.size()) {
      const qsizetype n = std::min<qsizetype>(head.size() - given, static_cast<qsizetype>(max));
      std::memcpy(data, head.constData() + given, static_cast<std::size_t>(n));
      given += n;
      return n;
    }
    // A negative count is passed on with the file's error text, which the text reader treats as
    // unreadable.
    const qint64 n = file.ReadInto(data, max);
    if (n < 0) error = file.Error();
    return n;
  };
  // A text file is parsed whole anyway, so its macros are taken and those mode 0 names picked.
  std::vector<MacroEntry> macros;
  // Macros are gathered only when a library or `sent` wants them. Unreadable input is reported as
  // an open failure with its raw message; any other failure becomes Unsupported with its line and
  // column.
  if (const std::optional<TextReadFailure> failed =
          ReadProfileText(source, profile, library || sent ? &macros : nullptr, MaxProfileTextSize, SyntaxOfName(path)))
    return fail(failed->unreadable ? ProfileFailure::OpenForRead : ProfileFailure::Unsupported,
                failed->unreadable ? failed->message : TextFailureReason(*failed));
  if (sent) {
    *sent = SentMacrosNamedBy(profile, macros.size());
    for (auto& [index, entry] : sent->entries) entry = macros[index];
  }
  if (library) library->AppendAll(std::move(macros));
  return true;
}

// The macro count is checked before any code. A code at or above AssignMacroBase is a macro
// numbered from 1 (AssignMacroBase + 2 shows as macro 3). Keys are shown from 1 and modes as
// letters (mode 0 is A). The last argument is how many macro codes 16 bits leave room for.
QString WhyNotSavable(const KeyProfile& profile, const MacroLibrary& library, const ProfileReasonWords& words) {
  if (library.Count() > MaxMacroCount) return words.tooManyMacros.arg(MaxMacroCount);
  if (const std::optional<CodeThatDoesNotFit> bad = FindCodeThatDoesNotFit(profile)) {
    const QString what = bad->code >= AssignMacroBase ? words.macroN.arg(bad->code - AssignMacroBase + 1)
                                                      : words.codeN.arg(bad->code);
    return words.codeBeyondFile.arg(bad->key + 1).arg(QChar(u'A' + bad->mode)).arg(what).arg(0xFFFF - AssignMacroBase + 1);
  }
  return {};
}

bool WriteProfileTextFile(const QString& path, const KeyProfile& profile, const MacroLibrary& library,
                          ProfileReporter& reporter) {
  const ProfileReasonWords words = reporter.ReasonWords();
  // Always worded as KeyCfgTool's write failure, whichever program calls.
  const QString cannotWrite = ProfileFailureText(ProfileFailure::OpenForWrite, ProfileProgram::KeyCfgTool);
  if (const QString why = WhyNotSavable(profile, library, words); !why.isEmpty()) {
    reporter.ReportFileFailure(ProfileFailure::OpenForWrite, cannotWrite, path, why);
    return false;
  }
  QString reason;
  SaveLosses losses;
  const auto produce = [&](const ChunkWriter& write) {
    return WriteProfileText(profile, library, write, SyntaxOfName(path));
  };
  // Any reason equal to the platform's not-regular-file text is swapped for the reporter's
  // wording.
  if (!WriteFileAtomically(path, produce, reason, &losses)) {
    if (reason == QLatin1String(NotRegularFileReason)) reason = words.notRegular;
    reporter.ReportFileFailure(ProfileFailure::OpenForWrite, cannotWrite, path, reason);
    return false;
  }
  if (losses.Any()) reporter.ReportSaveNote(path, SaveLossNote(losses, words.saveLoss));
  return true;
}

bool WriteAnyProfileFile(const QString& path, ProfileKind kind, const KeyProfile& profile,
                         const MacroLibrary& library, ProfileReporter& reporter) {
  return kind == ProfileKind::Text ? WriteProfileTextFile(path, profile, library, reporter)
                                   : WriteProfileFile(path, profile, library, reporter);
}

}  // namespace v72
