#!/usr/bin/env bash
# window.sh -- the game in a real window (under a private Xvfb unless DISPLAY is set): CPU used
# while playing and the period between frames, from the per-frame trace as it arrives.
# Usage: tools/perf/window.sh [BUILD-DIR [FRAMES [OPTION...]]]   (defaults: build/release, 1050)
#   OPTIONs go to the program (e.g. --scale 1).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
frames=${2:-1050}
shift $(( $# > 2 ? 2 : $# ))
work=$(mktemp -d)
source tests/support/xserver.bash
cleanup() { stop_xserver; rm -rf "$work"; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xserver
fi
# Down to the sea bed, where nothing reaches the submarine, then a torpedo now and then.
{ echo "0 enter space"; echo "1 down"; for f in $(seq 100 100 "$frames"); do echo "$f space"; done; } > "$work/keys.rec"
cd "$build"
fifo="$work/trace"
mkfifo "$fifo"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ./koralimbus --replay "$work/keys.rec" --frames "$frames" \
  --trace "$fifo" "$@" 2> "$work/err" &
pid=$!
python3 "$OLDPWD/tools/perf/frame_period.py" 50 "$pid" < "$fifo"
wait "$pid" || true
grep -v 'stopped after' "$work/err" || true
