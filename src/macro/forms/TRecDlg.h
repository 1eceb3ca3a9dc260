#pragma once
// Macro editor: names a macro, records and edits its events, sets play mode and interval.
// Created once, hidden, parented to the main window and shown modally when needed.

#include <QDialog>

class QLineEdit;

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class Prompt;

class TRecDlg : public QDialog {
  Q_OBJECT

 public:
  TRecDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent = nullptr);

  // The macro name; the key menu puts the key's display text here before showing the editor.
  QLineEdit* TED_RecKeyDes;

 private:
  void FormCreate();

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
};

}  // namespace v72
