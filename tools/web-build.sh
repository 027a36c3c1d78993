#!/usr/bin/env bash
# Builds the browser page into one folder (default build/web): index.html, page.js, page.css and
# koralimbus.js with the wasm and the driver and font files inside. Offline, with Debian's emscripten.
# Usage: tools/web-build.sh [output-folder]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build/web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out-cmake

if ! command -v emcmake >/dev/null || ! command -v em++ >/dev/null; then
  "$src/tools/install-deps.sh" emscripten
fi
# Debian's emscripten finds its JavaScript helpers (acorn) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

# One build at a time per folder: the two test suites and a developer may ask at once.
exec 9>"$out.lock"
flock 9

if [ ! -f "$tree/build.ninja" ]; then
  emcmake cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$tree" -j "$(nproc)" --target koralimbus

cp "$tree/koralimbus.js" "$src/web/index.html" "$src/web/page.js" "$src/web/page.css" "$out/"
echo "web page built: $out/index.html"
