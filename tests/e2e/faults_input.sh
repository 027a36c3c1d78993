#!/usr/bin/env bash
# faults_input.sh -- replays that end early or are malformed, Ctrl-Break on every screen, outputs
# that cannot be written, bad command lines: each its exit code and one clear line, headless.
# Usage: bash faults_input.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"
copy_drivers
failures=0

# check NAME WANT-RC STDERR-PATTERN RECORDING [OPTIONS...]: runs the program headless on the
# recording (given as printf text; "-" for none) and wants that exit code and exactly one line on
# standard error matching the pattern (an empty pattern: nothing at all on standard error).
check() {
  local name=$1 want=$2 pattern=$3 keys=$4
  shift 4
  local args=(--headless --echo-console "$@")
  if [ "$keys" != - ]; then
    printf -- "$keys" > keys.rec
    args+=(--replay keys.rec)
  fi
  rm -f trace.jsonl
  timeout 60 "$program" "${args[@]}" > out.txt 2> err.txt
  local rc=$?
  local lines
  lines=$(wc -l < err.txt)
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL $name: exit $rc, want $want; stderr: $(cat err.txt)" >&2
    failures=$((failures + 1))
  elif [ -z "$pattern" ] && [ -s err.txt ]; then
    echo "FAIL $name: stderr should be empty: $(cat err.txt)" >&2
    failures=$((failures + 1))
  elif [ -n "$pattern" ] && { [ "$lines" -ne 1 ] || ! grep -qE "$pattern" err.txt; }; then
    echo "FAIL $name: want one line like /$pattern/ on stderr, got: $(cat err.txt)" >&2
    failures=$((failures + 1))
  fi
}
# frames_in_trace: the number of frames of play the last check ran.
frames_in_trace() { [ -f trace.jsonl ] && wc -l < trace.jsonl || echo 0; }

ended='^koralimbus: the replay has no key left for the program, which waits for one$'

# --- Recordings that end early: the program stops at the screen that waits, exit 4.
check empty-recording 4 "$ended" ''
check ends-on-text-title 4 "$ended" '0 t y p e d\n'
check ends-on-graphics-title 4 "$ended" '0 enter\n' --trace trace.jsonl
[ "$(frames_in_trace)" -eq 0 ] || fail "play began without the graphics title's key"
check ends-on-loss-screen 4 "$ended" '0 enter space\n5 right\n'
grep -q 'Przegrales\.' out.txt || fail "the loss screen was not reached: $(tail -c 200 out.txt)"
check no-recording-at-all 4 '^koralimbus: the program waits for a key; without a window give its keys with --replay FILE$' -
check recording-on-stdin-closed 4 "$ended" - --replay - < /dev/null

# --- Malformed recordings: exit 2 with the file name and line number.
check unknown-key 2 '^koralimbus: keys.rec:2: .*nosuchkey' '0 enter space\n3 nosuchkey\n' --frames 50
check negative-frame 2 '^koralimbus: keys.rec:1: .*frame number' '-1 enter\n'
check frames-out-of-order 2 '^koralimbus: keys.rec:3: ' '0 enter space\n10 right\n5 left\n' --frames 50
check bad-time 2 '^koralimbus: keys.rec:2: .*time' '0 enter space\n1 time=25:61:61.100\n' --frames 50
check huge-frame 2 '^koralimbus: keys.rec:1: ' '99999999999999999999999 enter\n'
check not-a-recording 2 '^koralimbus: keys.rec:1: ' 'PNG\\x89\\x01\\x02 hello\n'
check missing-file 2 '^koralimbus: cannot read the recording /nonexistent/keys.rec: ' - --replay /nonexistent/keys.rec
check recording-is-a-folder 2 '^koralimbus: cannot read the recording /tmp: ' - --replay /tmp

# --- Ctrl-Break: 255 wherever it comes.
check break-on-text-title 255 '' '0 ctrl-break\n' --trace trace.jsonl
[ "$(frames_in_trace)" -eq 0 ] || fail "play began after a Ctrl-Break on the title"
# In play the break is seen by the next key read: here the Space of frame 60.
check break-in-play 255 '' '0 enter space\n50 ctrl-break\n60 space\n' --trace trace.jsonl
[ "$(frames_in_trace)" -eq 59 ] || fail "a Ctrl-Break before a key in frame 60 ran $(frames_in_trace) frames"
# With no key after it, by the loss screen's first write: the screen is never written.
check break-in-play-no-key 255 '' '0 enter space\n50 ctrl-break\n' --trace trace.jsonl
[ "$(frames_in_trace)" -gt 50 ] || fail "a Ctrl-Break without a key ended play at once"
! grep -q 'Przegrales' out.txt || fail "the loss screen was written after a Ctrl-Break"
check break-while-sinking 255 '' '0 enter space\n1 down\n230 ctrl-break\n240 x\n' --trace trace.jsonl
check break-on-loss-screen 255 '' '0 enter space\n999999 ctrl-break\n'
grep -q 'Przegrales\.' out.txt || fail "the Ctrl-Break did not wait for the loss screen"
check esc-in-play 1 '' '0 enter space\n30 esc\n' --trace trace.jsonl
[ "$(frames_in_trace)" -eq 30 ] || fail "Esc in frame 30 ran $(frames_in_trace) frames"

# --- Outputs that cannot be written: exit 6 at once or as soon as a write fails.
cannot='^koralimbus: cannot write the'
check trace-no-folder 6 "$cannot trace to /nonexistent/t.jsonl: " '0 enter space\n' --trace /nonexistent/t.jsonl
check trace-is-folder 6 "$cannot trace to /tmp: " '0 enter space\n' --trace /tmp
check trace-disk-full 6 "$cannot trace to /dev/full: " '0 enter space\n' --trace /dev/full
check record-no-folder 6 "$cannot recording to /nonexistent/r.rec: " '0 enter space\n' --record /nonexistent/r.rec
check record-disk-full 6 "$cannot recording to /dev/full: " '0 enter space\n' --record /dev/full
check shots-no-place 6 '^koralimbus: cannot write pictures to /proc/nope: ' '0 enter space\n' --shot 5 --shot-dir /proc/nope
: > a-file
check shots-into-a-file 6 '^koralimbus: cannot write pictures to a-file' '0 enter space\n' --shot 5 --shot-dir a-file
printf '0 enter space\n' > keys.rec
timeout 60 "$program" --headless --replay keys.rec --trace - --record - > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 2 ] && [ "$(cat err.txt)" = "koralimbus: the trace and the recording cannot both go to standard output" ] ||
  { echo "FAIL trace-and-record-both-stdout: exit $rc: $(cat err.txt)" >&2; failures=$((failures + 1)); }
# A trace read by a program that stops reading: the closed pipe is an unwritable output.
printf '0 enter space\n' > keys.rec
timeout 60 "$program" --headless --replay keys.rec --trace - 2> err.txt | head -c 100 > /dev/null
rc=${PIPESTATUS[0]}
[ "$rc" -eq 6 ] || { echo "FAIL closed-pipe: exit $rc, want 6: $(cat err.txt)" >&2; failures=$((failures + 1)); }
grep -q "$cannot trace to standard output" err.txt || { echo "FAIL closed-pipe: $(cat err.txt)" >&2; failures=$((failures + 1)); }

# --- The text screen copied to an output that fails (--echo-console): the console write fails,
# which ends the program as a run-time error, "Runtime error 101" and exit 101.
printf '0 enter space\n' > keys.rec
for sink in full closed pipe; do
  case $sink in
    full) timeout 60 "$program" --headless --echo-console --replay keys.rec > /dev/full 2> err.txt; rc=$? ;;
    closed) timeout 60 "$program" --headless --echo-console --replay keys.rec >&- 2> err.txt; rc=$? ;;
    pipe) timeout 60 "$program" --headless --echo-console --replay keys.rec 2> err.txt | head -c 10 > /dev/null
          rc=${PIPESTATUS[0]} ;;
  esac
  [ "$rc" -eq 101 ] && [ "$(cat err.txt)" = "Runtime error 101" ] ||
    { echo "FAIL console output $sink: exit $rc: $(cat err.txt)" >&2; failures=$((failures + 1)); }
done

# --- Bad command lines: exit 2 before anything runs.
for bad in "--frames 0" "--frames abc" "--no-such-option" "--window 10" "--scale 99" "--frame-delay -1"; do
  # shellcheck disable=SC2086
  timeout 10 "$program" --headless $bad > out.txt 2> err.txt < /dev/null
  rc=$?
  [ "$rc" -eq 2 ] || { echo "FAIL '$bad': exit $rc, want 2" >&2; failures=$((failures + 1)); }
  [ -s err.txt ] || { echo "FAIL '$bad': no message" >&2; failures=$((failures + 1)); }
done
timeout 10 "$program" --echo-console > out.txt 2> err.txt < /dev/null
[ $? -eq 2 ] || { echo "FAIL --echo-console without --headless: not exit 2" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "ok"
