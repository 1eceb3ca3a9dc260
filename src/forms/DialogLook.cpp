#include "forms/DialogLook.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string_view>
#include <QPushButton>

#include "lang/FormLanguage.h"
#include "lang/Language.h"
#include "profile/ProfileText.h"
#include "platform/SkinApply.h"
#include "platform/SkinPath.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {

// Built-in look, the same family as the main window. Edits and lists are black with white
// text as the dialogs describe them. Every rule names the form (%1) and reaches only its own
// controls: a message box the form owns keeps its own look.
constexpr char BuiltInSheet[] =
    "%1 > QLabel, %1 > QFrame > QLabel { color: #e6e9ef; background: transparent; }"
    "%1 QLineEdit, %1 QListView, %1 QListWidget { background-color: #000000; color: #ffffff; border: none;"
    " selection-background-color: #1d5f8a; selection-color: #ffffff; }"
    "%1 QListView:disabled, %1 QListWidget:disabled, %1 QLineEdit:disabled { color: #7a818c; }"
    "%1 QRadioButton { color: #e6e9ef; background: transparent; spacing: 8px; }"
    "%1 QRadioButton:disabled { color: #5a6270; }"
    "%1 QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid #8a93a0; border-radius: 7px;"
    " background: #0d0f13; }"
    "%1 QRadioButton::indicator:checked { border-color: #22c8ff;"
    " background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #22c8ff, stop:0.55 #22c8ff,"
    " stop:0.65 #0d0f13, stop:1 #0d0f13); }"
    "%1 QRadioButton::indicator:disabled { border-color: #3a414e; }"
    "%1 QFrame[skinDataName=\"panel\"] { background-color: #171a21; border: 1px solid #2c323d; border-radius: 6px; }"
    "%1 QFrame[skinDataName=\"panel_edtbg\"] { background-color: #000000; border: 1px solid #3a414e; border-radius: 3px; }"
    "%1 > QPushButton, %1 > QFrame > QPushButton { color: #e6f9ff; background-color: #2a303b;"
    " border: 1px solid #4a5260; border-radius: 4px; }"
    "%1 > QPushButton:hover, %1 > QFrame > QPushButton:hover { background-color: #35506a; }"
    "%1 > QPushButton:disabled, %1 > QFrame > QPushButton:disabled { color: #5a6270; border-color: #2c323d; }";

}  // namespace

void ApplyDialogLook(QDialog& dialog, const char* formName, const LanguageState& language) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(12);
  dialog.setFont(font);
  QPalette p = dialog.palette();
  p.setColor(QPalette::Window, QColor(0x1d, 0x21, 0x29));
  p.setColor(QPalette::WindowText, QColor(0xe6, 0xe9, 0xef));
  // Spin edits keep the style's own arrows: black field, white figures.
  p.setColor(QPalette::Base, Qt::black);
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::Button, QColor(0x2a, 0x30, 0x3b));
  p.setColor(QPalette::ButtonText, QColor(0xe6, 0xe9, 0xef));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x5a, 0x62, 0x70));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x5a, 0x62, 0x70));
  dialog.setPalette(p);
  dialog.setAutoFillBackground(true);
  dialog.setStyleSheet(QString::fromLatin1(BuiltInSheet).replace(QLatin1String("%1"), QLatin1Char('#') + dialog.objectName()));
  dialog.setProperty(SkinDataNameProperty, QStringLiteral("form"));
  ApplySkin(&dialog, SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini")));
  ApplyFormTexts(dialog, formName, language);
  if (language.LanguageLoaded) dialog.setFont(PixelFont(language.UiFont));
  FitTexts(dialog);
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* skin, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setProperty(SkinDataNameProperty, QLatin1String(skin));
  b->setAutoDefault(false);
  return b;
}

QFrame* NamedPanel(QWidget* parent, const char* name, const char* skin) {
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(name));
  f->setProperty(SkinDataNameProperty, QLatin1String(skin));
  return f;
}

void LimitToTextField(QLineEdit* edit) {
  // QLineEdit's own maximum counts UTF-16 units and would keep half an emoji.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    if (units.size() <= MaxTextUnits) return;
    const int cursor = edit->cursorPosition();
    edit->setText(text.left(static_cast<qsizetype>(SafeCutLength(units, MaxTextUnits))));
    edit->setCursorPosition(std::min(cursor, static_cast<int>(edit->text().size())));
  });
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace v72
