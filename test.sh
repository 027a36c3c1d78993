#!/usr/bin/env bash
# Builds and runs every test: the normal build (warnings as errors), then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --tests
# The browser tests need emscripten, Chromium, node and their npm packages: installed here,
# before the suites run in parallel (the tests themselves install nothing and reach no network).
# The npm packages (web/package-lock.json) go into build/web-node, where the tests look for them.
if [ "${KORALIMBUS_SKIP_WEB:-}" != 1 ]; then
  web_need=()
  command -v em++ >/dev/null || web_need+=(emscripten)
  command -v chromium >/dev/null || web_need+=(chromium)
  command -v node >/dev/null || web_need+=(nodejs)
  command -v npm >/dev/null || web_need+=(npm)
  [ ${#web_need[@]} -eq 0 ] || tools/install-deps.sh "${web_need[@]}"
  if ! cmp -s web/package-lock.json build/web-node/package-lock.json || [ ! -d build/web-node/node_modules ]; then
    mkdir -p build/web-node
    cp web/package.json web/package-lock.json build/web-node/
    npm ci --prefix build/web-node --no-audit --no-fund --loglevel=error
  fi
fi
# The Windows checks need the Windows build: its packages installed and the build done (a cold one
# builds SDL2, libpng, zlib and CLI11 from Debian's sources) before the suites run them; they use
# only what is built. The same commit built in two other folders gives the same zip and installer
# (half a minute); the checks' Wine prefixes are made here, before the checks run side by side.
if [ "${KORALIMBUS_SKIP_WINDOWS:-}" != 1 ]; then
  tools/install-deps.sh --windows
  tools/windows-build.sh
  tests/e2e/windows/reproducible.sh
  tests/e2e/windows/prefixes.sh
fi
jobs=$(nproc)

run_suite() {  # name, extra cmake options...
  local dir=build/$1; shift
  cmake -S . -B "$dir" -G Ninja -DKORALIMBUS_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

run_suite release -DCMAKE_BUILD_TYPE=Release
run_suite sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORALIMBUS_SANITIZE=ON -DKORALIMBUS_BENCH=OFF
