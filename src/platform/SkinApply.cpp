/*
 * Carries a parsed skin onto a form and its child widgets. ApplySkin installs the skin style and
 * paints the form's own section into its palette. It then gives each descendant whose skinDataName
 * property is a plain word with a section its look, text colour and, for buttons, an icon.
 * BuiltInSkin sends compiled-in skin text through the same parser as files.
 */
#include "platform/SkinApply.h"

#include <cstring>

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "platform/FileIcon.h"
#include "platform/SkinLook.h"
#include "platform/SkinStyle.h"

namespace v72 {

namespace {

// Labels, radio boxes and the like draw their text in their palette's colour.
void TextColour(QWidget* w, const QColor& text) {
  // A missing or unreadable colour leaves the inherited palette.
  if (!text.isValid()) return;
  QPalette p = w->palette();
  // Both roles, since some controls paint text with WindowText and buttons with ButtonText.
  for (auto role : {QPalette::WindowText, QPalette::ButtonText}) p.setColor(role, text);
  w->setPalette(p);
}

}  // namespace

SkinData BuiltInSkin(const char* text) {
  // No folder is given, so image keys of a built-in skin name no file.
  return SkinData::Parse(std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)));
}

void ApplySkin(QWidget* form, const SkinData& skin) {
  if (!form || skin.Empty()) return;
  UseSkinStyle();
  if (skin.Has(QStringLiteral("form"))) {
    const SkinLook look = LookOf(skin, QStringLiteral("form"));
    QPalette p = form->palette();
    if (look.background.isValid()) p.setColor(QPalette::Window, look.background);
    if (look.text.isValid()) p.setColor(QPalette::WindowText, look.text);
    if (!look.image.isEmpty()) {
      // A picture that cannot be read leaves the plain background colour.
      const QPixmap picture = QPixmap::fromImage(ReadPictureFile(look.image));
      if (!picture.isNull()) p.setBrush(QPalette::Window, QBrush(picture));
    }
    form->setPalette(p);
    // Without it the form would not fill its background with the Window brush.
    form->setAutoFillBackground(true);
  }
  const auto children = form->findChildren<QWidget*>();
  for (QWidget* w : children) {
    const QString name = w->property(SkinDataNameProperty).toString();
    // Only plain-word names are looked up as sections; widgets without the property get an empty
    // name and are skipped.
    if (!IsPlainSkinWord(name) || !skin.Has(name)) continue;
    const SkinLook look = LookOf(skin, name);
    SetSkinLook(w, look);
    TextColour(w, look.text);
    // Decoded when first drawn: most skinned buttons sit on dialogs not shown yet.
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !look.image.isEmpty()) button->setIcon(FileIcon(look.image));
  }
}

}  // namespace v72
