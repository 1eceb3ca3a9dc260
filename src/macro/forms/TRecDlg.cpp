/*
 * Sets up the macro editor dialog: a fixed size, the popup skin and the texts of the user's
 * language, plus the macro name field.
 */
#include "TRecDlg.h"

#include <QLineEdit>

#include "FormLanguage.h"
#include "KeyCfgState.h"
#include "SkinApply.h"
#include "SkinPath.h"

namespace v72 {

TRecDlg::TRecDlg(KeyCfgState& state, MainWindowService& window, Prompt& prompt, QWidget* parent)
    : QDialog(parent), state_(state), window_(window), prompt_(prompt) {
  setObjectName(QStringLiteral("TRecDlg"));
  setWindowTitle(QStringLiteral("Macro Editor"));
  setProperty(SkinDataNameProperty, QStringLiteral("form"));

  // The name field is created before FormCreate runs, so it already exists when the skin and texts
  // are applied to the dialog.
  TED_RecKeyDes = new QLineEdit(this);
  TED_RecKeyDes->setObjectName(QStringLiteral("TED_RecKeyDes"));
  FormCreate();
}

void TRecDlg::FormCreate() {
  setFixedSize(400, 420);
  ApplySkin(this, SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini")));
  ApplyFormTexts(*this, "TRecDlg", state_.Language);
  (void)window_;
  (void)prompt_;
}

}  // namespace v72
