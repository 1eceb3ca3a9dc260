#!/usr/bin/env bash
# Every focusable control of KeyCfgTool's forms has a name, as AT-SPI shows them: the forms on
# a virtual X server, a private session bus with the accessibility bus behind it, and
# atspi_names.py reading them. Skips (77) without xvfb-run, dbus-run-session or pyatspi.
# Usage: atspi_names_test.sh ALL_FORMS_SHOWN_PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/deps.sh installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi missing (scripts/deps.sh installs it)"; exit 77; }

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -noreset -nolisten tcp" bash -c '
  set -euo pipefail
  out="$(mktemp)"
  "$0" >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 150); do grep -q ready "$out" && break; sleep 0.2; done
  status=0
  timeout 60 /usr/bin/python3 "$1" "$pid" ${V72_ATSPI_VERBOSE:+-v} || status=$?
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  grep -v "^ready$" "$out" | head -20 || true
  rm -f "$out"
  exit $status
' "$program" "$here/atspi_names.py"
