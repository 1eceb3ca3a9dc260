#!/usr/bin/python3
"""KeyCfgTool, run by a user on a profile of that user's with mode 0444: an edit, then Ctrl+S.
The save is refused in a box that names the file and says it is not writable (read over
AT-SPI, as a screen reader reads it); the file keeps its bytes and its mode, and the caption
keeps its "*", also after the box is answered.

Usage: readonly_save.py KEYCFGTOOL (on an X server, with an accessibility bus)."""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi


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


def profile_bytes():
    """An empty profile, laid out by hand: header, then 45 key records of 546 bytes whose
    actions are empty (0xA0 at 32) and whose text is "Normal"."""
    data = bytearray(24698)
    data[0:8] = ".V72".encode("utf-16-le")
    for slot in range(45):
        at = 128 + 546 * slot
        data[at + 32] = 0xA0
        text = "Normal".encode("utf-16-le")
        data[at + 34:at + 34 + len(text)] = text
    return bytes(data)


def texts_of_box(pid, title):
    """The label texts of the program's window titled `title`, over AT-SPI."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for win in app:
            if win is not None and win.name == title:
                out = []

                def walk(node):
                    for child in node:
                        if child is None:
                            continue
                        if child.getRoleName() == "label" and child.name:
                            out.append(child.name)
                        walk(child)
                walk(win)
                return out
    return None


def main():
    tool = sys.argv[1]
    folder = tempfile.mkdtemp()
    profile = os.path.join(folder, "ro.V72")
    before = profile_bytes()
    with open(profile, "wb") as f:
        f.write(before)
    os.chmod(profile, 0o444)
    if os.access(profile, os.W_OK):
        print("runs only as an unprivileged user: this one may write a file of mode 0444")
        return 77
    env = dict(os.environ, V72_KEYPAD="sim:" + os.path.join(folder, "keypad.bin"),
               XDG_STATE_HOME=os.path.join(folder, "state"), XDG_CONFIG_HOME=os.path.join(folder, "config"))
    program = subprocess.Popen([tool, profile], env=env)
    failures = []
    try:
        main_window = wait_for(lambda: window(r"Veltrain 712 - ro\.V72$"))
        if not main_window:
            print("KeyCfgTool's window did not appear")
            return 1
        time.sleep(0.5)
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", main_window).split("\n"))
        x, y = int(geometry["X"]), int(geometry["Y"])
        # Key 3's label opens the key menu; its third item is Macro Off, an edit.
        xdotool("mousemove", "--sync", str(x + 385), str(y + 167))
        xdotool("click", "1")
        time.sleep(0.3)
        xdotool("key", "--delay", "50", "Down", "Down", "Down", "Return")
        if not wait_for(lambda: xdotool("getwindowname", main_window).endswith("*"), 10):
            print("the edit did not mark the profile changed: " + xdotool("getwindowname", main_window))
            return 1

        xdotool("windowfocus", "--sync", main_window)
        xdotool("key", "ctrl+s")
        box = wait_for(lambda: window("^Warning$"))
        if not box:
            failures.append("no box after Ctrl+S")
        else:
            texts = wait_for(lambda: texts_of_box(program.pid, "Warning")) or []
            shown = "\n".join(texts)
            print("the box says: " + shown)
            if profile + ": the file is not writable" not in shown:
                failures.append("the box does not name the file as not writable")
        if open(profile, "rb").read() != before:
            failures.append("the file was replaced")
        if os.stat(profile).st_mode & 0o777 != 0o444:
            failures.append("the file's mode changed to %o" % (os.stat(profile).st_mode & 0o777))
        if not xdotool("getwindowname", main_window).endswith("*"):
            failures.append("the caption lost its *: " + xdotool("getwindowname", main_window))
        if box:
            # OK on the box: back where the user was, the edit kept.
            xdotool("windowfocus", "--sync", box)
            xdotool("key", "Return")
            if not wait_for(lambda: not window("^Warning$"), 10):
                failures.append("the box did not close")
            if not xdotool("getwindowname", main_window).endswith("*"):
                failures.append("the caption lost its * after the box")
            if sorted(os.listdir(folder)) != ["ro.V72"]:
                failures.append("left beside the profile: %s" % sorted(os.listdir(folder)))
    finally:
        program.kill()
        program.wait(10)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
