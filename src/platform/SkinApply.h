#pragma once
// Gives the controls of a form the look of a skin. A control takes part through its
// "skinDataName" property (set by the form, e.g. "gauge"); the form itself uses "form".
// Keys of a section: background (and background2 for a top-to-bottom gradient), text, border,
// radius (pixels), focus (the ring around the control with the keyboard focus); for buttons
// and menus hover (hover2), hovertext, pressed, disabledtext; for a gauge bar (bar2); for a
// radio box border and background (its circle) and bar (its mark); for buttons image, an icon
// file beside the skin description; for "form" background, text and image (a picture beside
// the skin description, tiled from the top left).
//
// The application's style paints each control from its look (platform/SkinStyle.h).

#include "platform/SkinData.h"

class QWidget;

namespace v72 {

inline constexpr char SkinDataNameProperty[] = "skinDataName";

void ApplySkin(QWidget* form, const SkinData& skin);

// A built-in skin written as a skin file is; `text` is ASCII.
SkinData BuiltInSkin(const char* text);

}  // namespace v72
