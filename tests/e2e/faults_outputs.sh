#!/usr/bin/env bash
# faults_outputs.sh -- outputs that must not be written where they were asked to (onto a file the
# program reads, onto each other), and outputs that fail on the way (a size limit, a closed pipe,
# a folder that cannot be made): the documented exit code, one line, no file spoiled or half
# written.
# Usage: bash faults_outputs.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
need python3
cd "$work"
copy_drivers
failures=0
complain() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

printf '0 enter space\n40 right\n200 esc\n' > keys.rec
cp keys.rec keys.kept
cp drivers/EGAVGA.BGI driver.kept

# refused NAME PATTERN ARGS...: exit 2 with one line like PATTERN, before anything is written.
refused() {
  local name=$1 pattern=$2
  shift 2
  timeout 60 "$program" --headless "$@" > out.txt 2> err.txt < keys.rec
  local rc=$?
  if [ "$rc" -ne 2 ] || [ "$(wc -l < err.txt)" -ne 1 ] || ! grep -qE "$pattern" err.txt; then
    complain "$name: exit $rc, want 2 and one line like /$pattern/: $(cat err.txt)"
  fi
  cmp -s keys.rec keys.kept || { complain "$name: the recording was spoilt"; cp keys.kept keys.rec; }
  cmp -s drivers/EGAVGA.BGI driver.kept || { complain "$name: the driver was spoilt"; cp driver.kept drivers/EGAVGA.BGI; }
}

# --- Outputs compared with inputs by what they are, not by their names.
replaying='is the recording to replay'
refused "recording onto standard input" "$replaying" --replay - --record /dev/stdin
refused "trace onto standard input's descriptor" "$replaying" --replay - --trace /proc/self/fd/0
ln -s keys.rec link.rec
refused "trace onto the recording through a link" "$replaying" --replay keys.rec --trace link.rec
refused "trace onto the driver" '^koralimbus: drivers/EGAVGA.BGI is a file the game reads \(.*/drivers/EGAVGA.BGI\); write' --replay keys.rec --trace drivers/EGAVGA.BGI
refused "recording onto a font" 'drivers/../drivers/LITT.CHR is a file the game reads \(.*/drivers/LITT.CHR\)' --replay keys.rec --record ./drivers/../drivers/LITT.CHR
echo "keep me" > both.txt
refused "trace and recording into one file" 'cannot both go to' --replay keys.rec --trace both.txt --record ./both.txt
[ "$(cat both.txt)" = "keep me" ] || complain "trace and recording into one file: the file was emptied"
refused "trace and recording both on standard output" 'cannot both go to standard output' \
  --replay keys.rec --trace - --record /dev/stdout

# --- Pictures are outputs too: a picture's name that is an input, another output or a link is
# refused before anything runs; the file it names is left as it was, nothing made through it.
# (Before, the picture was written through the name: the recording became a PNG.)
picture_refused() {
  local name=$1 pattern=$2
  shift 2
  refused "$name" "$pattern" "$@"
  rm -f frame-000001.png pics/frame-000001.png
}
mkdir -p pics
ln -s keys.rec frame-000001.png
picture_refused "picture onto the recording through a link" '^koralimbus: ./frame-000001.png is a link' --replay keys.rec --shot 1
ln keys.rec frame-000001.png
picture_refused "picture onto the recording by a hard link" \
  '^koralimbus: ./frame-000001.png is the recording to replay \(keys.rec\); the pictures go to another folder \(--shot-dir\)$' \
  --replay keys.rec --shot 1
ln drivers/EGAVGA.BGI pics/frame-000001.png
picture_refused "picture onto the driver by a hard link" '^koralimbus: pics/frame-000001.png is a file the game reads' \
  --replay keys.rec --shot 1 --shot-dir pics
ln -s ../drivers/EGAVGA.BGI pics/frame-000001.png
picture_refused "picture onto the driver through a link" 'pics/frame-000001.png is a link' --replay keys.rec --shot 1 --shot-dir pics
ln -s nowhere.png frame-000001.png
picture_refused "picture through a link to nowhere" 'frame-000001.png is a link' --replay keys.rec --shot 1
[ ! -e nowhere.png ] || complain "picture through a link to nowhere: nowhere.png was made"
picture_refused "picture onto the trace" '^koralimbus: ./frame-000001.png is the trace; ' --replay keys.rec --shot 1 --trace frame-000001.png
[ ! -e frame-000001.png ] || complain "picture onto the trace: the trace was left behind"
echo "keep me" > pics/frame-000003.png
picture_refused "picture onto the recording made" 'pics/frame-000003.png is the recording; ' \
  --replay keys.rec --shot 3 --shot-dir pics --record pics/frame-000003.png
[ "$(cat pics/frame-000003.png)" = "keep me" ] || complain "picture onto the recording made: the file was emptied"
rm -f pics/*

# A FIFO or a file at a picture's name is replaced, never opened: no wait for a reader. The
# folder's write test is a file made anew: a link of its name to the recording is left alone.
mkfifo pics/frame-000002.png
echo "old picture" > pics/frame-000003.png
ln -s ../keys.rec pics/.koralimbus-write-test && ln -s ../keys.rec pics/.koralimbus-write-test.0
timeout 60 "$program" --headless --replay keys.rec --shot 2,3 --shot-dir pics > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 1 ] && [ ! -s err.txt ] || complain "pictures over a FIFO and a file: exit $rc: $(cat err.txt)"
for pic in pics/frame-000002.png pics/frame-000003.png; do
  [ -f "$pic" ] && [ "$(head -c 4 "$pic" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || complain "$pic is no picture"
done
cmp -s keys.rec keys.kept || { complain "the folder's write test went through a link"; cp keys.kept keys.rec; }
[ -z "$(find pics -name '*.part')" ] || complain "pictures left parts behind: $(ls -a pics)"
rm -rf pics

# --- A link to a file not made yet is written through, as before.
ln -s made-through-link.jsonl link.jsonl
timeout 60 "$program" --headless --replay keys.rec --trace link.jsonl > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 1 ] && [ "$(wc -l < made-through-link.jsonl)" -eq 200 ] || complain "trace through a link: exit $rc: $(cat err.txt)"

# --- A file size limit (ulimit -f) is a failed write: exit 6, one line, whole lines only.
(ulimit -f 20 && exec timeout 60 "$program" --headless --replay keys.rec --trace trace.jsonl) > out.txt 2> err.txt
rc=$?
if [ "$rc" -ne 6 ] || [ "$(wc -l < err.txt)" -ne 1 ] || ! grep -q 'cannot write the trace to trace.jsonl: File too large' err.txt; then
  complain "size limit: exit $rc: $(cat err.txt)"
fi
python3 - trace.jsonl <<'EOF' || complain "size limit: the trace is not whole lines of JSON"
import json, sys
data = open(sys.argv[1], "rb").read()
assert data and data.endswith(b"\n"), "the last line is cut"
for line in data.splitlines():
    json.loads(line)
EOF

# --- Pictures that cannot be written whole: exit 6, the reason said once, no file left half made.
mkdir -p pics
(ulimit -f 1 && exec timeout 60 "$program" --headless --replay keys.rec --shot 1,2,3,201 --shot-dir pics) > out.txt 2> err.txt
rc=$?
if [ "$rc" -ne 6 ] || [ "$(wc -l < err.txt)" -ne 1 ] || ! grep -q 'cannot save the picture frame-000001.png' err.txt; then
  complain "pictures past the size limit: exit $rc: $(cat err.txt)"
fi
[ -z "$(ls pics)" ] || complain "pictures past the size limit: left behind: $(ls -l pics)"

# --- A closed pipe: exit 6 and the reason said once, though the run still had lines to write.
# The trace, 160 kB, is more than a pipe holds: however soon or late `head` leaves, a write comes
# after it has (the recording's 4 kB could all sit in the pipe before it left).
timeout 60 "$program" --headless --replay keys.rec --trace - 2> err.txt | head -n 1 > /dev/null
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 6 ] || [ "$(wc -l < err.txt)" -ne 1 ] || ! grep -q 'cannot write the trace to standard output: Broken pipe' err.txt; then
  complain "closed pipe: exit $rc: $(cat err.txt)"
fi

# --- A folder for pictures that cannot be made: the reason it cannot, not that it is missing.
# Root may write anywhere but in /sys; another user is refused a read-only folder too.
noway=(/sys/koralimbus-no-such-folder/pics)
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p readonly && chmod 555 readonly
  noway+=(readonly/pics)
fi
for dir in "${noway[@]}"; do
  [ "${dir#/sys/}" = "$dir" ] || [ -d /sys ] || continue
  timeout 60 "$program" --headless --replay keys.rec --shot 5 --shot-dir "$dir" > out.txt 2> err.txt
  rc=$?
  if [ "$rc" -ne 6 ] || [ "$(wc -l < err.txt)" -ne 1 ] || grep -q 'No such file' err.txt ||
     ! grep -qE "^koralimbus: cannot write pictures to $dir: (Operation not permitted|Permission denied|Read-only file system)$" err.txt; then
    complain "pictures into $dir: exit $rc: $(cat err.txt)"
  fi
done

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "ok"
