#!/usr/bin/env bash
# A short fuzz run on the kept corpus: run.sh TARGET CORPUS SECONDS
# New inputs go to a scratch folder, so the kept corpus changes only by hand (merge with
# TARGET -merge=1 CORPUS NEW). Fails on any finding.
set -euo pipefail
target="$1" corpus="$2" secs="$3"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$target" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$scratch" "$corpus"
