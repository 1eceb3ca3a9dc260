#pragma once
// Mouse button dialog: gives the current key a mouse button.
// Created once, hidden, parented to the main window and shown modally when needed.

#include <QDialog>

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class Prompt;

class TSelMSBtnDlg : public QDialog {
  Q_OBJECT

 public:
  TSelMSBtnDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent = nullptr);

 private:
  void FormCreate();

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
};

}  // namespace v72
