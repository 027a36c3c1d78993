#!/usr/bin/env bash
# game_loss_screen.sh -- a level left to itself is lost: "Przegrales.", then Enter gives exit 1.
# Usage: bash game_loss_screen.sh <koralimbus> <source-dir>   (from the build directory)
set -euo pipefail
source "$(dirname "$0")/lib.bash"

# Nobody steers; the Enter of the last line waits for whatever asks for a key after play.
printf '# left alone\n0 enter space\n999999 enter\n' >"$work/idle.txt"
set +e
"$program" --headless --echo-console --replay "$work/idle.txt" --trace "$work/trace.jsonl" \
  --record "$work/rec.txt" --shot 1 --shot-dir "$work/pics" >"$work/console.txt" 2>"$work/err"
code=$?
set -e
[ "$code" -eq 1 ] || { echo "FAIL: exit $code, expected 1"; cat "$work/err"; exit 1; }
grep -q "Przegrales\." "$work/console.txt" || { echo "FAIL: no loss message on the console"; exit 1; }

python3 - "$work" <<'PY'
import json, os, struct, sys
work = sys.argv[1]
lines = [json.loads(l) for l in open(os.path.join(work, "trace.jsonl"))]
last = lines[-1]
assert [l["frame"] for l in lines] == list(range(1, len(lines) + 1)), "frames count up from 1"
assert last["level"] == 1, last["level"]
lost = last["lives"] == 0 or last["timeLeft"] == 0 or last["deadCount"] >= 10
assert lost, "the last frame ends the level as lost"
assert lines[0]["levelText"] == "1" and lines[0]["keys"] == []
rec = open(os.path.join(work, "rec.txt")).read().split("\n")
assert rec[1] == "0 enter space", rec[1]
assert rec[-2] == "%d enter" % (len(lines) + 1), rec[-2]
with open(os.path.join(work, "pics", "frame-000001.png"), "rb") as f:
    head = f.read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (640, 350)
print("lost after", len(lines), "frames; the loss screen took its Enter")
PY

# The same run again, with a picture of the frame one past the last: the loss screen as the
# program leaves it, in text mode.
frames=$(wc -l <"$work/trace.jsonl")
set +e
"$program" --headless --replay "$work/idle.txt" --shot $((frames + 1)) --shot-dir "$work/pics" 2>"$work/err"
code=$?
set -e
[ "$code" -eq 1 ] || { echo "FAIL: second run: exit $code"; cat "$work/err"; exit 1; }
python3 - "$work/pics/$(printf 'frame-%06d.png' $((frames + 1)))" <<'PY'
import struct, sys
head = open(sys.argv[1], "rb").read(24)
assert struct.unpack(">II", head[16:24]) == (720, 400), "a text-mode picture"
print("loss screen pictured")
PY
