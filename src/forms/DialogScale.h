#pragma once
// The macro dialogs are laid out in pixels for a 12 px font. A larger desktop font scales the
// whole layout with it, so rows, buttons and fields grow with their text and nothing is cut.

class QFont;
class QWidget;

namespace v72 {

// Set on a dialog whose font follows the desktop's size, also after a change of language.
inline constexpr char FollowsDesktopFontProperty[] = "followsDesktopFont";

// `font` in its own face at the desktop's size when that is larger.
QFont AtDesktopSize(QFont font);
// How much a layout made for `laidOutFor` grows to show `shown`: by its size and by its line
// height, whichever needs more (a CJK face draws taller lines at the same size). At least 1.
double Growth(const QFont& laidOutFor, const QFont& shown);

// Every control placed by the form, and the form's fixed size, grown by `factor`. Controls a
// Qt widget lays out itself (a list's scroll bars, a spin box's edit) follow their parent.
void ScaleLayout(QWidget& form, double factor);

// A form grown beyond the screen (a large font, a tall script) keeps its layout whole inside a
// scroll area the screen's size, which follows the keyboard's focus; nothing is cut or squeezed.
void FitOnScreen(QWidget& form);

}  // namespace v72
