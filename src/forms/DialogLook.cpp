#include "forms/DialogLook.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string_view>
#include <QPushButton>

#include "forms/DialogScale.h"
#include "forms/ReturnPresses.h"
#include "lang/FormLanguage.h"
#include "lang/Language.h"
#include "profile/ProfileText.h"
#include "platform/SkinApply.h"
#include "platform/SkinPath.h"
#include "platform/TextFit.h"

namespace v72 {

namespace {

// Built-in look, the same family as the main window; popskin.ini replaces what it names.
// Edits and lists are black with white text as the dialogs describe them. The keyboard's place
// is a ring of one colour everywhere, far from every fill (WCAG's 3:1 and more); a list's
// panel gives its rows the selection fill (hover) and the ring (focus).
SkinData BuiltInDialogSkin() {
  QByteArray text =
      "[panel]\nbackground=#171a21\nborder=#2c323d\nradius=6\n"
      "[panel_edtbg]\nbackground=#000000\nborder=#3a414e\nradius=3\nfocus=#ffd24a\nhover=#2f6fa8\n"
      "[spinedit]\nfocus=#ffd24a\n"
      "[radiobox1]\ntext=#e6e9ef\ndisabledtext=#5a6270\nborder=#8a93a0\nbackground=#0d0f13\nbar=#22c8ff\nfocus=#ffd24a\n";
  for (const char* button : {"button", "button_reckey", "button_modify_up", "button_modify_dn", "button_modify_ins", "button_modify_del"})
    text += QByteArray("[") + button + "]\ntext=#e6f9ff\nbackground=#2a303b\nborder=#4a5260\nradius=4\nhover=#35506a\ndisabledtext=#5a6270\n"
            "focus=#ffd24a\n";
  return BuiltInSkin(text.constData());
}

}  // namespace

void ApplyDialogLook(QDialog& dialog, const char* formName, const LanguageState& language) {
  // The built-in font, kept by the form's texts for a change back from a pack.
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
  p.setColor(QPalette::Highlight, QColor(0x1d, 0x5f, 0x8a));
  p.setColor(QPalette::HighlightedText, Qt::white);
  dialog.setPalette(p);
  dialog.setAutoFillBackground(true);
  dialog.setProperty(SkinDataNameProperty, QStringLiteral("form"));
  ApplySkin(&dialog, SkinData::Load(LoadSkinPath() + QStringLiteral("popskin.ini")).Over(BuiltInDialogSkin()));
  ApplyFormTexts(dialog, formName, language);
  // One font for the whole dialog: the skin's face (the pack's with a pack), at the desktop's
  // size when that is larger, the layout grown with it.
  if (language.LanguageLoaded) font = PixelFont(language.UiFont);
  const QFont shown = AtDesktopSize(font);
  ScaleLayout(dialog, Growth(font, shown));
  dialog.setFont(shown);
  dialog.setProperty(FollowsDesktopFontProperty, true);
  FitTexts(dialog);
  FitOnScreen(dialog);
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* skin, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setProperty(SkinDataNameProperty, QLatin1String(skin));
  // No button becomes the default by having had the focus; Enter presses the focused one.
  b->setAutoDefault(false);
  PressOnReturn(b);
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

void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  w->setPalette(p);
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace v72
