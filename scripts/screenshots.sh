#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" xvfb xauth
"$root/scripts/build.sh"
bin="${V72_BUILD_DIR:-$root/build}/bin"
xvfb-run -a -s "-screen 0 1024x640x24 -dpi 96" \
  "$bin/screenshots" "$root/docs/screenshots" "$root/examples/macros.V72" \
  "$root/resources/lang/Japanese-1041.lng" "$root/resources/lang/German-1031.lng"
for pack in "" "$root/resources/lang/German-1031.lng" "$root/resources/lang/French-1036.lng" \
    "$root/resources/lang/Japanese-1041.lng"; do
  xvfb-run -a -s "-screen 0 1024x640x24 -dpi 96" \
    "$bin/macro_screenshots" "$root/docs/screenshots" "$root/examples/macros.V72" ${pack:+"$pack"}
done
# The editor recorded under a keyboard layout, with and without that language's pack; one
# with a long layout name; and the editor with the desktop's font at 18 points.
for shot in "de" "$root/resources/lang/German-1031.lng de" "$root/resources/lang/Japanese-1041.lng jp" "us(intl)" "18pt" "9pt"; do
  # At 18 points the editor grows with its font: a screen that holds it.
  screen=1024x640x24
  [ "$shot" = 18pt ] && screen=1600x1100x24
  # shellcheck disable=SC2086
  xvfb-run -a -s "-screen 0 $screen -dpi 96" \
    "$bin/macro_screenshots" "$root/docs/screenshots" "$root/examples/macros.V72" $shot
done
xvfb-run -a -s "-screen 0 1024x640x24 -dpi 96" \
  "$bin/question_screenshots" "$root/docs/screenshots" "$root/examples/macros.V72"
