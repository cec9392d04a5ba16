#!/usr/bin/env bash
# Builds the browser version and writes the folder that is served: build/web (or the folder given)
# holds only the page (index.html, with ledge-page.css, ledge-page.js and ledge.js inside it),
# ledge.wasm, the manifest, the icons and the service worker, each text and wasm file also Brotli-
# and gzip-compressed beside it (NAME.br, NAME.gz). The build tree is build/web-tree (LEDGE_WEB_TREE sets another).
# Needs Debian's emscripten, brotli and gzip (scripts/setup.sh --web). Serve the folder with any
# static file server, for example: python3 -m http.server -d build/web 8000
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/web}"
tree="${LEDGE_WEB_TREE:-$root/build/web-tree}"

for tool in emcmake brotli gzip node; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web/build.sh: $tool is not installed (scripts/setup.sh --web)" >&2
    exit 1
  fi
done
# The served folder is replaced whole: refuse a folder that is not one of ours (a served folder, or
# the build tree that build/web used to be), rather than delete someone's files.
if [ -e "$out" ] && [ ! -e "$out/ledge.wasm" ] && [ -n "$(ls -A "$out" 2>/dev/null)" ]; then
  echo "web/build.sh: $out exists and is not a folder this script wrote; give another one" >&2
  exit 1
fi
# Debian's em++ runs its JavaScript tools with node; they need Debian's acorn, which a node that
# did not come from Debian does not find on its own.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
emcmake cmake -S "$root/web" -B "$tree" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tree" -j "${LEDGE_JOBS:-$(nproc)}"

page="$root/web/page"
site="$(mktemp -d "${out%/}.new.XXXXXX")"
trap 'rm -rf "$site"' EXIT
cp "$page/index.html" "$page/ledge-page.css" "$page/manifest.webmanifest" "$tree/ledge.js" "$tree/ledge.wasm" "$site/"
wasm_bytes=$(stat -c %s "$site/ledge.wasm")
sed "s/@LEDGE_WASM_BYTES@/$wasm_bytes/" "$page/ledge-page.js" >"$site/ledge-page.js"
node "$page/icons.mjs" "$site"
# The page's stylesheet and scripts (ledge.js too) go into index.html: one request less each.
node "$page/inline.mjs" "$site" >/dev/null

# The service worker caches every other file under a name made from their contents.
files=(index.html ledge.wasm manifest.webmanifest icon-180.png icon-192.png icon-512.png icon-maskable-512.png)
build=$(cd "$site" && sha256sum "${files[@]}" | sha256sum | cut -c1-16)
list="[\"./\""
for f in "${files[@]}"; do list+=", \"$f\""; done
list+="]"
sed -e "s/@LEDGE_BUILD@/$build/" -e "s|@LEDGE_FILES@|$list|" "$page/sw.js" >"$site/sw.js"

# Compressed forms beside each file; PNG is compressed already.
for f in "$site"/*; do
  case "$f" in *.png) continue ;; esac
  brotli --best --keep --force --output="$f.br" "$f"
  gzip --best --keep --force --no-name "$f"
done
chmod 644 "$site"/*

rm -rf "$out"
mv "$site" "$out"
trap - EXIT
chmod 755 "$out"

size() { stat -c %s "$out/$1"; }
echo "web/build.sh: $out (build $build): ledge.wasm $(size ledge.wasm) bytes ($(size ledge.wasm.br) Brotli," \
  "$(size ledge.wasm.gz) gzip), index.html $(size index.html) bytes ($(size index.html.br) Brotli)"
