/*
 * Fits label and button texts into their rects. SetFittedText stores the whole text in
 * FullTextProperty and shows it whole, wrapped or elided, with the whole text in the tool tip when
 * shortened. FittedTextProperty records what was shown, so FullText can tell a text set here from
 * one given since. A Refitter per control refits on font, size or style change. FitTexts runs over
 * a form's own controls, then re-elides buttons that came out alike; ClippedTexts only measures
 * and reports.
 */
#include "platform/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/PlainText.h"

namespace v72 {

namespace {

// What the control was last given by us, and the tool tip we added to it.
constexpr char FittedTextProperty[] = "fittedText";
constexpr char FitTipProperty[] = "fitToolTip";

// A width or height large enough that boundingRect never breaks or cuts a line for lack of room.
constexpr int Unbounded = 1 << 20;

// The text a button shows: "&&" is one "&", a single "&" marks the mnemonic.
QString ShownButtonText(const QString& text) {
  // "Save && &Quit" becomes "Save & Quit"; a lone '&' at the end is dropped.
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        shown += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return shown;
}

// Applied to elided text so that each '&' shows literally; the shortened text carries no mnemonic.
QString EscapeMnemonics(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

QRect LabelTextRect(const QLabel* label) {
  const int m = label->margin();
  return label->contentsRect().adjusted(m, m, -m, -m);
}

// The style's text area for the button's kind; a push button with an icon loses the icon's width
// plus 4 pixels on the left.
QRect ButtonTextRect(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
  if (qobject_cast<const QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
  QRect r = button->style()->subElementRect(element, &option, button);
  if (element == QStyle::SE_PushButtonContents && !button->icon().isNull())
    r.setLeft(r.left() + button->iconSize().width() + 4);
  return r;
}

// The size `text` takes in `font`, broken into lines at `width` when `wrap`.
QSize TextSize(const QFont& font, const QString& text, int width, bool wrap) {
  const QFontMetrics fm(font);
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | (wrap ? Qt::TextWordWrap : 0);
  // Without wrap the width is Unbounded, so the result is the width of the unbroken lines.
  return fm.boundingRect(QRect(0, 0, wrap ? width : Unbounded, Unbounded), flags, text).size();
}

bool Fits(const QFont& font, const QString& text, const QRect& room, bool wrap) {
  const QSize need = TextSize(font, text, room.width(), wrap);
  return need.width() <= room.width() && need.height() <= room.height();
}

bool LabelFits(const QLabel* label, const QString& text, bool wrap) {
  return Fits(label->font(), text, LabelTextRect(label), wrap);
}

// The first lines of `text` broken at `width` as the label breaks them, the last of `lines`
// cut with an ellipsis; lines joined by line breaks so the label keeps those breaks.
QString ElideWrapped(const QFont& font, const QString& text, int width, int lines) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList kept;
  qsizetype rest = 0;
  layout.beginLayout();
  for (int i = 0; i + 1 < lines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    kept << text.mid(line.textStart(), line.textLength()).trimmed();
    rest = line.textStart() + line.textLength();
  }
  layout.endLayout();
  kept << QFontMetrics(font).elidedText(text.mid(rest).simplified(), Qt::ElideRight, width);
  return kept.join(QLatin1Char('\n'));
}

// Each existing line is elided on its own; no wrapping is done.
QString ElideLines(const QFont& font, const QString& text, int width) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) line = QFontMetrics(font).elidedText(line, Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

// The control's whole text: what we were given, unless the control was given another text since.
QString FullText(const QWidget* control, const QString& current) {
  // Shown "Long…" with full "Long text" stored: gives "Long text". After another setText("Other"):
  // gives "Other".
  const QVariant fitted = control->property(FittedTextProperty);
  if (fitted.isValid() && fitted.toString() == current) return control->property(FullTextProperty).toString();
  return current;
}

void ShowWhole(QWidget* control) {
  // The tool tip is cleared only while it is still the one set here, so one set by other code
  // stays.
  const QVariant tip = control->property(FitTipProperty);
  if (tip.isValid() && control->toolTip() == tip.toString()) control->setToolTip(QString());
  control->setProperty(FitTipProperty, QVariant());
}

void ShowShortened(QWidget* control, const QString& full) {
  const QString tip = PlainToolTip(full);
  control->setToolTip(tip);
  // Remembered so ShowWhole removes exactly this tip later.
  control->setProperty(FitTipProperty, tip);
}

// Fits the control again when its font or size changes.
class Refitter : public QObject {
 public:
  using QObject::QObject;
  // Refits from FullText, so growing room brings back a longer text. Returning false lets the
  // control handle the event too.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::Resize || e->type() == QEvent::StyleChange) {
      if (auto* label = qobject_cast<QLabel*>(watched))
        SetFittedText(label, FullText(label, label->text()));
      else if (auto* button = qobject_cast<QAbstractButton*>(watched))
        SetFittedText(button, FullText(button, button->text()));
    }
    return false;
  }
};

void Watch(QWidget* control) {
  // The property keeps it to one Refitter per control however often SetFittedText runs; the
  // Refitter is the control's child and goes with it.
  if (control->property("fitWatched").toBool()) return;
  control->setProperty("fitWatched", true);
  control->installEventFilter(new Refitter(control));
}

bool ShowsText(const QAbstractButton* button) {
  if (button->text().isEmpty()) return false;
  if (auto* tool = qobject_cast<const QToolButton*>(button)) return tool->toolButtonStyle() != Qt::ToolButtonIconOnly;
  return true;
}

// Controls of the form itself, not of a dialog it owns.
bool OfForm(const QWidget* control, const QWidget& form) { return control->window() == form.window(); }

void Report(std::vector<ClippedText>& out, const QWidget* control, const QString& text, const QString& why) {
  out.push_back({control->objectName(), text, why});
}

QString SizeText(QSize need, QRect room) {
  return QStringLiteral("needs %1x%2, has %3x%4").arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

// A shortened text must have the whole one in the tool tip.
void CheckShortened(std::vector<ClippedText>& out, const QWidget* control, const QString& text, bool button) {
  const QString full = FullText(control, text);
  if (full == text) return;
  // A button's tip holds the full text without mnemonic marks, as FitButton sets it.
  if (control->toolTip() != PlainToolTip(button ? ShownButtonText(full) : full)) Report(out, control, text, QStringLiteral("shortened, tool tip lacks the whole text"));
}

}  // namespace

void SetFittedText(QLabel* label, const QString& text) {
  Watch(label);
  label->setProperty(FullTextProperty, text);
  QString shown = text;
  // Measured first with the label's own wrap setting.
  if (LabelFits(label, text, label->wordWrap())) {
    ShowWhole(label);
  } else {
    const QRect room = LabelTextRect(label);
    const QFontMetrics fm(label->font());
    // Room for two lines or more: wrap rather than cut.
    if (!label->wordWrap() && room.height() >= 2 * fm.height() && LabelFits(label, text, true)) {
      label->setWordWrap(true);
      ShowWhole(label);
    } else if (label->wordWrap() || room.height() >= 2 * fm.height()) {
      label->setWordWrap(true);
      shown = ElideLines(label->font(), text, room.width());
      for (int lines = std::max(1, room.height() / std::max(1, fm.lineSpacing())); lines >= 1; --lines) {
        const QString candidate = ElideWrapped(label->font(), text, room.width(), lines);
        if (LabelFits(label, candidate, true)) {
          shown = candidate;
          break;
        }
      }
      ShowShortened(label, text);
    } else {
      shown = ElideLines(label->font(), text, room.width());
      ShowShortened(label, text);
    }
  }
  // Stored so that FullText recognises the shown text as set here.
  label->setProperty(FittedTextProperty, shown);
  label->setText(shown);
}

namespace {
// Declared ahead so SetFittedText and KeepButtonsDistinct can call it.
void FitButton(QAbstractButton* button, const QString& text, Qt::TextElideMode mode);
}  // namespace

void SetFittedText(QAbstractButton* button, const QString& text) { FitButton(button, text, Qt::ElideRight); }

namespace {
// Two buttons cut to the same text cannot be told apart: those keep their ends instead, and
// if they still look alike, their ends only.
void KeepButtonsDistinct(const std::vector<QAbstractButton*>& buttons) {
  // "Profile for left hand" and "Profile for right hand" both cut to "Profile for…" are elided in
  // the middle first; groups still alike are then elided on the left.
  for (const Qt::TextElideMode mode : {Qt::ElideMiddle, Qt::ElideLeft}) {
    std::map<QString, std::vector<QAbstractButton*>> byShown;
    // Grouped by the text each button shows now, after the previous pass.
    for (QAbstractButton* b : buttons) byShown[b->text()].push_back(b);
    bool alike = false;
    for (auto& [shown, same] : byShown) {
      if (same.size() < 2) continue;
      std::set<QString> wholes;
      for (QAbstractButton* b : same) wholes.insert(b->property(FullTextProperty).toString());
      if (wholes.size() < 2) continue;   // the same text in full: nothing to tell apart
      alike = true;
      for (QAbstractButton* b : same) FitButton(b, b->property(FullTextProperty).toString(), mode);
    }
    // Stops at the first pass that finds no alike group.
    if (!alike) return;
  }
}
}  // namespace

namespace {
// Measures the text without mnemonic marks on one line; when it does not fit, that form is elided
// in `mode`, escaped, and put whole in the tool tip.
void FitButton(QAbstractButton* button, const QString& text, Qt::TextElideMode mode) {
  Watch(button);
  button->setProperty(FullTextProperty, text);
  QString given = text;
  const QString shown = ShownButtonText(text);
  const QRect room = ButtonTextRect(button);
  if (Fits(button->font(), shown, room, false)) {
    ShowWhole(button);
  } else {
    given = EscapeMnemonics(QFontMetrics(button->font()).elidedText(shown, mode, room.width()));
    ShowShortened(button, shown);
  }
  // The given text, with "&&", is stored, since it is what button->text() returns for FullText to
  // match.
  button->setProperty(FittedTextProperty, given);
  button->setText(given);
}
}  // namespace

// Labels first, then buttons; rich-text labels are left as they are. Only buttons fitted in this
// call are compared for likeness.
void FitTexts(QWidget& form) {
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (!OfForm(label, form) || label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
    SetFittedText(label, FullText(label, label->text()));
  }
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    if (!OfForm(button, form) || !ShowsText(button)) continue;
    SetFittedText(button, FullText(button, button->text()));
    buttons.push_back(button);
  }
  KeepButtonsDistinct(buttons);
}

// Measures each visible control's current text in its room, changing nothing.
std::vector<ClippedText> ClippedTexts(const QWidget& form) {
  std::vector<ClippedText> out;
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    if (!OfForm(label, form) || !label->isVisibleTo(&form) || label->text().isEmpty()) continue;
    const QRect room = LabelTextRect(label);
    const QSize need = TextSize(label->font(), label->text(), room.width(), label->wordWrap());
    if (need.width() > room.width() || need.height() > room.height())
      Report(out, label, label->text(), SizeText(need, room));
    CheckShortened(out, label, label->text(), false);
  }
  for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    if (!OfForm(button, form) || !button->isVisibleTo(&form) || !ShowsText(button)) continue;
    const QRect room = ButtonTextRect(button);
    const QString shown = ShownButtonText(button->text());
    const QSize need = TextSize(button->font(), shown, room.width(), false);
    if (need.width() > room.width() || need.height() > room.height())
      Report(out, button, shown, SizeText(need, room));
    CheckShortened(out, button, button->text(), true);
  }
  for (const QMenuBar* bar : form.findChildren<QMenuBar*>()) {
    if (!OfForm(bar, form) || !bar->isVisibleTo(&form)) continue;
    for (QAction* action : bar->actions()) {
      if (!action->isVisible()) continue;
      const QRect r = bar->actionGeometry(action);
      // An item with empty geometry or whose right edge reaches past the bar's width is reported.
      if (r.isEmpty() || r.right() >= bar->width())
        out.push_back({action->objectName(), ShownButtonText(action->text()), QStringLiteral("beyond the menu bar")});
    }
  }
  return out;
}

}  // namespace v72
