// Screenshots of the questions that guard work: the unsaved-changes question (File > New over an
// edited profile), the file-exists question of Save As, and the Loading dialog's question when
// it is closed while it runs, with what the keypad then holds. Run under an
// X server (scripts/screenshots.sh starts Xvfb). Arguments: output folder, a sample profile.

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "keycfg/DesktopServices.h"
#include "keycfg/FileChooser.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyCommands.h"
#include "platform/OpenProfileEvent.h"
#include "platform/Prompt.h"
#include "mainwin/QtChooser.h"
#include "ScreenShot.h"
#include "mainwin/TForm1.h"
#include "forms/TLoadingDlg.h"

namespace {

using shots::Frame;
using shots::Settle;

// Save As always names the file that is already there.
class ExistingFileChooser : public v72::FileChooser {
 public:
  explicit ExistingFileChooser(QString path) : path_(std::move(path)) {}
  std::optional<QString> ChooseOpenFile(const QString&) override { return std::nullopt; }
  std::optional<QString> ChooseSaveFile(const QString&) override {
    if (asked_++ > 0) return std::nullopt;
    return path_;
  }

 private:
  QString path_;
  int asked_ = 0;
};

// Shoots the next box over the window, then presses the button `press` (after `delay` ms).
void ShootNextBox(const QWidget& form, const QString& path, bool& ok, const QString& press = QStringLiteral("Cancel"),
                  int delay = 800) {
  QTimer::singleShot(delay, [&form, path, &ok, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ok = false;
      std::printf("FAILED no box for %s\n", qPrintable(path));
      return;
    }
    ok &= shots::Shoot(Frame(&form).united(Frame(box)).adjusted(-8, -8, 8, 8), path);
    for (QAbstractButton* b : box->buttons())
      if (b->text() == press) b->click();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: question_screenshots OUTDIR PROFILE.V72\n");
    return 1;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  QCursor::setPos(0, 0);
  bool ok = true;

  QTemporaryDir work;
  const QString profile = work.filePath("macros.V72");
  QFile::copy(QString::fromLocal8Bit(argv[2]), profile);

  v72::KeyCfgState state;
  v72::QtPrompt prompt;
  ExistingFileChooser chooser(profile);
  v72::DesktopUrlOpener urls;
  v72::NoResidentLoader notice;
  v72::MainEnvironment env = v72::SystemEnvironment(prompt, chooser, urls, notice);
  env.languageSources.OpenCommand = ("\"" + work.path() + "/KeyCfgTool\" \"%1\"").toStdU16String();
  v72::TForm1 form(state, env);
  form.move(QGuiApplication::primaryScreen()->geometry().center() - form.rect().center());
  form.show();
  QCoreApplication::postEvent(&form, new v72::OpenProfileEvent({"KeyCfgTool", profile}));
  Settle();

  // One edit: key 15 back to its default.
  state.Profile.CurrentKey = 14;
  v72::ApplyDefault(state);
  form.RefreshKeyLabels();
  form.MarkModified();
  Settle();

  ShootNextBox(form, out + "/unsaved-question.png", ok);
  form.New1Click();
  ShootNextBox(form, out + "/file-exists-question.png", ok);
  form.SaveAs1Click();

  // The Loading dialog closed while it runs: the question, then what the keypad holds.
  qputenv("V72_KEYPAD", ("sim:" + work.filePath("keypad.bin")).toLocal8Bit());
  v72::TLoadingDlg& loading = *form.LoadingDlg();
  QTimer::singleShot(1500, &loading, [&] {
    ShootNextBox(form, out + "/loading-stop-question.png", ok, QStringLiteral("&Stop"), 600);
    QTimer::singleShot(1200, [&] { ShootNextBox(form, out + "/loading-stopped.png", ok, QStringLiteral("OK"), 0); });
    loading.close();
  });
  loading.RunDownload(state.Profile.Profile);
  return ok ? 0 : 1;
}
