#!/usr/bin/env bash
# best_games.sh -- a game played in a real window by scripted keys is kept with the score it
# ended with, whatever --record and --trace write besides, and the window then shows the best
# ten until a key closes it, with the game's exit code; the screenshot key saves the table.
# Usage: bash best_games.sh <path-to-koralimbus> <source-dir> [where to keep the table's picture]
set -u
source "$(dirname "$0")/lib.bash"
open_window_test
keep_picture=${3:-}

frames_above() { [ "$(frames)" -gt "$1" ]; }
kept() { ls "$XDG_DATA_HOME"/koralimbus/games/*.txt > /dev/null 2>&1; }
shot_saved() { [ -s shots/shot-0001.png ]; }

SDL_AUDIODRIVER=dummy "$program" --trace trace.jsonl --shot-dir shots > out.txt 2> err.txt &
pid=$!
wait_for "no window appeared ($(cat err.txt))" has_window
win=$(own_window)
sleep 0.3
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Return
sleep 0.7
xdotool key space
wait_for "play did not begin ($(cat err.txt))" frames_above 30
xdotool key --delay 50 Right Right space Left
xdotool key Escape
# The game is kept once the program has ended; the table waits for a key meanwhile.
wait_for "the game was not kept ($(cat err.txt))" kept
running || fail "the window closed without the table ($(cat err.txt))"
xdotool key F12
wait_for "the screenshot key saved nothing in the table ($(cat out.txt) $(cat err.txt))" shot_saved
xdotool key x
for _ in $(seq 300); do running || break; sleep 0.1; done
running && { kill "$pid"; fail "a key did not close the table"; }
wait "$pid"
rc=$?
[ "$rc" -eq 1 ] || fail "exit $rc, want the game's 1 ($(cat err.txt))"
[ ! -s err.txt ] || fail "unexpected messages: $(cat err.txt)"

# The kept game claims the score the trace's last frame has, and its frames; its copy is gone.
file=$(ls "$XDG_DATA_HOME"/koralimbus/games/*.txt)
[ "$(ls -A "$XDG_DATA_HOME"/koralimbus/games | wc -l)" -eq 1 ] || fail "more than the game left: $(ls -A "$XDG_DATA_HOME"/koralimbus/games)"
python3 - "$file" trace.jsonl <<'PY' || fail "the kept game's header is not the game's: $(head -2 "$file")"
import json, re, sys
header = open(sys.argv[1]).read().splitlines()[1]
m = re.match(r"# version=\S+ played=\S+ score=(\d+) level=(\d+) exit=(\d+) frames=(\d+)$", header)
last = json.loads(open(sys.argv[2]).read().splitlines()[-1])
assert m, header
assert int(m.group(1)) == last["score"], (m.group(1), last["score"])
assert int(m.group(3)) == 1 and int(m.group(4)) == last["frame"], header
PY
# It replays to the same end headless: the table's proof.
"$program" --headless --replay "$file" --trace again.jsonl > /dev/null 2>&1
[ $? -eq 1 ] || fail "the kept game does not replay to exit 1"
cmp -s <(tail -n1 again.jsonl) <(tail -n1 trace.jsonl) || fail "the kept game's replay ends elsewhere"
[ -z "$keep_picture" ] || cp shots/shot-0001.png "$keep_picture"
exit 0
