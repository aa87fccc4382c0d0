#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing. With --web, also
# what the browser build and its test need: emscripten (with node's acorn module, which
# its tools load) and chromium.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbox2d-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libxml2-dev
  libjemalloc-dev
  fonts-dejavu-core
  xvfb xauth time
  python3
  clang libclang-rt-14-dev
)
if [[ " $* " == *" --web "* ]]; then
  PACKAGES+=(emscripten node-acorn chromium)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    SUDO=()
  elif command -v sudo >/dev/null; then
    SUDO=(sudo)
  else
    echo "missing packages (${missing[*]}) and neither root nor sudo to install them" >&2
    exit 1
  fi
  apt=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600
       -o Acquire::Retries=3)
  # A fresh machine may be refreshing its package lists at boot: the lists' lock is not
  # covered by the lock timeout, so the update is tried again a few times.
  for try in 1 2 3 4 5; do
    if "${apt[@]}" update -qq; then break; fi
    if ((try == 5)); then echo "apt-get update failed five times" >&2; exit 1; fi
    sleep 30
  done
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
