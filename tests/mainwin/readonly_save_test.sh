#!/usr/bin/env bash
# Ctrl+S in the real KeyCfgTool on a profile of mode 0444, as an unprivileged user (modes do not
# bind root: run by root, the whole test becomes nobody). A virtual X server kept from resetting,
# a private session bus with the accessibility bus behind it, and readonly_save.py driving the
# program with xdotool and reading the refusal over AT-SPI. Skips (77) without the tools.
# Usage: readonly_save_test.sh KEYCFGTOOL
set -euo pipefail
tool="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for t in xvfb-run dbus-run-session xdotool setpriv; do
  command -v "$t" >/dev/null || { echo "$t missing (scripts/deps.sh installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi missing (scripts/deps.sh installs it)"; exit 77; }

if [ "$(id -u)" -eq 0 ]; then
  # Nothing of root's goes along: no groups, no session, no display cookie.
  exec setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH="$PATH" LANG=C.UTF-8 ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$0" "$@"
fi

home="$(mktemp -d)"
trap 'chmod -R u+w "$home" 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" TMPDIR="$home"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24 -noreset -nolisten tcp" \
  timeout 100 /usr/bin/python3 "$here/readonly_save.py" "$tool"
