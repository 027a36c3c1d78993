#!/usr/bin/env bash
# host_boundary.sh -- the rooms keep to their layers: a backend sees only the host interface,
# the screen and keyboard modules of the platform; only the SDL backend sees SDL; the game sees
# neither the program around it nor a backend; shared code chooses nothing with #if.
# Usage: bash host_boundary.sh <source-dir>
set -u
cd "$1" || exit 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# includes FILE: the project headers it includes, one per line.
includes() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }

for f in platform/sdl/* platform/web/*; do
  dir=$(dirname "$f")
  for h in $(includes "$f"); do
    case "$h" in
      "$dir"/*|platform/host.h|platform/screen.h|platform/keyboard.h|platform/exit.h) ;;
      platform/png_file.h) [ "$f" = platform/web/web_png.cpp ] || fail "$f includes $h" ;;
      *) fail "$f includes $h: a backend sees only host.h, screen.h, keyboard.h and exit.h" ;;
    esac
  done
done

while IFS= read -r hit; do
  fail "SDL outside its backend: $hit"
done < <(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/)' game titles shapes program platform \
           --include='*.cpp' --include='*.h' | grep -v '^platform/sdl/')

while IFS= read -r hit; do
  fail "the game reaches out of its room: $hit"
done < <(grep -rnE '#[[:space:]]*include[[:space:]]*"(program|platform/(sdl|web|headless))/' game titles shapes)

while IFS= read -r hit; do
  fail "a choice made with #if in shared code: $hit"
done < <(grep -nE '^[[:space:]]*#[[:space:]]*if' game/* titles/* shapes/* program/* platform/*.cpp platform/*.h 2>/dev/null)

[ "$failures" -eq 0 ] && echo "every room keeps to its layer"
exit "$failures"
