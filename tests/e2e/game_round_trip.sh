#!/usr/bin/env bash
# game_round_trip.sh -- record, replay, and play in lock step through pipes: the same trace.
# Usage: bash game_round_trip.sh <koralimbus> <source-dir>   (from the build directory)
set -euo pipefail
source "$(dirname "$0")/lib.bash"

cat >"$work/hand.txt" <<'REC'
# a short dive: right, fire, down, left, up, then Esc
0 enter space
2 right
30 space
31 down
90 left
150 up
260 esc
REC
set +e
"$program" --headless --replay "$work/hand.txt" --record "$work/rec.txt" --trace "$work/t1.jsonl"; c1=$?
"$program" --headless --replay "$work/rec.txt" --record "$work/rec2.txt" --trace "$work/t2.jsonl"; c2=$?
"$program" --headless --replay - --trace - <"$work/rec.txt" >"$work/t3.jsonl"; c3=$?
set -e
[ "$c1" -eq 1 ] && [ "$c2" -eq 1 ] && [ "$c3" -eq 1 ] || { echo "FAIL: exit codes $c1 $c2 $c3"; exit 1; }
cmp "$work/t1.jsonl" "$work/t2.jsonl"
cmp "$work/t1.jsonl" "$work/t3.jsonl"
cmp "$work/rec.txt" "$work/rec2.txt"
[ "$(wc -l <"$work/t1.jsonl")" -eq 260 ] || { echo "FAIL: trace has $(wc -l <"$work/t1.jsonl") lines"; exit 1; }

# Lock step: another program feeds one line per frame and reads that frame's trace line
# before it writes the next one; a program that read ahead would wait here for ever.
timeout 60 python3 - "$program" "$work/t1.jsonl" <<'PY'
import json, subprocess, sys
exe, reference = sys.argv[1], [json.loads(l) for l in open(sys.argv[2])]
keys = {2: "right", 30: "space", 31: "down", 90: "left", 150: "up", 260: "esc"}
p = subprocess.Popen([exe, "--headless", "--replay", "-", "--trace", "-"],
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
p.stdin.write("0 enter space\n")
p.stdin.flush()
for frame in range(1, 261):
    p.stdin.write(("%d %s" % (frame, keys.get(frame, ""))).rstrip() + "\n")
    p.stdin.flush()
    line = json.loads(p.stdout.readline())
    assert line["frame"] == frame, (line["frame"], frame)
    # No clock readings in this feed, so the replay's own clock: the hand file gave none either.
    assert line == reference[frame - 1], "frame %d differs" % frame
p.stdin.close()
assert p.wait() == 1
print("lock step: 260 frames, identical")
PY
echo "round trips identical"
