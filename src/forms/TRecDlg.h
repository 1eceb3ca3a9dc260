#pragma once
// Macro editor: names a macro, records and edits its events, sets play mode and interval.
// Created once, hidden, parented to the main window and shown modally when needed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "keycfg/MacroEditing.h"

class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class MacroTimelineView;
class Prompt;
class TRecSingleDlg;
class TryKeyboard;
class TryPlayer;
class TryPreview;

class TRecDlg : public QDialog {
  Q_OBJECT

 public:
  TRecDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent = nullptr);

  // Insert captures its key with the single key dialog.
  void SetSingleKeyDialog(TRecSingleDlg* dialog) {
    singleKey_ = [dialog] { return dialog; };
  }
  // The dialog comes from `get` when first needed (the main window builds it then).
  void SetSingleKeyDialog(std::function<TRecSingleDlg*()> get) { singleKey_ = std::move(get); }

  // The macro name; the key menu puts the key's display text here before showing the editor.
  QLineEdit* TED_RecKeyDes;

  void TntListBox1Click();
  void bsSkinSpinEdit1Change();
  void TntBitBtn1Click();    // Up
  void TntBitBtn2Click();    // Down
  void TntBitBtn3Click();    // Delete
  void TntBitBtn4Click();    // Insert
  void TntBitBtn37Click();   // Rec / Stop
  void TntBitBtn38Click();   // OK

  // A captured keystroke (WM_KEYHOOKEVENT): virtual key, keystroke flags, millisecond tick.
  void WMKeyHookEvent(std::uint32_t virtualKey, std::uint32_t flags, std::uint32_t tick, const QString& foreignName = {});

  // Every change of a delay, from the delay spin edit or a drag on the timeline.
  void ChangeDelay(int line, double seconds);
  // Try: plays the macro into the preview, or stops it.
  void TntBitBtnTryClick();
  bool Trying() const;
  const TryPlayer* Player() const { return player_.get(); }

  void done(int result) override;
  ~TRecDlg() override;
  // Escape, Cancel and the window's close: with anything new or changed, asks first, and
  // Enter and Escape on the question keep editing.
  void reject() override;
  // The editor's own undo of its event list (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y).
  void UndoEventEdit();
  void RedoEventEdit();

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void RefreshRecCaption();
  // The list shows the event list's lines; `select` is the line to select, -1 for none.
  void ShowLines(int select);
  void SetEditing(bool on);   // off while recording
  // Ends the recording; `stopTick` is when (in the keystrokes' time), now when not given.
  void StopCapture(std::optional<std::uint32_t> stopTick = std::nullopt);
  void RecStop(std::optional<std::uint32_t> stopTick);
  int SelectedLine() const;
  void ShowTimeline();
  void StopTry();
  void ShowPreview();
  int Radio() const;
  // What the editor shows now, to compare with what the showing began with.
  EditorContent Content() const;

  KeyCfgState& state_;
  MainWindowService& window_;
  Prompt& prompt_;
  std::function<TRecSingleDlg*()> singleKey_;
  bool showing_ = false;   // controls are being set, not changed by the user
  EditorContent start_;    // what the showing began with
  MacroEventList beforeTake_;   // the list when the recording began

  QListWidget* TntListBox1 = nullptr;
  QLabel* TntLbl_EventCount = nullptr;
  QLabel* TntLbl_KeyLayout = nullptr;
  QLabel* TntLbl_ListNote = nullptr;
  QString skippedNote_;   // a key the last recording could not take
  QFrame* EdtGrp1 = nullptr;
  QPushButton* bsSkinButton1 = nullptr;
  QPushButton* bsSkinButton2 = nullptr;
  QPushButton* bsSkinButton3 = nullptr;
  QPushButton* bsSkinButton4 = nullptr;
  QDoubleSpinBox* bsSkinSpinEdit1 = nullptr;
  QDoubleSpinBox* bsSkinSpinEdit2 = nullptr;
  QFrame* ActGrp = nullptr;
  QRadioButton* TntRadioButton1 = nullptr;
  QRadioButton* TntRadioButton2 = nullptr;
  QRadioButton* TntRadioButton3 = nullptr;
  QFrame* RecGrp = nullptr;
  QPushButton* TntBitBtn37 = nullptr;
  QPushButton* TntBitBtn38 = nullptr;
  QPushButton* TntBitBtnCancel = nullptr;
  MacroTimelineView* TimelineView = nullptr;
  QPushButton* TntBitBtnTry = nullptr;
  QTextEdit* TryPreviewEdit = nullptr;
  std::unique_ptr<TryPlayer> player_;
  std::unique_ptr<TryKeyboard> keyboard_;
  std::unique_ptr<TryPreview> preview_;
  std::array<std::uint8_t, 32> tryEvents_{};   // what the try plays, as OK would store it
};

}  // namespace v72
