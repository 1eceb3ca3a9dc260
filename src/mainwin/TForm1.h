#pragma once
// KeyCfgTool's main window: menu bar, tool bar, the keypad view (KeyMapView), the key menu
// (KeyMenuView), the Language menu (LanguageSwitcher) and the "Loading" button. It builds
// each of the six dialogs when it is first used, and serves them through MainWindowService.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include "keycfg/FileCommands.h"
#include "lang/Language.h"
#include "keycfg/MainWindowService.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace v72 {

struct KeyCfgState;
class FileChooser;
class Prompt;
class ResidentLoaderNotice;
class UrlOpener;
class TRecDlg;
class TAboutBox;
class TSelMSBtnDlg;
class TRecSingleDlg;
class TMacroMngDlg;
class TLoadingDlg;
class KeyMapView;
class KeyMenuView;
class LanguageSwitcher;
struct TransferFunctions;

// What the main window needs from outside; tests pass recording stand-ins and their own folders.
struct MainEnvironment {
  Prompt& prompt;
  FileChooser& chooser;
  UrlOpener& urls;
  ResidentLoaderNotice& residentLoader;
  QString skinDirectory;     // with a trailing slash
  QString dataDirectory;     // the help page's folder
  LanguageSources languageSources;
  // The transfer library the downloads go through; null: libpadlink, which the program links.
  const TransferFunctions* transfer = nullptr;
  // Where the copies of what was sent are kept; empty: the user's state folder.
  QString sentFolder;
  // Keeps the Language menu's choice for the next start; none: kept for this run only.
  std::function<void(std::uint16_t)> keepLanguage;
};

// The main window's environment on this system.
MainEnvironment SystemEnvironment(Prompt& prompt, FileChooser& chooser, UrlOpener& urls,
                                  ResidentLoaderNotice& residentLoader);

class TForm1 : public QWidget, public MainWindowService {
  Q_OBJECT

 public:
  TForm1(KeyCfgState& state, MainEnvironment environment, QWidget* parent = nullptr);
  ~TForm1() override;

  // MainWindowService
  void RefreshKeyLabels() override;
  void RebuildMacroMenu() override;
  void UpdateKeyMenuChecks() override;
  bool MarkModified() override;

  // Files that FormCreate could not load (skin descriptions, pictures), by path.
  const QStringList& MissingFiles() const { return missingFiles_; }

  // The handlers, named after their controls.
  void New1Click();
  void Open1Click();
  void OpenLastSent1Click();
  void Save1Click();
  void SaveAs1Click();
  void Exit1Click();
  void Import1Click();
  void TSPDBTN_ImportClick() { Import1Click(); }
  void About1Click();
  void Help2Click();
  void NewMacro1Click();
  void EditMarcos1Click();
  void Marco1Click();
  void TntLabel1Click(QLabel* label);
  void MacrosOff1Click();
  void Default1Click();
  void SingeKey1Click();
  void MouseButton1Click();
  void AssignMacroFromMenu(std::size_t i);
  void ShowMacroManagerForAssign();
  // The Language menu: 1033 for the built-in English, else an installed pack's language id.
  void Language1Click(std::uint16_t languageId);
  // The Language menu with every installed pack (listed when it is first opened).
  QMenu* LanguageMenu();

  // The key menu of a key label opens at the label's bottom-left corner.
  void OpenKeyMenu(QLabel* label, bool byKeyboard);

  // The key menu, its macro section up to date.
  QMenu* KeyMenu();
  int ShownPicture() const;   // -1: the keypad without a highlight

  // Each dialog is built on its first use, here, and kept for the rest of the run.
  TRecDlg* RecDlg();
  TAboutBox* AboutBox();
  TSelMSBtnDlg* SelMSBtnDlg();
  TRecSingleDlg* RecSingleDlg();
  TMacroMngDlg* MacroMngDlg();
  TLoadingDlg* LoadingDlg();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // A profile file dropped on the window is opened as File > Open opens it.
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void FormCreate();
  void ApplyLabelFonts();
  // The window follows the desktop's font as the dialogs do, grown as one.
  static double DesktopGrowth();
  QFont Grown(QFont font) const;
  void ApplyWindowFont(const QFont& font);
  void GrowWithDesktopFont();
  // After a language change: what the window has beyond its form texts.
  void ApplyOwnLanguage();
  // A tool button's hint as the pack or the built-in text gives it.
  static QString ToolHint(const QToolButton* b);
  void ShowCaption();
  void SelectKey(int keyNumber);
  void ReportMissingFiles();
  void FormClose();

  KeyCfgState& state_;
  MainEnvironment env_;
  FileCommands files_;

  QMenuBar* bsSkinMainMenuBar1 = nullptr;
  QFrame* bsSkinToolBar1 = nullptr;
  QPushButton* TSPDBTN_Import = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  KeyMapView* keyMap_ = nullptr;
  KeyMenuView* keyMenu_ = nullptr;
  QMenu* Language1 = nullptr;
  LanguageSwitcher* language_ = nullptr;

  QStringList missingFiles_;
  bool missingReported_ = false;
  double growth_ = 1.0;
  QLabel* LastKeyLabel = nullptr;

  TRecDlg* recDlg_ = nullptr;
  TAboutBox* aboutBox_ = nullptr;
  TSelMSBtnDlg* selMSBtnDlg_ = nullptr;
  TRecSingleDlg* recSingleDlg_ = nullptr;
  TMacroMngDlg* macroMngDlg_ = nullptr;
  TLoadingDlg* loadingDlg_ = nullptr;
};

}  // namespace v72
