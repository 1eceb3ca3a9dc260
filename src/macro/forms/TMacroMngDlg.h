#pragma once
// Macro manager: lists the library's macros; new, edit, delete, assign.
// Created once, hidden, parented to the main window and shown modally when needed.

#include <QDialog>

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class Prompt;

class TMacroMngDlg : public QDialog {
  Q_OBJECT

 public:
  TMacroMngDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent = nullptr);

 private:
  void FormCreate();

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
};

}  // namespace v72
