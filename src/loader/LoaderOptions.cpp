/*
 * Declares the loader's options once, in AddOptions, so that parsing and the help text list the
 * same ones. ParseLoaderOptions copies each flag into LoaderOptions and then refuses three kinds
 * of bad combination: more than one of the four commands, --json without a printing command, and
 * --strict with anything but a download. LoaderHelpText adds the exit statuses to the help that Qt
 * generates. HaveDisplay wraps CanOpenDisplay so that its reason is optional.
 */
#include "loader/LoaderOptions.h"

#include "platform/DisplayCheck.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace v72 {

namespace {

void AddOptions(QCommandLineParser& p) {
  p.setApplicationDescription(
      QStringLiteral("Downloads a Veltrain 712 profile (.V72) into the keypad and exits."));
  // With this mode a single dash and a word is one long option, so "-json" means "--json" and is
  // not read as "-j -s -o -n".
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  p.addOption({QStringLiteral("print"), QStringLiteral("Print the profile FILE instead of downloading it.")});
  p.addOption({QStringLiteral("print-keypad"),
               QStringLiteral("Print the key actions held by a simulated keypad's memory file "
                              "(default: the automatic simulated keypad).")});
  p.addOption({QStringLiteral("json"), QStringLiteral("With --print, --print-keypad or --last-sent: print JSON.")});
  p.addOption({QStringLiteral("last-sent"),
               QStringLiteral("Print what each keypad (or stand-in) got last: time, target, source file "
                              "and the keys as sent.")});
  p.addOption({QStringLiteral("list-devices"),
               QStringLiteral("List the HID devices with their ids, node and whether this user may open "
                              "them; the keypad's are marked.")});
  p.addOption({QStringLiteral("strict"),
               QStringLiteral("Refuse to download a profile the checks find problems in (a key left "
                              "down, a deleted macro, events the keypad cannot play).")});
  p.addOption({QStringLiteral("no-gui"),
               QStringLiteral("Download without a window, progress on standard error "
                              "(automatic when there is no display).")});
  // Help and version are ordinary options, so parse() only records them in options.help and
  // options.version; nothing here prints or exits.
  p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")});
  p.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version.")});
  // Every positional argument is accepted, but only the last one is used, through ProfilePath().
  p.addPositionalArgument(QStringLiteral("FILE"),
                          QStringLiteral("The profile to download; with several, the last one."),
                          QStringLiteral("[FILE...]"));
}

}  // namespace

bool ParseLoaderOptions(const QStringList& arguments, LoaderOptions& options, QString& error) {
  QCommandLineParser p;
  AddOptions(p);
  // On an unknown option or a missing value, Qt's errorText() is passed on and `options` is left
  // as the caller gave it.
  if (!p.parse(arguments)) {
    error = p.errorText();
    return false;
  }
  options.print = p.isSet(QStringLiteral("print"));
  options.printKeypad = p.isSet(QStringLiteral("print-keypad"));
  options.json = p.isSet(QStringLiteral("json"));
  options.noGui = p.isSet(QStringLiteral("no-gui"));
  options.help = p.isSet(QStringLiteral("help"));
  options.version = p.isSet(QStringLiteral("version"));
  options.lastSent = p.isSet(QStringLiteral("last-sent"));
  options.listDevices = p.isSet(QStringLiteral("list-devices"));
  options.strict = p.isSet(QStringLiteral("strict"));
  // Qt counts whatever follows "--" as positional, so a profile whose name starts with '-' reaches
  // files this way.
  options.files = p.positionalArguments();
  // Each command counts as 1. "--print --list-devices" sums to 2 and is refused. A sum of 0 means
  // a download.
  if (int(options.print) + int(options.printKeypad) + int(options.lastSent) + int(options.listDevices) > 1) {
    error = QStringLiteral("--print, --print-keypad, --last-sent and --list-devices cannot be used together");
    return false;
  }
  // --list-devices has no JSON form, so it does not count here.
  if (options.json && !options.print && !options.printKeypad && !options.lastSent) {
    error = QStringLiteral("--json goes with --print, --print-keypad or --last-sent");
    return false;
  }
  // Checked after the single-command rule, so at most one of these four can be set at this point.
  if (options.strict && (options.print || options.printKeypad || options.lastSent || options.listDevices)) {
    error = QStringLiteral("--strict goes with a download");
    return false;
  }
  return true;
}

// This parser is built the same way as in ParseLoaderOptions, so the help lists exactly the
// options that parse accepts.
QString LoaderHelpText() {
  QCommandLineParser p;
  AddOptions(p);
  QString text = p.helpText();
  text += QStringLiteral(
      "\nA profile whose name begins with '-' follows '--', as in: V72CmdLoader -- -my.V72\n"
      "\nExit status:\n"
      "  0  every report was delivered (or the print succeeded)\n"
      "  1  bad command line, or the output could not be written\n"
      "  2  no profile file given\n"
      "  3  the file cannot be read or is not a Veltrain 712 profile\n"
      "  4  another loader is running, another download to the same keypad, or no folder\n"
      "     of this user's own for the loader's lock\n"
      "  5  the keypad cannot be opened (see V72_KEYPAD), or no folder of this user's own\n"
      "     for the simulated keypad\n"
      "  6  reports were not delivered, or the download was stopped (also before the first)\n"
      "  7  the checks before the download found problems and nothing was sent (--strict,\n"
      "     or Cancel in the dialog)\n"
      " 70  an unexpected error ended the loader (standard error says which)\n"
      "With --list-devices: 0 when the keypad can be opened, 5 when it cannot.\n");
  return text;
}

// CanOpenDisplay always fills `reason`; it is copied out only when the caller passed somewhere to
// put it.
bool HaveDisplay(QString* why) {
  QString reason;
  const bool ok = CanOpenDisplay(reason);
  if (why) *why = reason;
  return ok;
}

}  // namespace v72
