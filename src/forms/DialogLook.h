#pragma once
// What the four macro dialogs share: their dark built-in look (a skin replaces its colours),
// the skin, and named, skinned controls.

#include <QString>

class QColor;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace v72 {

struct LanguageState;

// Font, colours, the skin from popskin.ini and the form's language texts.
void ApplyDialogLook(QDialog& dialog, const char* formName, const LanguageState& language);

QPushButton* NamedButton(QWidget* parent, const char* name, const char* skin, const QString& text);
QFrame* NamedPanel(QWidget* parent, const char* name, const char* skin);
// An edit for a name or display text: holds what a text field holds, cut between characters,
// never inside a surrogate pair.
void LimitToTextField(QLineEdit* edit);
// A label's own text colour, within the dialog's look.
void SetTextColour(QWidget* w, const QColor& colour);
// Profile texts are shown as they are, never as markup.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text);

}  // namespace v72
