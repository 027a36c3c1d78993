#!/usr/bin/env bash
# faults_random_replays.sh -- the whole program fed many seeded random recordings (every key name,
# clock readings, Esc and Ctrl-Break now and then, some lines damaged, some through a pipe): each
# run ends by itself with a documented exit code and at most one line of its own on stderr.
# Usage: bash faults_random_replays.sh <path-to-koralimbus> <source-dir> [RUNS [SEED]]
set -u
source "$(dirname "$0")/lib.bash"
runs=${3:-40}
seed=${4:-8}
cd "$work"
copy_drivers

python3 - "$runs" "$seed" <<'EOF'
import random, sys
runs, seed = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
named = ["enter", "space", "up", "down", "left", "right", "home", "end", "pgup", "pgdn", "ins",
         "del", "tab", "backspace", "f1", "f5", "f10", "return", "pageup", "insert"]
chars = list("abcdefghijklmnopqrstuvwxyzKMHP0123456789~\\")
for n in range(runs):
    lines, frame, damaged = ["0 enter " + rng.choice(["space", "x", "left", "enter"])], 0, False
    for _ in range(rng.randint(0, 60)):
        frame += rng.choice([1, 1, 2, 5, 20, 100, 400])
        keys = [rng.choice(named) if rng.random() < 0.6 else rng.choice(chars)
                for _ in range(rng.choice([0, 1, 1, 1, 2, 4]))]
        if rng.random() < 0.02: keys.append("esc")
        if rng.random() < 0.02: keys.append("ctrl-break")
        if rng.random() < 0.2:
            keys.insert(0, "time=%02d:%02d:%02d.%02d" % (rng.randrange(24), rng.randrange(60),
                                                        rng.randrange(60), rng.randrange(100)))
        line = f"{frame} " + " ".join(keys)
        if rng.random() < 0.01:
            damaged = True
            line = rng.choice([f"{frame} nosuchkey", f"{frame} time=99:99:99.99", "x y z",
                               f"{max(0, frame - 50)} enter", f"{frame} \x1b[2J"])
        if rng.random() < 0.05: lines.append("# a comment")
        lines.append(line)
    ending = "\r\n" if rng.random() < 0.1 else "\n"
    with open(f"r{n}.rec", "w", newline="") as f:
        f.write(ending.join(lines) + (ending if rng.random() < 0.9 else ""))
    with open(f"r{n}.kind", "w") as f:
        f.write("damaged" if damaged else "sound")
EOF

failures=0
declare -A seen=()
for ((n = 0; n < runs; n++)); do
  kind=$(cat "r$n.kind")
  if ((n % 5 == 4)); then
    timeout 120 "$program" --headless --echo-console --replay - --frames 4000 --trace t.jsonl \
      < "r$n.rec" > out.txt 2> err.txt
  else
    timeout 120 "$program" --headless --echo-console --replay "r$n.rec" --frames 4000 \
      --trace t.jsonl --record again.rec > out.txt 2> err.txt
  fi
  rc=$?
  seen[$rc]=$(( ${seen[$rc]:-0} + 1 ))
  case "$rc" in
    0|1|4|5|255) ;;
    2) [ "$kind" = damaged ] || { echo "FAIL r$n: exit 2 on a sound recording: $(cat err.txt)" >&2; failures=$((failures + 1)); } ;;
    *) echo "FAIL r$n: exit $rc: $(head -c 400 err.txt)" >&2; failures=$((failures + 1)) ;;
  esac
  # One line of the program's own at most; anything from a sanitizer is a fault.
  if [ "$(wc -l < err.txt)" -gt 1 ] || grep -qE 'runtime error|Sanitizer|ERROR' err.txt; then
    echo "FAIL r$n: stderr: $(head -c 400 err.txt)" >&2
    failures=$((failures + 1))
  fi
  if grep -q $'\x1b' err.txt out.txt; then
    echo "FAIL r$n: an ESC byte was written" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || { echo "FAIL: $failures of $runs runs (seed $seed)" >&2; exit 1; }
summary=""
for code in "${!seen[@]}"; do summary+=" $code:${seen[$code]}"; done
echo "ok: $runs runs, exit codes$summary"
