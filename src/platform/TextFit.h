#pragma once
// Texts in controls of a fixed size: shown whole when they fit, wrapped where the label has
// room for more lines, else cut with an ellipsis and shown whole in the tool tip. And the
// check that finds a control whose text is cut without that.

#include <vector>

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace v72 {

// The whole text of a control that shows it shortened.
inline constexpr char FullTextProperty[] = "fullText";

// Shows `text` in the label or button so that it fits the control's rect in its font.
void SetFittedText(QLabel* label, const QString& text);
void SetFittedText(QAbstractButton* button, const QString& text);

// Fits the current text of every label, push button, radio box and check box of `form`
// (call it once texts and fonts are set; again after they change).
void FitTexts(QWidget& form);

struct ClippedText {
  QString control;   // objectName
  QString text;      // as shown
  QString why;
};

// Every label, button, radio box and check box the form shows whose text, as laid out in its
// font, is wider or taller than its rect, or is shortened without the whole text in its tool
// tip; and every menu bar item that does not fit its bar.
std::vector<ClippedText> ClippedTexts(const QWidget& form);

}  // namespace v72
