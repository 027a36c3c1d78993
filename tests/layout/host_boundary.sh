#!/usr/bin/env bash
# host_boundary.sh -- the rooms keep to their layers, as docs/architecture.md draws them:
#   a host (every folder under hosts/, present and future) includes only the boundary and its own
#     folder;
#   the boundary includes only itself; the system shims only themselves;
#   the services include only themselves, the boundary and the system: no host, no window system;
#   the game (game/, shapes/) sees neither the program around it nor a host;
#   only the SDL host sees SDL; shared code chooses nothing with #if.
# Usage: bash host_boundary.sh <source-dir>
set -u
cd "$1" || exit 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# includes FILE: the project headers it includes, one per line.
includes() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"; }

# keep_to ROOM WHY ALLOWED-PREFIX...: every file under ROOM includes only headers under one of the
# allowed folders.
keep_to() {
  local room=$1 why=$2; shift 2
  local f h allowed ok
  while IFS= read -r f; do
    for h in $(includes "$f"); do
      ok=0
      for allowed in "$@"; do
        case "$h" in "$allowed"/*) ok=1 ;; esac
      done
      [ "$ok" = 1 ] || fail "$f includes $h: $why"
    done
  done < <(find "$room" -type f \( -name '*.cpp' -o -name '*.h' \))
}

hosts=0
for dir in hosts/*/; do
  dir=${dir%/}
  hosts=$((hosts + 1))
  keep_to "$dir" "a host sees only the boundary" "$dir" boundary
done
[ "$hosts" -ge 3 ] || fail "hosts/ holds $hosts host folders; headless, sdl and web at least"
keep_to boundary "the boundary knows no service, host or program" boundary
keep_to system "the system shims stand on their own" system
keep_to services "a service sees the boundary and the system, never a host or the program" services boundary system

while IFS= read -r hit; do
  fail "SDL outside its host: $hit"
done < <(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/)' game shapes program services boundary system hosts \
           --include='*.cpp' --include='*.h' | grep -v '^hosts/sdl/')

while IFS= read -r hit; do
  fail "the game reaches out of its room: $hit"
done < <(grep -rnE '#[[:space:]]*include[[:space:]]*"(program|hosts)/' game shapes)

while IFS= read -r hit; do
  fail "a choice made with #if in shared code: $hit"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*if' game shapes program services boundary system \
           --include='*.cpp' --include='*.h')

[ "$failures" -eq 0 ] && echo "every room keeps to its layer"
exit "$failures"
