#!/usr/bin/env bash
# The bot against the eagle, as a player meets it: the eagle comes at once (its timer set
# past its cooldown) and dives thirty seconds later on a snake that is not in cover. A bot
# that takes cover in time is still playing when the run's time is up; a careless one is not.
set -uo pipefail
SNEK=$1
CONTENT=$2
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for seed in 1 2; do
  SNEK_AUTOPLAY_TRACE=1 "$SNEK" --headless --content "$CONTENT" --data-dir "$tmp/data$seed" \
    --autoplay --seed "$seed" --seconds 40 --set 'EagleT.ETimer=1000' >"$tmp/out" 2>"$tmp/err" ||
    { echo "FAIL: seed $seed: the run failed"; cat "$tmp/err"; fail=1; continue; }
  grep -q '^\[bot [0-9.]*\] hide ' "$tmp/err" ||
    { echo "FAIL: seed $seed: the bot never made for cover"; fail=1; }
  grep -q '^autoplay: day 1, score -, ended by the time limit' "$tmp/out" ||
    { echo "FAIL: seed $seed: the eagle ended the run"; cat "$tmp/out"; fail=1; }
done
# A careless bot (skill 0) misses the eagle for long enough to be taken on these seeds.
for seed in 2 3; do
  "$SNEK" --headless --content "$CONTENT" --data-dir "$tmp/low$seed" --autoplay --autoplay-skill 0 \
    --seed "$seed" --seconds 60 --set 'EagleT.ETimer=1000' >"$tmp/out" 2>"$tmp/err" ||
    { echo "FAIL: seed $seed at skill 0: the run failed"; cat "$tmp/err"; fail=1; continue; }
  grep -q '^autoplay: day 1, score [0-9]*, ended by the eagle' "$tmp/out" ||
    { echo "FAIL: seed $seed at skill 0: the eagle did not take the careless bot"; cat "$tmp/out"; fail=1; }
done
exit $fail
