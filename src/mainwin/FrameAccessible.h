#pragma once
// The main window is a plain widget to Qt, which assistive technology would call a "filler";
// this makes it the application's frame.

class QWidget;

namespace v72 {

// Marks `window` as the application's frame; the first call installs the accessibility factory.
void ExposeAsFrame(QWidget* window);

}  // namespace v72
