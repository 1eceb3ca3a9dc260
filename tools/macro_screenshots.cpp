// Takes the screenshots of the four macro dialogs for the documentation: run it under an X
// server (scripts/screenshots.sh starts Xvfb). Arguments: output folder, sample profile, then
// optionally a language pack (named Language-id.lng, ending in .lng) whose shots get the
// language in their names, a keyboard layout ("de", or "us(intl)" with its variant): then only
// the editor, recorded under that layout, and "18pt": then only the editor, with the desktop's
// font at 18 points. Without those, also the keyboard's place shown by its focus ring.

#include <linux/input-event-codes.h>

#include <QApplication>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "keycfg/DesktopServices.h"
#include "keyhook/DisplayKeyNames.h"
#include "macro/EvdevKeys.h"
#include "keycfg/KeyCfgState.h"
#include "keyhook/KeyHookEvent.h"
#include "platform/OpenProfileEvent.h"
#include "platform/Prompt.h"
#include "mainwin/QtChooser.h"
#include "mainwin/TForm1.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"

namespace {

void Settle(int ms = 300) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The dialog with its frame as the screen shows it.
bool Shoot(QWidget* dialog, const QString& path) {
  Settle();
  const QRect frame = dialog->frameGeometry();
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  const bool ok = shot.save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// Boxes are answered silently, except the one asked for: that one is shown as the program
// shows it, shot, and closed without an answer.
class ShotPrompt : public v72::Prompt {
 public:
  void ShootNextBox(const QString& path) { path_ = path; }
  bool shotOk = false;

  void Message(QWidget* owner, const QString& title, const QString& text) override {
    if (!Arm()) {
      std::printf("box: %s\n", qPrintable(text));
      return;
    }
    real_.Message(owner, title, text);
  }
  bool Question(QWidget* owner, const QString& title, const QString& text) override {
    if (!Arm()) return true;
    real_.Question(owner, title, text);
    return false;
  }
  // A question with the program's own answers: unshot, the first answer; shot, the one that
  // changes nothing.
  int Ask(QWidget* owner, const QString& title, const QString& text, const QStringList& answers, int defaultAnswer,
          int escapeAnswer) override {
    if (!Arm()) return 0;
    real_.Ask(owner, title, text, answers, defaultAnswer, escapeAnswer);
    return escapeAnswer;
  }
  void Beep() override {}

 private:
  bool Arm() {
    if (path_.isEmpty()) return false;
    const QString path = path_;
    path_.clear();
    QTimer::singleShot(200, [this, path] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      shotOk = Shoot(box, path);
      box->close();
    });
    return true;
  }

  QString path_;
  v72::QtPrompt real_;
};

// Keystrokes as the key hook posts them, `gap` milliseconds apart.
void Type(QObject* target, std::initializer_list<std::uint16_t> keys, std::uint32_t& tick, std::uint32_t gap) {
  for (std::uint16_t k : keys) {
    const v72::WindowsKey key = *v72::WindowsKeyOfEvdev(k);
    QCoreApplication::postEvent(target, new v72::KeyHookEvent(key.virtualKey, v72::KeystrokeFlags(v72::Keystroke::Press, key), tick += gap));
    QCoreApplication::postEvent(target, new v72::KeyHookEvent(key.virtualKey, v72::KeystrokeFlags(v72::Keystroke::Release, key), tick += gap));
  }
  QCoreApplication::processEvents();
}

// One keystroke, down or up, as the key hook posts it.
void Stroke(QObject* target, std::uint16_t k, bool down, std::uint32_t& tick, std::uint32_t gap) {
  const v72::WindowsKey key = *v72::WindowsKeyOfEvdev(k);
  const auto stroke = down ? v72::Keystroke::Press : v72::Keystroke::Release;
  QCoreApplication::postEvent(target, new v72::KeyHookEvent(key.virtualKey, v72::KeystrokeFlags(stroke, key), tick += gap));
  QCoreApplication::processEvents();
}

// Try, to its end: the preview shows what the macro types.
void TryToTheEnd(v72::TRecDlg* rec) {
  rec->findChild<QPushButton*>("TntBitBtnTry")->click();
  for (int i = 0; i < 100 && rec->Trying(); ++i) Settle(50);
}

void Place(QWidget* dialog) {
  dialog->show();
  dialog->move(40, 40);
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: macro_screenshots OUTDIR PROFILE.V72 [PACK.lng] [LAYOUT]\n");
    return 1;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString profile = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  QCursor::setPos(0, 0);
  bool ok = true;

  QTemporaryDir programFolder;
  QString suffix;
  std::string layout;
  bool largeFont = false;
  QString fontShot;
  for (int i = 3; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == "18pt" || arg == "9pt") {
      // As a desktop sets its font: for the application and for the item views.
      QFont desktop(QStringLiteral("DejaVu Sans"));
      desktop.setPointSize(arg == "18pt" ? 18 : 9);
      fontShot = arg;
      QApplication::setFont(desktop);
      QApplication::setFont(desktop, "QAbstractItemView");
      largeFont = true;
      continue;
    }
    if (!arg.endsWith(".lng")) {
      layout = argv[i];
      continue;
    }
    suffix = "-" + QFileInfo(arg).fileName().section(QLatin1Char('-'), 0, 0).toLower();
    QFile::copy(arg, programFolder.filePath("UILANG.lng"));
  }
  auto name = [&](const char* shot) { return out + "/" + QLatin1String(shot) + suffix + ".png"; };
  v72::KeyCfgState state;
  std::string variant;
  if (const auto open = layout.find('('); open != std::string::npos && layout.back() == ')') {
    variant = layout.substr(open + 1, layout.size() - open - 2);
    layout.resize(open);
  }
  state.KeyNames = layout.empty() ? v72::ProgramKeyNames()
                                  : v72::ChooseKeyNames(v72::KeyNamesOfLayout({"evdev", "pc105", layout, variant, ""}));
  ShotPrompt prompt;
  v72::QtFileChooser chooser;
  v72::DesktopUrlOpener urls;
  v72::NoResidentLoader notice;
  v72::MainEnvironment env = v72::SystemEnvironment(prompt, chooser, urls, notice);
  env.languageSources.OpenCommand = ("\"" + programFolder.path() + "/KeyCfgTool\" \"%1\"").toStdU16String();
  v72::TForm1 form(state, env);
  form.move(300, 20);
  form.show();
  QCoreApplication::postEvent(&form, new v72::OpenProfileEvent({"KeyCfgTool", profile}));
  Settle();
  std::uint32_t tick = 10000;

  // The editor for key 3 after recording W, A held a moment, then Space.
  state.Profile.CurrentKey = 2;
  state.MacroEditPurpose = v72::EditForCurrentKey;
  v72::TRecDlg* rec = form.RecDlg();
  Place(rec);
  if (!layout.empty()) {
    // The US keys Z, Y, semicolon, apostrophe, grave and equals: under German Y, Z, Ö, Ä
    // and the dead keys ^ and ´.
    state.MacroEditPurpose = v72::EditNewFromMenu;
    rec->show();
    rec->findChild<QPushButton*>("TntBitBtn37")->click();
    Type(rec, {KEY_Z, KEY_Y, KEY_SEMICOLON, KEY_APOSTROPHE, KEY_GRAVE, KEY_EQUAL}, tick, 150);
    rec->findChild<QPushButton*>("TntBitBtn37")->click();
    rec->findChild<QListWidget*>("TntListBox1")->scrollToTop();
    rec->TED_RecKeyDes->setText(QString::fromStdString("Layout " + layout));
    ok &= Shoot(rec, out + QString::fromStdString("/macro-editor-layout-" + layout + (variant.empty() ? "" : "-" + variant)) + suffix + ".png");
    return ok ? 0 : 1;
  }
  rec->findChild<QPushButton*>("TntBitBtn37")->click();
  // Shift held over W, then A held a moment, then Space: "Wa " when tried.
  Stroke(rec, KEY_LEFTSHIFT, true, tick, 150);
  Stroke(rec, KEY_W, true, tick, 200);
  Stroke(rec, KEY_W, false, tick, 300);
  Stroke(rec, KEY_LEFTSHIFT, false, tick, 200);
  Type(rec, {KEY_A}, tick, 400);
  Type(rec, {KEY_SPACE}, tick, 100);
  rec->findChild<QPushButton*>("TntBitBtn37")->click();
  rec->TED_RecKeyDes->setText("Strafe jump");
  rec->findChild<QRadioButton*>("TntRadioButton2")->setChecked(true);
  rec->findChild<QDoubleSpinBox*>("bsSkinSpinEdit2")->setValue(0.5);
  rec->findChild<QRadioButton*>("TntRadioButton1")->setChecked(true);
  TryToTheEnd(rec);
  rec->findChild<QRadioButton*>("TntRadioButton2")->setChecked(true);
  rec->findChild<QListWidget*>("TntListBox1")->setCurrentRow(5);
  if (largeFont) {
    ok &= Shoot(rec, name(fontShot == "9pt" ? "macro-editor-9pt" : "macro-editor-18pt"));
    return ok ? 0 : 1;
  }
  ok &= Shoot(rec, name("macro-editor"));
  if (suffix.isEmpty()) {
    // Tab's place: on OK in the editor, on key 5's label in the main window.
    rec->findChild<QPushButton*>("TntBitBtn38")->setFocus(Qt::TabFocusReason);
    ok &= Shoot(rec, name("focus-ring-editor"));
  }

  // The same name as a macro of the library, but for letter case.
  rec->TED_RecKeyDes->setText("reload");
  prompt.ShootNextBox(name("macro-already-exists"));
  rec->findChild<QPushButton*>("TntBitBtn38")->click();
  ok &= prompt.shotOk;

  // Delete of the Space release leaves Space down: the line is marked and the note says so.
  rec->findChild<QListWidget*>("TntListBox1")->setCurrentRow(14);
  rec->findChild<QPushButton*>("bsSkinButton4")->click();
  ok &= Shoot(rec, name("macro-editor-unreleased"));
  rec->reject();

  // The manager over the profile's macros, opened from "More..." (ASSIGN shown).
  state.ShowAssignButton = 1;
  v72::TMacroMngDlg* manager = form.MacroMngDlg();
  Place(manager);
  auto* list = manager->findChild<QListView*>("TntListBox1");
  list->setCurrentIndex(list->model()->index(1, 0));
  ok &= Shoot(manager, name("macro-manager"));

  // DELETE asks first, naming the key that would lose the macro.
  prompt.shotOk = false;
  prompt.ShootNextBox(name("delete-macro-question"));
  manager->findChild<QPushButton*>("TntBitBtn3")->click();
  ok &= prompt.shotOk;
  manager->reject();

  // The single key dialog after capturing F5.
  state.Capture.CaptureTarget = v72::CaptureTargetSingleKey;
  v72::TRecSingleDlg* single = form.RecSingleDlg();
  Place(single);
  single->findChild<QPushButton*>("TntBitBtn1")->click();
  Type(single, {KEY_F5}, tick, 100);
  single->findChild<QPushButton*>("TntBitBtn1")->click();
  ok &= Shoot(single, name("single-key"));
  single->reject();

  v72::TSelMSBtnDlg* mouse = form.SelMSBtnDlg();
  Place(mouse);
  mouse->findChild<QRadioButton*>("TntRadioButton2")->setChecked(true);
  ok &= Shoot(mouse, name("mouse-button"));
  mouse->reject();

  if (suffix.isEmpty()) {
    form.activateWindow();
    Settle();
    if (auto* panel = form.findChild<QWidget*>("bsSkinPanel_Labbg5")) panel->setFocus(Qt::TabFocusReason);
    ok &= Shoot(&form, name("focus-ring-main-window"));
  }
  return ok ? 0 : 1;
}
