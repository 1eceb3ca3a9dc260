// A second X client for the Try test: it counts the key events the X server handles, from any
// source (XInput2 raw events on the root window, which XTest and real keyboards alike give),
// and those that reach a window of its own. Apart from the test so that Xlib's macros stay
// out of Qt's headers.

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

struct KeyCounts {
  int raw = 0;
  int atWindow = 0;
};

namespace {

Display* display = nullptr;
int opcode = 0;
KeyCounts counts;

void Drain() {
  XSync(display, False);
  while (XPending(display)) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == KeyPress || e.type == KeyRelease) ++counts.atWindow;
    if (e.type == GenericEvent && e.xcookie.extension == opcode && XGetEventData(display, &e.xcookie)) {
      if (e.xcookie.evtype == XI_RawKeyPress || e.xcookie.evtype == XI_RawKeyRelease) ++counts.raw;
      XFreeEventData(display, &e.xcookie);
    }
  }
}

}  // namespace

bool StartKeyWatcher() {
  display = XOpenDisplay(nullptr);
  if (!display) return false;
  int event = 0, error = 0, major = 2, minor = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success)
    return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 1100, 900, 60, 60, 0, 0, 0);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
  XStoreName(display, window, "watcher");
  XMapWindow(display, window);
  XSync(display, False);
  return true;
}

KeyCounts KeysSeen() {
  Drain();
  return counts;
}

void ResetKeysSeen() {
  Drain();
  counts = {};
}
