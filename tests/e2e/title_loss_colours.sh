#!/usr/bin/env bash
# title_loss_colours.sh -- the loss screen in the colours the text title left: bright white on black,
# "Przegrales." at the top left, Enter awaited, exit code 1.
# Usage: bash title_loss_colours.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"
copy_drivers

# Enter for the text title, a space for the graphics title, then nothing during play: the idle
# submarine loses level 1. The last line is the Enter the loss screen waits for.
printf '0 enter space\n1000000 enter\n' > keys.txt
"$program" --headless --replay keys.txt --trace trace.jsonl 2> err1.txt
rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc, want 1: $(cat err1.txt)"
frames=$(wc -l < trace.jsonl)
[ "$frames" -gt 0 ] || fail "no frame of play"

# The same run again (it is deterministic), with a picture of the screen at its end.
"$program" --headless --echo-console --replay keys.txt --shot $((frames + 1)) > out.txt 2> err2.txt
rc=$?
[ "$rc" -eq 1 ] || fail "second run: exit code $rc, want 1: $(cat err2.txt)"
python3 - "frame-$(printf '%06d' $((frames + 1))).png" out.txt "$src/tests/support" <<'PY' || exit 1
import sys
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, sys.argv[3])
from png_rgb import png_pixels

def fail(msg):
    print("FAIL: " + msg, file=sys.stderr)
    sys.exit(1)

width, height, rows = png_pixels(sys.argv[1])
if (width, height) != (720, 400):
    fail("the end screen is %dx%d, not the 720x400 text screen" % (width, height))
lit = set()
for y, line in enumerate(rows):
    for x in range(width):
        px = tuple(line[x * 3:x * 3 + 3])
        if px == (0, 0, 0):
            continue
        if px != (255, 255, 255):
            fail("pixel %d,%d is %r: not bright white on black" % (x, y, px))
        lit.add((x // 9, y // 16))
if not lit:
    fail("the loss screen is blank")
cells = sorted(lit)
if any(row != 0 or col >= 11 for col, row in cells):
    fail("text outside the first 11 cells of row 1: %r" % cells[:10])
if len({col for col, _ in cells}) < 10:
    fail("fewer letters than \"Przegrales.\" holds: %r" % cells)
out = open(sys.argv[2], "rb").read()
if not out.rstrip(b"\r\n").endswith(b"Przegrales."):
    fail("the console did not end with \"Przegrales.\": %r" % out[-60:])
PY

# Without the Enter the loss screen keeps waiting: the replay runs dry (exit 4), no exit 1.
printf '0 enter space\n' > no-enter.txt
"$program" --headless --replay no-enter.txt 2> err3.txt
rc=$?
[ "$rc" -eq 4 ] || fail "without Enter: exit code $rc, want 4 (still waiting): $(cat err3.txt)"
echo "ok"
