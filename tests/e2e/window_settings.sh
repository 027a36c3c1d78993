#!/usr/bin/env bash
# window_settings.sh -- the window's settings in a real window under a private Xvfb (no window
# manager): what the player changes with the window's keys (mute, picture, full screen, the
# window's size) is written to the settings file and is there at the next start; the command
# line wins for one run and is not written; a damaged file is reported and kept, an unreadable
# one left alone, an older .bad kept; the player's own lines stay through a save; the settings
# file is refused when it is a file the run reads or writes; a bound key gives the game its key and not its character; full screen is the
# display's size; the screenshot key saves the picture as shown, or raw.
# Usage: bash window_settings.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
open_window_test
export XDG_CONFIG_HOME="$work/config"  # never the machine's own settings

frames_above() { [ "$(frames)" -gt "$1" ]; }
says() { grep -qx "$2" "$1" 2> /dev/null; }
geometry() { xdotool getwindowgeometry "$win" 2> /dev/null | sed -n 's/^ *Geometry: //p'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
display_size=$(xdotool getdisplaygeometry | tr ' ' x)
printf '0 enter space\n' > keys.rec

# play ARGS...: the game in a window, in play, with the keyboard.
play() {
  rm -f trace.jsonl
  SDL_AUDIODRIVER=dummy "$program" --replay keys.rec --trace trace.jsonl "$@" > out.txt 2> err.txt &
  pid=$!
  wait_for "no window appeared ($(cat err.txt))" has_window
  win=$(own_window)
  sleep 0.3
  xdotool windowfocus --sync "$win" 2> /dev/null || true
  wait_for "play did not begin ($(cat err.txt))" frames_above 10
}
# quit WANT: Esc ends the game; its exit code must be WANT.
quit() {
  xdotool key Escape
  for _ in $(seq 300); do running || break; sleep 0.1; done
  running && { kill "$pid"; fail "Esc did not end the game"; }
  wait "$pid"
  local rc=$?
  [ "$rc" -eq "$1" ] || fail "exit $rc, want $1 ($(cat err.txt))"
}

# --- The player's changes are written, and are there at the next start.
cfg=$XDG_CONFIG_HOME/koralimbus/settings.ini
play
xdotool key ctrl+m
wait_for "mute is not kept: $(cat "$cfg" 2>&1)" says "$cfg" "mute = yes"
xdotool key ctrl+p
wait_for "the picture mode is not kept" says "$cfg" "picture = pixel-exact"
xdotool key alt+Return
wait_for "full screen is not kept" says "$cfg" "fullscreen = yes"
# Without a window manager, too, full screen is the display's size, not the window's.
wait_for "full screen is $(geometry), not the display's $display_size" geometry_is "$display_size"
quit 1
[ ! -s err.txt ] || fail "unexpected messages: $(cat err.txt)"
ls "$XDG_CONFIG_HOME/koralimbus" | grep -v '^settings.ini$' && fail "more than the settings file was left"

play
wait_for "the next start is not in full screen: $(geometry)" geometry_is "$display_size"
xdotool key alt+Return
wait_for "leaving full screen is not kept" says "$cfg" "fullscreen = no"
wait_for "the window out of full screen is still $(geometry)" eval '[ "$(geometry)" != "$display_size" ]'
xdotool windowsize "$win" 900 700
wait_for "the window was not resized" geometry_is 900x700
sleep 0.3
quit 1
says "$cfg" "size = 900x700" || fail "the window's size is not kept: $(cat "$cfg")"
says "$cfg" "mute = yes" && says "$cfg" "picture = pixel-exact" || fail "a change was lost: $(cat "$cfg")"
echo "changes kept and read again: ok"

# --- The command line wins for one run and is not written.
cp "$cfg" before.ini
play --scale 1 --no-mute --picture 4:3
wait_for "--scale 1 gave $(geometry)" geometry_is 640x480
quit 1
cmp -s "$cfg" before.ini || fail "the command line's values were written: $(diff before.ini "$cfg")"
echo "command line over the file: ok"

# --- A key of the settings gives the game its key, not its character; K M H P keep theirs.
printf '[keys]\nleft = a\nfire = x, kp0\n' > bound.ini
play --config bound.ini
xdotool key a
wait_for "the bound key gave nothing" grep -q '"keys":\[0,75\]' trace.jsonl
xdotool key x
wait_for "the second binding gave nothing" grep -q '"keys":\[32\]' trace.jsonl
xdotool key m
wait_for "M no longer steers" grep -q '"keys":\[109\]' trace.jsonl
quit 1
grep -q '"keys":\[\(97\|120\)\]' trace.jsonl && fail "a bound key's character reached the game"
[ ! -s err.txt ] || fail "unexpected messages: $(cat err.txt)"
cmp -s bound.ini <(printf '[keys]\nleft = a\nfire = x, kp0\n') || fail "the settings were written without a change"
# Names of no key, and the game's own keys, are said and left out; the game plays.
printf '[keys]\nleft = k\nfire = nosuchkey\n' > odd.ini
play --config odd.ini
quit 1
grep -q 'bind "k", one of the game' err.txt && grep -q 'no key "nosuchkey"' err.txt ||
  fail "odd bindings: $(cat err.txt)"
echo "key bindings: ok"

# --- A damaged file: one line, kept as .bad, the defaults; an unreadable one is left alone.
printf '[window]\nscale = lots\n' > damaged.ini
play --config damaged.ini
quit 1
grep -q "damaged.*kept as damaged.ini.bad" err.txt || fail "damaged settings: $(cat err.txt)"
[ "$(wc -l < err.txt)" -eq 1 ] || fail "damaged settings said more than one line: $(cat err.txt)"
cmp -s damaged.ini.bad <(printf '[window]\nscale = lots\n') || fail "the damaged file was not kept whole"
mkdir unreadable.ini
play --config unreadable.ini
xdotool key ctrl+m
sleep 0.5
quit 1
grep -q "cannot read the settings unreadable.ini" err.txt || fail "unreadable settings: $(cat err.txt)"
[ -d unreadable.ini ] && [ -z "$(ls -A unreadable.ini)" ] || fail "the unreadable settings were touched"
echo "damaged and unreadable settings: ok"

# --- The player's own lines stay through a save; damage of every kind is said and kept, and an
# older .bad file is kept too.
printf '# my own note\r\n[Sound]\r\n  mute=no\r\n\r\n; the end' > own.ini
play --config own.ini
xdotool key ctrl+m
wait_for "mute is not kept: $(cat own.ini)" grep -q 'mute=yes' own.ini
quit 1
cmp -s own.ini <(printf '# my own note\r\n[Sound]\r\n  mute=yes\r\n\r\n; the end') ||
  fail "the player's own lines were not kept: $(od -c own.ini | head)"
printf '\xff\xfe[\0k\0e\0y\0s\0]\0\r\0\n\0f\0i\0r\0e\0 \0=\0 \0x\0\r\0\n\0' > damaged.ini
cp damaged.ini utf16.ini
play --config damaged.ini
quit 1
grep -q "damaged (UTF-16 text.*kept as damaged.ini.bad.1" err.txt || fail "UTF-16 settings: $(cat err.txt)"
[ "$(wc -l < err.txt)" -eq 1 ] || fail "UTF-16 settings said more than one line: $(cat err.txt)"
cmp -s damaged.ini.bad.1 utf16.ini && cmp -s damaged.ini.bad <(printf '[window]\nscale = lots\n') ||
  fail "an older .bad file was not kept"
printf '[window]\nfullscreen yes\n' > noequals.ini
play --config noequals.ini
quit 1
grep -q 'damaged (line 2: "fullscreen yes" is no name = value)' err.txt || fail "a line with no =: $(cat err.txt)"
echo "the player's lines and damage: ok"

# --- The settings file is none of the files the run reads or writes: exit 2, one line, nothing
# touched, before the settings are read (the run would otherwise play its frames and end 5).
printf '0 enter space\n' > rec.txt
printf 'an old recording\n' > live.rec
ln -s /proc/self/fd/0 stdin.ini
ln -s rec.txt rec-link.ini
cp drivers/EGAVGA.BGI driver.before
# clash WANT ARGS...: the run ends 2 with one line saying WANT.
clash() {
  local want=$1 rc
  shift
  SDL_AUDIODRIVER=dummy "$program" --frames 30 "$@" < rec.txt > out.txt 2> err.txt
  rc=$?
  [ "$rc" -eq 2 ] || fail "$*: exit $rc, want 2 ($(cat err.txt))"
  grep -q "^koralimbus: the settings file .* is $want" err.txt && [ "$(wc -l < err.txt)" -eq 1 ] ||
    fail "$*: $(cat err.txt)"
}
clash "a file the game reads" --replay keys.rec --config drivers/EGAVGA.BGI
clash "the recording to replay" --replay rec.txt --config rec.txt
clash "the recording to replay (rec.txt)" --replay rec.txt --config rec-link.ini
clash "the trace" --replay keys.rec --trace t.jsonl --config t.jsonl
clash "the recording" --replay keys.rec --record live.rec --config live.rec
clash "the recording to replay (standard input)" --replay - --config stdin.ini
cmp -s drivers/EGAVGA.BGI driver.before && [ ! -e drivers/EGAVGA.BGI.bad ] || fail "the driver was touched"
cmp -s rec.txt <(printf '0 enter space\n') && [ ! -e rec.txt.bad ] || fail "the recording was touched"
cmp -s live.rec <(printf 'an old recording\n') && [ ! -e live.rec.bad ] || fail "the old recording was touched"
[ ! -e t.jsonl ] || fail "the trace was made"
echo "the settings file among the run's files: ok"

# --- The screenshot key: the picture as shown (4:3), or at its own size.
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }
mkdir shots raw
play --config bound.ini --shot-dir shots
xdotool key F12
wait_for "no screenshot" test -s shots/shot-0001.png
quit 1
[ "$(png_size shots/shot-0001.png)" = 640x480 ] || fail "the screenshot is $(png_size shots/shot-0001.png), not 640x480"
play --config bound.ini --shot-dir raw --raw-screenshots
xdotool key F12
wait_for "no raw screenshot" test -s raw/shot-0001.png
quit 1
[ "$(png_size raw/shot-0001.png)" = 640x350 ] || fail "the raw screenshot is $(png_size raw/shot-0001.png)"
echo "screenshots: ok"
echo "ok"
