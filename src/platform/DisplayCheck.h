#pragma once
// Whether a window can be shown, asked before QApplication exists: Qt aborts the process when
// the display it picks cannot be opened (a stale DISPLAY, a server refusing the connection,
// missing authority), so the programs ask first and fall back or explain.

#include <QString>

namespace v72 {

// True when Qt will be able to open a display. A QT_QPA_PLATFORM without a display server
// (offscreen, minimal, vnc, ...) counts as one. When QT_QPA_PLATFORM is unset and a display
// was found, it is set to that display's platform so that Qt opens the one that answered.
// When false, `why` says what was tried, for a line on the terminal.
bool CanOpenDisplay(QString& why);

}  // namespace v72
