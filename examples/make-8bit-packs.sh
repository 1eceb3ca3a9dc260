#!/usr/bin/env bash
# Writes the 8-bit sample packs from the packs in resources/lang with iconv: French in
# Windows code page 1252 (curly quotes, the euro sign) and Japanese in Shift-JIS (code page 932).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
iconv -f latin1 -t utf-8 "$root/resources/lang/French-1036.lng" |
  sed -e '1s/.*/; Veltrain 712 language pack: French, language id 1036, Windows code page 1252 (cp1252, no byte-order mark)./' \
      -e "s/jusqu'à/jusqu’à/; s/de l'ouverture/de l’ouverture/g; s/^54=.*/54=(réservé — 0 €)/" \
      -e 's/^41=.*/41=Macro « disparue »/; s/^34=.*/34=Cette macro existe déjà, veuillez changer son “nom”./' |
  iconv -f utf-8 -t CP1252 >"$root/examples/French-1036-cp1252.lng"
iconv -f utf-16 -t utf-8 "$root/resources/lang/Japanese-1041.lng" |
  sed -e '1s/.*/; Veltrain 712 language pack: Japanese, language id 1041, Shift-JIS (Windows code page 932, no byte-order mark)./' |
  iconv -f utf-8 -t CP932 >"$root/examples/Japanese-1041-sjis.lng"
