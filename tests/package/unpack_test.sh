#!/usr/bin/env bash
# Unpacks the Debian package into an empty folder and runs the programs from there: their
# versions, the loader's print of a sample profile and a download to a simulated keypad.
# Also checks that the package holds its data where the programs and the desktop look.
# Usage: tests/package/unpack_test.sh PACKAGE.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
deb="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir "$tree"
dpkg-deb -x "$deb" "$tree"

fail() { echo "FAIL: $*" >&2; exit 1; }
check() { [ -e "$tree/$1" ] || fail "the package lacks /$1"; }

bin="$tree/usr/bin"
# The programs find the transfer libraries inside the unpacked tree, never elsewhere.
export LD_LIBRARY_PATH=
export XDG_RUNTIME_DIR="$work/run" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Every library a program needs is found, and the transfer libraries come from the package.
libraries_from_package() {
  local program="$1" links
  links="$(ldd "$program")"
  ! grep -q "not found" <<<"$links" || fail "$(basename "$program") lacks libraries: $(grep "not found" <<<"$links")"
  while read -r name _ path _; do
    [[ "$path" == "$tree/"*"/veltrain712/$name" ]] || fail "$(basename "$program") takes $name from $path"
  done < <(grep "libpad" <<<"$links")
}
libraries_from_package "$bin/V72CmdLoader"
grep -q libpadsend.so <<<"$(ldd "$bin/V72CmdLoader")" || fail "V72CmdLoader does not use libpadsend.so"

version="$("$bin/V72CmdLoader" --version)"
[[ "$version" == "V72CmdLoader "[0-9]* ]] || fail "V72CmdLoader --version printed '$version'"
echo "$version"

"$bin/V72CmdLoader" --print "$root/examples/macros.V72" > "$work/print.txt" || fail "--print failed"
grep -q '^  Key 1: "Reload"' "$work/print.txt" || fail "--print did not show key 1's macro"
grep -q '^Macros: 3$' "$work/print.txt" || fail "--print did not count the sample's three macros"
echo "--print: $(wc -l < "$work/print.txt") lines"

pad="$work/keypad.bin"
status=0
V72_KEYPAD="sim:$pad" "$bin/V72CmdLoader" --no-gui "$root/examples/macros.V72" 2> "$work/download.txt" || status=$?
[ "$status" -eq 0 ] || { cat "$work/download.txt" >&2; fail "the download ended with status $status"; }
size="$(stat -c %s "$pad")"
[ "$size" -eq 768 ] || fail "the simulated keypad holds $size bytes, not 768"
echo "download to the simulated keypad: status 0, $size bytes"

if [ -e "$bin/KeyCfgTool" ]; then
  libraries_from_package "$bin/KeyCfgTool"
  grep -q libpadlink.so <<<"$(ldd "$bin/KeyCfgTool")" || fail "KeyCfgTool does not use libpadlink.so"
  version="$("$bin/KeyCfgTool" --version)"
  [[ "$version" == *[0-9].[0-9]* ]] || fail "KeyCfgTool --version printed '$version'"
  echo "$version"
  check usr/share/applications/org.veltrain712.KeyCfgTool.desktop
  check usr/share/man/man1/KeyCfgTool.1.gz
  check usr/share/metainfo/org.veltrain712.KeyCfgTool.metainfo.xml
  # The unpacked tree's own packs, chosen by the locale, with no user pack in the way.
  language="$(XDG_CONFIG_HOME="$work/config" LANGUAGE= LC_ALL=de_DE.UTF-8 "$bin/KeyCfgTool" --language-file)"
  [ "$language" = "$tree/usr/share/veltrain712/lang/German-1031.lng" ] ||
    fail "KeyCfgTool under a German locale takes '$language', not the unpacked tree's German pack"
  echo "German locale: $language"
fi

for f in usr/share/veltrain712/VT712.htm usr/share/veltrain712/VT712.de.htm usr/share/veltrain712/VT712.fr.htm \
         usr/share/veltrain712/VT712.ja.htm usr/share/veltrain712/VT712.css usr/share/veltrain712/skin/skin.ini usr/share/veltrain712/skin/popskin.ini \
         usr/share/veltrain712/skin/about.ini usr/share/veltrain712/skin/keypad.bmp usr/share/veltrain712/skin/P15.bmp \
         usr/share/applications/V72CmdLoader.desktop usr/share/mime/packages/veltrain712.xml \
         usr/share/icons/hicolor/scalable/apps/veltrain712.svg usr/share/icons/hicolor/48x48/apps/veltrain712.png \
         usr/lib/udev/rules.d/70-veltrain712.rules usr/share/man/man1/V72CmdLoader.1.gz \
         usr/share/doc/veltrain712/copyright usr/share/doc/veltrain712/examples/macros.V72 \
         usr/share/veltrain712/lang/German-1031.lng usr/share/veltrain712/lang/French-1036.lng \
         usr/share/veltrain712/lang/Japanese-1041.lng; do
  check "$f"
done
grep -q "^Exec=/usr/bin/V72CmdLoader" "$tree/usr/share/applications/V72CmdLoader.desktop" ||
  fail "the loader's desktop entry does not name /usr/bin/V72CmdLoader"
echo "package contents: ok"
