#!/usr/bin/env bash
# windows_window.sh -- the Windows program under Wine in a window on a private Xvfb, beside the
# Linux program in the same window: the text title shows, Enter leads to the graphics title, a key
# leads into play and Esc there ends with exit 1; each title's picture has the colours of the
# Linux window's (in the same shares, whatever the scaling); F12 saves the picture shown, the
# same as Linux's; Alt+Enter makes the window full screen and back; Ctrl+Pause is Ctrl-Break
# (exit 255).
# Usage: bash windows_window.sh <path-to-koralimbus> <source-dir>
set -u
. "$(dirname "$0")/windows/wine.sh"
windows_setup "$1" "$2"
start_xvfb
colours="python3 $source/tests/e2e/windows/colours.py"
# The Linux window's libraries keep blocks to the end in a sanitizer build; the leak report
# would replace the exit code under test.
export LSAN_OPTIONS="detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p lin && cp -r "$source/drivers" lin/

pid=""
win_id=""
# start linux|windows ARGS...: the program in a window, started in its folder, its window found.
# (--no-best-games: Esc closes the window; tests/e2e/best_games.sh checks the table.)
start() {
  local which=$1
  shift
  rm -f trace.jsonl
  if [ "$which" = linux ]; then
    (cd lin && SDL_AUDIODRIVER=dummy exec "$linux" --trace ../trace.jsonl --shot-dir . --no-best-games "$@") > out.txt 2> err.txt < /dev/null &
  else
    # From another folder than its own: the drivers and the screenshots are beside the program.
    (exec "$wine64" win/koralimbus.exe --trace trace.jsonl --no-best-games "$@" 7>&-) > out.txt 2> err.txt < /dev/null &
  fi
  pid=$!
  pids+=("$pid")
  win_id=$(find_window "$which: $(cat err.txt)")
  xdotool windowfocus --sync "$win_id" 2> /dev/null || true
}
key() { xdotool windowfocus --sync "$win_id" 2> /dev/null; xdotool key "$@"; }
frames() { [ -f trace.jsonl ] && wc -l < trace.jsonl || echo 0; }
# shares_when WANT: the window's colour shares once they match WANT (up to 20 s), else the last.
shares_when() {
  local now="" _
  for _ in $(seq 40); do
    now=$($colours shares "$win_id")
    [ -n "$1" ] && $colours same "$now" "$1" && break
    sleep 0.5
  done
  echo "$now"
}
# settled: the window's colour shares once two readings a second apart agree.
settled() {
  local last="" now _
  for _ in $(seq 20); do
    sleep 1
    now=$($colours shares "$win_id")
    [ "$now" = "$last" ] && break
    last=$now
  done
  echo "$now"
}
# finish WANT NAME: the program ends with WANT within 20 s.
finish() {
  ended "$pid" 20 || { kill "$pid"; fail "$2: the program did not end"; }
  wait "$pid"
  local rc=$?
  [ "$rc" -eq "$1" ] || fail "$2: exit $rc, want $1 ($(grep -v '^ALSA lib' err.txt))"
}
# to_play: from the graphics title into play, its frames counted by the trace.
to_play() {
  key space
  local _
  for _ in $(seq 100); do [ "$(frames)" -ge 20 ] && break; sleep 0.2; done
  [ "$(frames)" -ge 20 ] || fail "$1: play did not begin after the graphics title"
}

# --- the Linux window: the pictures to compare with ----------------------------------------------
start linux
lin_text=$(settled)
key Return
sleep 1
lin_graphic=$(settled)
key F12
for _ in $(seq 50); do [ -s lin/shot-0001.png ] && break; sleep 0.1; done
to_play linux
key Escape
finish 1 "linux: Esc in play"
! $colours same "$lin_text" "$lin_graphic" || fail "the Linux window shows the same colours on both titles: $lin_text"
[ -s lin/shot-0001.png ] || fail "linux: F12 saved no picture"

# --- the Windows window ----------------------------------------------------------------------------
# Another size than the Linux window's: the colours keep their shares.
start windows --scale 1
text=$(shares_when "$lin_text")
$colours same "$text" "$lin_text" || fail "the text title: colours $text, the Linux window's $lin_text"
key Return
graphic=$(shares_when "$lin_graphic")
$colours same "$graphic" "$lin_graphic" || fail "the graphics title: colours $graphic, the Linux window's $lin_graphic"

# F12: the picture shown, beside the program (its folder takes files), not in the current one.
key F12
for _ in $(seq 100); do [ -s win/shot-0001.png ] && break; sleep 0.1; done
[ -s win/shot-0001.png ] || fail "F12 saved no picture ($(cat out.txt err.txt))"
$colours pictures win/shot-0001.png lin/shot-0001.png || fail "the screenshot differs from the Linux one"
grep -qx 'koralimbus: saved [A-Z]:\\.*\\win\\shot-0001.png' out.txt || fail "the screenshot was not announced: $(cat out.txt)"
[ ! -e shot-0001.png ] || fail "the screenshot went to the current folder"

# Alt+Enter: the whole screen, then the window again.
size() { xdotool getwindowgeometry "$win_id" | sed -n 's/.*Geometry: //p'; }
before=$(size)
key alt+Return
for _ in $(seq 150); do [ "$(size)" = 1280x1024 ] && break; sleep 0.1; done
[ "$(size)" = 1280x1024 ] || fail "Alt+Enter: the window is $(size), not the screen's 1280x1024"
key alt+Return
for _ in $(seq 150); do [ "$(size)" = "$before" ] && break; sleep 0.1; done
[ "$(size)" = "$before" ] || fail "Alt+Enter again: the window is $(size), was $before"
graphic=$(shares_when "$lin_graphic")
$colours same "$graphic" "$lin_graphic" || fail "the graphics title after full screen: colours $graphic"

to_play windows
key Escape
finish 1 "Esc in play"
[ "$(frames)" -ge 20 ] || fail "Esc in play: only $(frames) frames were played"

# Ctrl+Pause is Ctrl-Break: the text title's wait for Enter ends with exit 255.
start windows
sleep 1
key ctrl+Pause
finish 255 "Ctrl+Pause on the text title"

echo "ok"
