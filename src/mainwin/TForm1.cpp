/*
 * The main window: it builds the menu bar, tool bar, keypad map and Loading button, and passes
 * work on to helpers. File commands go to files_, the language menu to a LanguageSwitcher, the key
 * pop-up menu to a KeyMenuView, and each dialog is made on first use. The constructor needs a set
 * order: menus before the LanguageSwitcher, which takes the Language menu; every control before
 * FormCreate, which skins, scales and translates them. The WM_OPENPROFILE event then reports what
 * is missing and opens the profile named on the command line. Commands that may change the profile
 * or its file end by refreshing the caption.
 */
#include "mainwin/TForm1.h"

#include <algorithm>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <utility>

#include "forms/CaptureHook.h"
#include "forms/ReturnPresses.h"
#include "keycfg/DesktopServices.h"
#include "keycfg/FileChooser.h"
#include "lang/FormLanguage.h"
#include "lang/PackSearch.h"
#include "keycfg/HelpPage.h"
#include "keycfg/KeyCommands.h"
#include "keycfg/KeySpokenName.h"
#include "mainwin/FrameAccessible.h"
#include "profile/LibraryOperations.h"
#include "mainwin/KeyMapView.h"
#include "mainwin/KeyMenuView.h"
#include "mainwin/LanguageSwitcher.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/MainCaption.h"
#include "platform/OpenProfileEvent.h"
#include "platform/PlainText.h"
#include "platform/Prompt.h"
#include "platform/SkinApply.h"
#include "platform/SkinPath.h"
#include "platform/SkinStyle.h"
#include "platform/SystemPaths.h"
#include "mainwin/TAboutBox.h"
#include "keycfg/SentCommands.h"
#include "forms/TLoadingDlg.h"
#include "forms/TMacroMngDlg.h"
#include "forms/TRecDlg.h"
#include "forms/TRecSingleDlg.h"
#include "forms/TSelMSBtnDlg.h"
#include "forms/DialogScale.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {

// The client size the controls are placed for; FormCreate fixes the window at it before
// GrowWithDesktopFont scales everything from there.
constexpr int ClientWidth = 634;
constexpr int ClientHeight = 421;
constexpr int WarningTitle = 53;

// Fonts are given in pixels; Grown then scales them by the window's growth.
QFont ArialPixels(int px, bool bold = false) {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

QAction* NamedAction(QObject* parent, const char* name, const QString& text) {
  auto* a = new QAction(text, parent);
  a->setObjectName(QLatin1String(name));
  return a;
}

QAction* Separator(QMenu* menu, const char* name) {
  QAction* a = menu->addSeparator();
  a->setObjectName(QLatin1String(name));
  return a;
}

// Built-in look: a dark product window, for when the skin file is missing.
SkinData BuiltInMainSkin() {
  // Section names match the SkinDataNameProperty values set on the controls: toolbutton1 to
  // toolbutton4 are the tool bar's four buttons, button_k1 onward one per key.
  QByteArray text =
      "[toolpanel]\nbackground=#262a31\n"
      "[panel_bg]\nbackground=#1f2329\n"
      "[panel_labbg]\nbackground=#0e1013\nborder=#4a525e\nradius=3\nfocus=#ffd24a\n"
      "[button]\ntext=#ffffff\nbackground=#2f6fd0\nborder=#5b93e6\nradius=4\nhover=#3b7fe6\nfocus=#ffd24a\n"
      // The lit title (pointer or keyboard, Alt+F then Escape) must stand out from the bar.
      "[mainmenubar]\nbackground=#262a31\ntext=#e6e9ee\nhover=#22c8ff\nhovertext=#06121a\n";
  for (int k = 1; k <= KeyCount; ++k)
    text += "[button_k" + QByteArray::number(k) + "]\ntext=#d8dde5\nbackground=#2c3139\nborder=#5a6270\nradius=4\nhover=#3b4350\n";
  for (int t = 1; t <= 4; ++t) text += "[toolbutton" + QByteArray::number(t) + "]\nradius=3\nhover=#3a404a\nfocus=#ffd24a\n";
  return BuiltInSkin(text.constData());
}

}  // namespace

MainEnvironment SystemEnvironment(Prompt& prompt, FileChooser& chooser, UrlOpener& urls,
                                  ResidentLoaderNotice& residentLoader) {
  // A normal run's environment: skin folder, data folder and language sources come from the
  // system, and a chosen language is kept through KeepChosenLanguage.
  return MainEnvironment{prompt, chooser, urls, residentLoader, LoadSkinPath(), paths::DataDirectory(),
                         SystemLanguageSources(), nullptr, {}, KeepChosenLanguage};
}

TForm1::TForm1(KeyCfgState& state, MainEnvironment environment, QWidget* parent)
    : QWidget(parent),
      state_(state),
      env_(std::move(environment)),
      files_(state, *this, env_.prompt, env_.chooser, this) {
  setObjectName(QStringLiteral("TForm1"));
  ExposeAsFrame(this);
  // Before any control exists: a later change of style restyles and re-sizes them all.
  UseSkinStyle();
  // No maximize button. Set before any control exists: changing the flags later re-creates
  // and restyles the whole window.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setProperty(SkinDataNameProperty, QStringLiteral("form"));
  // Computed before any font is set, as every font below goes through Grown.
  growth_ = DesktopGrowth();
  setFont(Grown(ArialPixels(11)));
  // Dark without a skin too; a skin replaces the colours.
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0x14, 0x17, 0x1d));
  p.setColor(QPalette::WindowText, QColor(0xe6, 0xe9, 0xef));
  setPalette(p);
  setAutoFillBackground(true);

  BuildMenus();
  keyMenu_ = new KeyMenuView(*this, state_);
  connect(keyMenu_, &KeyMenuView::SingleKeyChosen, this, &TForm1::SingeKey1Click);
  connect(keyMenu_, &KeyMenuView::NewMacroChosen, this, &TForm1::Marco1Click);
  connect(keyMenu_, &KeyMenuView::MacroOffChosen, this, &TForm1::MacrosOff1Click);
  connect(keyMenu_, &KeyMenuView::MouseButtonChosen, this, &TForm1::MouseButton1Click);
  connect(keyMenu_, &KeyMenuView::DefaultChosen, this, &TForm1::Default1Click);
  connect(keyMenu_, &KeyMenuView::MacroChosen, this, &TForm1::AssignMacroFromMenu);
  connect(keyMenu_, &KeyMenuView::MoreMacrosChosen, this, &TForm1::ShowMacroManagerForAssign);
  // Needs Language1, which BuildMenus creates, so it cannot come earlier.
  language_ = new LanguageSwitcher(*this, *Language1, state_, *this, env_.prompt, env_.languageSources,
                                   env_.keepLanguage);
  connect(language_, &LanguageSwitcher::LanguageApplied, this, &TForm1::ApplyOwnLanguage);
  // Before the tab order below, which walks the tool bar's buttons.
  BuildToolBar();
  keyMap_ = new KeyMapView(*this, env_.skinDirectory);
  connect(keyMap_, &KeyMapView::KeySelected, this, &TForm1::SelectKey);
  connect(keyMap_, &KeyMapView::KeyMenuRequested, this, &TForm1::OpenKeyMenu);

  // Placed at the unscaled layout; GrowWithDesktopFont moves and sizes it with the rest.
  TSPDBTN_Import = new QPushButton(QStringLiteral("Loading"), this);
  TSPDBTN_Import->setObjectName(QStringLiteral("TSPDBTN_Import"));
  TSPDBTN_Import->setProperty(SkinDataNameProperty, QStringLiteral("button"));
  TSPDBTN_Import->setGeometry(500, 390, 110, 25);
  connect(TSPDBTN_Import, &QPushButton::clicked, this, &TForm1::TSPDBTN_ImportClick);

  // Without a place of its own: FormCreate ticks and hides it, and the Loading dialog follows its
  // state.
  CheckBox1 = new QCheckBox(QStringLiteral("Real Write"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  // Enter on Loading downloads, as Space does.
  PressOnReturn(TSPDBTN_Import);
  // The keyboard starts at key 1 and goes through the keys in order, then Loading, then the
  // tool bar: what the window is for comes first.
  QWidget* previous = keyMap_->KeyFocus(KeyCount);
  QWidget::setTabOrder(previous, TSPDBTN_Import);
  previous = TSPDBTN_Import;
  for (QToolButton* b : bsSkinToolBar1->findChildren<QToolButton*>()) {
    QWidget::setTabOrder(previous, b);
    previous = b;
  }

  // FormCreate works on every control built above; FitTexts comes after it, once texts and fonts
  // are final.
  FormCreate();
  FitTexts(*this);
  // Last, for the language FormCreate has set up.
  language_->InstallQtTranslation();
}

TForm1::~TForm1() = default;

void TForm1::BuildMenus() {
  bsSkinMainMenuBar1 = new QMenuBar(this);
  bsSkinMainMenuBar1->setObjectName(QStringLiteral("bsSkinMainMenuBar1"));
  bsSkinMainMenuBar1->setProperty(SkinDataNameProperty, QStringLiteral("mainmenubar"));
  // Part of the window's fixed layout, never moved into a desktop's global menu.
  bsSkinMainMenuBar1->setNativeMenuBar(false);
  bsSkinMainMenuBar1->setGeometry(0, 0, ClientWidth, 22);
  // Fixed at 22 pixels here; GrowWithDesktopFont sets the grown height.
  bsSkinMainMenuBar1->setFixedHeight(22);

  QMenu* file = bsSkinMainMenuBar1->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  file->setProperty(SkinDataNameProperty, QStringLiteral("menu"));
  QAction* a = NamedAction(file, "New1", QStringLiteral("&New"));
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(a, &QAction::triggered, this, &TForm1::New1Click);
  file->addAction(a);
  a = NamedAction(file, "Open1", QStringLiteral("&Open..."));
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(a, &QAction::triggered, this, &TForm1::Open1Click);
  file->addAction(a);
  // What the keypad holds: it cannot be read back, so the copy kept at the last download.
  a = NamedAction(file, "OpenLastSent1", QStringLiteral("Open &Last Sent"));
  connect(a, &QAction::triggered, this, &TForm1::OpenLastSent1Click);
  file->addAction(a);
  a = NamedAction(file, "Save1", QStringLiteral("&Save"));
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(a, &QAction::triggered, this, &TForm1::Save1Click);
  file->addAction(a);
  a = NamedAction(file, "SaveAs1", QStringLiteral("Save &As..."));
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  connect(a, &QAction::triggered, this, &TForm1::SaveAs1Click);
  file->addAction(a);
  Separator(file, "N2");
  a = NamedAction(file, "Import1", QStringLiteral("&Import"));
  connect(a, &QAction::triggered, this, &TForm1::Import1Click);
  file->addAction(a);
  Separator(file, "N1");
  a = NamedAction(file, "Exit1", QStringLiteral("E&xit"));
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(a, &QAction::triggered, this, &TForm1::Exit1Click);
  file->addAction(a);

  // Only mode 0 is ever downloaded, so the modes are not offered.
  QMenu* mode = bsSkinMainMenuBar1->addMenu(QStringLiteral("&Mode"));
  mode->setObjectName(QStringLiteral("Mode1"));
  mode->addAction(NamedAction(mode, "ModeA1", QStringLiteral("Mode A")));
  mode->addAction(NamedAction(mode, "ModeB1", QStringLiteral("Mode B")));
  mode->addAction(NamedAction(mode, "ModeC1", QStringLiteral("Mode C")));
  // The menu and its actions still exist with their names, only hidden from the bar.
  mode->menuAction()->setVisible(false);

  QMenu* macro = bsSkinMainMenuBar1->addMenu(QStringLiteral("M&acro"));
  macro->setObjectName(QStringLiteral("Marco2"));
  macro->setProperty(SkinDataNameProperty, QStringLiteral("menu"));
  a = NamedAction(macro, "NewMacro1", QStringLiteral("New Macro"));
  connect(a, &QAction::triggered, this, &TForm1::NewMacro1Click);
  macro->addAction(a);
  a = NamedAction(macro, "EditMarcos1", QStringLiteral("Edit Macros"));
  connect(a, &QAction::triggered, this, &TForm1::EditMarcos1Click);
  macro->addAction(a);

  QMenu* help = bsSkinMainMenuBar1->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("Help1"));
  help->setProperty(SkinDataNameProperty, QStringLiteral("menu"));
  a = NamedAction(help, "Help2", QStringLiteral("Help"));
  a->setShortcut(QKeySequence(QKeySequence::HelpContents));
  connect(a, &QAction::triggered, this, &TForm1::Help2Click);
  help->addAction(a);
  Separator(help, "N6");
  a = NamedAction(help, "About1", QStringLiteral("About"));
  connect(a, &QAction::triggered, this, &TForm1::About1Click);
  help->addAction(a);
  Separator(help, "N7");
  // Left empty here; LanguageSwitcher::BuildMenu fills it from FormCreate.
  Language1 = help->addMenu(QStringLiteral("&Language"));
  Language1->setObjectName(QStringLiteral("Language1"));
  Language1->setProperty(SkinDataNameProperty, QStringLiteral("menu"));

}

void TForm1::BuildToolBar() {
  bsSkinToolBar1 = new QFrame(this);
  bsSkinToolBar1->setObjectName(QStringLiteral("bsSkinToolBar1"));
  bsSkinToolBar1->setProperty(SkinDataNameProperty, QStringLiteral("toolpanel"));
  bsSkinToolBar1->setGeometry(0, 22, ClientWidth, 40);

  struct Tool {
    const char* name;
    const char* skin;
    const char* hint;
    QStyle::StandardPixmap icon;
    // The command a button runs, connected to its clicked signal as the matching menu item is.
    void (TForm1::*run)();
  };
  const Tool tools[] = {
      {"ToolButton4", "toolbutton1", "New", QStyle::SP_FileIcon, &TForm1::New1Click},
      {"ToolButton5", "toolbutton2", "Open", QStyle::SP_DialogOpenButton, &TForm1::Open1Click},
      {"ToolButton6", "toolbutton3", "Save", QStyle::SP_DialogSaveButton, &TForm1::Save1Click},
      {"ToolButton7", "toolbutton4", "Help", QStyle::SP_DialogHelpButton, &TForm1::Help2Click},
  };
  // Buttons 32 pixels wide with a 2-pixel gap: x is 4, 38, 72 and 106.
  int x = 4;
  for (const Tool& t : tools) {
    auto* b = new QToolButton(bsSkinToolBar1);
    b->setObjectName(QLatin1String(t.name));
    b->setProperty(SkinDataNameProperty, QLatin1String(t.skin));
    b->setGeometry(x, 0, 32, 40);
    // Kept as an int so FormCreate can give the style's icon when the skin gives none.
    b->setProperty("fallbackIcon", static_cast<int>(t.icon));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(QLatin1String(t.hint));
    b->setAccessibleName(QLatin1String(t.hint));
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, t.run);
    x += 34;
  }
}

void TForm1::FormCreate() {
  const QString skinFile = env_.skinDirectory + QStringLiteral("skin.ini");
  const SkinData skin = SkinData::Load(skinFile);
  // An empty skin, whether the file is missing or gives nothing, is listed as missing.
  if (skin.Empty()) missingFiles_ << skinFile;
  // The dialogs' skins are read by the dialogs; they are named here, in the one message.
  for (const char* name : {"popskin.ini", "about.ini"}) {
    const QString path = env_.skinDirectory + QLatin1String(name);
    if (!QFileInfo(path).isFile()) missingFiles_ << path;
  }
  // Without a skin, a built-in dark look, its key caps and Loading in bold.
  ApplySkin(this, skin.Empty() ? BuiltInMainSkin() : skin);
  if (skin.Empty()) {
    for (QPushButton* b : findChildren<QPushButton*>()) {
      // Only Loading and the key buttons turn bold; every other push button keeps its font.
      if (b != TSPDBTN_Import && !b->property("keyButton").toBool()) continue;
      QFont bold = b->font();
      bold.setBold(true);
      b->setFont(bold);
    }
  }
  // Without the skin's pictures: the style's icons on the tool bar, numbered key caps.
  for (QToolButton* b : bsSkinToolBar1->findChildren<QToolButton*>())
    if (b->icon().isNull())
      b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(b->property("fallbackIcon").toInt())));
  keyMap_->NumberPlainKeyCaps();
  // The paths of the key map's pictures that could not be loaded join the one message.
  missingFiles_ << keyMap_->LoadPictures();

  setWindowTitle(QString::fromStdU16String(CaptionPrefix));
  setAcceptDrops(true);
  setFixedSize(ClientWidth, ClientHeight);
  // After the fixed size, so the scaling starts from the laid-out 634 by 421.
  GrowWithDesktopFont();

  // Downloads always write.
  CheckBox1->setChecked(true);
  CheckBox1->hide();

  keyMap_->ShowText(QString::fromStdU16String(NormalText));

  LanguageState& language = state_.Language;
  SetUpLanguage(language, env_.languageSources);
  ApplyHintFont(PixelFont(language.HintFont));
  language_->BuildMenu();
  // Without a pack, the built-in texts stay and none of the pack's fonts below are applied.
  if (!language.LanguageLoaded) {
    ApplyFormTexts(*this, "TForm1", language);   // keeps the built-in font for a later change
    return;
  }

  ApplyLabelFonts();
  FillMessageTexts(language);
  ApplyFormTexts(*this, "TForm1", language);
  // Screen readers say a tool button's hint.
  for (QToolButton* b : bsSkinToolBar1->findChildren<QToolButton*>()) {
    const QString hint = ToolHint(b);
    b->setToolTip(PlainToolTip(hint));
    b->setAccessibleName(hint);
  }
  ApplyWindowFont(Grown(PixelFont(language.UiFont)));
  // The names screen readers say for the keypad and its keys, in the pack's words.
  keyMap_->SetAccessibleWords({state_.QText(KeypadAccessibleText), state_.QText(KeyAccessibleText),
                               KeySpokenWordsOf(state_)});
  // A pack without text 49 still gives the keys a name.
  state_.Profile.Profile.Reset(state_.Text(49));
  RefreshKeyLabels();
}

// The dialogs cost start-up time and most runs never open most of them.
TRecDlg* TForm1::RecDlg() {
  if (!recDlg_) {
    recDlg_ = new TRecDlg(state_, *this, env_.prompt, this);
    // Given as a function, so the single-key dialog too is made only when first asked for.
    recDlg_->SetSingleKeyDialog([this] { return RecSingleDlg(); });
  }
  return recDlg_;
}

TAboutBox* TForm1::AboutBox() {
  if (!aboutBox_) aboutBox_ = new TAboutBox(state_.Language, env_.skinDirectory, this);
  return aboutBox_;
}

TSelMSBtnDlg* TForm1::SelMSBtnDlg() {
  if (!selMSBtnDlg_) selMSBtnDlg_ = new TSelMSBtnDlg(state_, *this, env_.prompt, this);
  return selMSBtnDlg_;
}

TRecSingleDlg* TForm1::RecSingleDlg() {
  if (!recSingleDlg_) recSingleDlg_ = new TRecSingleDlg(state_, *this, env_.prompt, this);
  return recSingleDlg_;
}

TMacroMngDlg* TForm1::MacroMngDlg() {
  if (!macroMngDlg_) {
    macroMngDlg_ = new TMacroMngDlg(state_, *this, env_.prompt, this);
    // The manager's editor is the macro dialog, made on demand as well.
    macroMngDlg_->SetEditor([this] { return RecDlg(); });
  }
  return macroMngDlg_;
}

TLoadingDlg* TForm1::LoadingDlg() {
  if (!loadingDlg_) {
    // With a transfer in the environment the dialog uses it; otherwise the dialog is made without
    // one.
    loadingDlg_ = env_.transfer ? new TLoadingDlg(state_.Language, env_.prompt, *env_.transfer, this)
                                : new TLoadingDlg(state_.Language, env_.prompt, this);
    // The download writes only while "Real Write" is ticked (it always is).
    loadingDlg_->Session().Download.WriteEnable = CheckBox1->isChecked();
    // Keeps the dialog's write switch in step with the box for as long as both exist.
    connect(CheckBox1, &QCheckBox::toggled, loadingDlg_,
            [this](bool on) { loadingDlg_->Session().Download.WriteEnable = on; });
  }
  return loadingDlg_;
}

void TForm1::ApplyLabelFonts() {
  QFont font = PixelFont(state_.Language.UiFont);
  font.setBold(true);
  keyMap_->SetLabelFont(Grown(font));
}

double TForm1::DesktopGrowth() {
  // As much as the dialogs grow (they are laid out for 12 px, as this window is for a 9 pt
  // desktop), but never beyond the screen: a window taller than it cannot be used.
  QFont laidOut(QStringLiteral("Arial"));
  laidOut.setPixelSize(12);
  // Each bound below is also a worked case: with the desktop font growing to 1.5 on a 1920 by 1080
  // screen, height gives (1080 − 40) / 421 ≈ 2.47 and width 1920 / 634 ≈ 3.03, so 1.5 stays; on a
  // screen 768 high with growth 2.0, (768 − 40) / 421 ≈ 1.73 wins.
  double g = Growth(laidOut, AtDesktopSize(laidOut));
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && g > 1.0) {
    const QRect room = screen->availableGeometry();
    // Room for the window manager's title bar.
    g = std::min({g, (room.height() - 40.0) / ClientHeight, room.width() / static_cast<double>(ClientWidth)});
  }
  // Never below 1: the window grows but never shrinks under its layout.
  return std::max(1.0, g);
}

QFont TForm1::Grown(QFont font) const {
  // An 11-pixel font at growth 1.5 becomes qRound(16.5) = 17; a font sized in points has pixelSize
  // −1 and is left as it is.
  if (growth_ > 1.0 && font.pixelSize() > 0) font.setPixelSize(qRound(font.pixelSize() * growth_));
  return font;
}

void TForm1::ApplyWindowFont(const QFont& font) {
  setFont(font);
  // The menus are windows of their own: they take the font explicitly.
  for (QMenu* menu : findChildren<QMenu*>()) menu->setFont(font);
}

void TForm1::GrowWithDesktopFont() {
  // At growth 1 the layout and fonts from the constructor stand.
  if (growth_ <= 1.0) return;
  // The window as one: every control, the menu bar, the tool bar's icons and the keypad
  // picture with its key caps, so the picture and the labels keep their places on it.
  ScaleLayout(*this, growth_);
  bsSkinMainMenuBar1->setFixedHeight(qRound(22 * growth_));
  // E.g. 22 by 22 icons at growth 1.5 become 33 by 33.
  for (QToolButton* b : bsSkinToolBar1->findChildren<QToolButton*>()) b->setIconSize(b->iconSize() * growth_);
  keyMap_->Grow(growth_);
  // The built-in Arial, grown; FormCreate replaces it with the pack's font when a language is
  // loaded.
  ApplyWindowFont(Grown(ArialPixels(11)));
  keyMap_->SetLabelFont(Grown(ArialPixels(11)));
}

void TForm1::ReportMissingFiles() {
  // Said once per run, and only when something is missing.
  if (missingReported_ || missingFiles_.isEmpty()) return;
  missingReported_ = true;
  // The warning text, then one missing path per line.
  env_.prompt.Message(this, state_.QText(WarningTitle), state_.QText(SkinFilesMissingText) + u'\n' + missingFiles_.join(u'\n'));
}

QString TForm1::ToolHint(const QToolButton* b) {
  // A hint kept in PlainHintProperty is taken before the tool tip.
  const QVariant given = b->property(PlainHintProperty);
  return HintText(given.isValid() ? given.toString() : b->toolTip());
}

// Runs on LanguageApplied, after every form has its texts again.
void TForm1::ApplyOwnLanguage() {
  for (QToolButton* b : bsSkinToolBar1->findChildren<QToolButton*>()) b->setAccessibleName(ToolHint(b));
  keyMap_->SetAccessibleWords({state_.QText(KeypadAccessibleText), state_.QText(KeyAccessibleText),
                               KeySpokenWordsOf(state_)});
  RefreshKeyLabels();   // the keys' spoken names are in the new words
  if (state_.Language.LanguageLoaded) {
    ApplyLabelFonts();
  } else {
    // Without a pack, the label font goes back to the built-in Arial, grown.
    keyMap_->SetLabelFont(Grown(ArialPixels(11)));
  }
  // A change of language sets the pack's font (or the built-in one) unscaled.
  ApplyWindowFont(Grown(state_.Language.LanguageLoaded ? PixelFont(state_.Language.UiFont) : ArialPixels(11)));
}

void TForm1::Language1Click(std::uint16_t languageId) { language_->Choose(languageId); }

QMenu* TForm1::LanguageMenu() { return language_->Menu(); }

bool TForm1::event(QEvent* e) {
  // Sent once the window exists: missing files, pack problems and fonts are said first, then the
  // profile from the command line is opened.
  if (e->type() == static_cast<QEvent::Type>(WM_OPENPROFILE)) {
    ReportMissingFiles();
    language_->ReportPackProblems();
    language_->ReportMissingFonts();
    files_.OpenProfileFromCommandLine(static_cast<OpenProfileEvent*>(e)->CommandLine);
    ShowCaption();
    // The event is used up here and not passed on to QWidget.
    return true;
  }
  return QWidget::event(e);
}

int TForm1::ShownPicture() const { return keyMap_->ShownPicture(); }

void TForm1::SelectKey(int k) {
  // Keys come 1-based from the key map; CurrentKey is 0-based, so key 3 sets 2, and the mode is
  // always 0.
  state_.Profile.CurrentMode = 0;
  state_.Profile.CurrentKey = static_cast<std::int16_t>(k - 1);
}

void TForm1::OpenKeyMenu(QLabel* label, bool byKeyboard) {
  // Remembered so Marco1Click knows which key the menu was opened for.
  LastKeyLabel = label;
  SelectKey(KeyNumberOf(label->objectName()));
  // The menu opens just below the label's top-left corner.
  keyMenu_->PopupAt(label->mapToGlobal(QPoint(0, KeyMapView::LabelHeight)), byKeyboard);
}

void TForm1::RefreshKeyLabels() { keyMap_->ShowTexts(state_.Profile.Profile, state_.Profile.Library.Count()); }

QMenu* TForm1::KeyMenu() { return keyMenu_->Menu(); }

// The menu is only marked stale here; KeyMenuView decides when it is built again.
void TForm1::RebuildMacroMenu() { keyMenu_->MarkStale(); }

void TForm1::UpdateKeyMenuChecks() { keyMenu_->UpdateChecks(); }

// The caption is refreshed whether or not a mark was added; the result of v72::MarkModified is
// passed on.
bool TForm1::MarkModified() {
  const bool added = v72::MarkModified(state_.Profile);
  ShowCaption();
  return added;
}

void TForm1::ShowCaption() { setWindowTitle(MainCaption(state_)); }

void TForm1::New1Click() {
  files_.New1Click();
  ShowCaption();
}

void TForm1::Open1Click() {
  files_.Open1Click();
  ShowCaption();
}

namespace {
QString DroppedFile(const QMimeData* data) {
  // Only a single local file counts; several files or a remote URL give an empty string, which
  // both handlers take as no.
  if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile()) return {};
  return data->urls().first().toLocalFile();
}
}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
  // Without acceptance here, the drop is not offered to the window at all.
  if (!DroppedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* e) {
  const QString path = DroppedFile(e->mimeData());
  if (path.isEmpty()) return;
  e->acceptProposedAction();
  // The drop is already accepted, but the current profile is kept if the discard is declined.
  if (!files_.ConfirmDiscard(FileCommands::DiscardFor::Open)) return;
  files_.OpenPath(path);
  ShowCaption();
}

void TForm1::OpenLastSent1Click() {
  OpenLastSent(state_, *this, SentRecord(env_.sentFolder), env_.prompt, this,
               [this] { return files_.ConfirmDiscard(FileCommands::DiscardFor::LastSent); });
  // The caption is refreshed whether or not a copy was opened.
  ShowCaption();
}

void TForm1::Save1Click() {
  files_.Save1Click();
  ShowCaption();
}

void TForm1::SaveAs1Click() {
  files_.SaveAs1Click();
  ShowCaption();
}

void TForm1::Exit1Click() {
  // A declined exit stops here; close() then goes through closeEvent like any other close.
  if (!files_.Exit1Click()) return;
  close();
}

void TForm1::closeEvent(QCloseEvent* e) {
  // A refused close query leaves the window open and skips FormClose.
  if (!files_.FormCloseQuery()) {
    e->ignore();
    return;
  }
  ShowCaption();
  // Only on an accepted close: capture ends and the resident loader is told of the quit.
  FormClose();
  e->accept();
}

void TForm1::FormClose() {
  EndCapture(state_);
  env_.residentLoader.NotifyQuit();
}

void TForm1::Import1Click() {
  // Mode 0 as it is now, saved or not; what the checks find is the user's to decide.
  if (!ConfirmDownload(state_, env_.prompt, this)) return;
  // A copy is kept only when RunDownload reports success, under the session's target.
  if (LoadingDlg()->RunDownload(state_.Profile.Profile))
    KeepSentCopy(state_, LoadingDlg()->Session().Target(), SentRecord(env_.sentFolder), env_.prompt, this);
}

void TForm1::About1Click() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    AboutBox()->move(screen->availableGeometry().center() - AboutBox()->rect().center());
  AboutBox()->exec();
}

void TForm1::Help2Click() {
  // The page of the pack's language when one is installed beside the English page.
  OpenHelpPage(HelpPagePath(env_.dataDirectory, LanguageCodeOfId(state_.Language.LanguageId)), env_.urls, env_.prompt, state_.QText(WarningTitle), this,
               {state_.QText(HelpNotFoundText), state_.QText(HelpNotOpenedText)});
}

void TForm1::NewMacro1Click() {
  // The purpose tells the macro dialog what its result is for.
  state_.MacroEditPurpose = EditNewFromMenu;
  RecDlg()->exec();
}

void TForm1::EditMarcos1Click() {
  // 0 opens the manager for editing only; ShowMacroManagerForAssign sets 1 to assign from it.
  state_.ShowAssignButton = 0;
  MacroMngDlg()->exec();
}

void TForm1::Marco1Click() {
  // Nothing happens until a key menu has been opened at least once.
  if (LastKeyLabel) TntLabel1Click(LastKeyLabel);
}

void TForm1::TntLabel1Click(QLabel* label) {
  SelectKey(KeyNumberOf(label->objectName()));
  // The editor starts with the current key's display text as its description.
  RecDlg()->TED_RecKeyDes->setText(QString::fromStdU16String(state_.Profile.CurrentSlot().displayText));
  state_.MacroEditPurpose = EditForCurrentKey;
  RecDlg()->exec();
}

void TForm1::MacrosOff1Click() {
  ApplyMacroOff(state_);
  RefreshKeyLabels();
  MarkModified();
}

void TForm1::Default1Click() {
  ApplyDefault(state_);
  UpdateKeyMenuChecks();
  RefreshKeyLabels();
  MarkModified();
}

void TForm1::SingeKey1Click() {
  // Tells the single-key dialog that its captured key goes to the current key.
  state_.Capture.CaptureTarget = CaptureTargetSingleKey;
  RecSingleDlg()->exec();
}

void TForm1::MouseButton1Click() { SelMSBtnDlg()->exec(); }

void TForm1::AssignMacroFromMenu(std::size_t i) {
  // As the macro manager's EDIT: the editor opens on macro i, and its OK moves the macro to
  // the end of the library; refused before the editing where the library has no room for that.
  if (!CanMoveMacroToEnd(state_.Profile.Library)) {
    env_.prompt.Message(this, state_.QText(WarningTitle),
                        QString::fromStdU16String(MoveRefusedText(state_.Profile.Library.Count())));
    return;
  }
  state_.SelectedMacro = static_cast<std::int32_t>(i);
  state_.MacroEditPurpose = EditLibraryMacro;
  state_.MacroEditorConfirmed = false;
  RecDlg()->exec();
  // The flag is cleared again, so a later edit starts unconfirmed.
  if (!state_.MacroEditorConfirmed) return;
  state_.MacroEditorConfirmed = false;
  const std::size_t n = state_.Profile.Library.Count();
  // An empty library leaves nothing to assign.
  if (n == 0) return;
  // The edited macro now sits last: with 5 macros, index 4 is the one assigned to the key.
  state_.SelectedMacro = static_cast<std::int32_t>(n - 1);
  AssignLibraryMacro(state_, n - 1);
  RefreshKeyLabels();
  MarkModified();
}

void TForm1::ShowMacroManagerForAssign() {
  state_.ShowAssignButton = 1;
  MacroMngDlg()->exec();
}

}  // namespace v72
