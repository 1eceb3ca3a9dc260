#!/usr/bin/python3
"""Prints what a screen reader reads of process PID's windows that holds TEXT, waiting up to
20 seconds for it: the way to read a message box's words on a compositor.

Usage: atspi_text.py PID TEXT"""

import sys
import time

import pyatspi


def names(node, out):
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        try:
            out.append(child.name or "")
        except Exception:
            continue
        names(child, out)


def main():
    pid, want = int(sys.argv[1]), sys.argv[2]
    deadline = time.time() + 20
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is None or app.get_process_id() != pid:
                    continue
                found = []
                names(app, found)
                hits = [n for n in found if want in n]
                if hits:
                    print("\n".join(hits), flush=True)
                    return 0
            except Exception:
                pass
        time.sleep(0.5)
    print(f"no text holding {want!r} from process {pid}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
