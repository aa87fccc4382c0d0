#!/usr/bin/env bash
# The command line as a user meets it: exit codes, one-line errors, a headless run's dump.
set -uo pipefail
SNEK=$1
CONTENT=$2
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect_code() {  # expected-code description command...
  local want=$1 what=$2
  shift 2
  "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  if [[ $got -ne $want ]]; then
    echo "FAIL: $what: exit $got, wanted $want"; cat "$tmp/err"; fail=1
  fi
}

expect_code 2 "unknown option" "$SNEK" --bogus
[[ $(wc -l <"$tmp/err") -eq 1 ]] || { echo "FAIL: unknown option: not one line"; fail=1; }
grep -q -- "--bogus" "$tmp/err" || { echo "FAIL: unknown option not named"; fail=1; }
expect_code 2 "bad value" "$SNEK" --headless --seconds abc
expect_code 2 "bad size" "$SNEK" --headless --size 12
# Numbers must be finite and in range, sizes exactly WxH, and a path option never empty
# (an empty one would quietly fall back to a default such as the user's data folder).
while IFS='|' read -r what args; do
  # shellcheck disable=SC2086
  eval "set -- $args"
  expect_code 2 "$what" "$SNEK" --headless --content "$CONTENT" --scene lifecycle "$@"
  [[ $(wc -l <"$tmp/err") -eq 1 ]] || { echo "FAIL: $what: not one line"; cat "$tmp/err"; fail=1; }
done <<'CASES'
dt nan|--dt nan
dt inf|--dt inf
seconds nan|--seconds nan
seconds inf|--seconds -inf
seconds past the range|--seconds 1e300
size with junk|--size 16x16junk
size without height|--size 1280x
size without width|--size x720
size signed|--size +64x64
empty data folder|--data-dir ""
empty dump|--dump ""
empty scene|--scene ""
empty screenshot|--screenshot ""
empty input|--input ""
CASES

# A value set from outside passes the same checks as one in a scene file.
for set in 'CoStuff.mouse=2147483647' 'ObjectPooler.amountToPool=2000000000' 'SnekHead.hunger=1e39'; do
  expect_code 2 "--set $set" "$SNEK" --headless --content "$CONTENT" --scene meadow --frames 1 \
    --data-dir "$tmp/setdata" --set "$set"
  grep -q "must be 0 to\|out of range" "$tmp/err" || { echo "FAIL: --set $set: no reason"; cat "$tmp/err"; fail=1; }
done

# Special files and failed writes: nothing blocks, nothing but a regular file is replaced,
# and a dump that cannot be written fails the run without leaving a file.
mkfifo "$tmp/fifo"
expect_code 2 "script from a FIFO" timeout 20 "$SNEK" --headless --content "$CONTENT" \
  --scene lifecycle --frames 1 --input "$tmp/fifo"
grep -q "not a regular file" "$tmp/err" || { echo "FAIL: FIFO script not refused"; fail=1; }
expect_code 1 "dump onto a FIFO" timeout 20 "$SNEK" --headless --content "$CONTENT" \
  --scene lifecycle --frames 1 --dump "$tmp/fifo"
[[ -p "$tmp/fifo" ]] || { echo "FAIL: the FIFO was replaced by the dump"; fail=1; }
expect_code 1 "dump into a missing folder" "$SNEK" --headless --content "$CONTENT" \
  --scene lifecycle --frames 1 --dump "$tmp/none/d.json"
grep -q "cannot write the dump" "$tmp/err" || { echo "FAIL: dump failure not said"; fail=1; }
printf '0 dump %s\n' "$tmp/none/mid.json" >"$tmp/dump.txt"
expect_code 1 "scripted dump into a missing folder" "$SNEK" --headless --content "$CONTENT" \
  --scene lifecycle --frames 2 --input "$tmp/dump.txt"
ls "$tmp" | grep -q "json" && { echo "FAIL: a failed dump left a file"; ls "$tmp"; fail=1; }
expect_code 2 "screenshot onto a FIFO" timeout 20 "$SNEK" --headless --content "$CONTENT" \
  --scene lifecycle --frames 1 --screenshot "$tmp/fifo"
[[ -p "$tmp/fifo" ]] || { echo "FAIL: the FIFO was replaced by the screenshot"; fail=1; }

# The settings file: a FIFO in its place neither hangs the start nor is replaced, and a
# save that fails fails the run.
mkdir -p "$tmp/own/scenes" "$tmp/fifodata"
printf '{"objects": [{"name": "Settings", "components": [{"type": "SaveInfo"}]}]}' \
  >"$tmp/own/scenes/settings.json"
mkfifo "$tmp/fifodata/playersketchInfo.dat"
expect_code 1 "settings file is a FIFO" timeout 20 "$SNEK" --headless --content "$tmp/own" \
  --scene settings --frames 1 --data-dir "$tmp/fifodata"
[[ -p "$tmp/fifodata/playersketchInfo.dat" ]] || { echo "FAIL: the settings FIFO was replaced"; fail=1; }
grep -q "cannot save the settings" "$tmp/err" || { echo "FAIL: failed save not said"; fail=1; }
touch "$tmp/plain"
expect_code 1 "settings folder cannot be made" "$SNEK" --headless --content "$tmp/own" \
  --scene settings --frames 1 --data-dir "$tmp/plain/data"
expect_code 0 "settings saved" "$SNEK" --headless --content "$tmp/own" \
  --scene settings --frames 1 --data-dir "$tmp/fresh"
[[ -f "$tmp/fresh/playersketchInfo.dat" ]] || { echo "FAIL: the settings were not saved"; fail=1; }

expect_code 0 "help" "$SNEK" --help
expect_code 0 "version" "$SNEK" --version
grep -q "^snek " "$tmp/out" || { echo "FAIL: version text"; fail=1; }
expect_code 1 "missing scene" "$SNEK" --headless --content "$CONTENT" --scene nowhere --frames 1
grep -q "scenes/nowhere.json" "$tmp/err" || { echo "FAIL: missing scene not named"; fail=1; }

printf '0 bogus thing\n' >"$tmp/bad.txt"
expect_code 2 "bad script" "$SNEK" --headless --content "$CONTENT" --scene lifecycle --frames 1 --input "$tmp/bad.txt"
grep -q "line 1" "$tmp/err" || { echo "FAIL: bad script line not named"; fail=1; }
printf '0 press nothing-here\n' >"$tmp/ctl.txt"
expect_code 1 "unknown control" "$SNEK" --headless --content "$CONTENT" --scene lifecycle --frames 1 --input "$tmp/ctl.txt"
expect_code 2 "bad set" "$SNEK" --headless --content "$CONTENT" --scene lifecycle --frames 1 --set 'Nope.x=1'

# A run from another working directory finds its content by itself.
printf '1.5 set /Switcher.position 3,4\n1.6 dump %s\n' "$tmp/mid.json" >"$tmp/run.txt"
(cd / && "$SNEK" --headless --scene lifecycle --seconds 3 --input "$tmp/run.txt" \
  --set 'LifecycleProbe.toggleEvery=0.5' --dump "$tmp/end.json") 2>"$tmp/err" ||
  { echo "FAIL: lifecycle run"; cat "$tmp/err"; fail=1; }
python3 - "$tmp/mid.json" "$tmp/end.json" <<'PY' || fail=1
import json, sys
mid, end = (json.load(open(p)) for p in sys.argv[1:])
assert end["scene"] == "lifecycle" and end["frame"] == 180, end["frame"]
paths = [o["path"] for o in end["objects"]]
assert paths == ["/Switcher", "/Blinker"], paths  # /Doomed went at 2.5 s
sw = end["objects"][0]
assert sw["position"][:2] == [3, 4], sw["position"]
probe = sw["components"][0]
assert probe["type"] == "LifecycleProbe" and probe["toggleEvery"] == 0.5
assert probe["steps"] == 5, probe["steps"]  # started at frame 1, every 0.5 s
assert [o["path"] for o in mid["objects"]] == ["/Switcher", "/Blinker", "/Doomed"]
PY
# A whole catch, from the first bite to the meal, through the named controls only.
DIR=$(cd "$(dirname "$0")" && pwd)
"$SNEK" --headless --content "$CONTENT" --scene meadow --seed 1 --seconds 9 \
  --input "$DIR/catch_mouse.txt" --data-dir "$tmp/data" --dump "$tmp/catch.json" 2>"$tmp/err" ||
  { echo "FAIL: catch run"; cat "$tmp/err"; fail=1; }
python3 - "$tmp/catch.json" <<'PY' || fail=1
import json, sys
d = json.load(open(sys.argv[1]))
run = next(o for o in d["objects"] if o["path"] == "/Run")["components"][0]
assert run["mouse"] == 1, run["mouse"]
assert run["Daystuff"][0] == 5, run["Daystuff"][:3]
head = next(o for o in d["objects"] if o["path"] == "/Player/Snake/Head")["components"][0]
assert not head["biting"]
PY
# The scene flow headless: the title's start leads into the tutorial on a first start; the
# pause menu's quit ends the run early and the settings holder writes its file.
printf '1 press start\n' >"$tmp/start.txt"
"$SNEK" --headless --content "$CONTENT" --scene title --seconds 2 --input "$tmp/start.txt" \
  --data-dir "$tmp/flow" --dump "$tmp/start.json" 2>"$tmp/err" || { echo "FAIL: title run"; cat "$tmp/err"; fail=1; }
printf '1 press pause\n1.5 press quit\n' >"$tmp/quit.txt"
"$SNEK" --headless --content "$CONTENT" --scene tutorial --seconds 20 --input "$tmp/quit.txt" \
  --data-dir "$tmp/flow" --dump "$tmp/quit.json" 2>"$tmp/err" || { echo "FAIL: quit run"; cat "$tmp/err"; fail=1; }
[[ -f "$tmp/flow/playersketchInfo.dat" ]] || { echo "FAIL: no settings file after quitting"; fail=1; }
python3 - "$tmp/start.json" "$tmp/quit.json" <<'PY' || fail=1
import json, sys
start, quit = (json.load(open(p)) for p in sys.argv[1:])
assert start["scene"] == "tutorial", start["scene"]
assert quit["frame"] < 120, quit["frame"]  # ended by the quit button, not after 20 s
PY
exit $fail
