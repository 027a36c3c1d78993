#!/usr/bin/env bash
# title_arrow_carry.sh -- an arrow that leaves the graphics title sets the submarine moving in frame 1.
# Usage: bash title_arrow_carry.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"
copy_drivers

# One field of the trace line for frame 1: "key" or "playerX" -> its value.
field() { python3 -c '
import json, sys
line = json.loads(open(sys.argv[1]).readline())
assert line["frame"] == 1, line["frame"]
v = line[sys.argv[2]]
print(json.dumps(v, separators=(",", ":")))' "$1" "$2"; }

run() {  # run NAME KEY-THAT-LEAVES-THE-GRAPHICS-TITLE
  printf '0 enter %s\n' "$2" > "$1.keys"
  "$program" --headless --replay "$1.keys" --trace "$1.jsonl" --frames 2 2> "$1.err"
  local rc=$?
  [ "$rc" -eq 5 ] || fail "$1: exit code $rc, want 5 (the frame limit): $(cat "$1.err")"
}

for arrow in right:77:5 left:75:-5; do
  IFS=: read -r name scan dx <<< "$arrow"
  run "$name" "$name"
  run "space-$name" space
  [ "$(field "$name.jsonl" keys)" = "[$scan]" ] ||
    fail "$name: frame 1 read $(field "$name.jsonl" keys), want the scan code [$scan] left by the title"
  [ "$(field "$name.jsonl" key)" = "$scan" ] || fail "$name: key is $(field "$name.jsonl" key)"
  [ "$(field "space-$name.jsonl" keys)" = "[]" ] || fail "space: frame 1 read a key"
  moved=$(( $(field "$name.jsonl" playerX) - $(field "space-$name.jsonl" playerX) ))
  [ "$moved" -eq "$dx" ] || fail "$name: the submarine moved $moved in frame 1, want $dx"
done
echo "ok"
