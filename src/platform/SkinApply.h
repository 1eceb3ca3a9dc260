#pragma once
// Gives the controls of a form the look of a skin. A control takes part through its
// "skinDataName" property (set by the form, e.g. "gauge"); the form itself uses "form".
// Keys of a section: background (and background2 for a top-to-bottom gradient), text, border,
// radius (pixels); for buttons and menus hover (hover2), hovertext, pressed, disabledtext; for a
// gauge bar (bar2); for buttons image, an icon file beside the skin description; for "form"
// background, text and image (a picture beside the skin description, tiled from the top left).

#include "platform/SkinData.h"

class QWidget;

namespace v72 {

inline constexpr char SkinDataNameProperty[] = "skinDataName";

void ApplySkin(QWidget* form, const SkinData& skin);

}  // namespace v72
