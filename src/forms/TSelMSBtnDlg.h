#pragma once
// Mouse button dialog: gives the current key a mouse button.
// Created once, hidden, parented to the main window and shown modally when needed.

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class Prompt;

class TSelMSBtnDlg : public QDialog {
  Q_OBJECT

 public:
  TSelMSBtnDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent = nullptr);

  void TntBitBtn1Click();   // OK
  void TntBitBtn2Click();   // Cancel

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate();

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;

  QRadioButton* TntRadioButton1 = nullptr;
  QRadioButton* TntRadioButton2 = nullptr;
  QRadioButton* TntRadioButton3 = nullptr;
  QPushButton* TntBitBtn1 = nullptr;
  QPushButton* TntBitBtn2 = nullptr;
};

}  // namespace v72
