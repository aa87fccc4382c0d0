#!/usr/bin/env bash
# Long runs of the bot under the sanitizers: fails on a sanitizer report, a crash, a hang,
# a meter out of 0..100 while the snake lives, or an object count that keeps growing.
#
#   tests/soak.sh [--seeds "1 2 ..."] [--days N] [--seconds S] [--snek PATH] [--content DIR]
#                 [--jobs J]
#
# Without --snek it builds the sanitizer test build (build-test, as scripts/test does).
# The whole soak (seeds 1 to 10, whole runs) takes a while; the test run has a short one
# (two seeds, two days).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SEEDS="1 2 3 4 5 6 7 8 9 10"
DAYS=0
SECS=0
SNEK=""
CONTENT=$ROOT
JOBS=$(nproc 2>/dev/null || echo 2)
HANG=${SOAK_HANG_SECONDS:-3600}  # wall seconds one run may take before it counts as hung
while (($#)); do
  case $1 in
    --seeds) SEEDS=$2; shift 2 ;;
    --days) DAYS=$2; shift 2 ;;
    --seconds) SECS=$2; shift 2 ;;
    --snek) SNEK=$2; shift 2 ;;
    --content) CONTENT=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ -z $SNEK ]]; then
  cmake -S "$ROOT" -B "$ROOT/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DSNEK_SANITIZE=ON >/dev/null &&
    cmake --build "$ROOT/build-test" --target snek >/dev/null || { echo "soak: build failed"; exit 1; }
  SNEK=$ROOT/build-test/snek
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

one() {  # seed
  local s=$1 args=(--headless --autoplay --seed "$1" --content "$CONTENT" --data-dir "$tmp/data$1")
  ((DAYS > 0)) && args+=(--autoplay-days "$DAYS")
  ((SECS > 0)) && args+=(--seconds "$SECS")
  local start=$SECONDS
  timeout "$HANG" "$SNEK" "${args[@]}" >"$tmp/out$s" 2>"$tmp/err$s"
  echo $? >"$tmp/rc$s"
  echo $((SECONDS - start)) >"$tmp/wall$s"
}

running=0
for s in $SEEDS; do
  one "$s" &
  running=$((running + 1))
  if ((running >= JOBS)); then wait -n; running=$((running - 1)); fi
done
wait

fail=0
for s in $SEEDS; do
  rc=$(cat "$tmp/rc$s")
  summary=$(grep '^autoplay:' "$tmp/out$s" | tail -1)
  echo "seed $s: exit $rc, $(cat "$tmp/wall$s") s: ${summary:-no summary}"
  if [[ $rc -eq 124 ]]; then echo "  FAIL: hung (over $HANG s)"; fail=1; fi
  if [[ $rc -ne 0 && $rc -ne 124 ]]; then echo "  FAIL: exit code $rc"; fail=1; fi
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$tmp/err$s"; then
    echo "  FAIL: a sanitizer report"; grep -m5 -E 'Sanitizer|runtime error' "$tmp/err$s"; fail=1
  fi
  if grep -q '^soak: fault:' "$tmp/err$s"; then
    echo "  FAIL:"; grep -m5 '^soak: fault:' "$tmp/err$s"; fail=1
  fi
  # Objects at each new day: from the second day on the count may wobble, not climb.
  counts=$(sed -n 's/^soak: day [0-9]* at [0-9]* s, \([0-9]*\) objects$/\1/p' "$tmp/err$s" | tr '\n' ' ')
  read -r -a c <<<"$counts"
  if ((${#c[@]} >= 4)); then
    base=${c[1]} last=${c[${#c[@]}-1]}
    if ((last > base + base / 2 + 200)); then
      echo "  FAIL: objects keep growing: $counts"; fail=1
    fi
  fi
done
exit $fail
