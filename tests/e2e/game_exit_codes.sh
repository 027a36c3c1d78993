#!/usr/bin/env bash
# game_exit_codes.sh -- the built program's exit codes and one-line messages, headless.
# Usage: bash game_exit_codes.sh <koralimbus> <source-dir>   (from the build directory)
set -uo pipefail
source "$(dirname "$0")/lib.bash"
failures=0

# expect CODE PATTERN-IN-STDERR ARGS...
expect() {
  local want=$1 pattern=$2; shift 2
  "$program" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: koralimbus $*: exit $got, expected $want"; cat "$work/err"; failures=$((failures + 1))
  elif [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err"; then
    echo "FAIL: koralimbus $*: stderr lacks '$pattern':"; cat "$work/err"; failures=$((failures + 1))
  fi
}

printf '0 enter space\n12 esc\n' >"$work/esc.txt"
printf '0 enter\n' >"$work/title.txt"
printf '0 enter space\n7 right\n3 left\n' >"$work/falling.txt"
printf '0 enter space\nseven right\n' >"$work/bad.txt"

expect 0 "" --help
expect 0 "" --version
grep -q "koralimbus 1" "$work/out" || { echo "FAIL: --version says: $(cat "$work/out")"; failures=$((failures + 1)); }
# Help that cannot be written is no success.
"$program" --help >/dev/full 2>"$work/err"; got=$?
if [ "$got" -ne 6 ] || ! grep -q "cannot write to standard output" "$work/err"; then
  echo "FAIL: --help onto a full disk: exit $got"; cat "$work/err"; failures=$((failures + 1))
fi
expect 2 "bogus" --bogus
expect 2 "" --frames 0
expect 1 "" --headless --replay "$work/esc.txt"
expect 4 "no key left" --headless --replay "$work/title.txt"
expect 4 "--replay" --headless
expect 5 "stopped after 40 frames" --headless --frames 40 --replay <(printf "0 enter space\n")
expect 2 "falling.txt:3: frame 3 after frame 7" --headless --replay "$work/falling.txt"
expect 2 "bad.txt:2: a line starts with a frame number" --headless --replay "$work/bad.txt"
expect 2 "cannot read the recording" --headless --replay "$work/missing.txt"
expect 6 "cannot write the trace" --headless --replay "$work/esc.txt" --trace "$work/no/such/dir/t.jsonl"
expect 6 "cannot write the recording" --headless --replay "$work/esc.txt" --record "$work/no/such/dir/r.txt"
touch "$work/plain"
expect 6 "cannot write pictures" --headless --replay "$work/esc.txt" --shot 3 --shot-dir "$work/plain/pics"

# A closed trace pipe is an unwritable output, not a silent death.
"$program" --headless --replay <(printf '0 enter space\n') --trace - 2>"$work/err" | head -c 100 >/dev/null
code=${PIPESTATUS[0]}
if [ "$code" -ne 6 ]; then echo "FAIL: closed trace pipe: exit $code, expected 6"; failures=$((failures + 1)); fi

[ "$failures" -eq 0 ] && echo "all exit codes as expected"
exit "$failures"
