/*
 * Puts a language pack's texts and fonts onto a form's widgets. Each FormText entry names controls
 * by objectName and a target. SetText sends captions to SetCaption, which picks by object type;
 * hints go to SetHint; placeholders and accessible names are set directly; a form caption becomes
 * the window title through WindowTitleText. ApplyFormTexts runs at creation and stores the form's
 * original font in a dynamic property, which ReapplyFormTexts restores when a later change leaves
 * no pack loaded.
 */
#include "lang/FormLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QWidget>

#include "platform/PlainText.h"

namespace v72 {

namespace {

// Objects of any other type are left unchanged, so an entry whose name matches an unrelated object
// does nothing.
void SetCaption(QObject* object, const QString& text) {
  if (auto* menu = qobject_cast<QMenu*>(object)) {
    menu->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    action->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(object)) {
    // Without this, a QLabel in AutoText mode would render a text containing tags as rich text.
    label->setTextFormat(Qt::PlainText);   // a pack's text is never markup
    label->setText(text);
  } else if (auto* box = qobject_cast<QGroupBox*>(object)) {
    box->setTitle(text);
  }
}

void SetHint(QObject* object, const QString& text) {
  object->setProperty(PlainHintProperty, text);   // the tool tip itself may be escaped
  if (auto* action = qobject_cast<QAction*>(object)) {
    action->setToolTip(PlainToolTip(text));
  } else if (auto* widget = qobject_cast<QWidget*>(object)) {
    widget->setToolTip(PlainToolTip(text));
  }
}

void SetPlaceholder(QObject* object, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(object)) edit->setPlaceholderText(text);
}

constexpr char BuiltInFontProperty[] = "builtInFont";

}  // namespace

QString WindowTitleText(const QString& caption) {
  // A pack may give a form the menu item's text that opens it ("Touche simple..."); a window
  // that is open asks nothing more, so its title drops the dots.
  QString t = caption.trimmed();
  // Loops because a caption can end in dots after a space: "Touche simple ... " trims to "Touche
  // simple ...", loses the three dots to "Touche simple ", then trims to "Touche simple".
  for (;;) {
    if (t.endsWith(u'\u2026')) t.chop(1);
    else if (t.endsWith(QLatin1String("..."))) t.chop(3);
    else break;
    t = t.trimmed();
  }
  // A caption of dots alone, such as "...", would leave nothing, so the untouched caption is shown
  // instead.
  return t.isEmpty() ? caption : t;
}

namespace {

void SetText(QWidget& form, const FormText& entry, const QString& value) {
  if (entry.target == TextTarget::FormCaption) {
    form.setWindowTitle(WindowTitleText(value));
    return;
  }
  const QString name = QString::fromLatin1(entry.control.data(), static_cast<qsizetype>(entry.control.size()));
  // findChildren searches the whole object tree and returns every object of that name, so one
  // entry can set several widgets; a name with no match sets nothing.
  for (QObject* object : form.findChildren<QObject*>(name)) {
    switch (entry.target) {
      case TextTarget::Hint: SetHint(object, value); break;
      case TextTarget::Placeholder: SetPlaceholder(object, value); break;
      case TextTarget::AccessibleName:
        if (auto* widget = qobject_cast<QWidget*>(object)) widget->setAccessibleName(value);
        break;
      default: SetCaption(object, value); break;
    }
  }
}


}  // namespace

void ApplyFormTexts(QWidget& form, std::string_view formName, const LanguageState& language) {
  // Kept for a later change back to the built-in texts.
  if (!form.property(BuiltInFontProperty).isValid()) form.setProperty(BuiltInFontProperty, form.font());
  if (!language.LanguageLoaded) return;
  form.setFont(language.UiFont);
  ForEachFormText(language, formName, [&form](const FormText& entry, const std::u16string& text) {
    SetText(form, entry, QString::fromStdU16String(text));
  });
}

void ReapplyFormTexts(QWidget& form, std::string_view formName, const LanguageState& language) {
  std::u16string text;
  // Unlike ApplyFormTexts, every entry is set, falling back to entry.builtIn; this undoes the
  // texts of a pack that has since been unloaded or replaced.
  for (const std::span<const FormText> list : {FormTexts(formName), OwnFormTexts(formName)}) {
    for (const FormText& entry : list) {
      if (!language.LanguageLoaded || !LookupText(language, entry.number, text)) text = entry.builtIn;
      SetText(form, entry, QString::fromStdU16String(text));
    }
  }
  const QVariant builtIn = form.property(BuiltInFontProperty);
  if (language.LanguageLoaded) {
    form.setFont(PixelFont(language.UiFont));
  } else if (builtIn.isValid()) {
    form.setFont(builtIn.value<QFont>());
  }
}

QFont PixelFont(QFont font) {
  // A font already sized in pixels is kept; otherwise points become pixels at 96 dpi, e.g. 9 pt
  // gives 12 px and 8 pt gives 10.67, rounded to 11 px.
  if (font.pixelSize() <= 0) font.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
  return font;
}

void ApplyHintFont(const QFont& hintFont) { QToolTip::setFont(hintFont); }

}  // namespace v72
