#!/usr/bin/env bash
# Builds the game and starts it in a window. Options after the script's name go to the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target koralimbus kor_drivers
cd build/release && exec ./koralimbus "$@"
