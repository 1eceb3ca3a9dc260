/*
 * Implements two command-line outputs: what each target was last sent, and the HID devices this
 * machine shows. RunLastSentCommand asks the SentRecord for the newest readable copy per target
 * and reports skipped damaged copies on err. It then prints mode 0 of each profile, either as JSON
 * built with JsonWriter or as indented text. RunListDevicesCommand prints one line per device
 * followed by the keypad diagnosis. Both finish through Write, so a failed flush of out becomes
 * ExitUsage.
 */
#include "loader/DeviceCommands.h"

#include <QDateTime>

#include "loader/JsonWriter.h"
#include "loader/PrintCommand.h"
#include "profile/ProfileFile.h"
#include "loader/ProfilePrint.h"
#include "platform/TerminalText.h"
#include "macro/XkbKeyNames.h"

namespace v72 {

namespace {

// Only fflush's result decides the exit code, so an output error surfaces here rather than being
// lost.
int Write(const QByteArray& text, std::FILE* out) {
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), out);
  return std::fflush(out) == 0 ? ExitOk : ExitUsage;
}

// Lowercase hex, zero-padded to four digits, e.g. 0x4d8 becomes "04d8".
QByteArray Hex4(std::uint16_t v) { return QByteArray::number(v, 16).rightJustified(4, '0'); }

}  // namespace

int RunLastSentCommand(const LoaderOptions& options, const SentRecord& record, std::FILE* out, std::FILE* err) {
  // A copy that cannot be read is said, with its name and why, and skipped: the newest good
  // one of its target still prints.
  std::vector<DamagedSentCopy> damaged;
  const std::vector<SentProfile> reads = record.ReadLastPerTarget(damaged);
  for (const DamagedSentCopy& d : damaged)
    std::fprintf(err, "V72CmdLoader: Skipped the damaged sent copy %s: %s\n", TerminalText(d.path).constData(),
                 TerminalText(d.reason).constData());
  // Flushes the skipped-copy warnings before anything reaches out, so they come first when both
  // streams share a terminal.
  std::fflush(err);
  const KeyNaming naming = TerminalKeyNames(err);

  // JSON keeps the stored time with milliseconds, not converted to local time. An unsaved
  // profile's source is an empty string, and damaged copies appear only on err.
  if (options.json) {
    JsonWriter w;
    w.BeginObject();
    w.Key("targets"), w.BeginArray();
    for (const SentProfile& r : reads) {
      w.BeginObject();
      w.Key("target"), w.String(r.copy.target.toStdU16String());
      w.Key("time"), w.String(r.copy.time.toString(Qt::ISODateWithMs).toStdU16String());
      w.Key("source"), w.String(r.copy.sourcePath.toStdU16String());
      w.Key("copy"), w.String(r.copy.profilePath.toStdU16String());
      w.Key("keys"), AppendModeJson(w, r.profile, 0, *naming.source);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.Bytes() += '\n';
    return Write(w.Bytes(), out);
  }

  QByteArray text;
  // An unusable record outranks the empty cases. With no good reads, the wording tells "nothing
  // sent" from "all copies damaged"; e.g. two damaged copies and no good one give "No sent copy
  // could be read (the record is kept in …)".
  if (!record.Unusable().isEmpty())
    text = "There is no record of what was sent: " + TerminalText(record.Unusable()) + "\n";
  else if (reads.empty())
    text = (damaged.empty() ? "Nothing has been sent yet" : "No sent copy could be read") +
           QByteArray(" (the record is kept in ") + TerminalText(record.Folder()) + ").\n";
  for (const SentProfile& r : reads) {
    // A blank line separates each target's block from whatever came before it.
    if (!text.isEmpty()) text += '\n';
    text += "Target: " + TerminalText(r.copy.target) + "\n";
    // Text output converts to local time and drops milliseconds.
    text += "Sent: " + r.copy.time.toLocalTime().toString(Qt::ISODate).toUtf8() + "\n";
    text += "From: " +
            (r.copy.sourcePath.isEmpty() ? QByteArray("(unsaved profile)") : TerminalText(r.copy.sourcePath)) +
            "\n";
    text += "Copy: " + TerminalText(r.copy.profilePath) + "\n";
    AppendModeText(text, r.profile, 0, "  ", *naming.source);
  }
  return Write(text, out);
}

int RunListDevicesCommand(const transfer::DeviceList& list, const transfer::KeypadMatch& match, std::FILE* out) {
  QByteArray text;
  const std::vector<transfer::HidDeviceInfo> devices = list.Devices();
  if (devices.empty()) text += "No HID devices found.\n";
  for (const transfer::HidDeviceInfo& d : devices) {
    // '*' marks devices that the keypad match accepts; the rest get two spaces so the columns line
    // up.
    text += match.Matches(d) ? "* " : "  ";
    text += Hex4(d.vendor) + ":" + Hex4(d.product) + "  " + QByteArray::fromStdString(d.node) + "  " +
            QByteArray::fromStdString(transfer::AccessWord(list.Probe(d.node))) + "  usage page " + Hex4(d.usagePage) +
            ", interface " + QByteArray::number(d.interfaceNumber) + "  " +
            QuotedText(QString::fromStdString(d.productName).toStdU16String()) + "\n";
  }
  const transfer::KeypadDiagnosis diagnosis = transfer::DiagnoseKeypad(list, match);
  if (diagnosis.state == transfer::KeypadState::Available)
    text += "The keypad is at " + QByteArray::fromStdString(diagnosis.node) + " and can be opened.\n";
  else
    text += QByteArray::fromStdString(diagnosis.message) + "\n";
  // A write failure's code wins. Otherwise the list still prints in full, and the exit code is
  // ExitTransport when the keypad cannot be opened.
  const int written = Write(text, out);
  if (written != ExitOk) return written;
  return diagnosis.state == transfer::KeypadState::Available ? ExitOk : ExitTransport;
}

}  // namespace v72
