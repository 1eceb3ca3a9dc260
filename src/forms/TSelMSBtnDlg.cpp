/*
 * Lets the user choose LEFT, MIDDLE or RIGHT as the mouse button for the current key. The
 * constructor builds three radio buttons in a panel, plus OK and Cancel. Showing the dialog names
 * the key for screen readers. OK turns the checked radio into 0, 1 or 2, stores it, asks the main
 * window to refresh labels, menu checks and the modified mark, then accepts. Cancel only rejects.
 */
#include "forms/TSelMSBtnDlg.h"

#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

#include "forms/DialogLook.h"
#include "keycfg/KeyAssignments.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/KeySpokenName.h"
#include "keycfg/MainWindowService.h"

namespace v72 {

TSelMSBtnDlg::TSelMSBtnDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TSelMSBtnDlg"));
  setWindowTitle(QStringLiteral("Select Mouse Button"));

  QFrame* panel = NamedPanel(this, "bsSkinPanel1", "panel");
  panel->setGeometry(10, 10, 240, 100);
  // Names, texts and radios pair by index, and the index is the button number OK stores: 0 LEFT, 1
  // MIDDLE, 2 RIGHT.
  const char* names[] = {"TntRadioButton1", "TntRadioButton2", "TntRadioButton3"};
  const char* texts[] = {"LEFT", "MIDDLE", "RIGHT"};
  QRadioButton* radios[3];
  for (int i = 0; i < 3; ++i) {
    radios[i] = new QRadioButton(QLatin1String(texts[i]), panel);
    radios[i]->setObjectName(QLatin1String(names[i]));
    radios[i]->setProperty("skinDataName", QStringLiteral("radiobox1"));
    // Rows sit 28 pixels apart, at y 10, 38 and 66, inside the 100-high panel.
    radios[i]->setGeometry(20, 10 + 28 * i, 200, 24);
  }
  TntRadioButton1 = radios[0];
  TntRadioButton2 = radios[1];
  TntRadioButton3 = radios[2];
  // LEFT is checked only here, so it is the default for the first opening alone.
  TntRadioButton1->setChecked(true);

  TntBitBtn1 = NamedButton(this, "TntBitBtn1", "button", QStringLiteral("OK"));
  TntBitBtn1->setGeometry(20, 125, 100, 25);
  // Enter in the dialog presses OK.
  TntBitBtn1->setDefault(true);
  TntBitBtn2 = NamedButton(this, "TntBitBtn2", "button", QStringLiteral("Cancel"));
  TntBitBtn2->setGeometry(140, 125, 100, 25);
  connect(TntBitBtn1, &QPushButton::clicked, this, &TSelMSBtnDlg::TntBitBtn1Click);
  connect(TntBitBtn2, &QPushButton::clicked, this, &TSelMSBtnDlg::TntBitBtn2Click);
  FormCreate();
}

void TSelMSBtnDlg::FormCreate() {
  setFixedSize(260, 165);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ApplyDialogLook(*this, "TSelMSBtnDlg", state_.Language);
  (void)prompt_;
}

void TSelMSBtnDlg::showEvent(QShowEvent* e) {
  setAccessibleDescription(DialogForKeyText(state_));   // which key the button is for
  QDialog::showEvent(e);
}

void TSelMSBtnDlg::TntBitBtn1Click() {
  // The first checked radio, in the order LEFT, MIDDLE, RIGHT; the last choice stays for
  // the next opening.
  const int button = TntRadioButton1->isChecked() ? 0 : TntRadioButton2->isChecked() ? 1 : TntRadioButton3->isChecked() ? 2 : 0;
  StoreMouseButton(state_, button);
  // The window refreshes after the store so its labels and menu checks show the new button.
  window_.RefreshKeyLabels();
  window_.UpdateKeyMenuChecks();
  window_.MarkModified();
  accept();
}

// The radios keep whatever the user checked, and the next opening shows it.
void TSelMSBtnDlg::TntBitBtn2Click() { reject(); }

}  // namespace v72
