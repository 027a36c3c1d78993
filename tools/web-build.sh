#!/usr/bin/env bash
# Builds the browser page into one folder (default build/web): index.html (with page.css and the
# poster, the program's first picture, inside), page.js (web/src/'s modules bundled by
# web/bundle.mjs), koralimbus.js and koralimbus.wasm (the program, the driver and font files
# inside), and koralimbus-wasm.js, the same wasm as a script, for the page opened from disk.
# Offline, with Debian's emscripten and node.
# --test-hooks builds the page's test build instead (default build/web-test): the program and
# page.js with the hooks the page's tests call (KORALIMBUS_WEB_TEST_HOOKS, web/test/hooks/),
# which the shipped page has none of.
# Last, web/deliver.mjs gives the program's files their content's hash in their name, draws the
# icons and writes the manifest, the service worker and the gzip and brotli copies (docs/web.md).
# The icons come from the desktop build's icon drawer: KORALIMBUS_ICON names one built already,
# else it is built here, natively, alone (output-folder-icons).
# Usage: tools/web-build.sh [--test-hooks] [output-folder]   (JOBS=n: parallel jobs, 8)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
hooks=OFF
if [ "${1:-}" = --test-hooks ]; then
  hooks=ON
  shift
fi
case "${1:-}" in
  -*) echo "usage: tools/web-build.sh [--test-hooks] [output-folder]" >&2; exit 2 ;;
esac
if [ $hooks = ON ]; then out=${1:-$src/build/web-test}; else out=${1:-$src/build/web}; fi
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

# A folder built the other way before is configured again: each build is one or the other.
if [ ! -f "$tree/build.ninja" ] || ! grep -qx "KORALIMBUS_WEB_TEST_HOOKS:BOOL=$hooks" "$tree/CMakeCache.txt"; then
  emcmake cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_WEB_TEST_HOOKS=$hooks >/dev/null
fi
log=$tree/build.log
if ! cmake --build "$tree" -j "${JOBS:-8}" --target koralimbus koralimbus_poster > "$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
# A function of the ASYNCIFY list that is not in the program any more (renamed, say) would wait
# without being able to: fail here, not in the player's browser. Patterns (ending in *) name
# functions the optimizer may have inlined into their callers, which is as good.
if grep -q 'Asyncify onlylist contained a non-existing function name' "$log"; then
  grep 'Asyncify onlylist' "$log" >&2
  echo "web build: a function of KOR_ASYNCIFY_ONLY (cmake/web.cmake) is not in the program" >&2
  exit 1
fi
grep -v -e 'Asyncify onlylist contained a non-matching pattern' -e '^\[[0-9]*/[0-9]*\]' -e '^ninja: ' -e '^-- ' "$log" || true

cp "$tree/koralimbus.js" "$tree/koralimbus.wasm" "$out/"
# The page's script: its modules in one classic script, the only kind a page opened from disk
# runs (web/bundle.mjs says how).
bundle=()
[ $hooks = ON ] && bundle+=(--test-hooks)
node "$src/web/bundle.mjs" "${bundle[@]}" "$out/page.js"
# The poster: the program's first picture, written by the same program run under node up to its
# first wait, as runs of colours. index.html draws it on the canvas as it is read, so that the
# title is in the page's first paint, before the program has loaded; inside index.html it needs
# no request of its own.
rm -f "$tree/poster.runs" "$tree/poster.base64"
node "$tree/tools/poster/koralimbus_poster.js" "$tree/poster.runs"
base64 -w0 "$tree/poster.runs" > "$tree/poster.base64"
# The style sheet goes inside index.html: the browser then lays the page out while the scripts
# are still on their way, not after them, on the way to the first picture.
link='<link rel="stylesheet" href="page.css">'
poster="'poster.runs'"
for needed in "$link" "$poster"; do
  if ! grep -qF "$needed" "$src/web/index.html"; then
    echo "web build: web/index.html has no $needed (the style sheet's place, the poster's)" >&2
    exit 1
  fi
done
awk -v link="$link" -v css="$src/web/page.css" -v poster="$poster" -v runs="$tree/poster.base64" -v q="'" '
  BEGIN { getline data < runs }
  index($0, link) { print "  <style>"; while ((getline line < css) > 0) print line; print "  </style>"; next }
  index($0, poster) {
    at = index($0, poster)
    print substr($0, 1, at - 1) q data q substr($0, at + length(poster))
    next
  }
  { print }' "$src/web/index.html" > "$out/index.html.tmp"
mv "$out/index.html.tmp" "$out/index.html"
rm -f "$out/page.css"  # of an older build
# From disk the browser fetches no file, but it runs scripts: the wasm as one, base64 inside.
{
  printf 'koralimbusWasm("'
  base64 -w0 "$tree/koralimbus.wasm"
  printf '");\n'
} > "$out/koralimbus-wasm.js.tmp"
mv "$out/koralimbus-wasm.js.tmp" "$out/koralimbus-wasm.js"

drawer=${KORALIMBUS_ICON:-}
if [ -z "$drawer" ]; then
  icons=$out-icons
  if [ ! -f "$icons/build.ninja" ]; then
    cmake -S "$src" -B "$icons" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_BENCH=OFF -DKORALIMBUS_TESTS=OFF > "$icons.log" 2>&1 ||
      { cat "$icons.log" >&2; exit 1; }
  fi
  cmake --build "$icons" -j "${JOBS:-8}" --target koralimbus_icon > "$icons.log" 2>&1 || { cat "$icons.log" >&2; exit 1; }
  drawer=$icons/tools/icons/koralimbus_icon
fi
node "$src/web/deliver.mjs" "$out" "$drawer"
echo "web page built: $out/index.html"
