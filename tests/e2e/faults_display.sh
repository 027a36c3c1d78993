#!/usr/bin/env bash
# faults_display.sh -- no display to open a window on: one line naming --headless and exit 3, at
# once, however the lack shows; --headless needs no display at all.
# Usage: bash faults_display.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"
copy_drivers
# In a sanitizer build: the session bus library that SDL loads keeps a buffer to the end; it is
# not ours to free, and the leak report would replace the exit code under test.
printf 'leak:libdbus-1.so\n' > lsan.supp
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failures=0
complain() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

# no_window NAME ENV...: the program started with that environment must give up on the window.
no_window() {
  local name=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work" "$@" \
    timeout 10 "$program" > out.txt 2> err.txt < /dev/null
  local rc=$?
  if [ "$rc" -eq 124 ]; then
    complain "$name: still running after 10 s (a window nobody can see, waiting for keys)"
  elif [ "$rc" -ne 3 ]; then
    complain "$name: exit $rc, want 3 ($(cat err.txt))"
  elif [ "$(grep -c -- '--headless' err.txt)" -ne 1 ] || [ "$(wc -l < err.txt)" -ne 1 ]; then
    complain "$name: want one line naming --headless, got: $(cat err.txt)"
  fi
}

no_window "no DISPLAY"
no_window "DISPLAY naming no server" DISPLAY=:4242
no_window "no DISPLAY, X11 asked for" SDL_VIDEODRIVER=x11
no_window "no Wayland compositor" SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=wayland-nowhere

# Headless needs none: here it runs to the text title and stops there for want of keys.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$program" --headless > out.txt 2> err.txt < /dev/null
rc=$?
[ "$rc" -eq 4 ] || complain "--headless without a display: exit $rc, want 4 ($(cat err.txt))"

[ "$failures" -eq 0 ] || { echo "FAIL: $failures checks failed" >&2; exit 1; }
echo "ok"
