#!/usr/bin/env bash
# Every option a program's --help names is in its manual page, and so is every exit status.
# Usage: tests/package/man_options_test.sh PROGRAM MANPAGE
set -euo pipefail
program="$1"
page="$(sed 's/\\-/-/g' "$2")"
help="$(QT_QPA_PLATFORM=offscreen "$program" --help)"
missing=0
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -qF -- "$option" <<<"$page" || { echo "$(basename "$2") lacks $option" >&2; missing=1; }
done
# Exit statuses: the lines "  N  text" after "Exit status:".
for status in $(sed -n '/^Exit status:/,$p' <<<"$help" | grep -oE '^ +[0-9]+ ' | tr -d ' '); do
  grep -qE "^\.B $status\$" <<<"$page" || { echo "$(basename "$2") lacks exit status $status" >&2; missing=1; }
done
exit "$missing"
