#!/usr/bin/env bash
# The real KeyCfgTool read over AT-SPI and driven by the keyboard: a virtual X server kept from
# resetting, a private session bus with the accessibility bus behind it, atspi_keycfgtool.py
# reading and typing. Skips (77) without xvfb-run, dbus-run-session, xdotool or pyatspi.
# Usage: atspi_keycfgtool_test.sh KEYCFGTOOL
set -euo pipefail
tool="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for t in xvfb-run dbus-run-session xdotool; do
  command -v "$t" >/dev/null || { echo "$t missing (scripts/deps.sh installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi missing (scripts/deps.sh installs it)"; exit 77; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24 -noreset -nolisten tcp" \
  timeout 150 /usr/bin/python3 "$here/atspi_keycfgtool.py" "$tool"
