#!/usr/bin/env bash
# The desktop window against the headless runner, and its handling of broken and changing maps.
#   window_test.sh matches-runner LEDGE_PLAY LEDGE LEVEL SCRIPT FRAMES
#   window_test.sh bad-level      LEDGE_PLAY
#   window_test.sh reload         LEDGE_PLAY LEVEL
#   window_test.sh doors          LEDGE_PLAY SCRIPT FRAMES
#   window_test.sh outputs        LEDGE_PLAY LEVEL
# Exits 77 (skipped) when xvfb-run is missing.
set -euo pipefail

mode=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

need_xvfb() {
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed (apt-get install -y xvfb xauth): skipped"
    exit 77
  fi
}

# Under X the window goes through libdbus, X11 and Mesa, which keep (or drop with their unloaded
# drivers) memory at exit that LeakSanitizer would blame on us; the game's own leaks are still
# checked by the runs with SDL's dummy driver.
in_window() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" xvfb-run -a -s "-screen 0 1280x720x24" "$@"
}

case "$mode" in
matches-runner)
  play=$1 ledge=$2 level=$3 script=$4 frames=$5
  need_xvfb
  # The window's last frame, read back from the screen at three and at two times the view, and
  # from SDL's software renderer, must be the runner's picture of the same frame, pixel for pixel.
  in_window "$play" "$level" --input "$script" --frames "$frames" --screenshot "$work/x3.png" \
    --record "$work/recorded.txt" >"$work/x3.log"
  in_window "$play" "$level" --input "$script" --frames "$frames" --scale 2 --screenshot "$work/x2.png" >/dev/null
  SDL_VIDEODRIVER=dummy "$play" "$level" --input "$script" --frames "$frames" --screenshot "$work/dummy.png" >/dev/null
  "$ledge" run "$level" --input "$script" --frames "$frames" --at $((frames - 1)) \
    --png "$work/runner.png" --trace "$work/trace.jsonl" >/dev/null
  # What the window recorded replays to the same picture.
  "$ledge" run "$level" --input "$work/recorded.txt" --frames "$frames" --png "$work/replayed.png" >/dev/null
  for shot in x3 x2 dummy replayed; do
    cmp "$work/$shot.png" "$work/runner.png" || { echo "the window ($shot) differs from the runner"; exit 1; }
  done
  # And the same run gives the same trace: FNV-1a 64 of the runner's trace file.
  expected=$(python3 -c '
import sys
h = 0xcbf29ce484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
print("%016x" % h)' "$work/trace.jsonl")
  grep -q "trace hash $expected" "$work/x3.log" || { echo "trace hash differs: $(tail -1 "$work/x3.log") vs $expected"; exit 1; }
  echo "window and runner agree on $frames frames (trace hash $expected)"
  ;;
bad-level)
  play=$1
  # A map that cannot be loaded: its message is shown and the exit status says so.
  printf '<?xml version="1.0"?>\n<map version="1.8" orientation="orthogonal" width="2"' >"$work/broken.tmx"
  status=0
  SDL_VIDEODRIVER=dummy "$play" "$work/broken.tmx" --frames 3 --screenshot "$work/shot.png" 2>"$work/err.log" >/dev/null || status=$?
  [ "$status" -ne 0 ] || { echo "a broken map exited with status 0"; exit 1; }
  grep -q "broken.tmx" "$work/err.log" || { echo "the message does not name the map:"; cat "$work/err.log"; exit 1; }
  [ -s "$work/shot.png" ] || { echo "no picture of the error"; exit 1; }
  status=0
  SDL_VIDEODRIVER=dummy "$play" no-such-level --frames 1 2>"$work/err2.log" >/dev/null || status=$?
  [ "$status" -ne 0 ] && grep -q "no-such-level" "$work/err2.log" || { echo "an unknown level was not reported"; exit 1; }
  echo "broken maps are reported"
  ;;
reload)
  play=$1 level=$2
  # The window watches its map and the files it refers to: a broken save shows the error (the old
  # level keeps running), the fixed file is played again, a touched tileset reloads the level, and
  # quitting while an error shows gives a non-zero status.
  cp -r "$(dirname "$level")/." "$work/"
  map="$work/$(basename "$level")"
  cp "$map" "$work/good"
  SDL_VIDEODRIVER=dummy "$play" "$map" >"$work/out.log" 2>"$work/err.log" &
  pid=$!
  sleep 1.5
  printf 'not a map' >"$map"
  touch -d '+2 seconds' "$map"
  sleep 2.5
  grep -q "changed, reloading" "$work/out.log" || { kill "$pid"; echo "the change was not seen"; cat "$work/out.log"; exit 1; }
  cp "$work/good" "$map"
  touch -d '+4 seconds' "$map"
  sleep 2.5
  [ "$(grep -c '^playing' "$work/out.log")" -ge 2 ] || { kill "$pid"; echo "the fixed map was not reloaded"; cat "$work/out.log" "$work/err.log"; exit 1; }
  # A file the map refers to is watched too.
  touch -d '+5 seconds' "$work/tiles.tsx"
  sleep 2.5
  grep -q "tiles.tsx changed, reloading" "$work/out.log" || { kill "$pid"; echo "the tileset's change was not seen"; cat "$work/out.log"; exit 1; }
  [ "$(grep -c '^playing' "$work/out.log")" -ge 3 ] || { kill "$pid"; echo "the level was not reloaded for its tileset"; cat "$work/out.log" "$work/err.log"; exit 1; }
  printf 'still not a map' >"$map"
  touch -d '+6 seconds' "$map"
  sleep 2.5
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 1 ] || { echo "quitting with an error shown gave status $status"; cat "$work/err.log"; exit 1; }
  echo "reloads follow the file"
  ;;
doors)
  play=$1 script=$2 frames=$3
  # The tour's demo reaches its door: the window goes on with the tour's next level.
  SDL_VIDEODRIVER=dummy "$play" tour --input "$script" --frames "$frames" >"$work/out.log"
  grep -q "Next Level" "$work/out.log" || { echo "the door was not reached"; cat "$work/out.log"; exit 1; }
  grep -q "^playing second" "$work/out.log" || { echo "the next level was not loaded"; cat "$work/out.log"; exit 1; }
  echo "the door leads to the next level"
  ;;
outputs)
  play=$1 level=$2
  # --record and --screenshot never land on a file the session reads: the map, its tileset's
  # picture, the map its door leads to, the input script, or each other. Refused before anything
  # is played; the files stay as they were.
  cp -r "$(dirname "$level")/." "$work/"
  map="$work/$(basename "$level")"
  printf '3 right\n' >"$work/in.txt"
  cp -r "$work" "$work.before"
  trap 'rm -rf "$work" "$work.before"' EXIT
  refused() {
    local want=$1 says=$2
    shift 2
    status=0
    SDL_VIDEODRIVER=dummy "$play" "$@" >/dev/null 2>"$work/err.log" || status=$?
    [ "$status" -eq "$want" ] || { echo "ledge-play $*: status $status, expected $want"; cat "$work/err.log"; exit 1; }
    grep -q -- "$says" "$work/err.log" || { echo "ledge-play $*: the message does not say '$says':"; cat "$work/err.log"; exit 1; }
  }
  refused 1 "--record $map: is an input of this command" "$map" --frames 3 --record "$map"
  refused 1 "--screenshot $work/tiles.png: is an input of this command" "$map" --frames 3 --screenshot "$work/tiles.png"
  refused 1 "--record $work/second.tmx: is an input of this command" "$map" --frames 3 --record "$work/second.tmx"
  refused 1 "--record $work/in.txt: is an input of this command" "$map" --input "$work/in.txt" --record "$work/in.txt"
  refused 1 "--screenshot $work/out: is also the file of --record" "$map" --frames 3 --record "$work/out" --screenshot "$work/out"
  refused 2 "--record: needs a file name" "$map" --frames 3 --record ""
  rm -f "$work/err.log"
  diff -r "$work.before" "$work" || { echo "a refused output changed the level's files"; exit 1; }
  echo "outputs never replace the session's inputs"
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
