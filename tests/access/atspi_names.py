#!/usr/bin/python3
"""Reads KeyCfgTool's forms over AT-SPI, as a screen reader does: every control that takes the
keyboard focus must have a name. Also: the key labels are buttons named with their key and
assignment, and the two delays of the macro editor have names of their own.

Usage: atspi_names.py PID (the process showing the forms)."""

import sys
import time

import pyatspi


def find_app(pid, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.5)
    return None


def walk(node, path, out):
    try:
        children = list(node)
    except Exception:
        children = []
    for child in children:
        if child is None:
            continue
        try:
            name = child.name or ""
            role = child.getRoleName()
            states = child.getState()
        except Exception:
            continue
        here = path + [f"{role} '{name}'"]
        out.append((child, name, role, states, here))
        walk(child, here, out)


def main():
    pid = int(sys.argv[1])
    app = find_app(pid)
    if app is None:
        print(f"no application with process {pid} on the accessibility bus")
        return 1
    nodes = []
    walk(app, [], nodes)
    windows = [n for n in nodes if n[2] in ("frame", "dialog", "window")]
    print(f"{len(windows)} windows: " + ", ".join(repr(w[1]) for w in windows))

    failures = []
    focusable = 0
    for node, name, role, states, path in nodes:
        if not states.contains(pyatspi.STATE_FOCUSABLE) or not states.contains(pyatspi.STATE_SHOWING):
            continue
        focusable += 1
        if "-v" in sys.argv: print("  ", " > ".join(path))
        if not name.strip():
            failures.append(" > ".join(path))
    print(f"{focusable} focusable controls shown")

    keys = [n for n in nodes if n[2] == "push button" and n[1].startswith("Key ") and ":" in n[1]
            and n[3].contains(pyatspi.STATE_FOCUSABLE)]
    if len(keys) != 15:
        failures.append(f"{len(keys)} key labels are buttons named 'Key N: assignment', not 15: "
                        + ", ".join(k[1] for k in keys))
    spins = [n[1] for n in nodes if n[2] == "spin button" and n[3].contains(pyatspi.STATE_SHOWING)]
    if len(spins) != 2 or len(set(spins)) != 2:
        failures.append(f"the editor's delays are not told apart: {spins}")

    for f in failures:
        print("FAIL:", f)
    if windows and len(windows) < 7:
        print(f"FAIL: only {len(windows)} of the 7 forms were found")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
