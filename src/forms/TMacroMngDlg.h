#pragma once
// Macro manager: lists the library's macros; new, edit, delete, assign.
// Created once, hidden, parented to the main window and shown modally when needed.

#include <functional>

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class MacroNameModel;
class Prompt;
class TRecDlg;

class TMacroMngDlg : public QDialog {
  Q_OBJECT

 public:
  TMacroMngDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent = nullptr);

  // NEW and EDIT open the macro editor.
  void SetEditor(TRecDlg* editor) {
    editor_ = [editor] { return editor; };
  }
  // The editor comes from `get` when first needed (the main window builds it then).
  void SetEditor(std::function<TRecDlg*()> get) { editor_ = std::move(get); }

  void TntBitBtn4Click();   // NEW
  void TntBitBtn2Click();   // EDIT
  void TntBitBtn3Click();   // DELETE
  void TntBitBtn5Click();   // ASSIGN
  void TntBitBtn1Click();   // CLOSE
  // The filter: as the user types.
  void TED_FilterChange();

 protected:
  void showEvent(QShowEvent* e) override;
  // Delete in the list asks as DELETE does; Enter in the list or the filter opens the macro.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  // The list follows the library and the state's selection.
  void ShowLibrary();
  int Selected() const;
  // Scrolls the list to its current row once the row is laid out.
  void ScrollToSelected(int tries);
  void AfterLibraryChange();
  // The line under the list: which keys use the selected macro.
  void ShowUsedBy();

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
  std::function<TRecDlg*()> editor_;

  MacroNameModel* model_ = nullptr;
  QListView* TntListBox1 = nullptr;
  QLineEdit* TED_Filter = nullptr;
  QLabel* TntLbl_UsedBy = nullptr;
  QPushButton* TntBitBtn1 = nullptr;
  QPushButton* TntBitBtn2 = nullptr;
  QPushButton* TntBitBtn3 = nullptr;
  QPushButton* TntBitBtn4 = nullptr;
  QPushButton* TntBitBtn5 = nullptr;
};

}  // namespace v72
