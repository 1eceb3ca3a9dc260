// KeyCfgTool: the configuration program of the Veltrain 712 keypad.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "keyhook/DisplayKeyNames.h"
#include "keycfg/KeyCfgState.h"
#include "platform/DisplayCheck.h"
#include "platform/FileIcon.h"
#include "platform/GuardedRun.h"
#include "platform/LocalPath.h"
#include "lang/Language.h"
#include "platform/SkinStyle.h"
#include "keycfg/MainOptions.h"
#include "platform/OpenProfileEvent.h"
#include "platform/Prompt.h"
#include "mainwin/QtChooser.h"
#include "platform/SystemPaths.h"
#include "mainwin/TForm1.h"

namespace {

// For bench/mainwin: with V72_BENCH_FIRST_FRAME set, the program writes "frame" on stdout once
// the window has painted the profile named on the command line, then quits.
class FirstFrameProbe : public QObject {
 public:
  explicit FirstFrameProbe(QWidget& form) : form_(form) { form.installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == static_cast<QEvent::Type>(v72::WM_OPENPROFILE)) {
      // After the profile is read, one more frame shows it.
      opened_ = true;
      QTimer::singleShot(0, &form_, [this] { form_.update(); });
    } else if (e->type() == QEvent::Paint && opened_ && !done_) {
      done_ = true;
      QTimer::singleShot(0, [] {
        std::fputs("frame\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  QWidget& form_;
  bool opened_ = false;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // A report log may be a FIFO whose reader goes away: that is a lost report, not a crash.
  std::signal(SIGPIPE, SIG_IGN);

  QStringList arguments;
  // Byte for byte: a file name that is not UTF-8 must still name its file; file URLs too.
  for (int i = 0; i < argc; ++i) arguments << v72::PathFromArgument(argv[i]);
  v72::MainOptions options;
  QString error;
  if (!v72::ParseMainOptions(arguments, options, error)) {
    std::fprintf(stderr, "%s\nTry 'KeyCfgTool --help'.\n", error.toLocal8Bit().constData());
    return v72::MainExitUsage;
  }
  if (options.help) {
    std::fputs(v72::MainHelpText().toLocal8Bit().constData(), stdout);
    return v72::MainExitOk;
  }
  if (options.version) {
    std::printf("KeyCfgTool %s\n", V72_VERSION);
    return v72::MainExitOk;
  }
  if (options.languageFile) {
    const v72::PackFound found = v72::FindPackFrom(v72::SystemLanguageSources());
    for (const v72::PackProblem& p : found.problems)
      std::fprintf(stderr, "%s: %s\n", p.path.toLocal8Bit().constData(), p.why.toLocal8Bit().constData());
    if (const QString why = v72::LanguageIgnoredReason(v72::SystemLocaleVariables()); !why.isEmpty())
      std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    std::printf("%s\n", found.path.toLocal8Bit().constData());
    return v72::MainExitOk;
  }
  // Qt would abort on a display it cannot open; say what is missing instead.
  QString noDisplay;
  if (!v72::CanOpenDisplay(noDisplay)) {
    std::fprintf(stderr,
                 "KeyCfgTool needs a display (X11 or Wayland): %s\n"
                 "To download a profile without one: V72CmdLoader --no-gui FILE.V72\n",
                 noDisplay.toLocal8Bit().constData());
    return v72::MainExitNoDisplay;
  }

  QApplication app(argc, argv);
  // Not the display name: Qt would append it to every window title.
  QCoreApplication::setApplicationName(QStringLiteral("KeyCfgTool"));
  QCoreApplication::setApplicationVersion(QStringLiteral(V72_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.veltrain712.KeyCfgTool"));
  // The style the user chose (or the desktop's), painting skinned controls from their skin.
  v72::UseSkinStyle();
  // The installed icon theme's, else the picture installed beside the data folder.
  QApplication::setWindowIcon(QIcon::fromTheme(
      QStringLiteral("veltrain712"),
      v72::FileIcon(v72::paths::DataDirectory() + QStringLiteral("/../icons/hicolor/256x256/apps/veltrain712.png"))));

  const auto run = [&] {
    v72::KeyCfgState state;
    state.KeyNames = v72::ProgramKeyNames();
    v72::QtPrompt prompt;
    v72::QtFileChooser chooser;
    v72::DesktopUrlOpener urls;
    v72::NoResidentLoader residentLoader;
    v72::TForm1 form(state, v72::SystemEnvironment(prompt, chooser, urls, residentLoader));
    chooser.SetOwner(&form);
    chooser.SetFilterWords([&state] { return v72::FilterWordsOf(state); });
    std::unique_ptr<FirstFrameProbe> probe;
    if (qEnvironmentVariableIsSet("V72_BENCH_FIRST_FRAME")) probe = std::make_unique<FirstFrameProbe>(form);
    form.show();
    // Read from the event loop, once every window exists: program first, then the files.
    QCoreApplication::postEvent(&form, new v72::OpenProfileEvent(QStringList{arguments.first()} + options.files));
    return app.exec();
  };
  // What escapes the window is said in a box of its own (the window is gone by then).
  return v72::RunGuarded("KeyCfgTool", run, stderr, [](const std::string& what) {
    v72::QtPrompt().Message(nullptr, QStringLiteral("KeyCfgTool"), QString::fromLocal8Bit(what));
  });
}
