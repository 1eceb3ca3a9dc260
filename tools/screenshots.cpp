// Takes the main window's screenshots for the documentation: run it under an X server
// (scripts/screenshots.sh starts Xvfb). Arguments: output folder, sample profile, language
// packs (named Language-id.lng; each gives shots named after its language).

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "keycfg/DesktopServices.h"
#include "keycfg/KeyCfgState.h"
#include "platform/OpenProfileEvent.h"
#include "platform/Prompt.h"
#include "mainwin/QtChooser.h"
#include "mainwin/TAboutBox.h"
#include "ScreenShot.h"
#include "mainwin/TForm1.h"
#include "forms/TLoadingDlg.h"

namespace {

using shots::Settle;
using shots::Shoot;

// Answers the form's prompts without showing anything, so no modal box stops an unattended run:
// message text goes to standard output and beeps are dropped.
class SilentPrompt : public v72::Prompt {
 public:
  void Message(QWidget*, const QString&, const QString& text) override { std::printf("box: %s\n", qPrintable(text)); }
  // Returning true takes the yes branch of every question the form asks while the shots are taken.
  bool Question(QWidget*, const QString&, const QString&) override { return true; }
  void Beep() override {}
};

// Holds one main window with the services it is built from; form is declared last, so it is
// destroyed first, before those services.
struct Run {
  v72::KeyCfgState state;
  SilentPrompt prompt;
  v72::QtFileChooser chooser;
  v72::DesktopUrlOpener urls;
  v72::NoResidentLoader notice;
  std::unique_ptr<v72::TForm1> form;

  Run(const QString& profile, const QString& programFolder) {
    v72::MainEnvironment env = v72::SystemEnvironment(prompt, chooser, urls, notice);
    // programFolder is a temporary folder from main: empty for the untranslated shots, or holding
    // a pack copied as UILANG.lng.
    env.languageSources.OpenCommand = ("\"" + programFolder + "/KeyCfgTool\" \"%1\"").toStdU16String();
    form = std::make_unique<v72::TForm1>(state, env);
    // Centred, as on a desktop: the dialogs centre on the screen, so they come over the window.
    form->move(QGuiApplication::primaryScreen()->geometry().center() - form->rect().center());
    form->show();
    // The profile opens from the event queue after show, and Settle comes before any shot.
    QCoreApplication::postEvent(form.get(), new v72::OpenProfileEvent({"KeyCfgTool", profile}));
    Settle();
  }
  // The window's rectangle in screen coordinates, so it can be united with menus and dialogs that
  // are placed on the screen.
  QRect Frame() const { return QRect(form->mapToGlobal(QPoint(0, 0)), form->size()); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // argv must hold the program, OUTDIR, PROFILE and at least one pack, so an argc of 3 stops here.
  if (argc < 4) {
    std::fprintf(stderr, "usage: screenshots OUTDIR PROFILE.V72 PACK.lng...\n");
    return 1;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString profile = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  // Each Shoot result is folded in with &=, so one failed shot still lets the rest run but makes
  // the exit status 1.
  bool ok = true;
  QCursor::setPos(0, 0);   // away from the keys until a shot points at one

  QTemporaryDir noPack;
  {
    // This block destroys the untranslated window before the per-pack runs build their own.
    Run run(profile, noPack.path());
    ok &= Shoot(run.Frame(), out + "/main-window.png");

    auto* label = run.form->findChild<QLabel*>("TntLabel3");
    QCursor::setPos(label->mapToGlobal(label->rect().center()));   // the keypad shows key 3
    Settle();
    run.form->OpenKeyMenu(label, false);
    Settle();
    const QRect menu = run.form->KeyMenu()->geometry();
    // The union takes in any part of the menu that falls outside the window, then adds 8 pixels to
    // the right and bottom.
    ok &= Shoot(run.Frame().united(menu).adjusted(0, 0, 8, 8), out + "/key-menu.png");
    run.form->KeyMenu()->hide();
    QCursor::setPos(0, 0);

    // The Loading dialog a few seconds into a download to a simulated keypad, over the window.
    QTemporaryDir keypad;
    qputenv("V72_KEYPAD", ("sim:" + keypad.filePath("keypad.bin")).toLocal8Bit());
    // The timer is armed before Import1Click, which must still be running 3.5 s later, when the
    // lambda shoots the Loading dialog and closes it.
    QTimer::singleShot(3500, [&] {
      v72::TLoadingDlg* loading = run.form->LoadingDlg();
      ok &= Shoot(run.Frame().united(QRect(loading->mapToGlobal(QPoint(0, 0)), loading->size())),
                  out + "/loading-dialog.png");
      loading->close();
    });
    run.form->Import1Click();
    // V72_KEYPAD is set only for the length of this download.
    qunsetenv("V72_KEYPAD");

    v72::TAboutBox* about = run.form->AboutBox();
    about->move(40, 40);
    about->show();
    Settle();
    ok &= Shoot(QRect(about->mapToGlobal(QPoint(0, 0)), about->size()), out + "/about-box.png");
    about->hide();
  }

  for (int i = 3; i < argc; ++i) {
    const QString pack = QString::fromLocal8Bit(argv[i]);
    // The shot name is the file name up to its first hyphen, lower-cased: Deutsch-de.lng gives
    // deutsch, and a name with no hyphen, such as german.lng, is kept whole.
    const QString language = QFileInfo(pack).fileName().section(QLatin1Char('-'), 0, 0).toLower();
    QTemporaryDir withPack;
    QFile::copy(pack, withPack.filePath("UILANG.lng"));
    Run run(profile, withPack.path());
    ok &= Shoot(run.Frame(), out + "/main-window-" + language + ".png");
    auto* label = run.form->findChild<QLabel*>("TntLabel3");
    QCursor::setPos(label->mapToGlobal(label->rect().center()));
    Settle();
    run.form->OpenKeyMenu(label, false);
    Settle();
    ok &= Shoot(run.Frame().united(run.form->KeyMenu()->geometry()).adjusted(0, 0, 8, 8),
                out + "/key-menu-" + language + ".png");
    run.form->KeyMenu()->hide();
    QCursor::setPos(0, 0);

    v72::TAboutBox* about = run.form->AboutBox();
    about->move(40, 40);
    about->show();
    Settle();
    ok &= Shoot(QRect(about->mapToGlobal(QPoint(0, 0)), about->size()), out + "/about-box-" + language + ".png");
    about->hide();
  }
  return ok ? 0 : 1;
}
