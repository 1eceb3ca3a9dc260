// V72CmdLoader: downloads the profile named last on the command line, then exits.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QCoreApplication>

#include "loader/DeviceCommands.h"
#include "keyhook/DisplayKeyNames.h"
#include "platform/GuardedRun.h"
#include "loader/LoaderOptions.h"
#include "platform/LocalPath.h"
#include "loader/LoaderSession.h"
#include "loader/PrintCommand.h"
#include "platform/Prompt.h"
#include "platform/SkinStyle.h"
#include "loader/SignalStop.h"
#include "platform/TerminalText.h"
#include "loader/TerminalLoader.h"
#include "loader/TextCommands.h"
#include "loader/V72LdrCtl.h"

namespace {

// The loader itself; `app` is made here and outlives it, so an error can still be shown.
int Run(int argc, char** argv, std::unique_ptr<QCoreApplication>& app) {
  // A report log may be a FIFO whose reader goes away: that is a lost report, not a crash.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication::setApplicationName(QStringLiteral("V72CmdLoader"));
  QCoreApplication::setApplicationVersion(QStringLiteral(V72_VERSION));

  QStringList arguments;
  // Byte for byte: a file name that is not UTF-8 must still name its file; file URLs too.
  for (int i = 0; i < argc; ++i) arguments << v72::PathFromArgument(argv[i]);
  v72::LoaderOptions options;
  QString error;
  const bool parsed = v72::ParseLoaderOptions(arguments, options, error);

  const bool wantGui = parsed && !options.noGui && !options.help && !options.version && !options.print &&
                       !options.printKeypad && !options.lastSent && !options.listDevices && !options.check &&
                       !options.convert;
  QString noDisplay;
  const bool gui = wantGui && v72::HaveDisplay(&noDisplay);
  app = gui ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  // The dialog and its boxes are painted from the skin.
  if (gui) v72::UseSkinStyle();

  if (!parsed) {
    std::fprintf(stderr, "V72CmdLoader: %s\nTry 'V72CmdLoader --help'.\n", v72::TerminalText(error).constData());
    return v72::ExitUsage;
  }
  if (options.help) {
    std::fputs(v72::LoaderHelpText().toLocal8Bit().constData(), stdout);
    return v72::ExitOk;
  }
  if (options.version) {
    std::printf("V72CmdLoader %s\n", V72_VERSION);
    return v72::ExitOk;
  }
  if (options.print) return v72::RunPrintCommand(options, stdout, stderr);
  if (options.check) return v72::RunCheckCommand(options, stdout, stderr);
  if (options.convert) return v72::RunConvertCommand(options, stdin, stdout, stderr);
  if (options.printKeypad) return v72::RunPrintKeypadCommand(options, stdout, stderr);
  if (options.lastSent) return v72::RunLastSentCommand(options, v72::SentRecord(), stdout, stderr);
  if (options.listDevices)
    return v72::RunListDevicesCommand(*v72::transfer::SystemDeviceList(),
                                      v72::transfer::KeypadMatchOf(std::getenv("V72_KEYPAD")), stdout);

  v72::LoaderSession session;
  session.KeyNames = v72::ProgramKeyNames();
  // A display was named but cannot be opened: the terminal, and why (never Qt's abort).
  if (wantGui && !gui &&
      !(qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
    std::fprintf(stderr, "V72CmdLoader: %s; working in the terminal\n", v72::TerminalText(noDisplay).constData());
  if (!gui) {
    if (!session.AcquireInstanceLock()) {
      std::fprintf(stderr, "V72CmdLoader: %s\n", v72::TerminalText(session.InstanceLockError()).constData());
      return v72::ExitAlreadyRunning;
    }
    return v72::RunTerminalLoader(options, session, stderr);
  }

  v72::QtPrompt prompt;
  // SIGINT, SIGTERM and SIGHUP stop the download as closing the dialog does (between two
  // reports, locks freed, status 6), and the terminal hears how far it came. One that comes
  // earlier closes the box on screen and nothing is sent.
  v72::TV72CmdLdrDlg* shown = nullptr;
  const v72::StopOnSignals stopOnSignals([&shown] {
    QApplication::closeAllWindows();   // a message box first, then the dialog
    if (shown) shown->close();
  });
  // Another loader is downloading (or there is nowhere to keep the lock): a box says so.
  if (!v72::AcquireInstanceLock(session, prompt)) return v72::ExitAlreadyRunning;
  v72::TV72CmdLdrDlg dialog(session, prompt);
  shown = &dialog;
  dialog.Strict = options.strict;
  int status = v72::ExitOk;
  QObject::connect(&dialog, &v72::TV72CmdLdrDlg::Done, app.get(), [&](int s) {
    status = s;
    QCoreApplication::exit(s);
  });
  bool started = false;
  QObject::connect(&session, &v72::LoaderSession::Progress, app.get(), [&] { started = true; });
  dialog.show();
  // The program name first, then the arguments that are not options: the last is the profile.
  QCoreApplication::postEvent(&dialog, new v72::OpenProfileEvent(QStringList{arguments.first()} + options.files));
  app->exec();
  if (const int signal = stopOnSignals.Received(); signal != 0 && !started) {
    // Before the first report (the checks' question, a message box): the terminal hears it too.
    std::fprintf(stderr, "V72CmdLoader: Stopped by %s before the download; nothing was sent.\n",
                 v72::StopOnSignals::Name(signal));
  } else if (signal != 0 && !session.EndMessage().isEmpty()) {
    std::fprintf(stderr, "V72CmdLoader: %s\n", session.EndMessage().toLocal8Bit().constData());
    v72::PrintStoppedHoldings(session, stderr);
  }
  return status;
}

}  // namespace

// The first code of the program to run, before the libraries' constructors (and Qt's): from
// here a stopping signal waits for the handlers. Only the time the system takes to load the
// program and its libraries, before this, is left to the default action.
static void HoldSignalsFromTheStart(int, char**, char**) { v72::HoldSignals::Begin(); }
__attribute__((section(".preinit_array"), used)) static void (*const holdFromTheStart)(int, char**, char**) =
    HoldSignalsFromTheStart;

int main(int argc, char** argv) {
  // Before anything that a signal could interrupt: a stop is handled, never the default end.
  const v72::HoldSignals holdSignals;
  std::unique_ptr<QCoreApplication> app;
  return v72::RunGuarded("V72CmdLoader", [&] { return Run(argc, argv, app); }, stderr, [&app](const std::string& what) {
    // In dialog mode a box says it too (the dialog is gone by then).
    if (qobject_cast<QApplication*>(app.get()))
      v72::QtPrompt().Message(nullptr, QString::fromLatin1(v72::LoaderApplicationTitle), QString::fromLocal8Bit(what));
  });
}
