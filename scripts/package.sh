#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (or $V72_PACKAGE_DIR) with Debian's hardening
# flags and prints its path. Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${V72_PACKAGE_DIR:-$root/build-deb}"
"$root/scripts/deps.sh" dpkg-dev file
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DV72_BUILD_TESTS=OFF -DV72_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$build"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/*.deb
