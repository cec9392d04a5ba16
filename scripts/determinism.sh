#!/usr/bin/env bash
# The same trace on every build: builds `ledge` with g++ -O2 and with clang -O0 (each in its own
# build folder) and, when the browser build (web/) and emscripten are there, the runner compiled to
# WebAssembly with the browser build's libraries (tests/reliability/web, run under node); plays each
# level's demo script on each with `run --trace`, and compares the trace hashes (FNV-1a 64 over the
# trace bytes, as src/host/TraceHash.h).
#
#   scripts/determinism.sh [LEVEL...]        default: every built-in level
#
# Environment:
#   LEDGE_GCC_BUILD    build folder of the g++ -O2 build   (default: build/reliability)
#   LEDGE_CLANG_BUILD  build folder of the clang -O0 build (default: build/clang)
#   LEDGE_WEB_BUILD    build folder of the WebAssembly runner (default: build/determinism-web)
#   LEDGE_WEB_RUNNER   a node script taking `run LEVEL --trace FILE` (default: the one built there)
#   LEDGE_NO_BUILD=1   use the builds as they are
# Exits 0 when every hash agrees, 1 when one differs, 2 when something could not be built or run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

gcc_dir=${LEDGE_GCC_BUILD:-build/reliability}
clang_dir=${LEDGE_CLANG_BUILD:-build/clang}
web_dir=${LEDGE_WEB_BUILD:-build/determinism-web}
work=$(mktemp -d "${TMPDIR:-/tmp}/ledge-determinism.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "determinism: $*" >&2; exit 2; }

build() { # build DIR CC CXX BUILD_TYPE [extra cmake args]
  local dir=$1 cc=$2 cxx=$3 type=$4
  shift 4
  command -v "$cxx" >/dev/null || fail "$cxx is not installed"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    CC=$cc CXX=$cxx cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
      -DLEDGE_BUILD_TESTS=OFF -DLEDGE_BUILD_BENCH=OFF "$@" >/dev/null || fail "configure of $dir failed"
  fi
  cmake --build "$dir" --target ledge >/dev/null || fail "build of $dir failed (run: cmake --build $dir --target ledge)"
}

# FNV-1a 64 of a file, 16 lowercase hex digits.
fnv1a() {
  python3 - "$1" <<'EOF'
import sys
h = 0xcbf29ce484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
print(f"{h:016x}")
EOF
}

start=$SECONDS
if [ "${LEDGE_NO_BUILD:-0}" != 1 ]; then
  # RelWithDebInfo is -O2 -g; Debug is -O0 -g.
  build "$gcc_dir" gcc g++ RelWithDebInfo
  build "$clang_dir" clang clang++ Debug
  if [ -z "${LEDGE_WEB_RUNNER:-}" ] && [ -f web/CMakeLists.txt ] && command -v emcmake >/dev/null; then
    # Debian's em++ needs Debian's acorn for its JavaScript tools (see web/build.sh).
    export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
    if [ ! -f "$web_dir/CMakeCache.txt" ]; then
      emcmake cmake -S tests/reliability/web -B "$web_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null ||
        fail "configure of $web_dir failed"
    fi
    cmake --build "$web_dir" --target ledge-run >/dev/null || fail "build of $web_dir failed (run: cmake --build $web_dir --target ledge-run)"
  fi
fi
echo "builds ready in $((SECONDS - start)) s"

runners=("g++ -O2:$gcc_dir/apps/cli/ledge" "clang -O0:$clang_dir/apps/cli/ledge")
for r in "${runners[@]}"; do
  [ -x "${r#*:}" ] || fail "no ledge program at ${r#*:}"
done
web=${LEDGE_WEB_RUNNER:-}
[ -z "$web" ] && [ -f "$web_dir/ledge-run.js" ] && web=$web_dir/ledge-run.js
if [ -n "$web" ]; then
  command -v node >/dev/null || fail "node is not installed (needed for $web)"
  runners+=("web (node):node $web")
else
  echo "no web build (web/ and emscripten): comparing the native builds only"
fi

levels=("$@")
if [ ${#levels[@]} -eq 0 ]; then
  # The built-in levels, as `ledge run` names them when asked for one that does not exist.
  names=$({ "${runners[0]#*:}" run -- '?no-such-level?' 2>&1 || true; } | sed -n 's/.*built-in levels: \(.*\))$/\1/p')
  IFS=', ' read -r -a levels <<<"$names"
  [ ${#levels[@]} -gt 0 ] || levels=("")
fi

status=0
for level in "${levels[@]}"; do
  first=""
  for r in "${runners[@]}"; do
    name=${r%%:*}
    cmd=${r#*:}
    tag="${level:-default}-$name"
    trace="$work/trace-${tag//[^a-zA-Z0-9]/_}.jsonl"
    t0=$SECONDS
    # shellcheck disable=SC2086 # the web runner is "node FILE"
    $cmd run ${level:+"$level"} --trace "$trace" >"$work/out.txt" 2>&1 || { cat "$work/out.txt" >&2; fail "$name: ledge run ${level} failed"; }
    hash=$(fnv1a "$trace")
    frames=$(wc -l <"$trace")
    printf '%-12s %-14s %s  %6d frames  %3d s\n' "${level:-default}" "$name" "$hash" "$frames" $((SECONDS - t0))
    if [ -z "$first" ]; then
      first=$hash
      reference=$trace
    elif [ "$hash" != "$first" ]; then
      status=1
      line=$(cmp "$reference" "$trace" 2>/dev/null | sed -n 's/.* line \([0-9]*\)$/\1/p')
      echo "  differs from ${runners[0]%%:*}: first different line ${line:-?} (frame $(( ${line:-1} - 1 )))"
    fi
  done
done
[ $status -eq 0 ] && echo "all traces agree ($((SECONDS - start)) s)" || echo "TRACES DIFFER"
exit $status
