/* Plugs a virtual pointer into the compositor's seat and keeps it there until its standard
   input closes: a headless compositor has no pointer, and without one no window gets clicks
   (swaymsg's "seat cursor" commands then move and press this pointer). */
#include <stdio.h>
#include <unistd.h>

#include "SeatDevice.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

int main(void) {
  struct seat_device_globals g;
  struct wl_display* display =
      seat_device_connect("virtual pointer", &zwlr_virtual_pointer_manager_v1_interface, &g);
  if (!display) return 1;
  zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
  wl_display_roundtrip(display);
  printf("ready\n");
  fflush(stdout);
  char buffer[64];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  wl_display_disconnect(display);
  return 0;
}
