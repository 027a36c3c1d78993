#!/usr/bin/env bash
# startup.sh -- time from the start of the process to the first text screen: headless, to the text
# title's wait for its key (an empty replay ends the run there, exit 4); in a window under Xvfb,
# to the first picture the window shows (the text title, as the window host logs it:
# KORALIMBUS_PICTURE_LOG), and, for comparison, to the first console write (a Ctrl-Break waiting
# at frame 0 ends the run there, exit 255, before any picture is shown). Each figure is the time
# from just before the process is started, min / median / max over RUNS runs (one more run
# first warms the caches).
# Usage: tools/perf/startup.sh [BUILD-DIR [RUNS]]   (defaults: build/release, 20)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
runs=${2:-20}
work=$(mktemp -d)
source tests/support/xserver.bash
cleanup() { stop_xserver; rm -rf "$work"; }
trap cleanup EXIT
: > "$work/empty.rec"
echo "0 ctrl-break" > "$work/break.rec"
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
  start_xserver
fi
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); commit $(git rev-parse --short HEAD)"
cd "$build"
python3 - "$runs" "$work" <<'PY'
import os, statistics, subprocess, sys, time
runs, work = int(sys.argv[1]), sys.argv[2]
def report(name, times):
    print(f"{name}: min {min(times):.1f} / median {statistics.median(times):.1f} / max {max(times):.1f} ms "
          f"over {len(times)} runs")
def measure(name, argv, want, env=None):
    times = []
    for i in range(runs + 1):
        t = time.monotonic()
        rc = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env).returncode
        dt = (time.monotonic() - t) * 1000
        if rc != want:
            sys.exit(f"{name}: exit {rc}, want {want}")
        if i > 0:
            times.append(dt)
    report(name, times)
def first_picture(name, env):
    times = []
    for i in range(runs + 1):
        log = f"{work}/pictures.{i}"
        t = time.monotonic()
        p = subprocess.Popen(["./koralimbus"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env=dict(env, KORALIMBUS_PICTURE_LOG=log))
        line = ""
        while not line:
            if p.poll() is not None:
                sys.exit(f"{name}: the program ended (exit {p.returncode}) before showing a picture")
            try:
                with open(log) as f:
                    line = f.readline()
            except OSError:
                pass
            if not line.endswith("\n"):
                line = ""
                time.sleep(0.0002)
        p.terminate()
        p.wait()
        if i > 0:
            times.append((float(line.split()[0]) - t) * 1000)
    report(name, times)
measure("headless, to the text title's wait", ["./koralimbus", "--headless", "--replay", f"{work}/empty.rec"], 4)
if os.environ.get("DISPLAY"):
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    first_picture("window, to the first picture shown (the text title)", env)
    measure("window, to the first console write (no picture shown yet)",
            ["./koralimbus", "--replay", f"{work}/break.rec"], 255, env)
PY
