#!/usr/bin/env bash
# window_host.sh -- what the window host does around the game: with --pause-unfocused it holds
# the game while the window does not have the keyboard (the title says so), and the game plays
# and records as if there had been no pause; without a sound device it says so once, quietly
# otherwise; the window's class and icon are the desktop's; without XDG_RUNTIME_DIR no library's
# complaint is passed on; when the X server goes away in the middle of a game it says so in a line
# of its own and ends.
# Usage: bash window_host.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
open_window_test

title_is() { [ "$(xdotool getwindowname "$win" 2>/dev/null)" = "$1" ]; }
frames_above() { [ "$(frames)" -gt "$1" ]; }
# The keyboard taken from every window (what another window taking it does to ours).
cat > unfocus.py <<'EOF'
import ctypes
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
x.XSetInputFocus(d, 0, 0, 0)  # None, RevertToNone, CurrentTime
x.XSync(d, 0)
EOF

# --- The desktop's names: the window's class is the menu entry's id, and it carries the game's
# icon at the size the program embeds for X11.
SDL_AUDIODRIVER=dummy "$program" > out.txt 2> err.txt &
pid=$!
wait_for "no window appeared" has_window
win=$(own_window)
need xprop
class=$(xprop -id "$win" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "org.koralimbus.koralimbus", "org.koralimbus.koralimbus"' ] ||
  fail "the window's class: $class"
icon=$(xprop -id "$win" _NET_WM_ICON | head -n1)
[ "$icon" = "$(printf '_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):')" ] || fail "the window's icon: $icon"
# Not a blank square: the picture's characters in xprop's drawing of it are not all the same.
shades=$(xprop -id "$win" _NET_WM_ICON | tail -n +2 | grep -o . | sort -u | wc -l)
[ "$shades" -ge 3 ] || fail "the window's icon has $shades shades"
kill "$pid"
wait "$pid" 2> /dev/null
echo "class and icon: ok"

# --- The screenshot key: into koralimbus/ in the player's pictures folder (user-dirs.dirs'), made
# when needed, and the title says where; with --shot-dir into that folder.
mkdir -p home/cfg
printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/My Pictures"\n' > home/cfg/user-dirs.dirs
shot_in() {  # FOLDER [ARGS...]: F12 saves FOLDER/shot-0001.png, and the title says so
  local folder=$1
  shift
  HOME=$work/home XDG_CONFIG_HOME=$work/home/cfg SDL_AUDIODRIVER=dummy "$program" "$@" > out.txt 2> err.txt &
  pid=$!
  wait_for "no window appeared" has_window
  win=$(own_window)
  sleep 0.3
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key F12
  wait_for "F12 saved nothing in $folder ($(cat out.txt err.txt))" test -s "$folder/shot-0001.png"
  wait_for "the title does not say where: $(xdotool getwindowname "$win")" \
    title_is "Koralimbus 2 - saved $folder/shot-0001.png"
  kill "$pid"
  wait "$pid" 2> /dev/null
  grep -qxF "koralimbus: saved $folder/shot-0001.png" out.txt || fail "F12: said $(cat out.txt)"
}
shot_in "$work/home/My Pictures/koralimbus"
mkdir -p chosen
shot_in "$work/chosen" --shot-dir "$work/chosen"
echo "screenshot key: ok"

# --- Without XDG_RUNTIME_DIR: only the game's own lines, none of the window systems' it tries on
# the way (Wayland's library says XDG_RUNTIME_DIR is not set), with a display and without one.
printf '0 enter space\n5 right\n' > keys.rec
env -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=dummy timeout 60 "$program" --replay keys.rec --frames 10 --frame-delay 1 \
  > out.txt 2> err.txt < /dev/null
rc=$?
[ "$rc" -eq 5 ] || fail "no XDG_RUNTIME_DIR: exit $rc ($(cat err.txt))"
[ "$(cat err.txt)" = "koralimbus: stopped after 10 frames of play (--frames)" ] ||
  fail "no XDG_RUNTIME_DIR: stderr: $(cat err.txt)"
env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$program" \
  > out.txt 2> err.txt < /dev/null
rc=$?
[ "$rc" -eq 3 ] || fail "no XDG_RUNTIME_DIR, no display: exit $rc ($(cat err.txt))"
[ "$(cat err.txt)" = "koralimbus: cannot open a window (no display to open a window on); run with --headless" ] ||
  fail "no XDG_RUNTIME_DIR, no display: stderr: $(cat err.txt)"
echo "no XDG_RUNTIME_DIR: ok"

# --- Paused while unfocused: the game stands still, the window says so, and neither the trace
# nor the recording shows that any time went by.
# (--no-best-games: the window closes on Esc; best_games.sh checks the table.)
SDL_AUDIODRIVER=dummy "$program" --pause-unfocused --no-best-games --trace trace.jsonl --record rec.txt > out.txt 2> err.txt &
pid=$!
wait_for "no window appeared" has_window
win=$(own_window)
sleep 0.3
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Return
sleep 0.7
xdotool key space
wait_for "play did not begin" frames_above 20
python3 unfocus.py || fail "cannot take the keyboard away"
wait_for "the title does not say paused: $(xdotool getwindowname "$win")" title_is "Koralimbus 2 (paused)"
held=$(frames)
sleep 3
[ "$(frames)" -le $((held + 1)) ] || fail "play went on unfocused: frame $held, then $(frames)"
xdotool windowfocus --sync "$win" 2>/dev/null || true
wait_for "the title still says paused" title_is "Koralimbus 2"
wait_for "play did not go on" frames_above $((held + 20))
xdotool key Escape
for _ in $(seq 300); do running || break; sleep 0.1; done
running && { kill "$pid"; fail "Esc did not end the game"; }
wait "$pid"
rc=$?
[ "$rc" -eq 1 ] || fail "paused game: exit $rc, want 1 ($(cat err.txt))"
[ ! -s err.txt ] || fail "paused game: unexpected messages: $(cat err.txt)"
# The clock the game read went on from frame to frame as if there had been no pause.
python3 - rec.txt <<'EOF' || fail "the recording shows the pause"
import re, sys
times = []
for line in open(sys.argv[1]):
    m = re.match(r"(\d+) time=(\d+):(\d+):(\d+)\.(\d+)", line)
    if m:
        f, h, mi, s, c = map(int, m.groups())
        times.append((f, ((h * 60 + mi) * 60 + s) * 100 + c))
gaps = [(b[1] - a[1]) % 8640000 for a, b in zip(times, times[1:])]
assert len(times) > 40, "too few frames recorded"
assert max(gaps) < 100, "the clock jumped by %d hundredths between two frames" % max(gaps)
EOF
# And the recording plays the same game again.
"$program" --headless --replay rec.txt --trace again.jsonl > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 1 ] || fail "the paused game's recording: exit $rc ($(cat err.txt))"
cmp -s trace.jsonl again.jsonl || fail "the paused game's recording plays another game"
echo "pause while unfocused: ok"

# --- Without a sound device: one line of ours at most, none of the sound systems' own.
printf '0 enter space\n5 right\n' > keys.rec
for audio in alsa no-such-driver unset; do
  if [ "$audio" = unset ]; then
    (unset SDL_AUDIODRIVER && exec timeout 60 "$program" --replay keys.rec --frames 30 --frame-delay 1) > out.txt 2> err.txt
  else
    SDL_AUDIODRIVER=$audio timeout 60 "$program" --replay keys.rec --frames 30 --frame-delay 1 > out.txt 2> err.txt
  fi
  rc=$?
  [ "$rc" -eq 5 ] || fail "SDL_AUDIODRIVER=$audio: exit $rc ($(cat err.txt))"
  others=$(grep -v -e '^koralimbus: stopped after 30 frames' -e '^koralimbus: no sound device (.*); the game plays without sound$' err.txt)
  [ -z "$others" ] || fail "SDL_AUDIODRIVER=$audio: not ours: $others"
  said=$(grep -c 'no sound device' err.txt)
  [ "$said" -le 1 ] || fail "SDL_AUDIODRIVER=$audio: said more than once"
  # A driver that does not exist never opens; the others may, where the machine has sound.
  [ "$audio" != no-such-driver ] || [ "$said" -eq 1 ] || fail "SDL_AUDIODRIVER=$audio: nothing said"
done
echo "no sound device: ok"

# --- The measuring logs: a line for every picture shown and for every end of a wait (one a frame
# in play, each no earlier than its deadline); a log that cannot be written is said once, and
# the game plays on.
rm -f pictures.log waits.log
SDL_AUDIODRIVER=dummy KORALIMBUS_PICTURE_LOG=pictures.log KORALIMBUS_WAIT_LOG=waits.log \
  timeout 60 "$program" --replay keys.rec --frames 30 > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 5 ] || fail "measuring logs: exit $rc ($(cat err.txt))"
python3 - pictures.log waits.log <<'EOF' || fail "measuring logs: not as documented"
import sys
pictures = [l.split() for l in open(sys.argv[1])]
waits = [l.split() for l in open(sys.argv[2])]
assert pictures and all(len(p) == 2 for p in pictures), "pictures: %r" % pictures[:3]
assert len(waits) >= 29, "%d waits for 30 frames" % len(waits)
ends = [float(w[0]) for w in waits]
assert ends == sorted(ends), "the wait ends go back in time"
assert all(float(w[1]) >= 0 for w in waits), "a wait ended before its deadline"
# Thirty frames of 10 ms, ended one after another.
assert 0.0095 <= (ends[-1] - ends[-29]) / 28 <= 0.03, "frame period %.4f s" % ((ends[-1] - ends[-29]) / 28)
EOF
SDL_AUDIODRIVER=dummy KORALIMBUS_WAIT_LOG=no-such-folder/waits.log \
  timeout 60 "$program" --replay keys.rec --frames 30 > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 5 ] || fail "unwritable wait log: exit $rc ($(cat err.txt))"
grep -qx 'koralimbus: cannot write the wait log no-such-folder/waits.log: No such file or directory; going on without it' err.txt ||
  fail "unwritable wait log: $(cat err.txt)"
echo "measuring logs: ok"

# --- The X server goes away in the middle of a game: a line of ours, exit 1 as for a closed window.
# The script's own server, last of all (start_xserver's xserver_pid).
rm -f trace.jsonl
SDL_AUDIODRIVER=dummy "$program" --replay keys.rec --trace trace.jsonl > out.txt 2> err.txt &
pid=$!
for _ in $(seq 300); do frames_above 10 && break; running || break; sleep 0.1; done
frames_above 10 || fail "X server gone: play did not begin (exit status later; $(cat err.txt))"
kill -9 "$xserver_pid"
{ wait "$xserver_pid"; } 2> /dev/null  # (no word of its death from the shell)
for _ in $(seq 300); do running || break; sleep 0.1; done
running && { kill "$pid"; fail "the program did not end when its X server went away"; }
wait "$pid"
rc=$?
[ "$rc" -eq 1 ] || fail "X server gone: exit $rc, want 1 ($(cat err.txt))"
[ "$(cat err.txt)" = "koralimbus: the connection to the display was lost; the game ends" ] ||
  fail "X server gone: stderr: $(cat err.txt)"
echo "X server gone: ok"
echo "ok"
