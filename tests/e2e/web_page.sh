#!/usr/bin/env bash
# Builds the browser page (once, cached under the source tree's build/web) and plays it in headless
# Chromium with Playwright: the keyboard, and the touch controls, a game controller, settings,
# the picture download. Usage: bash web_page.sh <koralimbus> <source-dir>, from the build dir.
# KORALIMBUS_SKIP_WEB=1 skips it; otherwise a missing tool is a failure, never a silent pass.
set -euo pipefail
source "$(dirname "$0")/lib.bash"

if [ "${KORALIMBUS_SKIP_WEB:-}" = 1 ]; then
  echo "web page test skipped (KORALIMBUS_SKIP_WEB=1)"
  exit 77
fi

missing=()
command -v em++ >/dev/null || missing+=(emscripten)
command -v node >/dev/null || missing+=(nodejs)
command -v chromium >/dev/null || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  # Another test may hold the package manager's lock for a while: try again before giving up.
  for try in 1 2 3 4; do
    "$src/tools/install-deps.sh" "${missing[@]}" && break
    [ "$try" = 4 ] && { echo "FAIL: cannot install ${missing[*]}" >&2; exit 1; }
    sleep 15
  done
fi
need em++ chromium node npm

# The pinned playwright-core (web/README.md says why): installed anew when another is there.
pinned=$(node -p "require('$src/web/package.json').devDependencies['playwright-core']")
installed=$(node -p "try { require('$src/web/node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$installed" != "$pinned" ]; then
  (cd "$src/web" && npm ci --no-audit --no-fund --loglevel=error) || { echo "FAIL: npm ci in web/" >&2; exit 1; }
fi

out=$src/build/web
"$src/tools/web-build.sh" "$out" > web-build.log 2>&1 || { cat web-build.log >&2; echo "FAIL: the web build" >&2; exit 1; }

# Keep other builds from rebuilding the page under the test's feet.
exec 9>"$out.lock"
flock 9
status=0
node "$src/web/test/web_page.test.mjs" "$out" || status=1
node "$src/web/test/web_controls.test.mjs" "$out" || status=1
exit $status
