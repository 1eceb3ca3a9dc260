/* Plugs a virtual keyboard with the keymap of an XKB layout (argument 1, "de" when none; "us,ru"
   for two groups) into the compositor's seat and types evdev keys on command, one a line on
   standard input: "press CODE", "release CODE", "tap CODE", or "group N" to lock group N as a
   group switch key does. It answers each line (and its start) with "ok"
   once the compositor has the keystrokes, and stays plugged in until standard input closes. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "SeatDevice.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* The layout's keymap as text in a memory file, as a real keyboard's keymap reaches the
   compositor. */
static int keymap_file(struct xkb_keymap* keymap, uint32_t* size) {
  char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
  int fd = -1;
  if (text) {
    const size_t length = strlen(text) + 1;
    fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd >= 0 && write(fd, text, length) != (ssize_t)length) {
      close(fd);
      fd = -1;
    }
    *size = (uint32_t)length;
  }
  free(text);
  return fd;
}

static void send_key(struct zwp_virtual_keyboard_v1* keyboard, struct xkb_state* state, unsigned code, int down) {
  zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  if (xkb_state_update_key(state, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP) != 0)
    zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

int main(int argc, char** argv) {
  const char* layout = argc > 1 ? argv[1] : "de";
  struct seat_device_globals g;
  struct wl_display* display =
      seat_device_connect("virtual keyboard", &zwp_virtual_keyboard_manager_v1_interface, &g);
  if (!display) return 1;
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const struct xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
  struct xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
  /* A virtual keyboard reports its own modifiers: they follow from its keys through this state. */
  struct xkb_state* state = keymap ? xkb_state_new(keymap) : NULL;
  uint32_t size = 0;
  const int fd = state ? keymap_file(keymap, &size) : -1;
  if (fd < 0) {
    fprintf(stderr, "virtual keyboard: the layout %s does not compile\n", layout);
    return 1;
  }
  struct zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.manager, g.seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
  close(fd);
  if (wl_display_roundtrip(display) < 0) {
    fprintf(stderr, "virtual keyboard: the compositor refused the keyboard\n");
    return 1;
  }
  printf("ok\n");
  fflush(stdout);

  char line[64];
  while (fgets(line, sizeof line, stdin)) {
    char command[16];
    unsigned code = 0;
    if (sscanf(line, "%15s %u", command, &code) != 2) continue;
    if (strcmp(command, "group") == 0) {
      xkb_state_update_mask(state, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                            xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                            xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED), 0, 0, code);
      zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                        xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                        xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                        xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    }
    const int press = strcmp(command, "press") == 0 || strcmp(command, "tap") == 0;
    const int release = strcmp(command, "release") == 0 || strcmp(command, "tap") == 0;
    if (press) send_key(keyboard, state, code, 1);
    if (release) send_key(keyboard, state, code, 0);
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ok\n");
    fflush(stdout);
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return 0;
}
