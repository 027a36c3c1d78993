#!/usr/bin/env bash
# faults_reading.sh -- inputs that cannot be read as they are: a recording whose reading fails, one
# with a byte-order mark or a line of garbage, and driver and font files far too large, sparse
# ones of gigabytes among them, which must be refused by their size before anything is read.
# Usage: bash faults_reading.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"
copy_drivers
failures=0
complain() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

# run NAME WANT-RC WANT-STDERR ARGS...: a headless run with exactly that on standard error.
run() {
  local name=$1 want=$2 message=$3
  shift 3
  timeout 60 "$program" --headless "$@" > out.txt 2> err.txt
  local rc=$?
  [ "$rc" -eq "$want" ] && [ "$(cat err.txt)" = "$message" ] ||
    complain "$name: exit $rc, want $want; stderr: $(head -c 300 err.txt)"
}

# --- Reading the recording fails: a read error, not the end of the recording (that is exit 4).
run "standard input a folder" 2 "koralimbus: cannot read the recording stdin: it is a folder" --replay - < /
run "a read error" 2 "koralimbus: cannot read the recording /proc/self/mem: Input/output error" --replay /proc/self/mem

# --- What can be read is read: a byte-order mark before the first line.
printf '\357\273\2770 enter space\r\n30 esc\r\n' > bom.rec
run "a byte-order mark" 1 "" --replay bom.rec --trace trace.jsonl
[ "$(wc -l < trace.jsonl)" -eq 30 ] || complain "a byte-order mark: $(wc -l < trace.jsonl) frames, want 30"

# --- A line of garbage: the message quotes a piece of it, one short line.
{ printf '0 enter space\n3 '; head -c 20000 /dev/zero | tr '\0' 'x'; printf '\n'; } > long.rec
timeout 60 "$program" --headless --replay long.rec > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 2 ] && [ "$(wc -l < err.txt)" -eq 1 ] && [ "$(wc -c < err.txt)" -lt 200 ] &&
  grep -q '^koralimbus: long.rec:2: unknown key "xxxx' err.txt || complain "a line of garbage: exit $rc: $(head -c 300 err.txt)"

# --- Driver and font files far too large. A sparse file of gigabytes costs no disk; reading it
# whole would cost that much memory and time, so the run is given a memory limit it would break.
# The sanitizer build reserves terabytes of address space for itself, so it runs without one.
memory_limit=0
if (ulimit -v 1000000 && exec "$program" --version) > /dev/null 2>&1; then memory_limit=1; fi
limited() { (if [ "$memory_limit" = 1 ]; then ulimit -v 1000000; fi; exec timeout 60 "$program" --headless "$@"); }
printf '0 enter space\n5 right\n' > keys.rec
for file in EGAVGA.BGI TRIP.CHR LITT.CHR BOLD.CHR; do
  for size in 70000 2G 8G; do
    rm -rf run && mkdir run && copy_drivers run
    truncate -s "$size" "run/drivers/$file" || { complain "cannot make a $size file"; continue; }
    (cd run && limited --replay ../keys.rec --frames 60 --trace trace.jsonl > out.txt 2> err.txt)
    rc=$?
    if [ "$file" = EGAVGA.BGI ]; then
      [ "$rc" -eq 1 ] && [[ "$(head -n 1 run/err.txt)" == koralimbus:\ */run/drivers/EGAVGA.BGI\ is\ not\ a\ usable\ graphics\ driver ]] ||
        complain "a $size driver: exit $rc: $(head -c 300 run/err.txt)"
    else
      # The font is a bad font: its texts come out in the 8 x 8 font, the game the same.
      [ "$rc" -eq 5 ] && [ "$(wc -l < run/trace.jsonl)" -eq 60 ] ||
        complain "a $size $file: exit $rc: $(head -c 300 run/err.txt)"
    fi
  done
done
# --- A line with no end: refused once it is longer than any recording's line (64 KiB), in
# a moment and under the memory limit (/dev/zero ran out of memory, a line of 1.5 MB took 3 GB);
# a short line of NULs is malformed as any other.
head -c 1500000 /dev/zero | tr '\0' '7' > endless.rec
printf '0 enter space\n' > nuls.rec && head -c 100000000 /dev/zero >> nuls.rec
head -c 300 /dev/zero > few-nuls.rec
too_long='a line longer than 65536 bytes, which no recording holds'
nuls_quoted=$(printf '\\x00%.0s' $(seq 60))
while IFS='|' read -r recording message; do
  limited --replay "$recording" > out.txt 2> err.txt
  rc=$?
  [ "$rc" -eq 2 ] && [ "$(cat err.txt)" = "koralimbus: $recording:$message" ] ||
    complain "a line with no end ($recording): exit $rc: $(head -c 300 err.txt)"
done <<EOF
/dev/zero|1: $too_long
endless.rec|1: $too_long
nuls.rec|2: $too_long
few-nuls.rec|1: a line starts with a frame number, not "$nuls_quoted…"
EOF

[ "$memory_limit" = 1 ] || echo "(no memory limit in this build: the sizes are checked all the same)"

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "ok"
