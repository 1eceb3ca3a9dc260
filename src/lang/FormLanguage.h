#pragma once
// Applying the language to widgets: one call per form while it is created, and the
// application's tool-tip font once at start-up.

#include <string_view>

#include <QFont>

#include "lang/Language.h"

class QWidget;

namespace v72 {

// With a pack loaded: the form's font becomes UiFont and every control of the form's list that
// the pack has a text for takes it, found by objectName (all objects of that name: a menu's
// title, an action's or button's text, a label's text, a tool tip for a hint; the form's window
// title for its caption). Without a pack nothing changes. Controls the form lacks are skipped.
void ApplyFormTexts(QWidget& form, std::string_view formName, const LanguageState& language);

// A form caption as a window title: without the dots of a menu item ("Touche simple..." ->
// "Touche simple", "…" too); the caption itself when nothing else is left.
QString WindowTitleText(const QString& caption);

// After a language change: every text of the form's lists becomes the pack's text or, where
// the pack lacks it or there is none, the built-in text again; the form's font becomes UiFont
// in pixels with a pack and its font from before the first ApplyFormTexts without one.
void ReapplyFormTexts(QWidget& form, std::string_view formName, const LanguageState& language);

// A font in pixels at 96 dpi, so a desktop DPI setting cannot overflow the fixed layouts.
QFont PixelFont(QFont font);

// The property that keeps a hint's text as the pack gave it (its tool tip is escaped when
// the text looks like markup).
inline constexpr char PlainHintProperty[] = "plainHint";

// The application's tool-tip font (the hint font SetUpLanguage chose, with or without a pack).
void ApplyHintFont(const QFont& hintFont);

}  // namespace v72
