#!/usr/bin/env bash
# Runs a program under a headless sway of its own: sway refuses root, so as root both run as
# an unprivileged user (created when missing) with a runtime folder of their own.
# Usage: with-sway.sh <program> [args...]
# The program gets WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland and
# V72_SWAY_MARKER: the file that Super+Return (bound in sway) touches.
# Exit 77 (skipped) only where the machine cannot run a compositor at all.
set -euo pipefail

for tool in sway swaymsg wtype grim; do
  command -v "$tool" >/dev/null || { echo "with-sway: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
if [ ! -d /dev/shm ] || [ ! -w /dev/shm ]; then
  echo "with-sway: SKIPPED: no writable /dev/shm, a Wayland compositor cannot share buffers here" >&2
  exit 77
fi

user_name=v72wayland
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  # Tests run in parallel: another one may create the user at the same moment.
  if ! id "$user_name" >/dev/null 2>&1 &&
     ! useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user_name" &&
     ! id "$user_name" >/dev/null 2>&1; then
    echo "with-sway: SKIPPED: cannot create the user $user_name to run sway as" >&2
    exit 77
  fi
  as_user=(setpriv "--reuid=$(id -u "$user_name")" "--regid=$(id -g "$user_name")" --init-groups)
fi

runtime="$(mktemp -d /tmp/v72-sway.XXXXXX)"
sway_pid=
cleanup() {
  if [ -n "$sway_pid" ]; then kill "$sway_pid" 2>/dev/null || true; wait "$sway_pid" 2>/dev/null || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT
chmod 0700 "$runtime"
[ ${#as_user[@]} -eq 0 ] || chown "$user_name:" "$runtime"

marker="$runtime/shortcut-ran"
cat >"$runtime/config" <<CONFIG
output HEADLESS-1 resolution 1024x768 position 0 0
bindsym Mod4+Return exec touch $marker
CONFIG
chmod 0644 "$runtime/config"

# The program runs as that user too, unless the build folder is closed to other users (a
# checkout below /root): then it runs as root, a client of the user's compositor all the same.
as_program=("${as_user[@]}")
if ! "${as_user[@]}" test -x "$1"; then
  echo "with-sway: $user_name cannot reach $1 (a folder above it is closed to other users): it runs as $(id -un)" >&2
  as_program=()
fi

env_base=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime"
          LANG=C.UTF-8)
"${as_user[@]}" "${env_base[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
sway_pid=$!

socket= ipc=
for _ in $(seq 100); do
  socket="$(cd "$runtime" && ls wayland-[0-9]* 2>/dev/null | grep -v lock | head -n1 || true)"
  ipc="$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1 || true)"
  [ -n "$socket" ] && [ -n "$ipc" ] && break
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$socket" ] || [ -z "$ipc" ]; then
  echo "with-sway: sway did not come up; its log:" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi

passed=()
for name in $(compgen -e); do
  case "$name" in V72_*|GTEST_*|ASAN_*|UBSAN_*|LSAN_*) passed+=("$name=${!name}") ;; esac
done
status=0
"${as_program[@]}" "${env_base[@]}" "${passed[@]}" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" \
  QT_QPA_PLATFORM=wayland V72_SWAY_MARKER="$marker" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "with-sway: sway's log:" >&2
  tail -n 20 "$runtime/sway.log" >&2
fi
exit "$status"
