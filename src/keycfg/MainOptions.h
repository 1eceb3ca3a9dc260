#pragma once
// KeyCfgTool's command line: --help, --version, and profile files (the last one is opened).

#include <QString>
#include <QStringList>

namespace v72 {

enum MainExit : int {
  MainExitOk = 0,
  MainExitUsage = 1,       // an option not understood
  MainExitNoDisplay = 2,   // no display to show the window on
};

struct MainOptions {
  bool help = false;
  bool version = false;
  bool languageFile = false;   // print the language pack the window would use
  QStringList files;
};

// `arguments` with the program first. "--" ends the options. False with `error` set for an
// option not understood.
bool ParseMainOptions(const QStringList& arguments, MainOptions& options, QString& error);

QString MainHelpText();

}  // namespace v72
