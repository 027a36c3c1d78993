#!/usr/bin/env bash
# web_serve.sh -- the page's static server (web/serve.mjs): malformed and hostile requests are
# answered and refused one by one, nothing outside its folder is served, and it keeps serving.
# Usage: bash web_serve.sh <koralimbus> <source-dir>
set -u
src=$(cd "$2" && pwd)
if [ "${KORALIMBUS_SKIP_WEB:-}" = 1 ]; then
  echo "web server test skipped (KORALIMBUS_SKIP_WEB=1)"
  exit 77
fi
# Another test may hold the package manager's lock for a while: try again before giving up.
for try in 1 2 3 4; do
  command -v node > /dev/null && break
  "$src/tools/install-deps.sh" nodejs && break
  [ "$try" = 4 ] && { echo "FAIL: cannot install nodejs" >&2; exit 1; }
  sleep 15
done
node "$src/web/test/serve.test.mjs"
