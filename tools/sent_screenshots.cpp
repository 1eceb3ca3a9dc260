// Screenshots of the checks before a download and of File > Open Last Sent, for the
// documentation: run under an X server (scripts/sent_screenshots.sh starts Xvfb).
// Arguments: output folder, and where to leave the sample profile (for the loader's shot).

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "keycfg/DesktopServices.h"
#include "keycfg/KeyCfgState.h"
#include "platform/OpenProfileEvent.h"
#include "profile/ProfileFile.h"
#include "platform/Prompt.h"
#include "mainwin/QtChooser.h"
#include "ScreenShot.h"
#include "download/SentRecord.h"
#include "mainwin/TForm1.h"

namespace {

using shots::Frame;
using shots::Settle;
using shots::Shoot;

// Key 3 presses Left Shift and never lets go; key 5 taps W; key 9 lost its macro.
void WriteProfile(const QString& path) {
  v72::KeyProfile p;
  v72::MacroLibrary library;
  auto& shift = p.keySlots[2];
  shift.action[0] = 100, shift.action[1] = 0x01;   // Left Shift press, 0.1 s
  shift.action[2] = 4, shift.action[3] = 0x40;     // D press, last
  shift.displayText = u"Sprint";
  p.AssignCode[2] = 10;
  library.Append(u"Sprint", shift.action);
  auto& tap = p.keySlots[4];
  tap.action[0] = 26, tap.action[1] = 0x02, tap.action[2] = 26, tap.action[3] = 0xC0;
  tap.displayText = u"Tap W";
  p.keySlots[8].displayText = u"Macro Disappear";
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(v72::SerializeProfile(p, library));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: sent_screenshots OUTDIR\n");
    return 1;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  QCursor::setPos(0, 0);
  bool ok = true;

  QTemporaryDir work;
  const QString profile = work.filePath("sprint.V72");
  WriteProfile(profile);
  if (argc > 2) {
    QFile::remove(QString::fromLocal8Bit(argv[2]));
    QFile::copy(profile, QString::fromLocal8Bit(argv[2]));
  }

  v72::KeyCfgState state;
  v72::QtPrompt prompt;
  v72::QtFileChooser chooser;
  v72::DesktopUrlOpener urls;
  v72::NoResidentLoader notice;
  v72::MainEnvironment env = v72::SystemEnvironment(prompt, chooser, urls, notice);
  env.languageSources.OpenCommand = ("\"" + work.path() + "/KeyCfgTool\" \"%1\"").toStdU16String();
  env.sentFolder = work.filePath("sent");
  v72::TForm1 form(state, env);
  form.move(QGuiApplication::primaryScreen()->geometry().center() - form.rect().center());
  form.show();
  QCoreApplication::postEvent(&form, new v72::OpenProfileEvent({"KeyCfgTool", profile}));
  Settle();

  // The findings box over the window; Cancel closes it, and nothing is sent.
  QTimer::singleShot(800, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ok = false;
      std::printf("FAILED no findings box\n");
      return;
    }
    ok &= Shoot(Frame(&form).united(Frame(box)).adjusted(-8, -8, 8, 8), out + "/download-findings.png");
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "Cancel") b->click();
  });
  form.Import1Click();

  // What the keypad got last, kept by an earlier download; then File > Open Last Sent.
  v72::KeyProfile sent;
  sent.keySlots[0].action = {0x2C, 0x01, 0x2C, 0xC0};   // Space tapped
  sent.keySlots[0].action[32] = v72::SingleKeyKind;
  sent.keySlots[0].displayText = u"Space";
  sent.keySlots[1].displayText = u"Reload";
  sent.keySlots[1].action = {0x15, 0x00, 0x15, 0xC0};   // R tapped
  sent.keySlots[1].action[32] = v72::SingleKeyKind;
  sent.AssignCode[0] = 1;
  QString message;
  v72::SentRecord(env.sentFolder)
      .Keep(sent, {}, "keypad /dev/hidraw3", work.filePath("match.V72"), QDateTime::currentDateTimeUtc(), message);

  QMenu* file = form.findChild<QMenu*>("File1");
  auto* bar = form.findChild<QMenuBar*>("bsSkinMainMenuBar1");
  bar->setActiveAction(file->menuAction());
  Settle();
  file->setActiveAction(form.findChild<QAction*>("OpenLastSent1"));
  ok &= Shoot(Frame(&form).united(file->geometry()).adjusted(0, 0, 8, 8), out + "/open-last-sent-menu.png");
  file->hide();
  Settle();
  form.OpenLastSent1Click();
  Settle();
  ok &= Shoot(Frame(&form), out + "/open-last-sent.png");
  return ok ? 0 : 1;
}
