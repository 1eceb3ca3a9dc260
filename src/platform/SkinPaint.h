#pragma once
// The pieces the skin style draws controls from: a box in a state, a focus ring, a state's
// text colour. No widget state is read here; the style hands in what its option says.

#include <QColor>
#include <QRect>

#include "platform/SkinLook.h"

class QPainter;
class QPalette;

namespace v72 {

enum class SkinState { Normal, Hover, Pressed, Disabled };

// The state's background and border in `rect`, with the look's rounded corners.
void PaintSkinBox(QPainter& painter, const QRect& rect, const SkinLook& look, SkinState state);
// A ring two pixels wide inside `rect`, a pixel clear of a one-pixel border.
void PaintFocusRing(QPainter& painter, const QRect& rect, const QColor& colour, int radius);

// The look's text colour for the state, else the palette's.
QColor SkinTextColour(const QPalette& palette, const SkinLook& look, SkinState state);
// The colour of the ring that marks the keyboard's place: the look's focus colour, else its
// hover colour, else its hover text colour, else its text colour, else the palette's highlight.
QColor SkinFocusColour(const QPalette& palette, const SkinLook& look);

}  // namespace v72
