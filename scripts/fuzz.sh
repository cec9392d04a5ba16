#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for N seconds, one after the other, on a corpus kept in
# build/fuzz/corpus/<target> (seeded from the repository's maps and scripts, growing run by run).
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [TARGET...]     defaults: 60 s, 1 job, every target
#
# TARGET is a short name (map, level, animation, input_script). With --jobs J each target runs in
# libFuzzer's fork mode with J workers. Findings go to build/fuzz/artifacts/<target>/; the script
# exits 1 when any target found one. Needs clang and libclang-rt-14-dev (Debian 12).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=60
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEDGE_FUZZ=ON \
    -DLEDGE_BUILD_TESTS=OFF -DLEDGE_BUILD_BENCH=OFF -DLEDGE_BUILD_APPS=OFF >/dev/null
fi
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n "s/^[[:space:]]*ledge_add_fuzzer(ledge_fuzz_\([a-z_]*\) .*/\1/p" fuzz/CMakeLists.txt)
fi
cmake --build "$build" --target "${targets[@]/#/ledge_fuzz_}"
python3 fuzz/make_seeds.py "$build/seeds" >/dev/null

# Longest input per target: maps come with their tilesets, scripts are short lines.
max_len() {
  case $1 in
    map|level) echo 65536 ;;
    animation) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

found=0
summary=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts" "$build/seeds/$t"
  log="$build/fuzz-$t.log"
  args=(-max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048
        -malloc_limit_mb=512 -artifact_prefix="$artifacts/" -print_final_stats=1)
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="fuzz/dict/$t.dict")
  [ "$jobs" -gt 1 ] && args+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  echo "== $t: $seconds s"
  stamp="$build/.fuzz-$t.start"
  touch "$stamp"
  status=0
  "$build/fuzz/ledge_fuzz_$t" "${args[@]}" "$corpus" "$build/seeds/$t" >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  crashes=$(find "$artifacts" -type f -newer "$stamp" | wc -l)
  summary+=("$(printf '%-14s %12s execs  cov %6s  corpus %6s  findings %s' "$t" "${execs:-?}" "${cov:-?}" \
    "$(find "$corpus" -type f | wc -l)" "$crashes")")
  if [ $status -ne 0 ] || [ "$crashes" -gt 0 ]; then
    found=1
    grep -m 5 -E 'ERROR|SUMMARY|model broken|does not parse|reads back' "$log" || true
    echo "   log: $log   findings: $artifacts"
  fi
done
echo
printf '%s\n' "${summary[@]}"
exit $found
