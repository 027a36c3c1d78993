#!/usr/bin/env bash
# prefixes.sh -- makes the Wine prefixes of the windows_*.sh checks, each once (up to a minute on
# a fresh machine), so that the checks, which the suites run side by side, find them made; a check
# that comes first makes its own all the same, and the others wait on its lock.
# Usage: tests/e2e/windows/prefixes.sh [source-dir]
set -u
source=$(cd "${1:-$(dirname "$0")/../../..}" && pwd)
fail() { echo "prefixes: $*" >&2; exit 1; }
. "$(dirname "$0")/wine.sh"
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || { echo "prefixes: no Wine, none made"; exit 0; }
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$source/build/windows"
for prefix in wine wine-headless wine-install; do
  make_prefix "$source/build/windows/$prefix" || fail "cannot make the Wine prefix $prefix"
done
