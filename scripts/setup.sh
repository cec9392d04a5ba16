#!/usr/bin/env bash
# Installs the Debian packages ledge builds and tests with (Debian 12). Safe to run again.
#   scripts/setup.sh         the native build, the desktop window and its test under Xvfb
#   scripts/setup.sh --web   also the browser build (emscripten, brotli) and its test (chromium)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev zlib1g-dev libzstd-dev
  libstb-dev libgif-dev libcli11-dev
  # the desktop window (ledge-play) and its test: xvfb-run needs xauth; Mesa renders under Xvfb
  libsdl2-dev libimgui-dev xvfb xauth libgl1-mesa-dri libegl-mesa0
)
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium brotli)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
