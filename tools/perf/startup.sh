#!/usr/bin/env bash
# startup.sh -- time from the start of the process to the first text screen waiting for a key:
# headless (an empty replay ends the run at that first wait, exit 4) and in a window under Xvfb
# (a Ctrl-Break waiting at frame 0 ends it there, exit 255). Whole-process wall time, N runs.
# Usage: tools/perf/startup.sh [BUILD-DIR [RUNS]]   (defaults: build/release, 30)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
runs=${2:-30}
work=$(mktemp -d)
source tests/support/xserver.bash
cleanup() { stop_xserver; rm -rf "$work"; }
trap cleanup EXIT
: > "$work/empty.rec"
echo "0 ctrl-break" > "$work/break.rec"
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
  start_xserver
fi
cd "$build"
python3 - "$runs" "$work" <<'PY'
import os, statistics, subprocess, sys, time
runs, work = int(sys.argv[1]), sys.argv[2]
def measure(name, argv, want, env=None):
    times = []
    for i in range(runs + 1):
        t = time.monotonic()
        rc = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=env).returncode
        dt = (time.monotonic() - t) * 1000
        if rc != want:
            sys.exit(f"{name}: exit {rc}, want {want}")
        if i > 0:  # the first run warms the caches
            times.append(dt)
    times.sort()
    print(f"{name}: median {statistics.median(times):.1f} ms, min {times[0]:.1f} ms, "
          f"max {times[-1]:.1f} ms over {runs} runs")
measure("headless, to the text title's wait", ["./koralimbus", "--headless", "--replay", f"{work}/empty.rec"], 4)
if os.environ.get("DISPLAY"):
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    measure("window, to the text title's wait", ["./koralimbus", "--replay", f"{work}/break.rec"], 255, env)
PY
