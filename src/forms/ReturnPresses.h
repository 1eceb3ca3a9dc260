#pragma once
// Enter on a focused button presses it, as Space does. Qt leaves Enter to the dialog's default
// button instead; its auto-default makes whichever button last had the focus the default, so a
// button passed through on the way (DELETE) would answer Enter later. This keeps the default
// as the dialog sets it and gives Enter only to the button that has the focus.

#include <functional>

class QAbstractButton;
class QAbstractSpinBox;

namespace v72 {

void PressOnReturn(QAbstractButton* button);

// Enter in a spin box takes the typed value, then gives the dialog's default (`run`), as
// Enter away from a button does everywhere else.
void DefaultOnReturn(QAbstractSpinBox* spin, std::function<void()> run);

}  // namespace v72
