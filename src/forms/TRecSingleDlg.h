#pragma once
// Single key dialog: captures one key, for the current key (CaptureTarget 1) or for the macro
// editor's Insert (CaptureTarget 2).
// Created once, hidden, parented to the main window and shown modally when needed.

#include <cstdint>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class Prompt;

class TRecSingleDlg : public QDialog {
  Q_OBJECT

 public:
  TRecSingleDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent = nullptr);

  void TntBitBtn1Click();   // Rec / Stop
  void TntBitBtn2Click();   // OK
  void TntBitBtn3Click();   // CANCEL

  // A captured keystroke (WM_KEYHOOKEVENT): virtual key, keystroke flags, millisecond tick.
  void WMKeyHookEvent(std::uint32_t virtualKey, std::uint32_t flags, std::uint32_t tick, const QString& foreignName = {});

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void ShowRecCaption();

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
  bool okOffered_ = false;   // the last Stop found a key to store

  QLabel* TntLabel1 = nullptr;
  QLineEdit* TntEdit1 = nullptr;
  QLabel* TntLabelHint = nullptr;
  QLabel* TntRadioButton1 = nullptr;   // the recording indicator, which holds the focus while capturing
  QPushButton* TntBitBtn1 = nullptr;
  QPushButton* TntBitBtn2 = nullptr;
  QPushButton* TntBitBtn3 = nullptr;
};

}  // namespace v72
