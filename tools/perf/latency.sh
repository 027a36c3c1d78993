#!/usr/bin/env bash
# latency.sh -- key to picture in the game's window under a private Xvfb (unless DISPLAY is set),
# or with --tone key to tone in its sound stream: RUNS runs of PRESSES presses for each set of
# options, the sets taking turns; each run's p50 / p90 / p99 and the split into its parts, then
# min / median / max over the runs.
# Usage: tools/perf/latency.sh [--runs N] [--presses N] [--cores G,X,R] [--seed S] [--tone]
#          [BUILD-DIR [OPTIONS...]]
#   defaults: 5 runs of 200 presses, build/release, no options. Each further argument is one set
#   of the program's options, measured in turns with the others: "--scale 1" "--scale 2".
#   --cores  the game, the X server and the measuring program each pinned to a processor of its
#            own (default 2,4,6).
#   --seed   the first run's seed for the random waits between presses (default 1; run k uses
#            seed + k - 1, the same for every set of options).
#   --tone   Space (Fire) in place of Left and Right, timed to the start of its tone in the sound
#            stream, which SDL's disk audio driver writes into a pipe that the measuring program
#            reads (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE).
#   LATENCY_KEEP=1 in the environment keeps the records and logs, and says where.
# How: the game plays a recording that takes it to level 1 and its submarine down to the sea
# bed, where nothing reaches it, and is then left to the keyboard; latency_window (built beside
# the game, tools/perf/latency_window.cpp) presses Left and Right in turn through XTest, each at
# a random moment against the game's frame, and times each press to the first picture the X
# server holds that shows the submarine turned (XDamage, then XGetImage of the sea bed's rows).
# The split comes from the window host's own logs, on the same clock: the end of each of the
# game's waits (KORALIMBUS_WAIT_LOG; a frame reads its keys right after its wait) and each
# present's end and cost (KORALIMBUS_PICTURE_LOG). A level lasts about ten seconds there (the
# parachutists are lost), so a run may take more than one game. tools/perf/latency_split.py
# does the arithmetic.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=5 presses=200 cores=2,4,6 seed=1 tone=0
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --presses) presses=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --tone) tone=1; shift ;;
    *) break ;;
  esac
done
IFS=, read -r core_game core_x core_tool <<< "$cores"
build=$(realpath "${1:-build/release}")
shift $(( $# > 0 ? 1 : 0 ))
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=("")
tool=$build/tools/perf/latency_window
if [ ! -x "$build/koralimbus" ]; then
  echo "latency.sh: no $build/koralimbus: build the program first" >&2
  exit 1
fi
if [ ! -x "$tool" ]; then
  echo "latency.sh: no $tool: it is built where libx11-dev, libxtst-dev and libxdamage-dev are installed (tools/install-deps.sh --tests)" >&2
  exit 1
fi
work=$(mktemp -d)
source tests/support/xserver.bash
game_pid="" tool_pid=""
cleanup() {
  [ -n "$tool_pid" ] && kill "$tool_pid" 2> /dev/null
  [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null
  stop_xserver
  if [ -n "${LATENCY_KEEP:-}" ]; then echo "the records are kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  if ! start_xserver 2> "$work/x"; then
    echo "latency.sh: $(head -1 "$work/x")" >&2
    exit 1
  fi
  taskset -pc "$core_x" "$xserver_pid" > /dev/null
fi
# Level 1, then down to the sea bed; the keyboard does the rest.
printf '0 enter space\n1 down\n' > "$work/keys.rec"

# One game: up to $1 presses into the files $2.presses, .waits, .pictures (and .samples).
one_game() {
  local want=$1 base=$2 options=$3 audio=(SDL_AUDIODRIVER=dummy) extra=()
  if [ "$tone" = 1 ]; then
    rm -f "$work/stream"
    mkfifo "$work/stream"
    audio=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/stream")
    extra=(--tone "$work/stream" --audio-out "$base.samples")
  fi
  # The measuring program first: it holds the sound pipe open for the game's driver.
  taskset -c "$core_tool" "$tool" --presses "$want" --seed "$run_seed" --out "$base.presses" "${extra[@]}" \
    2> "$base.tool" &
  tool_pid=$!
  rm -f "$base.waits" "$base.pictures"
  # shellcheck disable=SC2086  # a set of options is words
  (cd "$build" && exec env "${audio[@]}" KORALIMBUS_WAIT_LOG="$base.waits" KORALIMBUS_PICTURE_LOG="$base.pictures" \
    taskset -c "$core_game" ./koralimbus --config "$work/settings.ini" --replay "$work/keys.rec" $options \
    > /dev/null 2> "$base.err") &
  game_pid=$!
  local rc=0
  wait "$tool_pid" || rc=$?
  tool_pid=""
  # Esc or the loss screen's Return ends the game; it writes its wait log as it closes.
  for _ in $(seq 100); do kill -0 "$game_pid" 2> /dev/null || break; sleep 0.1; done
  kill "$game_pid" 2> /dev/null || true
  wait "$game_pid" 2> /dev/null || true
  game_pid=""
  if [ "$rc" -ne 0 ]; then
    echo "latency.sh: $(tail -1 "$base.tool")${options:+ (options $options)}; the game said: $(head -1 "$base.err")" >&2
    exit 1
  fi
}

what=$([ "$tone" = 1 ] && echo tone || echo picture)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); commit $(git rev-parse --short HEAD); $runs runs of $presses presses; key to $what"
for run in $(seq "$runs"); do
  run_seed=$((seed + run - 1))
  for i in "${!sets[@]}"; do
    options=${sets[$i]}
    files=() got=0 game=0
    while [ "$got" -lt "$presses" ]; do
      game=$((game + 1))
      base="$work/r$run.s$i.g$game"
      one_game $((presses - got)) "$base" "$options"
      if [ "$tone" = 1 ]; then
        files+=("$base.presses" "$base.waits" "$base.samples")
      else
        files+=("$base.presses" "$base.waits" "$base.pictures")
      fi
      got=$((got + $(grep -c '^press .* \(shown\|sent\)$' "$base.presses" || true)))
      [ "$game" -lt 10 ] || { echo "latency.sh: ten games gave only $got presses" >&2; exit 1; }
    done
    python3 tools/perf/latency_split.py "$what" "${files[@]}" > "$work/run.json"
    cat "$work/run.json" >> "$work/all.$i"
    python3 - "$work/run.json" "${options:-no options}" "$run" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
t = r["total"]
parts = ", ".join(f"{k} p50 {r[k]['p50']:.2f}" for k in ("to_frame", "frame_to_present", "present", "frame_to_tone") if r.get(k))
print(f"{sys.argv[2]}, run {sys.argv[3]}: {t['n']} presses, p50 {t['p50']:.2f} p90 {t['p90']:.2f} p99 {t['p99']:.2f} "
      f"(min {t['min']:.2f}, max {t['max']:.2f}) ms; {parts}; {r['presses']}")
PY
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!sets[@]}"; do
  python3 tools/perf/latency_split.py summary "${sets[$i]:-no options}" "$work/all.$i"
done
