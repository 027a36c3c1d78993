#!/usr/bin/env bash
# benches.sh -- Google Benchmark programs pinned to one processor, with repetitions: min / median /
# max of each benchmark's time per iteration, for one program or several side by side (say, the
# same bench built before and after a change), the programs taking turns so that all of them see
# the same load. The load average is printed before and after.
# Usage: tools/perf/benches.sh [--core N] [--reps N] [--filter REGEX] PROGRAM...
#   e.g. tools/perf/benches.sh build/release/bench/frame_bench
#        tools/perf/benches.sh --filter 'BM_Frame$|BM_Memset' old/bench/frame_bench build/release/bench/frame_bench
set -euo pipefail
core=2 reps=5 filter=.
while [ $# -gt 0 ]; do
  case $1 in
    --core) core=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --filter) filter=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--core N] [--reps N] [--filter REGEX] PROGRAM..." >&2; exit 2; }
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$core" "$reps" "$filter" "$@" <<'PY'
import json, statistics, subprocess, sys
core, reps, flt, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
times = {p: {} for p in programs}  # program -> benchmark -> [ns per iteration]
for _ in range(reps):  # one repetition of every program in turn
    for p in programs:
        out = subprocess.run(["taskset", "-c", core, p, "--benchmark_format=json",
                              "--benchmark_filter=" + flt], capture_output=True, text=True, check=True).stdout
        for b in json.loads(out)["benchmarks"]:
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            times[p].setdefault(b["name"], []).append(b["real_time"] * scale)
def fmt(v):
    return f"{v:,.0f}"
for p in programs:
    print(f"\n{p}  ({reps} repetitions on processor {core}, ns per iteration: min / median / max)")
    for name, ts in times[p].items():
        print(f"  {name:32} {fmt(min(ts)):>10} / {fmt(statistics.median(ts)):>10} / {fmt(max(ts)):>10}")
    t = times[p]
    if "BM_Frame" in t and "BM_Memset" in t:
        ratios = sorted(f / m for f, m in zip(t["BM_Frame"], t["BM_Memset"]))
        print(f"  BM_Frame / BM_Memset, repetition by repetition: {ratios[0]:.2f} / "
              f"{statistics.median(ratios):.2f} / {ratios[-1]:.2f}")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
