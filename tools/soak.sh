#!/usr/bin/env bash
# Soaks the game: N frames of whole games with random keys from SEED, every rule checked between
# frames, split over JOBS processes (seeds SEED, SEED+1, ...). Prints the totals; exit 1 on any fault.
# Usage: tools/soak.sh [N [SEED [JOBS]]]   (defaults: 10000000 frames, seed 1, one job per processor)
# The build directory is $KORALIMBUS_BUILD (default build/release); the soak program is built there.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-10000000}
seed=${2:-1}
jobs=${3:-$(nproc)}
build=${KORALIMBUS_BUILD:-build/release}
[[ "$frames" =~ ^[0-9]+$ && "$seed" =~ ^[0-9]+$ && "$jobs" =~ ^[1-9][0-9]*$ ]] ||
  { echo "usage: tools/soak.sh [N [SEED [JOBS]]]" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
log=$(cmake --build "$build" --target koralimbus_soak 2>&1) || { echo "$log" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
share=$(( (frames + jobs - 1) / jobs ))
start=$(date +%s.%N)
pids=()
for ((j = 0; j < jobs; j++)); do
  "$build/tools/soak/koralimbus_soak" "$share" $((seed + j)) >"$out/$j.txt" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
end=$(date +%s.%N)

python3 - "$out" "$jobs" "$start" "$end" <<'PY'
import collections, pathlib, sys
out, jobs, start, end = pathlib.Path(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
total = collections.Counter()
maps = collections.defaultdict(collections.Counter)
longest, faults = 0, []
for f in sorted(out.glob("*.txt")):
    for line in f.read_text().splitlines():
        if line.startswith("  "):
            faults.append(line.strip()); continue
        for key in ("frames", "keys", "sinkings", "rescues", "violations"):
            if line.startswith(key + " ") and line.split()[1].isdigit():
                total[key] += int(line.split()[1])
        if line.startswith("games "):
            total["games"] += int(line.split()[1]); total["cut"] += int(line.split()[2][1:])
        if line.startswith("longest game "):
            longest = max(longest, int(line.split()[2]))
        for key in ("exit codes", "highest level reached", "endings"):
            if line.startswith(key):
                for item in line[len(key):].split():
                    k, n = item.rsplit(":", 1); maps[key][k] += int(n)
        if line.startswith("koralimbus_soak") or "ERROR" in line or "runtime error" in line:
            faults.append(line)
seconds = end - start
fmt = lambda c: " ".join(f"{k}:{c[k]}" for k in sorted(c, key=lambda s: (len(s), s)))
print(f"frames {total['frames']}\ngames {total['games']} ({total['cut']} cut short by the frame budget)")
print(f"exit codes {fmt(maps['exit codes'])}\nendings {fmt(maps['endings'])}")
print(f"highest level reached {fmt(maps['highest level reached'])}")
print(f"longest game {longest} frames\nkeys {total['keys']}\nsinkings {total['sinkings']}\nrescues {total['rescues']}")
print(f"violations {total['violations']}")
for line in faults[:20]: print("  " + line)
print(f"jobs {jobs}\nseconds {seconds:.1f}\nframes per second {total['frames'] / seconds:.0f} in all")
PY
exit $status
