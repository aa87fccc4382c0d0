#!/usr/bin/env bash
# A minute of play in a real window under Xvfb, driven by an input script, with the peak
# memory reported. Not part of the test run (it takes a minute); run it by hand:
#   bash tests/app/xvfb_soak.sh [path/to/snek] [scene]
# Exits non-zero when the game crashes or its peak resident memory passes 150 MB.
set -euo pipefail
cd "$(dirname "$0")/../.."
SNEK=${1:-build/snek}
SCENE=${2:-$([[ -f scenes/meadow.json ]] && echo meadow || echo playground)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Crawl and turn, sprint, bite, switch the scent view, pause and go on, over and over.
for ((t = 0; t < 60; t += 6)); do
  cat <<SCRIPT
$t hold move
$((t + 1)) hold turn-left
$((t + 2)) release turn-left
$((t + 2)).5 hold sprint
$((t + 3)) release sprint
$((t + 3)).2 press bite
$((t + 3)).6 press scent-on
$((t + 4)) hold turn-right
$((t + 4)).8 release turn-right
$((t + 5)) press scent-off
$((t + 5)).2 release move
$((t + 5)).4 key escape
$((t + 5)).8 key escape
SCRIPT
done >"$tmp/input.txt"

# The game's own peak, not the X server's: Xvfb runs beside it, not under the timer.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$tmp/xvfb.txt" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 1
DISPLAY=$display /usr/bin/time -v \
  "$SNEK" --scene "$SCENE" --seconds 60 --input "$tmp/input.txt" \
  --screenshot "$tmp/end.png" 2>"$tmp/time.txt" >/dev/null || {
  echo "FAIL: the game stopped with an error"; cat "$tmp/time.txt"; exit 1; }
peak_kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$tmp/time.txt")
echo "scene $SCENE: 60 s played, peak resident memory $((peak_kb / 1024)) MB"
[[ -s "$tmp/end.png" ]] || { echo "FAIL: no final screenshot"; exit 1; }
((peak_kb < 150 * 1024)) || { echo "FAIL: over 150 MB"; exit 1; }
