#!/usr/bin/env bash
# Takes the screenshots of the checks before a download (KeyCfgTool and V72CmdLoader) and of
# File > Open Last Sent into docs/screenshots under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" xvfb xauth imagemagick
"$root/scripts/build.sh"
bin="${V72_BUILD_DIR:-$root/build}/bin"
out="$root/docs/screenshots"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1024x640x24 -dpi 96" bash -c '
  set -e
  bin=$1 out=$2 work=$3
  "$bin/sent_screenshots" "$out" "$work/sprint.V72"
  # The loader asks the same before its first report; its box is shot from the screen.
  V72_KEYPAD="sim:$work/keypad.bin" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work" \
    "$bin/V72CmdLoader" "$work/sprint.V72" & pid=$!
  sleep 4
  import -window root "$work/screen.png"
  kill "$pid" || true
  convert "$work/screen.png" -trim +repage "$out/loader-download-findings.png"
  echo "wrote $out/loader-download-findings.png"
' _ "$bin" "$out" "$work"
