#!/usr/bin/env bash
# missing_driver.sh -- without a graphics driver the program stops under the text title with exit 1.
# Usage: bash missing_driver.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"

# A copy of the program with no drivers/ anywhere near it: not in the folder it runs in, not
# beside it, not in ../share/games/koralimbus, not in the data dirs (an installed copy would be there).
mkdir -p "$work/run/bin"
cp "$program" "$work/run/bin/koralimbus"
cd "$work/run"

# Enter leaves the text title (typed letters first, echoed and ignored); the space would leave
# the graphics title, which must never be reached.
printf '0 t y p e d enter space\n' > keys.txt
XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$work/none \
  ./bin/koralimbus --headless --echo-console --replay keys.txt --trace trace.jsonl --shot 0 \
  > out.txt 2> err.txt
rc=$?

message='BGI Error: Graphics not initialized (use InitGraph)'
[ "$rc" -eq 1 ] || fail "exit code $rc, want 1 (stderr: $(cat err.txt))"
grep -qF "$message" out.txt || fail "the message is not on the text screen: $(cat out.txt)"
grep -qF "$message" err.txt || fail "the message is not on standard error: $(cat err.txt)"
# The text title came first, the message after the typed line.
grep -qF 'KORALIMBUS 2 ver.1.0' out.txt || fail "no text title before the message"
typed_at=$(grep -aob 'typed' out.txt | head -n1 | cut -d: -f1)
message_at=$(grep -aobF "$message" out.txt | head -n1 | cut -d: -f1)
[ -n "$typed_at" ] || fail "the typed keys were not echoed"
[ "$typed_at" -lt "$message_at" ] || fail "the message stands before the typed line"
# Neither the graphics title nor any frame of play.
[ ! -s trace.jsonl ] || fail "frames of play were run: $(head -c 200 trace.jsonl)"
[ ! -e frame-000000.png ] || fail "the graphics title was shown"
echo "ok"
