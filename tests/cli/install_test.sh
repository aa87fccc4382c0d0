#!/usr/bin/env bash
# Installing as a desktop program, and the executable finding its content wherever it is:
# through its install prefix (also when the prefix was moved), and from a build folder
# outside the source tree.
set -uo pipefail
BUILD=$1
SNEK=$2
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$BUILD" --prefix "$tmp/prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
for f in bin/snek share/snek/scenes/title.json share/snek/scenes/prefabs/player.json \
  share/snek/assets/audio/clips.json share/snek/assets/fonts/DejaVuSans.ttf \
  share/applications/snek.desktop share/icons/hicolor/scalable/apps/snek.svg; do
  [[ -e "$tmp/prefix/$f" ]] || { echo "FAIL: $f is not installed"; fail=1; }
done
grep -q '^Exec=snek$' "$tmp/prefix/share/applications/snek.desktop" || { echo "FAIL: desktop entry"; fail=1; }

# Moved elsewhere, the installed program reads its own copy: a broken scene put into the
# copy is what --check reports.
mv "$tmp/prefix" "$tmp/moved"
echo '{' >"$tmp/moved/share/snek/scenes/zz_broken.json"
(cd / && "$tmp/moved/bin/snek" --check) >"$tmp/out" 2>&1
grep -q "zz_broken" "$tmp/out" || { echo "FAIL: the moved install does not read its own content"; cat "$tmp/out"; fail=1; }

# A build folder outside the source tree (here: the executable on its own): the content is
# the source tree it was built from.
mkdir -p "$tmp/elsewhere"
cp "$SNEK" "$tmp/elsewhere/snek"
(cd / && "$tmp/elsewhere/snek" --headless --scene title --frames 2 --data-dir "$tmp/data") 2>"$tmp/err" ||
  { echo "FAIL: a build outside the tree finds no content"; cat "$tmp/err"; fail=1; }
exit $fail
