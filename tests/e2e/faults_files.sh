#!/usr/bin/env bash
# faults_files.sh -- a driver or font file missing, empty, cut short or garbage: defined ends, no crash.
# Usage: bash faults_files.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"

printf '0 enter space\n5 right\n40 space\n80 down\n' > keys.rec
message='BGI Error: Graphics not initialized (use InitGraph)'
# A copy of the program alone and no data dirs: a spoilt driver has no other copy to fall back on
# (the build's program has one beside it).
mkdir lone && cp "$program" lone/koralimbus && program=$work/lone/koralimbus
export XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$work/none
real=$(pwd -P)  # as the program names the folders: links resolved

# The same run with the files as shipped: the game state of every frame and one picture.
mkdir ref && copy_drivers ref
(cd ref && "$program" --headless --replay ../keys.rec --frames 120 --trace trace.jsonl --shot 100 \
  > out.txt 2> err.txt)
[ $? -eq 5 ] || fail "the reference run: $(cat ref/err.txt)"

spoil() {  # spoil FILE HOW
  case $2 in
    missing) rm "drivers/$1" ;;
    empty) : > "drivers/$1" ;;
    short) head -c 40 "$src/drivers/$1" > "drivers/$1" ;;
    garbage) head -c 5000 /dev/urandom > "drivers/$1" ;;
    folder) rm "drivers/$1" && mkdir "drivers/$1" ;;
  esac
}

for file in EGAVGA.BGI LITT.CHR TRIP.CHR BOLD.CHR; do
  for how in missing empty short garbage folder; do
    case="$file $how"
    rm -rf run && mkdir run && copy_drivers run && cd run
    spoil "$file" "$how"
    timeout 60 "$program" --headless --replay ../keys.rec --frames 120 --trace trace.jsonl \
      --shot 100 > out.txt 2> err.txt
    rc=$?
    if [ "$file" = EGAVGA.BGI ]; then
      # No driver to load: the graphics title's first drawing stops the program, exit 1.
      [ "$rc" -eq 1 ] || fail "$case: exit $rc, want 1 ($(cat err.txt))"
      # A spoilt file of that name is the driver found: one line of ours names it, then the game's
      # own. With none, the game's line, then one more naming the places looked in, this
      # folder's drivers/ first.
      case $how in
        missing|folder)
          want="$message
koralimbus: no graphics driver EGAVGA.BGI in any of the places looked in: $real/run/drivers, \
$real/lone/drivers, $real/share/games/koralimbus/drivers, $work/none/koralimbus/drivers" ;;
        *) want="koralimbus: $real/run/drivers/EGAVGA.BGI is not a usable graphics driver
$message" ;;
      esac
      [ "$(cat err.txt)" = "$want" ] || fail "$case: stderr is not what it should be: $(cat err.txt)"
      [ ! -s trace.jsonl ] || fail "$case: frames of play were run"
    else
      # A font that cannot be read: its texts come out in the 8 x 8 font; the game is the same.
      [ "$rc" -eq 5 ] || fail "$case: exit $rc, want 5 ($(cat err.txt))"
      [ "$(wc -l < err.txt)" -eq 1 ] || fail "$case: more than the frame-limit line: $(cat err.txt)"
      cmp -s trace.jsonl ../ref/trace.jsonl || fail "$case: the game went differently"
      if [ "$file" = LITT.CHR ]; then
        # The status panel is drawn in the small font: its picture must differ.
        ! cmp -s frame-000100.png ../ref/frame-000100.png || fail "$case: the panel looks the same"
      fi
    fi
    cd ..
  done
done
echo "ok"
