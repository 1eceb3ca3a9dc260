// KeyCfgTool's seven forms shown at once, for a screen reader's view of them (atspi_names.py
// reads it over AT-SPI). Prints "ready" once they are up; ends after a minute.

#include <cstdio>

#include <QApplication>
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
  QApplication app(argc, argv);
  v72::KeyCfgState state;
  state.Profile.Library.Append(u"Walk", v72::KeyAction{});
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
