#!/usr/bin/env bash
# A program's library search path names only folders: an empty entry would make the dynamic
# linker look for every library in the current folder first.
# Usage: runpath_test.sh PROGRAM
set -euo pipefail
program="$1"
runpath="$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
[ -n "$runpath" ] || { echo "$program: no RUNPATH" >&2; exit 1; }
IFS=':' read -r -a entries <<<"$runpath"
[ "${runpath: -1}" != ":" ] || entries+=("")
for entry in "${entries[@]}"; do
  if [ -z "$entry" ]; then
    echo "$program: RUNPATH [$runpath] has an empty entry" >&2
    exit 1
  fi
done
# And the private libraries are found through it.
if ldd "$program" | grep -q "not found"; then
  ldd "$program" >&2
  exit 1
fi
