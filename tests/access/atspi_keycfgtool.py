#!/usr/bin/python3
"""The real KeyCfgTool on a virtual X server, read over AT-SPI as a screen reader reads it, and
driven by the keyboard alone (xdotool):
- the main window is a frame; every key button's name says its kind of assignment and its text;
- the macro editor's rows read with their unit and event ("delay 0.4 seconds after A press",
  "A press, event 1 of 2"), and the dialogs opened for a key say which key;
- through a whole Tab cycle of the main window and of every dialog opened from it, exactly one
  control reports the focus each time.

Usage: atspi_keycfgtool.py KEYCFGTOOL (on an X server, with an accessibility bus)."""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

PROFILE = """veltrain712: 1
modes:
  A:
    1: {key: Q}
    2: {mouse: right}
    3: {macro: "G"}
    4: default
    15: macro off
macros:
  - name: "G"
    play: once
    interval: 0.0
    events:
      - [A, press, 0.4]
      - [A, release]
"""

failures = []


def fail(what):
    print("FAILED: " + what)
    failures.append(what)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout.strip()


def wait_for(what, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.2)
    return None


def window(pattern):
    return xdotool("search", "--onlyvisible", "--name", pattern).split("\n")[0]


def find_app(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def walk(node, path=()):
    """(node, name, role, states, path) of every node below `node`."""
    out = []
    try:
        children = list(node)
    except Exception:
        return out
    for i, child in enumerate(children):
        if child is None:
            continue
        try:
            entry = (child, child.name or "", child.getRoleName(), child.getState(), path + (i,))
        except Exception:
            continue
        out.append(entry)
        out.extend(walk(child, path + (i,)))
    return out


def focused_leaves(app):
    """What reports the focus: focused nodes that hold no focused node themselves."""
    focused = [n for n in walk(app) if n[3].contains(pyatspi.STATE_FOCUSED)]
    paths = [n[4] for n in focused]
    return [n for n in focused if not any(p != n[4] and p[:len(n[4])] == n[4] for p in paths)]


def tab_cycle(app, win, form, steps=40):
    """Tab from where the focus is until it comes back; one focused control after each press."""
    xdotool("windowfocus", "--sync", win)
    time.sleep(0.3)
    seen = []
    for _ in range(steps):
        xdotool("key", "Tab")
        time.sleep(0.15)
        leaves = focused_leaves(app)
        said = ["%s '%s'" % (n[2], n[1]) for n in leaves]
        if len(leaves) != 1:
            fail("%s: %d controls report the focus after Tab: %s" % (form, len(leaves), ", ".join(said)))
            if not leaves:
                return
        if said[0] in seen:
            print("%s: a Tab cycle of %d stops: %s" % (form, len(seen), " > ".join(seen)))
            return
        seen.append(said[0])
    fail("%s: the focus did not come back within %d Tabs" % (form, steps))


def close(win, title):
    xdotool("windowfocus", "--sync", win)
    xdotool("key", "Escape")
    if not wait_for(lambda: not window(title), 10):
        fail("the window %s did not close on Escape" % title)


def main():
    tool = sys.argv[1]
    folder = tempfile.mkdtemp()
    profile = os.path.join(folder, "kinds.v72.yaml")
    with open(profile, "w") as f:
        f.write(PROFILE)
    env = dict(os.environ, V72_KEYPAD="sim:" + os.path.join(folder, "keypad.bin"),
               XDG_STATE_HOME=os.path.join(folder, "state"), XDG_CONFIG_HOME=os.path.join(folder, "config"),
               LANGUAGE="", LC_ALL="C.UTF-8")
    program = subprocess.Popen([tool, profile], env=env)
    try:
        main_window = wait_for(lambda: window(r"Veltrain 712 - kinds\.v72\.yaml$"))
        if not main_window:
            print("KeyCfgTool's window did not appear")
            return 1
        app = wait_for(lambda: find_app(program.pid))
        if app is None:
            print("KeyCfgTool is not on the accessibility bus")
            return 1
        time.sleep(0.5)

        nodes = walk(app)
        frames = [n for n in nodes if n[2] == "frame" and "Veltrain 712" in n[1]]
        if not frames:
            fail("the main window is no frame: " + ", ".join("%s '%s'" % (n[2], n[1]) for n in nodes if len(n[4]) == 1))
        keys = {n[1] for n in nodes if n[2] == "push button" and n[3].contains(pyatspi.STATE_FOCUSABLE)}
        for want in ("Key 1: single key Q", "Key 2: mouse button right", "Key 3: macro G", "Key 4: default key 0",
                     "Key 15: macro off", "Key 5: Normal"):
            if want not in keys:
                fail("no key button named %r: %s" % (want, sorted(k for k in keys if k.startswith("Key "))))

        tab_cycle(app, main_window, "main window", steps=60)

        # The macro editor for key 3 (the key menu's second item, New Macro...).
        editor = open_from_key_menu_at_key(app, main_window, 3, ["Down"], "^Macro Editor$")
        if not editor:
            fail("the macro editor did not open from key 3's menu")
        else:
            time.sleep(0.5)
            nodes = walk(app)
            rows = [n[1] for n in nodes if n[2] == "list item" and n[3].contains(pyatspi.STATE_SHOWING)]
            print("editor rows: %s" % rows)
            if rows != ["A press, event 1 of 2", "delay 0.4 seconds after A press",
                        "A release, event 2 of 2", "delay 0.0 seconds after A release"]:
                fail("the editor's rows do not read with their unit and event: %s" % rows)
            dialogs = [n for n in nodes if n[2] == "dialog" and n[1] == "Macro Editor"]
            if not dialogs or dialogs[0][0].description != "For key 3":
                fail("the editor does not say which key it is for")
            tab_cycle(app, editor, "macro editor")
            close(editor, "^Macro Editor$")

        single = open_from_key_menu_at_key(app, main_window, 2, [], "^Single Key$")
        if not single:
            fail("the single key dialog did not open from key 2's menu")
        else:
            tab_cycle(app, single, "single key dialog")
            close(single, "^Single Key$")

        # From the first item up: Paste (off while nothing is copied), Copy, Default, Mouse Button.
        mouse = open_from_key_menu_at_key(app, main_window, 5, ["Up", "Up", "Up"], "^Select Mouse Button$")
        if not mouse:
            fail("the mouse button dialog did not open from key 5's menu")
        else:
            tab_cycle(app, mouse, "mouse button dialog")
            close(mouse, "^Select Mouse Button$")

        # The manager: Macro > Edit Macros.
        xdotool("windowfocus", "--sync", main_window)
        xdotool("key", "--delay", "150", "alt+a", "Down", "Return")
        manager = wait_for(lambda: window("^Macro Manager$"), 10)
        if not manager:
            fail("the macro manager did not open from the Macro menu")
        else:
            tab_cycle(app, manager, "macro manager")
            close(manager, "^Macro Manager$")
    finally:
        program.kill()
        program.wait(10)
    return 1 if failures else 0


def open_from_key_menu_at_key(app, main_window, key, menu_keys, title):
    """Key `key`'s menu from the keyboard: Tab until the key has the focus (as AT-SPI says),
    Enter opens its menu with its first item current, `menu_keys` and Enter choose the item."""
    xdotool("windowfocus", "--sync", main_window)
    time.sleep(0.2)
    for _ in range(40):
        leaves = focused_leaves(app)
        if leaves and leaves[0][1].startswith("Key %d:" % key):
            break
        xdotool("key", "Tab")
        time.sleep(0.1)
    else:
        return None
    xdotool("key", "Return")
    time.sleep(0.4)
    xdotool("key", "--delay", "80", *menu_keys, "Return")
    return wait_for(lambda: window(title), 10)


if __name__ == "__main__":
    sys.exit(main())
