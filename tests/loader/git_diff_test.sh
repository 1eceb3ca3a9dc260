#!/usr/bin/env bash
# The README's git diff driver: `git diff` of a .V72 whose one key changed shows that key's line
# alone, through the real git and the real loader.
# Usage: git_diff_test.sh BIN_DIR
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" GIT_CONFIG_NOSYSTEM=1
git init -q .
git config user.email t@example.invalid
git config user.name t
# As the README writes it.
echo '*.V72 diff=v72' > .gitattributes
git config diff.v72.textconv "f() { \"$bin/V72CmdLoader\" --convert \"\$1\" -; }; f"

profile() {
  cat > keys.v72.yaml <<YAML
veltrain712: 1
modes:
  A:
    1: {macro: "Reload"}
    2: {key: $1}
    3: macro off
macros:
  - name: "Reload"
    events:
      - [R, press]
      - [R, release, 0.1]
YAML
  "$bin/V72CmdLoader" --convert keys.v72.yaml keys.V72
}
profile Q
git add .gitattributes keys.V72
git commit -qm first
profile W
git diff keys.V72 > diff.txt
changed="$(grep -E '^[-+][^-+]' diff.txt || true)"
expected="-    2: {key: Q}
+    2: {key: W}"
if [ "$changed" != "$expected" ]; then
  echo "git diff shows other lines than the changed key's:" >&2
  cat diff.txt >&2
  exit 1
fi
