#!/usr/bin/env bash
# windows_settings.sh -- the settings file of the Windows program under Wine, in a window on a
# private Xvfb: a damaged file is set aside (closed first: Windows renames no open file) beside an
# older one, with one line, and the player's change then starts a new file; a change is saved over
# the file that is there, every other byte of it kept, line ends and comments among them.
# Usage: bash windows_settings.sh <path-to-koralimbus> <source-dir>
set -u
. "$(dirname "$0")/windows/wine.sh"
windows_setup "$1" "$2"
start_xvfb

pid=""
win_id=""
# start ARGS...: the Windows program in a window, started in its folder, its window found.
start() {
  (cd win && exec "$wine64" koralimbus.exe "$@" 7>&-) > out.txt 2> err.txt < /dev/null &
  pid=$!
  pids+=("$pid")
  win_id=$(find_window "$(cat err.txt)")
  xdotool windowfocus --sync "$win_id" 2> /dev/null || true
}
key() { xdotool windowfocus --sync "$win_id" 2> /dev/null; xdotool key "$@"; }
# finish: Ctrl+Pause (Ctrl-Break) ends the text title's wait with exit 255 within 20 s.
finish() {
  key ctrl+Pause
  ended "$pid" 20 || { kill "$pid"; fail "$1: the program did not end"; }
  wait "$pid"
  local rc=$?
  [ "$rc" -eq 255 ] || fail "$1: exit $rc, want 255 ($(grep -v '^ALSA lib' err.txt))"
}
# saved FILE LINE: FILE holds LINE (with its CRLF or not) within 20 s.
saved() {
  local _
  for _ in $(seq 200); do tr -d '\r' < "$1" 2> /dev/null | grep -qx "$2" && return 0; sleep 0.1; done
  fail "$2 was not saved to $1: $(cat "$1" 2>&1; grep -v '^ALSA lib' err.txt)"
}
messages() { grep -v '^ALSA lib' err.txt; }

# --- a damaged file: set aside beside the older one, one line; the change starts a new file ------
printf 'an older one\n' > win/damaged.ini.bad
printf '[window]\r\nscale = lots\r\n' > win/damaged.ini
cp win/damaged.ini damaged.before
start --config damaged.ini
key ctrl+m
saved win/damaged.ini "mute = yes"
finish "a damaged file"
messages | grep -q 'damaged.*kept as damaged.ini.bad.1$' || fail "a damaged file: $(messages)"
[ "$(messages | wc -l)" -eq 1 ] || fail "a damaged file said more than one line: $(messages)"
cmp -s win/damaged.ini.bad.1 damaged.before || fail "the damaged file was not kept whole"
cmp -s win/damaged.ini.bad <(printf 'an older one\n') || fail "the older .bad file was not kept"

# The next run reads the new file, silently, and its change is saved over it.
start --config damaged.ini
key ctrl+p
saved win/damaged.ini "picture = pixel-exact"
finish "the new file"
[ -z "$(messages)" ] || fail "the new file: $(messages)"
saved win/damaged.ini "mute = yes"
echo "a damaged file set aside: ok"

# --- a change saved over the player's file, every other byte kept --------------------------------
printf '; mine\r\n[Sound]\r\n  Mute\t= no  \r\n\r\n# the end' > win/own.ini
start --config own.ini
key ctrl+m
saved win/own.ini "  Mute	= yes  "
finish "the player's file"
cmp -s win/own.ini <(printf '; mine\r\n[Sound]\r\n  Mute\t= yes  \r\n\r\n# the end') ||
  fail "the player's file was not kept: $(od -c win/own.ini | head)"
[ -z "$(ls win | grep -F '.new')" ] || fail "a temporary file was left: $(ls win)"
echo "a change saved over the player's file: ok"
echo "ok"
