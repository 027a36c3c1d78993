#!/usr/bin/env bash
# Builds the browser page into this build's folder (web/, and its test build web-test/; later runs
# rebuild only what changed) and plays it in headless Chromium with Playwright: the bundler, the
# shipped page without the test hooks, then the test build with the keyboard, the touch controls,
# a game controller, settings, the picture download; and the shipped page as an app (offline, cached,
# its manifest and icons, compressed). Usage: bash web_page.sh <koralimbus>
# <source-dir>, from the build dir. Nothing here installs anything or reaches the network:
# ./test.sh installs emscripten, chromium and the npm packages (into build/web-node) beforehand;
# without one of them, or with KORALIMBUS_SKIP_WEB=1, the test says so and is skipped (77).
set -euo pipefail
source "$(dirname "$0")/lib.bash"

if [ "${KORALIMBUS_SKIP_WEB:-}" = 1 ]; then
  echo "web page test skipped (KORALIMBUS_SKIP_WEB=1)"
  exit 77
fi

node_folder=${KORALIMBUS_WEB_NODE:-$src/build/web-node}
missing=()
command -v em++ >/dev/null && command -v emcmake >/dev/null || missing+=(emscripten)
command -v chromium >/dev/null || missing+=(chromium)
if ! command -v node >/dev/null; then
  missing+=(nodejs)
else
  # The pinned playwright-core (web/README.md says why), as ./test.sh installs it.
  pinned=$(node -p "require(process.argv[1]).devDependencies['playwright-core']" "$src/web/package.json")
  installed=$(node -p "try { require(process.argv[1]).version } catch { '' }" \
    "$node_folder/node_modules/playwright-core/package.json")
  [ "$installed" = "$pinned" ] || missing+=("playwright-core $pinned in $node_folder")
fi
if [ ${#missing[@]} -gt 0 ]; then
  printf -v what '%s, ' "${missing[@]}"
  echo "web page test skipped: missing ${what%, } (./test.sh installs them)"
  exit 77
fi
# A network namespace without its loopback (unshare -n alone): the page cannot be served.
if ! node -e "const s = require('net').createServer().listen(0, '127.0.0.1', () => require('net')
    .connect(s.address().port, '127.0.0.1', () => process.exit(0)).on('error', () => process.exit(1)))"; then
  echo "web page test skipped: no loopback network (127.0.0.1) to serve the page on"
  exit 77
fi
export KORALIMBUS_WEB_NODE=$node_folder

node "$src/web/test/bundle.test.mjs" || fail "the bundler (web/bundle.mjs)"

bin=$PWD
# The icons come from this build's own icon drawer, built beside the program.
[ -x "$bin/tools/icons/koralimbus_icon" ] && export KORALIMBUS_ICON=$bin/tools/icons/koralimbus_icon
for variant in web web-test; do
  flags=()
  [ $variant = web-test ] && flags=(--test-hooks)
  "$src/tools/web-build.sh" "${flags[@]}" "$bin/$variant" > "$variant-build.log" 2>&1 ||
    { cat "$variant-build.log" >&2; fail "the web build ($variant)"; }
done

# Keep other runs from rebuilding the page under the test's feet.
exec 8>"$bin/web.lock" 9>"$bin/web-test.lock"
flock 8
flock 9
status=0
node "$src/web/test/shipped.test.mjs" "$bin/web" "$bin/web-test" || status=1
node "$src/web/test/app.test.mjs" "$bin/web" || status=1
node "$src/web/test/web_page.test.mjs" "$bin/web-test" || status=1
node "$src/web/test/web_controls.test.mjs" "$bin/web-test" || status=1
exit $status
