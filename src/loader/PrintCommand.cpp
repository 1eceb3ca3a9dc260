/*
 * Holds the commands that print instead of downloading. StreamReporter turns the profile reader's
 * messages into "V72CmdLoader: " lines on a stream, and TerminalKeyNames picks the names keys are
 * printed by. RunPrintCommand and RunPrintKeypadCommand each read their input, return
 * ExitNoArgument or ExitRefusedFile when it cannot be used, and then write text or JSON to `out`.
 * Messages go to `err` and results to `out`, so `out` gets nothing when the input is refused.
 */
#include "loader/PrintCommand.h"

#include "profile/ProfileFile.h"
#include "loader/KeypadPrint.h"
#include "platform/LocalPath.h"
#include "loader/ProfilePrint.h"
#include "platform/TerminalText.h"
#include "padlink/Transport.h"
#include "macro/XkbKeyNames.h"
#include "profiletext/AnyProfileFile.h"

namespace v72 {

// One line: the reader's message as it stands.
void StreamReporter::ReportProfileFailure(ProfileFailure, const QString& text) {
  std::fprintf(stream_, "V72CmdLoader: %s\n", text.toLocal8Bit().constData());
}

// Two lines: first the message, then the file's path and the system's reason, both passed through
// TerminalText.
void StreamReporter::ReportFileFailure(ProfileFailure, const QString& text, const QString& path,
                                       const QString& reason) {
  std::fprintf(stream_, "V72CmdLoader: %s\nV72CmdLoader: %s: %s\n", text.toLocal8Bit().constData(),
               TerminalText(path).constData(), TerminalText(reason).constData());
}

void StreamReporter::ReportSaveNote(const QString& path, const QString& note) {
  std::fprintf(stream_, "V72CmdLoader: %s: %s\n", TerminalText(path).constData(), TerminalText(note).constData());
}

// Passing no display makes this the system's layout. A problem is printed as a warning, but the
// naming is still returned and used.
KeyNaming TerminalKeyNames(std::FILE* err) {
  KeyNaming naming = ChooseKeyNames(nullptr);
  if (!naming.problem.empty())
    std::fprintf(err, "V72CmdLoader: %s\n", TerminalText(QString::fromStdU16String(naming.problem)).constData());
  return naming;
}

// Returns 2 with no file, 3 when the reader refuses it (the reader has already printed why), 1
// when the output cannot be flushed, and 0 otherwise.
int RunPrintCommand(const LoaderOptions& options, std::FILE* out, std::FILE* err) {
  if (options.files.isEmpty()) {
    std::fprintf(err, "V72CmdLoader: No profile file given.\n");
    return ExitNoArgument;
  }
  KeyProfile profile;
  MacroLibrary library;
  StreamReporter reporter(err);
  // The library is passed in, so the macros are kept and printed too.
  if (!ReadAnyProfileFile(options.ProfilePath(), profile, &library, ProfileProgram::Loader, reporter))
    return ExitRefusedFile;
  const KeyNaming naming = TerminalKeyNames(err);
  const QByteArray text =
      options.json ? ProfileJson(profile, library, *naming.source) : ProfileText(profile, library, *naming.source);
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), out);
  // A nonzero fflush means `out` could not be written, which is reported as ExitUsage, as the help
  // text says.
  return std::fflush(out) == 0 ? ExitOk : ExitUsage;
}

// With no FILE given, the memory file read is the one at the automatic simulated keypad's default
// path.
int RunPrintKeypadCommand(const LoaderOptions& options, std::FILE* out, std::FILE* err) {
  const QString path = options.files.isEmpty()
                           ? PathFromBytes(transfer::DefaultSimulatedKeypadPath())
                           : options.files.last();
  // Zero-filled, so it starts in the same state as an address a download never wrote.
  KeypadMemory memory{};
  QString reason;
  // Both failure kinds exit with 3. Only Unreadable has a reason to show; NotAKeypad names the
  // expected size instead.
  switch (ReadKeypadMemory(path, memory, &reason)) {
    case KeypadRead::Ok: break;
    case KeypadRead::Unreadable:
      std::fprintf(err, "V72CmdLoader: Cannot read the simulated keypad %s: %s\n", TerminalText(path).constData(),
                   TerminalText(reason).constData());
      return ExitRefusedFile;
    case KeypadRead::NotAKeypad:
      std::fprintf(err,
                   "V72CmdLoader: %s is not a simulated keypad's memory (a file of 768 bytes written by "
                   "V72_KEYPAD=sim:PATH)\n",
                   TerminalText(path).constData());
      return ExitRefusedFile;
  }
  const KeyNaming naming = TerminalKeyNames(err);
  const QByteArray text = options.json ? KeypadJson(memory, *naming.source) : KeypadText(memory, *naming.source);
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), out);
  return std::fflush(out) == 0 ? ExitOk : ExitUsage;
}

}  // namespace v72
