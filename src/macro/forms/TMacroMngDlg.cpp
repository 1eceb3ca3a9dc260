/*
 * Sets up the macro manager dialog: a fixed size, the popup skin and the texts of the user's
 * language. The window service and prompt are only stored.
 */
#include "TMacroMngDlg.h"

#include "FormLanguage.h"
#include "KeyCfgState.h"
#include "SkinApply.h"
#include "SkinPath.h"

namespace v72 {

TMacroMngDlg::TMacroMngDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TMacroMngDlg"));
  setWindowTitle(QStringLiteral("Macro Manager"));
  setProperty(SkinDataNameProperty, QStringLiteral("form"));
  FormCreate();
}

void TMacroMngDlg::FormCreate() {
  setFixedSize(420, 330);
  ApplySkin(this, SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini")));
  // Texts are looked up under the form name, which is the same as the object name set in the
  // constructor.
  ApplyFormTexts(*this, "TMacroMngDlg", state_.Language);
  (void)window_;
  (void)prompt_;
}

}  // namespace v72
