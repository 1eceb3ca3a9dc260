// KeyCfgTool's seven forms shown at once, for a screen reader's view of them (atspi_names.py
// reads it over AT-SPI). Prints "ready" once they are up; ends after a minute.
// With "--shots FOLDER POINTS": the desktop's font at POINTS, each form shown in turn and its
// picture saved as FOLDER/<form>-<POINTS>pt.png, its size printed; fails when a form does not
// fit a 1366 x 768 screen (less a title bar). The language is the locale's (LANGUAGE=ja).

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "forms/TLoadingDlg.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"
#include "keycfg/DesktopServices.h"
#include "keycfg/KeyCfgState.h"
#include "mainwin/QtChooser.h"
#include "mainwin/TAboutBox.h"
#include "mainwin/TForm1.h"
#include "platform/Prompt.h"

int main(int argc, char** argv) {
  const bool shots = argc >= 4 && std::strcmp(argv[1], "--shots") == 0;
  QApplication app(argc, argv);
  if (shots) {
    QFont desktop = QApplication::font();
    desktop.setPointSize(std::atoi(argv[3]));
    QApplication::setFont(desktop);
  }
  v72::KeyCfgState state;
  state.Profile.Library.Append(u"Walk", v72::KeyAction{});
  // Key 1 holds a macro of four events, for the editor's list.
  v72::KeyAction walk{};
  const std::uint8_t events[] = {0x11, 0x04, 0x11, 0x80, 0x1E, 0x02, 0x1E, 0xC3};
  for (std::size_t i = 0; i < sizeof events; ++i) walk[i] = events[i];
  walk[32] = 0xA1;
  state.Profile.Profile.keySlots[0].action = walk;
  v72::QtPrompt prompt;
  v72::QtFileChooser chooser;
  v72::DesktopUrlOpener urls;
  v72::NoResidentLoader notice;
  v72::TForm1 form(state, v72::SystemEnvironment(prompt, chooser, urls, notice));
  form.show();
  const QList<QWidget*> dialogs = {form.RecDlg(),        form.AboutBox(),    form.SelMSBtnDlg(),
                                   form.RecSingleDlg(), form.MacroMngDlg(), form.LoadingDlg()};
  // The single key dialog with its name field, as for the current key.
  state.Capture.CaptureTarget = v72::CaptureTargetSingleKey;
  state.MacroEditPurpose = v72::EditForCurrentKey;
  if (shots) {
    int status = 0;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    for (QWidget* w : QList<QWidget*>{&form} + dialogs) {
      w->setWindowModality(Qt::NonModal);
      w->show();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      const QString path = QStringLiteral("%1/%2-%3pt.png").arg(folder, w->objectName(), QString::fromLatin1(argv[3]));
      w->grab().save(path);
      const bool fits = w->width() <= 1366 && w->height() <= 768 - 40;
      std::printf("%s %dx%d%s\n", qPrintable(path), w->width(), w->height(), fits ? "" : " does not fit 1366x768");
      if (!fits) status = 1;
      if (w != &form) w->hide();
    }
    return status;
  }
  for (QWidget* d : dialogs) {
    d->setWindowModality(Qt::NonModal);
    d->show();
  }
  QTimer::singleShot(500, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  QTimer::singleShot(60000, &app, &QApplication::quit);
  return app.exec();
}
