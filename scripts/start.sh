#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts the main program on the sample profile.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
bin="${V72_BUILD_DIR:-$root/build}/bin"
# Without a display KeyCfgTool says so and ends with status 2; the sample is then printed instead.
status=0
"$bin/KeyCfgTool" "$root/examples/macros.V72" || status=$?
if [ "$status" -eq 2 ]; then
  echo "No display: printing the sample profile instead." >&2
  exec "$bin/V72CmdLoader" --print "$root/examples/macros.V72"
fi
exit "$status"
