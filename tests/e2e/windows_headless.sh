#!/usr/bin/env bash
# windows_headless.sh -- the zip holds the program with its icon, version information and
# manifest, the drivers, the licences and the players' note; the program under Wine, without a
# window, does what the Linux one does: the golden games give their traces byte for byte and their
# exit codes; the help, bad options, a missing driver, malformed or odd recordings (from a file and
# from standard input), the other exit codes and failing outputs give the same output and exit
# codes; file and folder names in any script work; no display is exit 3.
# Usage: bash windows_headless.sh <path-to-koralimbus> <source-dir>
set -u
. "$(dirname "$0")/windows/wine.sh"
# A prefix of its own: the programs of one prefix share its desktop, which the checks with a
# window move from one private X server to the next as they take turns, and a program that
# starts meanwhile may not (a golden game's run once ended 1 with no trace beside them).
windows_setup "$1" "$2" wine-headless
# Wine's server ends a few seconds after the last program of its prefix: one started just then
# can find it going ("recvmsg: Connection reset by peer"). This check runs many programs one after
# another in a prefix of its own, so one server stays up for the whole check.
/usr/lib/wine/wineserver64 -p 7>&- 8>&- || fail "cannot start Wine's server"
trap '/usr/lib/wine/wineserver64 -k 2> /dev/null; windows_cleanup' EXIT
export LC_ALL=C.UTF-8  # unix names as UTF-8, as Wine hands them to Windows
failures=0
complain() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

# --- the zip: the program with its resources, the drivers, the licences, the players' note ------
version=$(sed -n 's/^project(koralimbus VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
for f in koralimbus.exe koralimbus.com README.txt docs/usage.txt docs/settings.txt drivers/EGAVGA.BGI \
         drivers/TRIP.CHR drivers/LITT.CHR drivers/BOLD.CHR licences/koralimbus.txt licences/SDL2.txt \
         licences/libpng.txt licences/zlib.txt licences/CLI11.txt; do
  [ -s "win/$f" ] || complain "the zip has no $f"
done
for f in README.txt docs/usage.txt docs/settings.txt licences/koralimbus.txt; do
  ! grep -q $'[^\r]$' "win/$f" || complain "$f has lines without Windows line ends"
done
grep -q 'MIT' win/licences/koralimbus.txt || complain "licences/koralimbus.txt is not the MIT licence"
# The windowed program for the shortcut and a double click, its console twin for a prompt.
objdump -p win/koralimbus.exe | grep -q 'Subsystem.*(Windows GUI)' || complain "koralimbus.exe is not a windowed program"
objdump -p win/koralimbus.com | grep -q 'Subsystem.*(Windows CUI)' || complain "koralimbus.com is not a console program"
# Its icon, version information and manifest (resource type 24), read by icoutils' wrestool.
resources=$(wrestool -l win/koralimbus.exe)
for kind in 'type=group_icon' 'type=version' '--type=24 '; do
  grep -qF -- "$kind" <<< "$resources" || complain "the program has no resource $kind: $resources"
done
for exe in koralimbus.exe koralimbus.com; do
  info=$(wrestool -x --raw -t 16 "win/$exe" | strings -el)
  for want in "$version" "$exe" "the Koralimbus developers" "Copyright (c) 2026 the Koralimbus developers, MIT licence"; do
    grep -qxF "$want" <<< "$info" || complain "$exe: the version information does not say $want: $info"
  done
done

# --- the golden games: the same trace, byte for byte -------------------------------------------
for rec in "$source"/tests/golden/*.txt; do
  name=$(basename "$rec" .txt)
  want=$(sed -n 's/^# expect exit \([0-9]*\).*/\1/p' "$rec")
  cp "$rec" "$name.rec"
  (cd win && wine koralimbus.exe --headless --replay "../$name.rec" --trace "../$name.jsonl") \
    > "$name.out" 2> "$name.err" < /dev/null
  rc=$?
  [ "$rc" = "$want" ] || complain "golden $name: exit $rc, want $want ($(head -c 300 "$name.err"))"
  cmp -s "$name.jsonl" "${rec%.txt}.jsonl" ||
    complain "golden $name: the trace differs from tests/golden/$name.jsonl: $(cmp "$name.jsonl" "${rec%.txt}.jsonl" 2>&1) (exit $rc; $(head -c 300 "$name.err"))"
done

# --- the same runs on both: output, error output and exit code ---------------------------------
# Each program runs in a folder of its own with the drivers and the corpus beside it, by the
# same relative names, so that even the paths in the messages are the same.
mkdir -p lin/drivers win/corpus
cp "$source"/drivers/* lin/drivers/
cp "$source"/fuzz/corpus/recording/* win/corpus/
cp -r win/corpus lin/corpus
printf '0 enter space\n5 right\n' > win/corpus/short.rec
cp win/corpus/short.rec lin/corpus/

# same NAME STDIN ARGS...: the two programs, given ARGS and STDIN (a file, or - for none), agree.
same() {
  local name=$1 input=$2 rc_lin rc_win
  shift 2
  [ "$input" = - ] && input=/dev/null
  (cd lin && "$linux" "$@" > "../$name.lin.out" 2> "../$name.lin.err" < "$input"); rc_lin=$?
  (cd win && wine koralimbus.com "$@" > "../$name.win.out" 2> "../$name.win.err" < "$input"); rc_win=$?
  [ "$rc_win" = "$rc_lin" ] || complain "$name: exit $rc_win on Windows, $rc_lin on Linux ($(head -c 300 "$name.win.err"))"
  cmp -s "$name.lin.out" "$name.win.out" || complain "$name: the output differs: $(diff <(od -c "$name.lin.out") <(od -c "$name.win.out") | head -n 6)"
  cmp -s "$name.lin.err" "$name.win.err" || complain "$name: the error output differs: $(diff "$name.lin.err" "$name.win.err" | head -n 6)"
}

same help - --help
# /? is a Windows program's --help.
(cd win && wine koralimbus.com '/?' > ../slash.out 2> ../slash.err < /dev/null) || complain "/?: exit $?"
cmp -s slash.out help.lin.out || complain "/? does not print the help: $(head -c 200 slash.out)"
same version - --version
same bad-option - --bogus
same bad-frames - --frames none
same bad-scale - --scale 0
same bad-window - --window 640by480
same headless-no-replay - --headless
same replay-missing - --headless --replay corpus/no-such.rec
same replay-folder - --headless --replay corpus
same replay-ended - --headless --replay corpus/short.rec --frames 100000 --echo-console
same frame-limit - --headless --replay corpus/short.rec --frames 3
same trace-unwritable - --headless --replay corpus/short.rec --trace no-such-folder/t.jsonl
same trace-is-replay - --headless --replay corpus/short.rec --trace corpus/short.rec
for rec in "$source"/fuzz/corpus/recording/*.rec; do
  name=$(basename "$rec" .rec)
  same "recording-$name" - --headless --echo-console --replay "corpus/$name.rec" --trace -
done
# From standard input: line ends and bytes arrive as they are.
for name in crlf binary basic; do
  same "stdin-$name" "$work/win/corpus/$name.rec" --headless --echo-console --replay - --trace -
done

# A missing driver: nothing called drivers in the folder, beside the program or above it.
mkdir -p nodrv/lin/bin nodrv/win/bin
cp "$linux" nodrv/lin/bin/koralimbus
cp win/koralimbus.exe nodrv/win/bin/
printf '0 t y p e d enter space\n' > nodrv/keys.rec
(cd nodrv/lin && ./bin/koralimbus --headless --echo-console --replay ../keys.rec > out.txt 2> err.txt); lin_rc=$?
(cd nodrv/win && wine bin/koralimbus.exe --headless --echo-console --replay ../keys.rec > out.txt 2> err.txt); win_rc=$?
[ "$win_rc" = 1 ] && [ "$lin_rc" = 1 ] || complain "missing driver: exit $win_rc on Windows, $lin_rc on Linux, want 1"
cmp -s nodrv/lin/out.txt nodrv/win/out.txt || complain "missing driver: the text screen differs"
# The same messages, but for the places looked in, which are each system's own.
places='^koralimbus: no graphics driver EGAVGA.BGI in any of the places looked in: '
cmp -s <(grep -v "$places" nodrv/lin/err.txt) <(grep -v "$places" nodrv/win/err.txt) ||
  complain "missing driver: $(diff nodrv/lin/err.txt nodrv/win/err.txt)"
# On Windows: beside the program, then the current folder, and nowhere else.
grep "$places" nodrv/win/err.txt | grep -q 'looked in: [A-Z]:\\.*\\nodrv\\win\\bin\\drivers, [A-Z]:\\.*\\nodrv\\win\\drivers$' ||
  complain "missing driver: the places looked in are not the program's folder and the current one: $(cat nodrv/win/err.txt)"
grep -qF 'BGI Error: Graphics not initialized (use InitGraph)' nodrv/win/err.txt ||
  complain "missing driver: no BGI error on standard error: $(cat nodrv/win/err.txt)"

# Outputs that fail: a trace into a closed pipe is an unwritable output (exit 6); the text screen
# copied to a closed pipe or a closed standard output is a failed console write (exit 101). The
# console form: the windowed one has no standard output unless it is given one.
printf '0 enter space\n' > idle.rec
for sink in trace-pipe echo-pipe echo-closed; do
  case $sink in
    trace-pipe) (cd win && wine koralimbus.com --headless --replay ../idle.rec --trace - 2> "../$sink.err" < /dev/null |
                 head -c 100 > /dev/null; exit "${PIPESTATUS[0]}"); rc=$?; want=6
                want_err='^koralimbus: cannot write the trace to standard output: ' ;;
    # A pipe whose reader is gone before the program starts: a reader that leaves after a few
    # bytes may leave only once the text title's few lines all sit in the pipe.
    echo-pipe) (cd win && python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w, stdin=subprocess.DEVNULL))' \
                  "$wine64" koralimbus.com --headless --echo-console --replay ../idle.rec 2> "../$sink.err")
               rc=$?; want=101; want_err='^Runtime error 101$' ;;
    echo-closed) (cd win && wine koralimbus.com --headless --echo-console --replay ../idle.rec 2> "../$sink.err" < /dev/null >&-)
                 rc=$?; want=101; want_err='^Runtime error 101$' ;;
  esac
  [ "$rc" = "$want" ] && grep -q "$want_err" "$sink.err" || complain "$sink: exit $rc, want $want ($(cat "$sink.err"))"
done

# --- names in any script -------------------------------------------------------------------------
# The program in a folder whose name is not ASCII, started from another folder (the drivers are
# found beside it); the recording, the trace and the pictures named in Polish, Greek and Japanese.
game="Gra Łódź – ☃ 日本"
mkdir -p "$game" "elsewhere/nagrania żółć" && cp -r win/koralimbus.exe win/drivers "$game/"
cp esc.rec "elsewhere/nagrania żółć/gra ąę.rec"
(cd elsewhere && wine "../$game/koralimbus.exe" --headless --replay "nagrania żółć/gra ąę.rec" \
  --trace "ślad Ωμέγα.jsonl" --shot 1,30 --shot-dir "obrazy 写真" > ../names.out 2> ../names.err < /dev/null); rc=$?
[ "$rc" = 1 ] || complain "names: exit $rc, want 1 ($(cat names.err))"
cmp -s "elsewhere/ślad Ωμέγα.jsonl" "$source/tests/golden/esc.jsonl" || complain "names: the trace is missing or differs"
for f in frame-000001.png frame-000030.png; do
  [ -s "elsewhere/obrazy 写真/$f" ] || complain "names: no picture obrazy 写真/$f ($(ls -R elsewhere))"
done
[ -z "$(ls -A "elsewhere/obrazy 写真" | grep -v '^frame-0000[0-9][0-9].png$')" ] || complain "names: stray files: $(ls -A "elsewhere/obrazy 写真")"

# --- no display: exit 3 with one line, at once ---------------------------------------------------
(cd win && env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$wine64" koralimbus.exe > ../nodisplay.out 2> ../nodisplay.err < /dev/null); rc=$?
[ "$rc" = 3 ] || complain "no display: exit $rc, want 3 ($(cat nodisplay.err))"
grep -v '^ALSA lib' nodisplay.err > nodisplay.lines
[ "$(wc -l < nodisplay.lines)" = 1 ] && grep -q -- '--headless' nodisplay.lines || complain "no display: $(cat nodisplay.err)"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
