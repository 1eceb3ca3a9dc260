/*
 * Turns the argument list into MainOptions, and holds the help text. Up to "--", recognised
 * options set flags and an unknown one stops parsing with an error. Every other argument is kept,
 * in order, as a file name.
 */
#include "keycfg/MainOptions.h"

namespace v72 {

bool ParseMainOptions(const QStringList& arguments, MainOptions& options, QString& error) {
  // Cleared first so that nothing from an earlier parse carries over.
  options = {};
  bool optionsEnded = false;
  // Index 0 is the program itself and is skipped.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (!optionsEnded && a == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
      options.help = true;
    } else if (!optionsEnded && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
      options.version = true;
    } else if (!optionsEnded && a == QLatin1String("--language-file")) {
      options.languageFile = true;
    } else if (!optionsEnded && a.startsWith(u'-') && a.size() > 1) {
      error = QStringLiteral("Unknown option: %1").arg(a);
      return false;
    } else {
      // After "--" everything is a file: {"prog", "--", "-h"} gives files {"-h"} and no help.
      options.files << a;
    }
  }
  return true;
}

QString MainHelpText() {
  return QStringLiteral(
      "Usage: KeyCfgTool [options] [profile.V72]\n"
      "Configures the 15 keys of the Norvex Gaming Keyboard Veltrain 712: key actions, macros,\n"
      "profile files, and the download into the keypad.\n"
      "\n"
      "  -h, --help     show this text\n"
      "  -v, --version  show the version\n"
      "  --language-file  show the language pack the window uses (empty: built-in English)\n"
      "                 and the packs passed over\n"
      "  --             everything after it is a file name\n"
      "\n"
      "With several files only the last one is opened.\n"
      "The keypad is chosen by V72_KEYPAD (hid, sim:PATH, log:PATH, auto), as for V72CmdLoader.\n"
      "\n"
      "Exit status:\n"
      "  0  the window was closed\n"
      "  1  an option was not understood\n"
      "  2  there is no display to show the window on\n"
      " 70  an unexpected error ended the program (standard error says which)\n");
}

}  // namespace v72
