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

# --- Watched again: --watch 1 plays the table's first game in the window, the speed and the
# pause steered by the player's keys, which the game never gets, to the frame it ended on; the
# table follows, and S there saves the game beside the screenshots.
title_has() { xdotool getwindowname "$win" 2>/dev/null | grep -qF "$1"; }
rm -f trace.jsonl
SDL_AUDIODRIVER=dummy "$program" --watch 1 --trace trace.jsonl --shot-dir shots > out.txt 2> err.txt &
pid=$!
wait_for "no window appeared ($(cat err.txt))" has_window
win=$(own_window)
xdotool windowfocus --sync "$win" 2>/dev/null || true
wait_for "the title does not show the watch's keys: $(xdotool getwindowname "$win")" title_has "watch 1x: 1 2 4 speed, Space pause, Esc stop"
xdotool key 4
wait_for "4 did not speed the watch up" title_has "watch 4x"
xdotool key space
wait_for "Space did not pause the watch" title_has "(paused)"
held=$(frames)
xdotool key Left Left Right
[ "$(frames)" -le $((held + 1)) ] || fail "the paused watch went on"
xdotool key space
saved=shots/$(basename "$file")
wait_for "the watch did not end on the table ($(cat err.txt))" cmp -s <(tail -n1 trace.jsonl) <(tail -n1 again.jsonl)
sleep 0.5
xdotool key s
wait_for "S did not save the picked game ($(cat out.txt) $(cat err.txt))" [ -s "$saved" ]
grep -qxF "$saved" out.txt || fail "the saved game's name was not said: $(cat out.txt)"
cmp -s "$saved" "$file" || fail "the saved game is not the kept one"
xdotool key x
for _ in $(seq 300); do running || break; sleep 0.1; done
running && { kill "$pid"; fail "a key did not close the table after the watch"; }
wait "$pid"
rc=$?
[ "$rc" -eq 1 ] || fail "watch: exit $rc, want the game's 1 ($(cat err.txt))"
[ ! -s err.txt ] || fail "watch: unexpected messages: $(cat err.txt)"
cmp -s trace.jsonl again.jsonl || fail "the watch's trace is not the game's: the player's keys reached the game"

# --- The window closed during a watch ends the program there: no table follows.
SDL_AUDIODRIVER=dummy "$program" --watch 1 --frame-delay 200 > out.txt 2> err.txt &
pid=$!
wait_for "no window appeared ($(cat err.txt))" has_window
win=$(own_window)
wait_for "the watch did not begin" title_has "watch 1x"
python3 "$src/tests/support/close_window.py" "$win" || fail "cannot send the close message"
for _ in $(seq 300); do running || break; sleep 0.1; done
running && { kill "$pid"; fail "closing the window in a watch did not end the program"; }
wait "$pid"
rc=$?
[ "$rc" -eq 1 ] || fail "closed watch: exit $rc, want 1 ($(cat err.txt))"
exit 0
