/* What a virtual input device needs from the compositor: the manager that creates it and the
   seat it joins, bound in one roundtrip. */
#pragma once

#include <stdio.h>
#include <string.h>

#include <wayland-client.h>

struct seat_device_globals {
  const struct wl_interface* manager_interface;
  void* manager;
  struct wl_seat* seat;
};

static void seat_device_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                               uint32_t version) {
  struct seat_device_globals* g = data;
  (void)version;
  if (strcmp(interface, g->manager_interface->name) == 0 && !g->manager)
    g->manager = wl_registry_bind(registry, name, g->manager_interface, 1);
  else if (strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
    g->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void seat_device_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

/* Connects to the compositor and binds `manager_interface` and a seat into `g`; null, with
   the reason on standard error (`who` first), when either is missing. */
static struct wl_display* seat_device_connect(const char* who, const struct wl_interface* manager_interface,
                                              struct seat_device_globals* g) {
  static const struct wl_registry_listener listener = {seat_device_global, seat_device_global_remove};
  g->manager_interface = manager_interface;
  g->manager = NULL;
  g->seat = NULL;
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "%s: cannot connect to the Wayland display\n", who);
    return NULL;
  }
  wl_registry_add_listener(wl_display_get_registry(display), &listener, g);
  wl_display_roundtrip(display);
  if (!g->manager || !g->seat) {
    fprintf(stderr, "%s: the compositor has no %s or no seat\n", who, manager_interface->name);
    wl_display_disconnect(display);
    return NULL;
  }
  return display;
}
