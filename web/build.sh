#!/usr/bin/env bash
# Builds the browser version into build/web (or the folder given): ledge.js, ledge.wasm and the page.
# Needs Debian's emscripten (apt-get install -y emscripten). Serve the folder with any static file
# server, for example: python3 -m http.server -d build/web 8000
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/web}"

if ! command -v emcmake >/dev/null 2>&1; then
  echo "web/build.sh: emscripten is not installed (apt-get install -y emscripten)" >&2
  exit 1
fi
# Debian's em++ runs its JavaScript tools with node; they need Debian's acorn, which a node that
# did not come from Debian does not find on its own.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
emcmake cmake -S "$root/web" -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j "${LEDGE_JOBS:-$(nproc)}"
wasm=$(stat -c %s "$out/ledge.wasm")
js=$(stat -c %s "$out/ledge.js")
echo "web/build.sh: $out/ledge.wasm $wasm bytes, ledge.js $js bytes"
