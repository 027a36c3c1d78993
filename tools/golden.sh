#!/usr/bin/env bash
# Rewrites the expected traces of the golden games (tests/golden/NAME.jsonl) with a built program
# and shows how they changed, for review before they are committed.
# Usage: tools/golden.sh [build-dir]   (default build/release)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
exe=$build/koralimbus
[ -x "$exe" ] || { echo "golden.sh: no program at $exe: build it first" >&2; exit 2; }

cd "$build"  # the program reads drivers/ below the current folder
status=0
for recording in "$src"/tests/golden/*.txt; do
  name=$(basename "$recording" .txt)
  want=$(sed -n '1s/^# expect exit \([0-9]*\).*/\1/p' "$recording")
  [ -n "$want" ] || { echo "golden.sh: $name.txt lacks its first line \"# expect exit N\"" >&2; exit 2; }
  set +e
  "$exe" --headless --replay "$recording" --trace "$src/tests/golden/$name.jsonl" 2>/dev/null
  code=$?
  set -e
  if [ "$code" != "$want" ]; then
    echo "golden.sh: $name ends with exit $code, its recording expects $want" >&2
    status=1
  fi
done

cd "$src"
new=$(git ls-files --others --exclude-standard -- tests/golden)
if git diff --quiet -- tests/golden && [ -z "$new" ]; then
  echo "golden traces unchanged"
else
  [ -z "$new" ] || printf 'new, not yet committed: %s\n' $new
  git --no-pager diff --stat -- tests/golden
  # Word by word, so that the one value that changed in a long line stands out.
  git --no-pager diff --word-diff=color --word-diff-regex='[^,{}":]+' -- tests/golden | head -n 200
fi
exit "$status"
