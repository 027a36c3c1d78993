#!/usr/bin/env bash
# data_dirs.sh -- the driver and fonts are found in each place a copy of the program may have them,
# the current directory's first; with none, one line after the game's message names the places.
# Usage: bash data_dirs.sh <path-to-koralimbus> <source-dir>
set -u
program=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
real=$(pwd -P)  # as the program names the folders: links resolved

printf '0 enter space\n' > keys.rec
message='BGI Error: Graphics not initialized (use InitGraph)'
mkdir -p prefix/bin elsewhere empty
cp "$program" prefix/bin/koralimbus

# play WHERE ENV...: the copy run in folder WHERE for one frame of play, nothing set but ENV.
play() {
  local where=$1; shift
  (cd "$where" && env -i PATH="$PATH" XDG_DATA_DIRS="$work/empty" "$@" "$work/prefix/bin/koralimbus" \
    --headless --replay "$work/keys.rec" --frames 1 > "$work/out.txt" 2> "$work/err.txt")
}
put() { mkdir -p "$1" && cp "$source"/drivers/* "$1"/; }

# Each place alone: the folder holding the files | the variables set | what it stands for.
places=(
  "elsewhere/drivers||the current directory"
  "prefix/bin/drivers||beside the executable"
  "prefix/share/games/koralimbus/drivers||../share/games/koralimbus, an installed copy"
  "xdg-home/koralimbus/drivers|XDG_DATA_HOME=$work/xdg-home|XDG_DATA_HOME"
  "home/.local/share/koralimbus/drivers|HOME=$work/home|~/.local/share without XDG_DATA_HOME"
  "sys/koralimbus/drivers|XDG_DATA_DIRS=$work/nothing:$work/sys|an entry of XDG_DATA_DIRS"
)
for c in "${places[@]}"; do
  IFS='|' read -r folder vars what <<< "$c"
  rm -rf elsewhere/drivers prefix/bin/drivers prefix/share xdg-home home sys
  put "$folder"
  # shellcheck disable=SC2086  # the variables are words of their own
  play elsewhere $vars
  rc=$?
  [ "$rc" -eq 5 ] || fail "$what: exit $rc, want 5 after a frame of play ($(cat err.txt))"
done

# The current directory's driver wins even spoilt, over a good one in the data dirs.
rm -rf prefix/share && put sys/koralimbus/drivers && put elsewhere/drivers
: > elsewhere/drivers/EGAVGA.BGI
play elsewhere XDG_DATA_DIRS="$work/sys"
rc=$?
[ "$rc" -eq 1 ] || fail "spoilt driver in the current directory: exit $rc, want 1"
# The driver found is named, then the game's own line; no places are listed, one was found.
[[ "$(head -n 1 err.txt)" == koralimbus:\ */elsewhere/drivers/EGAVGA.BGI\ is\ not\ a\ usable\ graphics\ driver ]] &&
  [ "$(tail -n +2 err.txt)" = "$message" ] ||
  fail "spoilt driver: stderr is not the driver named and the game's line: $(cat err.txt)"

# None anywhere: the game's own line, then the places in the order they were tried.
rm -rf elsewhere/drivers sys
play elsewhere HOME="$work/home" XDG_DATA_DIRS="$work/a:$work/b"
rc=$?
[ "$rc" -eq 1 ] || fail "no driver: exit $rc, want 1"
want="$message
koralimbus: no graphics driver EGAVGA.BGI in any of the places looked in: $real/elsewhere/drivers, \
$real/prefix/bin/drivers, $real/prefix/share/games/koralimbus/drivers, \
$work/home/.local/share/koralimbus/drivers, $work/a/koralimbus/drivers, $work/b/koralimbus/drivers"
[ "$(cat err.txt)" = "$want" ] || fail "no driver: stderr is
$(cat err.txt)
want
$want"
echo "ok"
