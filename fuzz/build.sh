#!/usr/bin/env bash
# Builds the fuzz targets with clang++ in their own folder: build.sh FOLDER [CLANGXX]
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"
cxx="${2:-clang++}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DSNEK_FUZZ=ON -DSNEK_TESTS=OFF -DSNEK_BENCH=OFF -DSNEK_WINDOW=OFF "${launcher[@]}" >/dev/null
cmake --build "$out" --target settings_fuzz scene_fuzz -j "${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
