/*
 * Carries out --check and --convert, which read a profile of either kind and send nothing to a
 * keypad; read failures go to a StreamReporter on the error stream. Check runs the pre-download
 * checks on what was read and prints the kind, the macro count and the findings. Convert writes
 * what was read back out, either as the kind chosen from the output name or through a ChunkWriter
 * to standard output. Standard input is read by ReadStandardInput, which tells the kind by
 * content.
 */
#include "loader/TextCommands.h"

#include <vector>

#include "download/DownloadChecks.h"
#include "loader/PrintCommand.h"
#include "macro/XkbKeyNames.h"
#include "platform/TerminalText.h"
#include "profiletext/AnyProfileFile.h"
#include "profiletext/TextProfileWriter.h"

namespace v72 {

namespace {

const QString Stdio = QStringLiteral("-");

const char* KindWords(ProfileKind kind) { return kind == ProfileKind::Text ? "a text profile" : "a .V72 profile"; }

// Standard input whole, up to what the larger kind can hold; the kind by its first bytes.
bool ReadStandardInput(std::FILE* in, KeyProfile& profile, MacroLibrary& library, ProfileKind& kind,
                       StreamReporter& reporter) {
  QByteArray bytes;
  char buffer[64 * 1024];
  std::size_t n;
  // Reads 64 KiB at a time until end of file or an error. Reading stops once more than
  // MaxProfileTextSize bytes are held, so at most one chunk past the limit is kept, and the text
  // branch can refuse it.
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    bytes.append(buffer, static_cast<qsizetype>(n));
    if (bytes.size() > MaxProfileTextSize) break;
  }
  const QString label = QStringLiteral("standard input");
  // Each refusal goes to the reporter labelled as standard input and becomes the false return, so
  // every failure below is a single return.
  const auto refuse = [&](ProfileFailure f, const QString& reason) {
    reporter.ReportFileFailure(f, ProfileFailureText(f, ProfileProgram::Loader), label, reason);
    return false;
  };
  // A read error ends the loop just as end of file does; this tells the two apart before anything
  // is parsed.
  if (std::ferror(in)) return refuse(ProfileFailure::OpenForRead, QStringLiteral("a read failed"));
  kind = KindOfContent(bytes);
  // Macros land in a local list and reach the library only after a successful parse, so a refused
  // input leaves the library unchanged.
  std::vector<MacroEntry> macros;
  if (kind == ProfileKind::V72) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size()));
    if (!ParseProfile(data, profile, &macros)) return refuse(ProfileFailure::Unsupported, WhyNotAProfile(data));
  } else {
    if (bytes.size() > MaxProfileTextSize)
      return refuse(ProfileFailure::Unsupported,
                    TextFailureReason({1, 1, QStringLiteral("the input is larger than %1 bytes").arg(MaxProfileTextSize)}));
    if (const std::optional<TextReadFailure> failed = ParseProfileText(bytes, profile, &macros))
      return refuse(ProfileFailure::Unsupported, TextFailureReason(*failed));
  }
  library.AppendAll(std::move(macros));
  return true;
}

// Chooses the output kind by name alone. OUT.V72 in any letter case gives V72 whatever the input.
// A name that neither KindOfName calls text nor ends in .v72 gives nullopt, and the caller then
// takes the kind opposite the input.
std::optional<ProfileKind> KindOfOutputName(const QString& path) {
  if (KindOfName(path) == ProfileKind::Text) return ProfileKind::Text;
  if (path.endsWith(QLatin1String(".v72"), Qt::CaseInsensitive)) return ProfileKind::V72;
  return std::nullopt;
}

}  // namespace

int RunCheckCommand(const LoaderOptions& options, std::FILE* out, std::FILE* err) {
  if (options.files.isEmpty()) {
    std::fprintf(err, "V72CmdLoader: No profile file given.\n");
    return ExitNoArgument;
  }
  const QString path = options.ProfilePath();
  KeyProfile profile;
  MacroLibrary library;
  StreamReporter reporter(err);
  ProfileKind kind = ProfileKind::V72;
  if (!ReadAnyProfileFile(path, profile, &library, ProfileProgram::Loader, reporter, &kind)) return ExitRefusedFile;
  DownloadCheckOptions checks;
  checks.macroCount = library.Count();
  const std::vector<DownloadFinding> findings = CheckDownload(profile, checks);
  std::fprintf(out, "%s: %s, %zu macro%s\n", TerminalText(path).constData(), KindWords(kind), library.Count(),
               library.Count() == 1 ? "" : "s");
  const KeyNaming naming = ChooseKeyNames(nullptr);
  if (findings.empty()) std::fprintf(out, "The checks before a download find nothing.\n");
  for (const QString& line : FindingTexts(findings, *naming.source))
    std::fprintf(out, "%s\n", TerminalText(line).constData());
  // Output that cannot be flushed ends with the usage status even when the checks found nothing.
  if (std::fflush(out) != 0) return ExitUsage;
  return findings.empty() ? ExitOk : ExitFindings;
}

int RunConvertCommand(const LoaderOptions& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  // value() gives an empty string when fewer names were given; that string is neither - nor a
  // known kind and is passed on as a path.
  const QString from = options.files.value(0);
  const QString to = options.files.value(1);
  KeyProfile profile;
  MacroLibrary library;
  StreamReporter reporter(err);
  ProfileKind kind = ProfileKind::V72;
  const bool read = from == Stdio ? ReadStandardInput(in, profile, library, kind, reporter)
                                  : ReadAnyProfileFile(from, profile, &library, ProfileProgram::Loader, reporter, &kind);
  if (!read) return ExitRefusedFile;
  const ProfileKind target = to == Stdio ? (kind == ProfileKind::V72 ? ProfileKind::Text : ProfileKind::V72)
                                         : KindOfOutputName(to).value_or(kind == ProfileKind::V72 ? ProfileKind::Text
                                                                                                   : ProfileKind::V72);
  // A named output goes to WriteAnyProfileFile, which reports its own failures. Only standard
  // output needs the savability check below, and it runs before any byte is written.
  if (to != Stdio) return WriteAnyProfileFile(to, target, profile, library, reporter) ? ExitOk : ExitUsage;
  if (const QString why = WhyNotSavable(profile, library, reporter.ReasonWords()); !why.isEmpty()) {
    std::fprintf(err, "V72CmdLoader: %s\n", TerminalText(why).constData());
    return ExitUsage;
  }
  const ChunkWriter write = [out](QByteArrayView chunk) {
    return std::fwrite(chunk.data(), 1, static_cast<std::size_t>(chunk.size()), out) ==
           static_cast<std::size_t>(chunk.size());
  };
  bool ok;
  // Text goes out chunk by chunk as WriteProfileText produces it; a .V72 profile is serialized
  // whole and written in one call.
  if (target == ProfileKind::Text) {
    ok = WriteProfileText(profile, library, write);
  } else {
    const QByteArray bytes = SerializeProfile(profile, library);
    ok = write(bytes);
  }
  if (!ok || std::fflush(out) != 0) {
    std::fprintf(err, "V72CmdLoader: the output could not be written\n");
    return ExitUsage;
  }
  return ExitOk;
}

}  // namespace v72
