#!/usr/bin/env bash
# Runs Tiled's command-line tools without a display:
#   scripts/tiled-headless.sh tiled --export-map json /abs/map.tmx /abs/out.tmj
#   scripts/tiled-headless.sh tmxrasterizer --scale 1 /abs/map.tmx /abs/out.png
# Qt needs the offscreen platform, and Tiled writes its settings under HOME and wants a private
# XDG_RUNTIME_DIR, so each call gets throwaway ones (removed afterwards). Pass absolute map paths:
# Tiled resolves relative references against the working folder otherwise.
# TILED_TIMEOUT (seconds, default 120) stops a tool that hangs.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 tiled|tmxrasterizer [arguments...]" >&2
    exit 2
fi
tool=$1
shift
case "$tool" in
    tiled | tmxrasterizer) ;;
    *)
        echo "$0: unknown tool '$tool' (tiled or tmxrasterizer)" >&2
        exit 2
        ;;
esac
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$0: '$tool' is not installed (Debian: apt-get install tiled)" >&2
    exit 127
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tiled-headless.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

export QT_QPA_PLATFORM=offscreen
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache"

# Not exec: the trap must remove the scratch folder after the tool ends.
status=0
if command -v timeout >/dev/null 2>&1; then
    timeout "${TILED_TIMEOUT:-120}" "$tool" "$@" || status=$?
else
    "$tool" "$@" || status=$?
fi
exit "$status"
