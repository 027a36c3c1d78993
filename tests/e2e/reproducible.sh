#!/usr/bin/env bash
# reproducible.sh -- the commit checked out twice, in two folders of different names and depths,
# by builders with different umasks, one building inside its sources and one beside them, gives
# the same Debian package byte for byte, with every time in it the commit's date.
# Usage: bash reproducible.sh <path-to-koralimbus> <source-dir>   (the program's folder is the build)
#
# It builds the commit (HEAD), not changes not yet committed (sources that are no git checkout are
# copied as they are, dated by the change log's newest entry), and only what the package holds:
# the program, its icons, the manual page and change log; no tests, no benchmarks. The sanitizer
# build's suite leaves it to the release build's: it builds the same two packages.
set -u
build=$(cd "$(dirname "$1")" && pwd)
source=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
if grep -q '^KORALIMBUS_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "ok (left to the release build's suite: the packages it builds do not depend on this build)"
  exit 0
fi
for tool in git cmake ninja cpack dpkg-deb; do
  command -v "$tool" > /dev/null || fail "$tool is missing: run tools/install-deps.sh --tests"
done
if [ "$(git -C "$source" rev-parse --show-toplevel 2> /dev/null)" = "$source" ]; then
  epoch=$(git -C "$source" log -1 --format=%ct)
  checkout() { git clone -q --shared "$source" "$1"; }
else
  epoch=$(date -d "$(sed -n 's/^ -- .*>  //p' "$source/dist/changelog" | head -n 1)" +%s)
  checkout() { mkdir -p "$1" && tar -C "$source" --exclude=./build -cf - . | tar -C "$1" -xf - --no-same-permissions; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH  # from the commit, as a builder who gives none gets it
jobs=$(nproc)

# package UMASK SOURCES BUILD OUT: the commit cloned into SOURCES and packaged from BUILD into OUT.
package() {
  local mask=$1 src=$2 bin=$3 out=$4
  (
    umask "$mask"
    mkdir -p "$(dirname "$src")" "$out"
    checkout "$src" || exit 1
    # Installing (as cpack does) builds only what it installs, not every target.
    cmake -S "$src" -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_TESTS=OFF \
      -DKORALIMBUS_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON > "$out/log.txt" 2>&1 &&
      cmake --build "$bin" -j "$jobs" --target koralimbus kor_dist >> "$out/log.txt" 2>&1 &&
      (cd "$out" && cpack --config "$bin/CPackConfig.cmake" -G DEB -B "$out") >> "$out/log.txt" 2>&1
  ) || fail "building in $src (umask $1): $(tail -n 20 "$4/log.txt")"
}
started=$SECONDS
package 022 "$work/one/koralimbus" "$work/one/koralimbus/build/package" "$work/out-one"
package 077 "$work/two/a/much/longer/path/src" "$work/two/obj" "$work/out-two"
debs=("$work"/out-one/koralimbus_*.deb "$work"/out-two/koralimbus_*.deb)
[ ${#debs[@]} -eq 2 ] && [ -f "${debs[0]}" ] && [ -f "${debs[1]}" ] || fail "cpack made no package: $(ls "$work"/out-*)"
one=${debs[0]} two=${debs[1]}

if ! cmp -s "$one" "$two"; then
  # Say where they part: the file list with modes and times, then the files' contents.
  for deb in "$one" "$two"; do
    mkdir -p "$deb.x" && dpkg-deb -R "$deb" "$deb.x"
    dpkg-deb -c "$deb" > "$deb.list"
  done
  listing=$(diff "$one.list" "$two.list")
  contents=$(diff -rq "$one.x" "$two.x")
  fail "the two packages differ ($(sha256sum "$one" "$two" | cut -c1-16 | tr '\n' ' ')):
${listing:-the same file list, modes and times}
${contents:-the same contents: the difference is in how they are packed}"
fi

# Every time in the package is the commit's.
date=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')
TZ=UTC dpkg-deb -c "$one" | awk -v d="$date" '$4 " " $5 != d' > "$work/times.txt"
[ ! -s "$work/times.txt" ] || fail "files not dated $date, the commit's date: $(head -n 5 "$work/times.txt")"
echo "ok: $(sha256sum "$one" | cut -d' ' -f1) twice, in $((SECONDS - started)) s"
