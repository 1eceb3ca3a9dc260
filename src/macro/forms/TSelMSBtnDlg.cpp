/*
 * Sets up the mouse button dialog: a fixed size, the popup skin and the texts of the user's
 * language. The window service and prompt are only stored.
 */
#include "TSelMSBtnDlg.h"

#include "FormLanguage.h"
#include "KeyCfgState.h"
#include "SkinApply.h"
#include "SkinPath.h"

namespace v72 {

TSelMSBtnDlg::TSelMSBtnDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TSelMSBtnDlg"));
  setWindowTitle(QStringLiteral("Select Mouse Button"));
  setProperty(SkinDataNameProperty, QStringLiteral("form"));
  FormCreate();
}

void TSelMSBtnDlg::FormCreate() {
  setFixedSize(260, 170);
  ApplySkin(this, SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini")));
  // The form name passed here picks this dialog's entries among the language texts and matches its
  // object name.
  ApplyFormTexts(*this, "TSelMSBtnDlg", state_.Language);
  (void)window_;
  (void)prompt_;
}

}  // namespace v72
