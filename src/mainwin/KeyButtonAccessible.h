#pragma once
// The key labels' panels, which hold the keyboard focus for the labels and open the key menu,
// are buttons to assistive technology: named with their key and assignment, pressed to open
// the menu.

class QWidget;

namespace v72 {

// Marks `panel` as a key button; the first call installs the accessibility factory.
void ExposeAsKeyButton(QWidget* panel);

}  // namespace v72
