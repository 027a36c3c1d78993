#!/usr/bin/env bash
# web_serve.sh -- the page's static server (web/serve.mjs): malformed and hostile requests are
# answered and refused one by one, nothing outside its folder is served, and it keeps serving.
# Usage: bash web_serve.sh <koralimbus> <source-dir>. It installs nothing: without node (which
# ./test.sh installs) or a loopback network, or with KORALIMBUS_SKIP_WEB=1, it is skipped (77).
set -u
src=$(cd "$2" && pwd)
if [ "${KORALIMBUS_SKIP_WEB:-}" = 1 ]; then
  echo "web server test skipped (KORALIMBUS_SKIP_WEB=1)"
  exit 77
fi
if ! command -v node > /dev/null; then
  echo "web server test skipped: no nodejs (./test.sh installs it)"
  exit 77
fi
if ! node -e "const s = require('net').createServer().listen(0, '127.0.0.1', () => require('net')
    .connect(s.address().port, '127.0.0.1', () => process.exit(0)).on('error', () => process.exit(1)))"; then
  echo "web server test skipped: no loopback network (127.0.0.1)"
  exit 77
fi
node "$src/web/test/serve.test.mjs"
