#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh [extra package...]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core qt6-translations-l10n
  fonts-liberation fonts-ipafont-gothic
  libhidapi-dev
  libfyaml-dev
  zlib1g-dev
  libxkbcommon-dev libxkbcommon-x11-dev libxcb1-dev libxcb-xkb-dev x11-xkb-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool strace libxi-dev
  libwayland-dev wayland-protocols qt6-base-private-dev qt6-wayland
  sway wtype grim
  at-spi2-core dbus python3-pyatspi
  python3-yaml python3-jsonschema jq git acl
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
