#!/usr/bin/env python3
# frame_period.py -- reads a --trace stream on stdin, one line per frame as it is played, and
# reports the period between frames (median, 99th percentile) from each line's arrival time.
# Usage: koralimbus --trace - ... | tools/perf/frame_period.py [SKIP] [PID[,PID...]]
#   SKIP frames at the start are left out (default 50); with PIDs, the CPU time each process used
#   over the measured frames is reported too (utime + stime from /proc/PID/stat), the first as
#   "cpu", the others (the X server) as "cpu PID".
# Or: tools/perf/frame_period.py --waits FILE COUNT -- the period between the last COUNT ends of
#   the game's waits as the window host logged them (KORALIMBUS_WAIT_LOG): the frame's own clock,
#   without the trace's way to its reader and the reader's wake-up.
import os, statistics, sys, time

def percentile99(sorted_values):
    return sorted_values[min(len(sorted_values) - 1, int(round(0.99 * (len(sorted_values) - 1))))]

if len(sys.argv) > 1 and sys.argv[1] == "--waits":
    with open(sys.argv[2]) as f:
        ends = [float(line.split()[0]) for line in f if line.strip()][-int(sys.argv[3]) - 1:]
    if len(ends) < 3:
        sys.exit("frame_period: too few waits in the log")
    waits = sorted((b - a) * 1000 for a, b in zip(ends, ends[1:]))
    print(f"wait ends: median {statistics.median(waits):.3f} ms, 99th {percentile99(waits):.3f} ms, "
          f"longest {waits[-1]:.3f} ms over {len(waits)}")
    sys.exit(0)

skip = int(sys.argv[1]) if len(sys.argv) > 1 else 50
pids = sys.argv[2].split(",") if len(sys.argv) > 2 and sys.argv[2] else []
ticks = os.sysconf("SC_CLK_TCK")

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime

stamps, cpu0, cpu1, t0, t1 = [], None, None, None, None
for n, _ in enumerate(sys.stdin.buffer, 1):
    now = time.monotonic()
    if n < skip:
        continue
    stamps.append(now)
    if pids:
        try:
            c = [cpu_seconds(p) for p in pids]
        except OSError:
            continue
        if cpu0 is None:
            cpu0, t0 = c, now
        cpu1, t1 = c, now
if len(stamps) < 3:
    sys.exit("frame_period: too few frames")
periods = sorted((b - a) * 1000 for a, b in zip(stamps, stamps[1:]))
p99 = percentile99(periods)
print(f"frames {len(periods)}")
print(f"period median {statistics.median(periods):.3f} ms, mean {statistics.fmean(periods):.3f} ms, "
      f"p99 {p99:.3f} ms, max {periods[-1]:.3f} ms, min {periods[0]:.3f} ms")
if pids and t1 and t1 > t0:
    for i, p in enumerate(pids):
        name = "cpu" if i == 0 else f"cpu {p}"
        print(f"{name} {100 * (cpu1[i] - cpu0[i]) / (t1 - t0):.1f}% of one core over {t1 - t0:.1f} s")
