// Apart from the test: Xlib's names (Window, Display, None) clash with the test's and Qt's.
#include <X11/XKBlib.h>

bool LockServerGroup(unsigned group) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const bool ok = XkbLockGroup(display, XkbUseCoreKbd, group);
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}
