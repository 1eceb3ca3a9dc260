/*
 * Sets up the single-key dialog: a fixed size, the popup skin and the texts of the user's
 * language. The window service and prompt are only stored.
 */
#include "TRecSingleDlg.h"

#include "FormLanguage.h"
#include "KeyCfgState.h"
#include "SkinApply.h"
#include "SkinPath.h"

namespace v72 {

TRecSingleDlg::TRecSingleDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TRecSingleDlg"));
  setWindowTitle(QStringLiteral("Single Key"));
  setProperty(SkinDataNameProperty, QStringLiteral("form"));
  FormCreate();
}

void TRecSingleDlg::FormCreate() {
  setFixedSize(300, 160);
  ApplySkin(this, SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini")));
  // The form name passed here picks this dialog's entries among the language texts and matches its
  // object name.
  ApplyFormTexts(*this, "TRecSingleDlg", state_.Language);
  (void)window_;
  (void)prompt_;
}

}  // namespace v72
