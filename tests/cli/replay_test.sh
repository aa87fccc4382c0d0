#!/usr/bin/env bash
# Replays and the state hash as a player and a bug hunter meet them: the same seed and
# script hash alike; a recorded game plays back to the same state; a recording carries
# its own seed, frame time and scene.
set -uo pipefail
SNEK=$1
CONTENT=$2
DIR=$(cd "$(dirname "$0")" && pwd)
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() { "$SNEK" --headless --content "$CONTENT" --data-dir "$tmp/data" "$@"; }

# Two runs of one seed and script: every periodic hash alike.
run --scene meadow --seed 3 --seconds 9 --input "$DIR/catch_mouse.txt" --hash 60 >"$tmp/a" 2>"$tmp/err" ||
  { echo "FAIL: first hashed run"; cat "$tmp/err"; fail=1; }
run --scene meadow --seed 3 --seconds 9 --input "$DIR/catch_mouse.txt" --hash 60 >"$tmp/b" 2>&1
[[ $(grep -c '^hash [0-9]* [0-9a-f]\{16\}$' "$tmp/a") -eq 9 ]] ||
  { echo "FAIL: expected a hash every 60 frames, the last at the end"; cat "$tmp/a"; fail=1; }
cmp -s "$tmp/a" "$tmp/b" || { echo "FAIL: same seed and script, different hashes"; diff "$tmp/a" "$tmp/b"; fail=1; }
run --scene meadow --seed 4 --seconds 9 --input "$DIR/catch_mouse.txt" --hash 0 >"$tmp/c" 2>&1
[[ $(tail -1 "$tmp/a" | cut -d' ' -f3) != $(cut -d' ' -f3 "$tmp/c") ]] ||
  { echo "FAIL: another seed gave the same final hash"; fail=1; }

# Record a scripted catch with a --set, play the recording back with nothing else said.
run --scene meadow --seed 1 --seconds 9 --input "$DIR/catch_mouse.txt" --set 'SnekHead.thirst=40' \
  --record "$tmp/rec.txt" --hash 0 >"$tmp/rec.hash" 2>"$tmp/err" ||
  { echo "FAIL: recorded run"; cat "$tmp/err"; fail=1; }
grep -q '^0 seed 1$' "$tmp/rec.txt" && grep -q '^0 scene meadow$' "$tmp/rec.txt" &&
  grep -q '^0 dt ' "$tmp/rec.txt" && grep -q 'set SnekHead.thirst 40' "$tmp/rec.txt" &&
  grep -q 'press bite' "$tmp/rec.txt" ||
  { echo "FAIL: the recording lacks its header or its events"; cat "$tmp/rec.txt"; fail=1; }
run --seconds 9 --input "$tmp/rec.txt" --hash 0 >"$tmp/play.hash" 2>"$tmp/err" ||
  { echo "FAIL: playing the recording back"; cat "$tmp/err"; fail=1; }
cmp -s "$tmp/rec.hash" "$tmp/play.hash" ||
  { echo "FAIL: the recording played back to another state"; cat "$tmp/rec.hash" "$tmp/play.hash"; fail=1; }
# Recording the playback gives the same events again.
run --seconds 9 --input "$tmp/rec.txt" --record "$tmp/rec2.txt" >/dev/null 2>&1
diff <(grep -v '^#' "$tmp/rec.txt") <(grep -v '^#' "$tmp/rec2.txt") >/dev/null ||
  { echo "FAIL: a recording of the playback differs"; diff "$tmp/rec.txt" "$tmp/rec2.txt"; fail=1; }

# A bot's game recorded is a game like any other: played back without the bot, it ends
# in the same state.
run --autoplay --seed 5 --seconds 25 --record "$tmp/bot.txt" --hash 0 >"$tmp/bot.out" 2>"$tmp/err" ||
  { echo "FAIL: recorded bot run"; cat "$tmp/err"; fail=1; }
grep -q '^autoplay: day 1, ' "$tmp/bot.out" || { echo "FAIL: no autoplay summary"; cat "$tmp/bot.out"; fail=1; }
[[ $(grep -c ' hold \| press ' "$tmp/bot.txt") -gt 5 ]] || { echo "FAIL: the bot's fingers were not recorded"; fail=1; }
run --input "$tmp/bot.txt" --seconds 25 --hash 0 >"$tmp/botplay.out" 2>"$tmp/err" ||
  { echo "FAIL: playing the bot's recording"; cat "$tmp/err"; fail=1; }
[[ "$(grep '^hash' "$tmp/bot.out")" == "$(grep '^hash' "$tmp/botplay.out")" ]] ||
  { echo "FAIL: the bot's recording played back to another state"; fail=1; }

# The command line still wins over what the recording says.
run --seconds 9 --seed 2 --input "$tmp/rec.txt" --hash 0 >"$tmp/seed2.hash" 2>&1
cmp -s "$tmp/rec.hash" "$tmp/seed2.hash" && { echo "FAIL: --seed did not win over the recording"; fail=1; }

# Broken header lines are refused with their line.
printf '0 seed -1\n' >"$tmp/bad1.txt"
printf '1 dt 0.02\n' >"$tmp/bad2.txt"
printf '0 dt 0\n' >"$tmp/bad3.txt"
for f in bad1 bad2 bad3; do
  run --scene lifecycle --frames 1 --input "$tmp/$f.txt" >/dev/null 2>"$tmp/err"
  [[ $? -eq 2 ]] && grep -q "line 1" "$tmp/err" || { echo "FAIL: $f accepted"; cat "$tmp/err"; fail=1; }
done
# A recording that cannot be written is a failed run, and leaves nothing behind.
run --scene lifecycle --frames 2 --record "$tmp/nowhere/rec.txt" >/dev/null 2>"$tmp/err"
[[ $? -eq 1 ]] && grep -q "record" "$tmp/err" || { echo "FAIL: unwritable recording not reported"; fail=1; }
exit $fail
