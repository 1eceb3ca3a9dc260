#include "forms/TRecSingleDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "forms/CaptureHook.h"
#include "forms/DialogLook.h"
#include "keycfg/KeyAssignments.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeySpokenName.h"
#include "keyhook/KeyHookEvent.h"
#include "keycfg/MacroEditing.h"
#include "keycfg/MainWindowService.h"
#include "macro/Recorder.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {
constexpr int RecText = 22;
constexpr int StopText = 39;
constexpr int HintText = 205;
}  // namespace

TRecSingleDlg::TRecSingleDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TRecSingleDlg"));
  setWindowTitle(QStringLiteral("Single Key"));

  QFrame* panel = NamedPanel(this, "bsSkinPanel1", "panel");
  panel->setGeometry(10, 10, 280, 70);
  TntLabel1 = NamedLabel(panel, "TntLabel1", QString());
  TntLabel1->setAlignment(Qt::AlignCenter);
  TntLabel1->setGeometry(8, 8, 264, 20);
  SetTextColour(TntLabel1, Qt::white);
  QFrame* editFrame = NamedPanel(panel, "bsSkinPanel2", "panel_edtbg");
  editFrame->setGeometry(8, 36, 264, 26);
  TntEdit1 = new QLineEdit(editFrame);
  TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
  TntEdit1->setGeometry(3, 2, 258, 22);
  TntEdit1->setFrame(false);
  LimitToTextField(TntEdit1);
  TntEdit1->setPlaceholderText(QStringLiteral("the key's name"));
  TntEdit1->setAccessibleName(state_.QText(KeyNameFieldAccessibleText));

  TntLabelHint = NamedLabel(this, "TntLabelHint", state_.QText(HintText));
  TntLabelHint->setWordWrap(true);
  TntLabelHint->setGeometry(12, 86, 276, 48);
  SetTextColour(TntLabelHint, QColor(0x9a, 0xa3, 0xb0));

  // Holds the keyboard focus while capturing, so no button does; takes no input method. Never
  // a Tab stop, and no radio button that stays "checked": a text that says whether it records.
  TntRadioButton1 = new QLabel(this);
  TntRadioButton1->setObjectName(QStringLiteral("TntRadioButton1"));
  TntRadioButton1->setGeometry(0, 400, 10, 10);
  TntRadioButton1->setAttribute(Qt::WA_InputMethodEnabled, false);
  TntRadioButton1->setFocusPolicy(Qt::NoFocus);
  TntRadioButton1->setAccessibleName(state_.QText(NotRecordingText));

  TntBitBtn1 = NamedButton(this, "TntBitBtn1", "button_reckey", QStringLiteral("RECORDING"));
  TntBitBtn1->setGeometry(10, 142, 88, 25);
  TntBitBtn2 = NamedButton(this, "TntBitBtn2", "button", QStringLiteral("OK"));
  TntBitBtn2->setGeometry(106, 142, 88, 25);
  TntBitBtn3 = NamedButton(this, "TntBitBtn3", "button", QStringLiteral("CANCEL"));
  TntBitBtn3->setGeometry(202, 142, 88, 25);
  connect(TntBitBtn1, &QPushButton::clicked, this, &TRecSingleDlg::TntBitBtn1Click);
  connect(TntBitBtn2, &QPushButton::clicked, this, &TRecSingleDlg::TntBitBtn2Click);
  connect(TntBitBtn3, &QPushButton::clicked, this, &TRecSingleDlg::TntBitBtn3Click);
  FormCreate();
}

void TRecSingleDlg::FormCreate() {
  setFixedSize(300, 178);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ApplyDialogLook(*this, "TRecSingleDlg", state_.Language);
  (void)prompt_;
}

void TRecSingleDlg::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

void TRecSingleDlg::FormShow() {
  state_.KeyNames.Update();   // the keyboard may have changed since the last showing
  ClearSingleKey(state_.Capture);
  EndCapture(state_);
  TntEdit1->clear();
  TntLabel1->clear();
  ShowRecCaption();
  okOffered_ = false;
  TntBitBtn2->setEnabled(false);
  TntEdit1->setEnabled(true);
  TntEdit1->setVisible(state_.Capture.CaptureTarget == CaptureTargetSingleKey);
  // Which key it is for, when a key's assignment is chosen (not a key inserted into a macro).
  setAccessibleDescription(state_.Capture.CaptureTarget == CaptureTargetSingleKey ? DialogForKeyText(state_) : QString());
  TntBitBtn1->setFocus();
}

void TRecSingleDlg::ShowRecCaption() {
  // While capturing, every key is taken: the way out by keyboard is said instead of the hint.
  QString hint = state_.QText(HintText);
  if (state_.Capture.CaptureOn) {
    hint = state_.QText(CaptureWayOutText);
    if (SystemKeysReachDesktop()) hint += u' ' + state_.QText(SystemKeysNoteText);
  }
  TntLabelHint->setText(hint);
  SetFittedText(TntBitBtn1, state_.QText(state_.Capture.CaptureOn ? StopText : RecText));
  TntRadioButton1->setAccessibleName(state_.QText(state_.Capture.CaptureOn ? RecordingAccessibleText : NotRecordingText));
}

void TRecSingleDlg::TntBitBtn1Click() {
  if (state_.Capture.CaptureOn) {
    EndCapture(state_);
    TntEdit1->setEnabled(true);
  } else {
    state_.KeyNames.Update();
    BeginCapture(state_, this);
    TntEdit1->setEnabled(false);
  }
  ShowRecCaption();
  // Only a key the keypad can send may be stored.
  okOffered_ = SingleKeySendable(state_.Capture);
  TntBitBtn2->setEnabled(okOffered_);
  // Capturing, the focus rests where no key acts; stopped, on OK when there is a key to store.
  if (state_.Capture.CaptureOn)
    TntRadioButton1->setFocus();
  else
    (okOffered_ ? TntBitBtn2 : TntBitBtn1)->setFocus(Qt::OtherFocusReason);
}

void TRecSingleDlg::WMKeyHookEvent(std::uint32_t virtualKey, std::uint32_t flags, std::uint32_t tick,
                                   const QString& foreignName) {
  const KeystrokeOutcome outcome = HandleKeyHookEvent(state_.Capture, virtualKey, flags, tick, state_.EditorWords(),
                                                      state_.Names(), foreignName.toStdU16String());
  if (!outcome.decoded) return;
  SetFittedText(TntLabel1, QString::fromStdU16String(SingleKeyLabel(state_.Capture, state_.Text(NotSendableLabelText))));
  // OK offered at the last Stop goes while the key captured since cannot be stored.
  if (outcome.singleKeyChanged) TntBitBtn2->setEnabled(okOffered_ && SingleKeySendable(state_.Capture));
  if (state_.Capture.CaptureTarget == CaptureTargetSingleKey && SingleKeySendable(state_.Capture))
    TntEdit1->setText(QString::fromStdU16String(state_.Capture.LastKeyEvent.name));
  else
    TntEdit1->clear();
}

bool TRecSingleDlg::event(QEvent* e) {
  if (const KeyHookEvent* k = KeyHookEvent::From(e)) {
    WMKeyHookEvent(k->virtualKey, k->flags, k->tick, k->foreignName);
    return true;
  }
  // Escape held: Stop, as the recording button does.
  if (CaptureWayOutEvent::From(e)) {
    if (state_.Capture.CaptureOn && isVisible()) TntBitBtn1Click();
    return true;
  }
  return QDialog::event(e);
}

void TRecSingleDlg::TntBitBtn2Click() {
  EndCapture(state_);
  ShowRecCaption();
  if (state_.Capture.CaptureTarget == CaptureTargetSingleKey) {
    if (!StoreSingleKey(state_, TntEdit1->text().toStdU16String())) return;
    window_.RefreshKeyLabels();
    window_.UpdateKeyMenuChecks();
    window_.MarkModified();
  }
  state_.Capture.CaptureTarget = CaptureTargetDone;
  accept();
}

void TRecSingleDlg::TntBitBtn3Click() {
  EndCapture(state_);
  state_.Capture.CaptureTarget = CaptureTargetMacro;
  reject();
}

void TRecSingleDlg::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TRecSingleDlg::FormClose() {
  EndCapture(state_);
  if (state_.Capture.CaptureTarget <= CaptureTargetInsertKey) state_.Capture.CaptureTarget = CaptureTargetMacro;
}

}  // namespace v72
