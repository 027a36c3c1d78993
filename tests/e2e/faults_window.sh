#!/usr/bin/env bash
# faults_window.sh -- in a real window under a private Xvfb: the window closed, or Ctrl-Break
# pressed, on each screen (text title, graphics title, play, loss screen); and sound devices that
# are missing or odd. Closing ends with exit 1, Ctrl-Break with 255; the display is left working.
# Started from a menu, an error that ends the run is shown in a box as well.
# Usage: bash faults_window.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
open_window_test


win=""
# start ARGS...: the program in a window, its window found and given the keyboard.
start() {
  rm -f trace.jsonl
  SDL_AUDIODRIVER=dummy "$program" --trace trace.jsonl "$@" > out.txt 2> err.txt &
  pid=$!
  win=""
  for _ in $(seq 300); do  # up to 30 s on a loaded machine
    win=$(own_window)
    [ -n "$win" ] && break
    running || break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window appeared ($(cat err.txt))"
  sleep 0.3
  xdotool windowfocus --sync "$win" 2>/dev/null || true
}
# What the program and the display were doing, for a failure that should not happen.
explain() {
  echo "pid $pid, window $win on $DISPLAY; windows named Koralimbus:" >&2
  for w in $(xdotool search --name '^Koralimbus' 2>/dev/null); do
    echo "  $w of process $(xdotool getwindowpid "$w" 2>&1)" >&2
  done
  for t in /proc/"$pid"/task/*; do
    [ -e "$t" ] && echo "  thread $(cat "$t/comm") waits in $(cat "$t/wchan")" >&2
  done
  echo "stderr: $(cat err.txt)" >&2
}
# The screens: each leaves the program waiting there (or playing).
to_text_title() { start; }
to_graphic_title() { start; xdotool key Return; sleep 0.7; }
to_play() {
  start
  xdotool key Return; sleep 0.7; xdotool key space
  for _ in $(seq 50); do [ "$(frames)" -ge 20 ] && break; sleep 0.1; done
  [ "$(frames)" -ge 20 ] || fail "play did not begin"
}
to_loss_screen() {
  start --frame-delay 0
  xdotool key Return; sleep 0.7; xdotool key space
  # Unsteered, the first level is lost within some thousand frames; then the trace stands still.
  local last=-1 now
  for _ in $(seq 300); do
    sleep 0.2
    now=$(frames)
    [ "$now" -gt 0 ] && [ "$now" -eq "$last" ] && break
    last=$now
  done
  [ "$now" -gt 0 ] && [ "$now" -eq "$last" ] || fail "the loss screen was not reached"
}
# finish WANT NAME: the program must end with WANT within 30 s (a loaded machine), and its window
# be taken down by the X server soon after.
finish() {
  local want=$1 name=$2 rc
  for _ in $(seq 300); do running || break; sleep 0.1; done
  if running; then
    explain
    kill "$pid"
    wait "$pid"
    fail "$name: the program did not end"
  fi
  wait "$pid"
  rc=$?
  [ "$rc" -eq "$want" ] || fail "$name: exit $rc, want $want ($(cat err.txt))"
  [ ! -s err.txt ] || fail "$name: unexpected messages: $(cat err.txt)"
  for _ in $(seq 100); do xdotool getwindowname "$win" > /dev/null 2>&1 || break; sleep 0.1; done
  [ -z "$(xdotool search --name '^Koralimbus' 2>/dev/null)" ] || fail "$name: a window was left"
  xdotool getdisplaygeometry > /dev/null || fail "$name: the display is gone"
}

for screen in text_title graphic_title play loss_screen; do
  "to_$screen"
  python3 "$src/tests/support/close_window.py" "$win" || fail "cannot send the close message"
  finish 1 "window closed on the $screen"

  "to_$screen"
  xdotool key ctrl+Pause
  # In play the break is seen by the next key read.
  [ "$screen" = play ] && sleep 0.2 && xdotool key x
  finish 255 "Ctrl-Break on the $screen"
done
echo "closing and Ctrl-Break: ok"

# Sound: no device, the dummy, a file, a driver that does not exist. Play goes on all the same.
printf '0 enter space\n5 right\n40 space\n' > keys.rec
for audio in dummy disk no-such-driver alsa; do
  SDL_AUDIODRIVER=$audio SDL_DISKAUDIOFILE="$work/audio.raw" timeout 60 "$program" --replay keys.rec \
    --frames 150 --frame-delay 1 > out.txt 2> err.txt
  rc=$?
  [ "$rc" -eq 5 ] || fail "SDL_AUDIODRIVER=$audio: exit $rc, want 5 ($(cat err.txt))"
  grep -q 'stopped after 150 frames' err.txt || fail "SDL_AUDIODRIVER=$audio: $(cat err.txt)"
done
[ -s audio.raw ] || fail "the disk sound driver wrote nothing"
echo "sound devices: ok"

# --- Started from a menu (no terminal on standard input or error, a display): an error that ends
# the run is also shown in a box with its one line, and the program waits for it to be closed
# before it ends with its exit code. With --headless there is no box.
mkdir -p menu/bin
cp "$program" menu/bin/koralimbus
# menu_error WHAT CODE KEYS ARGS...: KEYS pressed in the game's window first (- for none).
menu_error() {
  local what=$1 code=$2 keys=$3 line box size rc
  shift 3
  # In a session of its own (setsid): no terminal, as a desktop starts it.
  (cd menu && XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$work/none SDL_AUDIODRIVER=dummy KORALIMBUS_ERROR_BOX= \
    exec setsid ./bin/koralimbus "$@" < /dev/null > ../out.txt 2> ../err.txt) &
  pid=$!
  if [ "$keys" != - ]; then
    wait_for "$what: no window appeared" has_window
    win=$(own_window)
    sleep 0.3
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key "$keys"
  fi
  # SDL shows the box from a process of its own, the program's child, in a window that xdotool's
  # search does not see: found by its name among the screen's windows, a dialog's.
  box=""
  for _ in $(seq 300); do
    box=$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Koralimbus" && $3 == "2\":" { print $1 }' |
      while read -r w; do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
          xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$w"
      done | head -n1)
    [ -n "$box" ] && break
    running || break
    sleep 0.1
  done
  [ -n "$box" ] || fail "$what: no box ($(cat err.txt))"
  running || fail "$what: the program ended with its box still up"
  line=$(grep '^koralimbus: ' err.txt | tail -n1)
  [ -n "$line" ] || fail "$what: no line of ours: $(cat err.txt)"
  # The box is sized to its line: the whole line is in it, drawn.
  size=$(python3 "$src/tests/support/window_shot.py" "$box" box.png) || fail "$what: cannot take the box's picture"
  read -r bw _ colours <<< "$size"
  [ "$bw" -ge $((5 * ${#line})) ] || fail "$what: a box $bw pixels wide for a line of ${#line} characters"
  [ "$colours" -ge 3 ] || fail "$what: the box shows $colours colours: no text"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" Return
  for _ in $(seq 300); do running || break; sleep 0.1; done
  running && { kill "$pid"; fail "$what: closing the box did not end the program"; }
  wait "$pid"
  rc=$?
  [ "$rc" -eq "$code" ] || fail "$what: exit $rc, want $code ($(cat err.txt))"
  win=""
}
menu_error "no graphics driver" 1 Return
menu_error "a replay that is not there" 2 - --replay no-such.rec
menu_error "an unwritable trace" 6 - --trace no-such-folder/trace.jsonl --frames 5
# No box: with --headless; on a terminal (script's); in a session of its own with
# KORALIMBUS_ERROR_BOX=0, as lib.bash sets for every check.
(cd menu && XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$work/none KORALIMBUS_ERROR_BOX= \
  exec timeout 60 setsid ./bin/koralimbus --headless --replay no-such.rec < /dev/null > ../out.txt 2> ../err.txt)
rc=$?
[ "$rc" -eq 2 ] || fail "--headless, a replay that is not there: exit $rc ($(cat err.txt))"
need script setsid
KORALIMBUS_ERROR_BOX= SDL_AUDIODRIVER=dummy timeout 60 script -qec "$program --replay no-such.rec" /dev/null \
  < /dev/null > out.txt 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "on a terminal, a replay that is not there: exit $rc ($(cat out.txt))"
SDL_AUDIODRIVER=dummy timeout 60 setsid "$program" --replay no-such.rec < /dev/null > out.txt 2> err.txt
rc=$?
[ "$rc" -eq 2 ] || fail "KORALIMBUS_ERROR_BOX=0, a replay that is not there: exit $rc ($(cat err.txt))"
echo "error box: ok"
echo "ok"
