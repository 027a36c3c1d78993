#!/usr/bin/env bash
# Builds the game and starts it in a window. Options after the script's name go to the game.
# Only what playing needs: no test packages, no tests configured, a build folder of its own.
set -euo pipefail
here=$PWD  # the game runs where the player is: file options are relative to it
cd "$(dirname "$0")"
# Standard output is the game's alone (a trace or a recording may go there): what installing and
# building say goes to standard error.
tools/install-deps.sh >&2
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_TESTS=OFF \
  -DKORALIMBUS_BENCH=OFF >/dev/null
cmake --build build/play -j "$(nproc)" --target koralimbus kor_drivers >&2
program=$PWD/build/play/koralimbus
cd "$here" && exec "$program" "$@"
