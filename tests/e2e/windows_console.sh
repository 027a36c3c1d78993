#!/usr/bin/env bash
# windows_console.sh -- the two forms of the Windows program under Wine. The console form,
# koralimbus.com: Ctrl+C reaches its console handler (exit 255 at the text title; in play a second
# one ends it), also started from a terminal, whose console it keeps; in a command prompt
# "koralimbus" is the console form, which prints its help and sets ERRORLEVEL, its errors on the
# prompt's console. The windowed form, koralimbus.exe, started like a double click: its errors
# come in a message box, a missing drivers folder at once with what to do, and a clean run shows
# none, without a sound device too.
# Usage: bash windows_console.sh <path-to-koralimbus> <source-dir>
set -u
. "$(dirname "$0")/windows/wine.sh"
windows_setup "$1" "$2"
start_xvfb
export LC_ALL=C.UTF-8

pid=""
# run_in_window ARGS...: the program from win/, in a window, its standard streams in files.
run_in_window() {
  (cd win && exec "$wine64" koralimbus.com --trace ../trace.jsonl "$@" 7>&-) > out.txt 2> err.txt < /dev/null &
  pid=$!
  pids+=("$pid")
  game_window=$(find_window "$(cat err.txt)")
}
key() { xdotool windowfocus --sync "$1" 2> /dev/null; xdotool key "$2"; }
frames() { [ -f trace.jsonl ] && wc -l < trace.jsonl || echo 0; }
# finish WANT NAME: the program ends with WANT within 20 s.
finish() {
  ended "$pid" 20 || { kill "$pid"; fail "$2: the program did not end"; }
  wait "$pid"
  local rc=$?
  [ "$rc" -eq "$1" ] || fail "$2: exit $rc, want $1 ($(grep -v '^ALSA lib' err.txt))"
}

# --- Ctrl+C: Wine hands a SIGINT to the console handler as CTRL_C_EVENT -------------------------
run_in_window
sleep 1
kill -INT "$pid"
finish 255 "Ctrl+C on the text title"

rm -f trace.jsonl
run_in_window
key "$game_window" Return
sleep 1
key "$game_window" space
for _ in $(seq 100); do [ "$(frames)" -ge 20 ] && break; sleep 0.2; done
[ "$(frames)" -ge 20 ] || fail "play did not begin"
# Play reads no key unless one waits: the first Ctrl+C waits for the next console call...
kill -INT "$pid"
sleep 1
kill -0 "$pid" 2> /dev/null || fail "one Ctrl+C in play ended the program"
# ...and a second one ends the program at once.
kill -INT "$pid"
finish 255 "a second Ctrl+C in play"

# --- from a terminal: the console form keeps the console Wine gives it, and its Ctrl+C -----------
# script(1) gives Wine a terminal; the program is the child script starts.
script -qec "exec $wine64 win/koralimbus.com --trace trace.jsonl" terminal.txt > /dev/null 2>&1 < /dev/null 7>&- &
term=$!
pids+=("$term")
game_window=$(find_window "from a terminal")
pid=$(pgrep -P "$term" | head -n1)
[ -n "$pid" ] || fail "from a terminal: no program under script"
# As on the text title above: a Ctrl+C in the window's first moments ends the program with 0.
sleep 1
kill -INT "$pid"
ended "$term" 20 || fail "from a terminal: Ctrl+C did not end the program"
wait "$term"
rc=$?
[ "$rc" -eq 255 ] || fail "from a terminal, Ctrl+C: exit $rc, want 255"

# --- from a command prompt: "koralimbus" is the console form, on the prompt's console ------------
# script(1) gives Wine a terminal for the console that cmd and the program share.
printf '%s\r\n' '@echo off' 'cd win' 'koralimbus --help' 'echo help:%ERRORLEVEL%.' 'koralimbus /?' \
  'echo slash:%ERRORLEVEL%.' 'koralimbus --bogus' 'echo bogus:%ERRORLEVEL%.' > check.bat
script -qec "$wine64 cmd /c check.bat" prompt.txt > /dev/null 2>&1 < /dev/null 7>&-
# The console draws each character on its own; only the letters are compared.
shown=$(sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' prompt.txt | tr -d ' \r\n')
for want in "help:0." "slash:0." "bogus:2." "Thefollowingargumentwasnotexpected:--bogus" "--shot-dirDIRFolderforpictures"; do
  case $shown in
    *"$want"*) ;;
    *) fail "from a prompt: the console does not show $want: $shown" ;;
  esac
done
[ "$(grep -o -- '--shot-dir' <<< "$shown" | wc -l)" -ge 2 ] || fail "from a prompt, /? printed no help: $shown"
[ -z "$(xdotool search --onlyvisible --name '^Koralimbus' 2> /dev/null)" ] || fail "from a prompt, a window was left open"

# --- as by a double click: the windowed form, no console; errors in a message box ---------------
# Wine's start starts it as Explorer does; /wait gives its exit code. The message box's text
# comes from Wine's trace of it.
# double_click FOLDER ARGS...: the program in FOLDER started so, in the background.
double_click() {
  local folder=$1
  shift
  (cd "$folder" && WINEDEBUG=-all,trace+msgbox exec "$wine64" start /wait /unix "$PWD/koralimbus.exe" "$@" 7>&-) \
    > out.txt 2> err.txt < /dev/null &
  pid=$!
  pids+=("$pid")
}
# message_box WANT-TEXT WANT-EXIT NAME: a message box saying WANT-TEXT shows; Enter closes it and
# the program ends with WANT-EXIT.
message_box() {
  local box="" w _
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name '^Koralimbus 2$' 2> /dev/null); do
      # The box, not the game's window: a few lines high.
      [ "$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: [0-9]*x//p')" -lt 300 ] && box=$w
    done
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "$3: no message box ($(cat err.txt))"
  grep -F 'msgbox' err.txt | grep -qF "$1" || fail "$3: the message box says $(grep -F msgbox err.txt)"
  key "$box" Return
  finish "$2" "$3"
}

double_click win --bogus
message_box 'The following argument was not expected: --bogus' 2 "double click, a bad option"

# Without drivers: at once, before any title, a box that says what to do.
mkdir -p nodrv/a/b
cp win/koralimbus.exe nodrv/a/b/
double_click nodrv/a/b
message_box 'the drivers folder is not beside the program: unpack the whole folder' 1 "double click without drivers"

# A game ended with Esc says nothing, on a machine without a sound device too.
rm -f trace.jsonl
SDL_AUDIODRIVER=none-here double_click win --trace ../trace.jsonl --no-best-games
game_window=$(find_window "double click: $(cat err.txt)")
sleep 1
key "$game_window" Return
sleep 1
key "$game_window" space
for _ in $(seq 100); do [ "$(frames)" -ge 20 ] && break; sleep 0.2; done
[ "$(frames)" -ge 20 ] || fail "double click: play did not begin"
key "$game_window" Escape
finish 1 "double click, Esc in play"
! grep -qF 'msgbox' err.txt || fail "double click, Esc in play: a message box: $(grep -F msgbox err.txt)"

echo "ok"
