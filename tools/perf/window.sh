#!/usr/bin/env bash
# window.sh -- the game in a real window under a private Xvfb (unless DISPLAY is set): the period
# between frames and the CPU used while playing, from the per-frame trace as it arrives, for one
# build or several taking turns, RUNS times each; min / median / max over the runs.
# Usage: tools/perf/window.sh [--runs N] [--cores G,X,R] [BUILD-DIR [FRAMES [OPTION...]]]
#   defaults: 5 runs, build/release, 1050 frames. OPTIONs go to the program (--scale 1,
#   --fullscreen, --vsync). BUILD-DIR may be several folders joined by commas, measured in turns.
#   --cores: the game, the X server and the trace's reader each pinned to a processor of its own
#   (default 2,4,6), so that they do not take turns on one and the figures move less.
# What it includes: frames 50 to FRAMES of a level in play (the recording takes the submarine to
# the sea bed, where nothing reaches it, and fires now and then); the period from one trace line's
# arrival to the next (the 10 ms wait, the frame's own work, the trace line down the pipe, the
# reader's wake-up); the period between the ends of the game's own waits, as the window host logs
# them (KORALIMBUS_WAIT_LOG: the frame's clock itself); the game's CPU (all its threads, the speaker's included: SDL_AUDIODRIVER=dummy unless set) and,
# with a private server, the X server's.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=5 cores=2,4,6
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    *) break ;;
  esac
done
IFS=, read -r core_game core_x core_reader <<< "$cores"
builds=${1:-build/release}
frames=${2:-1050}
shift $(( $# > 2 ? 2 : $# ))
work=$(mktemp -d)
source tests/support/xserver.bash
cleanup() { stop_xserver; rm -rf "$work"; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xserver
  taskset -pc "$core_x" "$xserver_pid" > /dev/null
fi
# Down to the sea bed, where nothing reaches the submarine, then a torpedo now and then.
{ echo "0 enter space"; echo "1 down"; for f in $(seq 100 100 "$frames"); do echo "$f space"; done; } > "$work/keys.rec"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); commit $(git rev-parse --short HEAD); options: ${*:-none}"
IFS=, read -r -a dirs <<< "$builds"
for run in $(seq "$runs"); do
  for dir in "${dirs[@]}"; do
    build=$(realpath "$dir")
    fifo="$work/trace"
    rm -f "$fifo"
    mkfifo "$fifo"
    rm -f "$work/waits"
    (cd "$build" && SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} KORALIMBUS_WAIT_LOG="$work/waits" exec taskset -c "$core_game" ./koralimbus \
      --replay "$work/keys.rec" --frames "$frames" --trace "$fifo" "$@" 2> "$work/err") &
    pid=$!
    taskset -c "$core_reader" python3 tools/perf/frame_period.py 50 "$pid${xserver_pid:+,$xserver_pid}" < "$fifo" \
      > "$work/out"
    wait "$pid" || true
    # Builds from before the wait log have none: their figures are the trace's alone.
    if [ -s "$work/waits" ]; then
      python3 tools/perf/frame_period.py --waits "$work/waits" $((frames - 50)) >> "$work/out"
    fi
    grep -v 'stopped after' "$work/err" >&2 || true
    echo "$dir run $run: $(paste -sd' ' "$work/out")"
    cat "$work/out" >> "$work/all.$(echo "$dir" | tr / _)"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for dir in "${dirs[@]}"; do
  python3 - "$work/all.$(echo "$dir" | tr / _)" "$dir" <<'PY'
import re, statistics, sys
text = open(sys.argv[1]).read()
def col(pattern):
    return [float(v) for v in re.findall(pattern, text)]
rows = [("median", col(r"period median ([\d.]+)")), ("p99", col(r"p99 ([\d.]+)")),
        ("max", col(r"max ([\d.]+) ms")), ("cpu %", col(r"^cpu ([\d.]+)%", )),
        ("X server cpu %", col(r"cpu \d+ ([\d.]+)%")),
        ("wait-end median", col(r"wait ends: median ([\d.]+)")), ("wait-end p99", col(r"99th ([\d.]+)"))]
rows[3] = ("cpu %", [float(v) for v in re.findall(r"(?m)^cpu ([\d.]+)%", text)])
print(f"{sys.argv[2]}: min / median / max over {len(rows[0][1])} runs")
for name, v in rows:
    if v:
        print(f"  {name:15} {min(v):.3f} / {statistics.median(v):.3f} / {max(v):.3f}")
PY
done
