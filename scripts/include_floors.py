#!/usr/bin/env python3
"""Checks that every folder of src/ includes only from its own folder or from folders on the
floors below it, and prints the include graph by folder.

Usage: include_floors.py [SRC_DIR]   (exit 1 when an include runs back up or sideways)
"""
import os
import re
import sys

# Lowest floor first; a folder may include from its own folder and from any floor below it.
FLOORS = [
    ["platform"],
    ["lang", "profile", "padlink"],
    ["macro"],
    ["keyhook", "download", "profiletext"],
    ["keycfg", "loader"],
    ["forms"],
    ["mainwin"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    floor_of = {d: i for i, floor in enumerate(FLOORS) for d in floor}
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    faults = []
    for d in folders:
        if d not in floor_of:
            faults.append(f"src/{d}: a folder on no floor (add it to FLOORS)")
    edges = {}
    for d in folders:
        for root, _, files in os.walk(os.path.join(src, d)):
            if os.path.relpath(root, src) != d:
                faults.append(f"src/{os.path.relpath(root, src)}: a folder inside a floor's folder")
            for f in files:
                if not f.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.join(root, f)
                with open(path, encoding="utf-8") as fh:
                    text = fh.read()
                for inc in INCLUDE.findall(text):
                    if "/" not in inc:
                        if os.path.exists(os.path.join(src, d, inc)):
                            faults.append(f"{os.path.relpath(path, src)}: \"{inc}\" without its folder")
                        continue  # a generated header of the build folder
                    to = inc.split("/", 1)[0]
                    if not os.path.exists(os.path.join(src, inc)):
                        faults.append(f"{os.path.relpath(path, src)}: \"{inc}\" does not exist")
                        continue
                    if to == d:
                        continue
                    edges.setdefault((d, to), []).append(os.path.relpath(path, src))
                    if to in floor_of and d in floor_of and floor_of[to] >= floor_of[d]:
                        faults.append(f"{os.path.relpath(path, src)}: includes \"{inc}\", "
                                      f"floor {floor_of[to]} from floor {floor_of[d]}")
    for i, floor in enumerate(reversed(FLOORS)):
        n = len(FLOORS) - 1 - i
        for d in floor:
            below = sorted({to for (a, to) in edges if a == d}, key=lambda t: (-floor_of.get(t, -1), t))
            print(f"floor {n}  {d:9} -> {', '.join(below) if below else '(nothing)'}")
    for f in faults:
        print("FAULT " + f, file=sys.stderr)
    print(f"{len(edges)} folder edges, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
