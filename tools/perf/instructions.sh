#!/usr/bin/env bash
# instructions.sh -- instructions of one whole headless game under callgrind: a count that does not
# move with the load of the machine, for comparing before and after a change. Callgrind counts
# each byte of a large memset or memcpy done with `rep stos` / `rep movs` as one instruction, so
# whole-page fills and copies weigh more here than in time.
# Usage: tools/perf/instructions.sh [PROGRAM [RECORDING]]
#   (defaults: build/release/koralimbus, tests/golden/level_won.txt)
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/release/koralimbus}
recording=${2:-tests/golden/level_won.txt}
# The game's own exit code (a lost game ends with 1) is no failure here.
report=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" --headless --frame-delay 0 \
  --replay "$recording" 2>&1 >/dev/null || true)
sed -n 's/.*I *refs: *//p' <<<"$report"
