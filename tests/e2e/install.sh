#!/usr/bin/env bash
# install.sh -- the game as installed: cmake --install into a prefix of its own, the program played
# from elsewhere on the golden games, the desktop entry, metainfo and manual page checked by their
# validators; then the Debian package: its fields, lintian, and exactly the files docs/install.md lists.
# Usage: bash install.sh <path-to-koralimbus> <source-dir>   (the program's folder is the build)
set -u
build=$(cd "$(dirname "$1")" && pwd)
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man cpack dpkg-deb lintian; do
  command -v "$tool" > /dev/null || fail "$tool is missing: run tools/install-deps.sh --tests"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
id=org.koralimbus.koralimbus

# The files docs/install.md says the package holds, one a line.
sed -n '/<!-- begin package files -->/,/<!-- end package files -->/p' "$source/docs/install.md" |
  grep '^/' > "$work/listed.txt"
[ -s "$work/listed.txt" ] || fail "docs/install.md lists no package files"

# --- cmake --install --------------------------------------------------------------------------
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
# The same files as the package, with bin/ for the package's games/.
(cd "$prefix" && find . -type f -o -type l) | sed 's|^\.||' | sort > "$work/tree.txt"
sed 's|^/usr/games/|/usr/bin/|; s|^/usr||' "$work/listed.txt" | sort > "$work/tree-want.txt"
diff "$work/tree-want.txt" "$work/tree.txt" > "$work/tree.diff" ||
  fail "the installed files are not those of docs/install.md (< listed, > installed): $(cat "$work/tree.diff")"
program=$prefix/bin/koralimbus

# From a folder with nothing in it, no data dirs and an empty home: only ../share/koralimbus can
# give the driver and fonts, and each golden game must end as it was recorded, trace for trace.
mkdir "$work/elsewhere" "$work/home"
run() {
  (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_DIRS="$work/none" "$program" "$@")
}
for recording in "$source"/tests/golden/*.txt; do
  name=$(basename "$recording" .txt)
  want=$(sed -n '1s/^# expect exit \([0-9]*\).*/\1/p' "$recording")
  run --headless --replay "$recording" --trace "$work/$name.jsonl" 2> "$work/err.txt"
  rc=$?
  [ "$rc" = "$want" ] || fail "golden $name from the installed program: exit $rc, want $want ($(cat "$work/err.txt"))"
  cmp -s "$work/$name.jsonl" "$source/tests/golden/$name.jsonl" || fail "golden $name: the trace differs"
done
[ "$(run --version)" = "koralimbus $version" ] || fail "--version says \"$(run --version)\", the project is $version"

# The desktop entry and the metainfo pass their validators and name what is installed.
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" > "$work/desktop.txt" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.txt")"
[ ! -s "$work/desktop.txt" ] || fail "desktop-file-validate: $(cat "$work/desktop.txt")"
grep -qx 'Exec=koralimbus' "$desktop" || fail "the desktop entry does not start koralimbus"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -q 'Categories=.*Game;ArcadeGame;' "$desktop" || fail "the desktop entry is not in Game;ArcadeGame"
appstreamcli validate --no-net "$metainfo" > "$work/appstream.txt" 2>&1 || fail "appstreamcli: $(cat "$work/appstream.txt")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another desktop entry"
first_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$first_release" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is $first_release, not $version"
[ "$(zcat "$prefix/share/doc/koralimbus/changelog.gz" | head -n 1 | cut -d' ' -f2)" = "($version)" ] ||
  fail "the change log's newest entry is not $version"

# Every icon is a PNG of its folder's size.
for png in "$prefix"/share/icons/hicolor/*/apps/$id.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  got="$(( (w0 << 24) + (w1 << 16) + (w2 << 8) + w3 ))x$(( (h0 << 24) + (h1 << 16) + (h2 << 8) + h3 ))"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  [ "$got" = "$size" ] || fail "$png is $got"
done

# The manual page renders without a warning, and names every option of --help.
page=$prefix/share/man/man6/koralimbus.6.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" > /dev/null 2> "$work/man.txt"
[ ! -s "$work/man.txt" ] || fail "man -l warns: $(cat "$work/man.txt")"
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2> /dev/null | sed 's/\x08.//g' > "$work/man-text.txt"
for section in NAME SYNOPSIS DESCRIPTION KEYS OPTIONS 'EXIT STATUS' FILES ENVIRONMENT EXAMPLES; do
  grep -qx "$section" "$work/man-text.txt" || fail "the manual page has no $section section"
done
for option in $(run --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" "$work/man-text.txt" || fail "the manual page does not describe $option"
done

# --- the Debian package -----------------------------------------------------------------------
mkdir "$work/package"
(cd "$work/package" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package") > "$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/package/koralimbus_"$version"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no koralimbus_${version}_*.deb: $(ls "$work/package")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = koralimbus ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project is $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
# Depends comes from the libraries the program links (dpkg-shlibdeps), the C library always among them.
field Depends | grep -q 'libc6 (>= ' || fail "Depends is not computed from the program: $(field Depends)"
[ "$(field Description | wc -l)" -ge 4 ] || fail "the description has no long part"

lintian --fail-on error,warning "$deb" > "$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }' | sort > "$work/package.txt"
sort "$work/listed.txt" > "$work/listed-sorted.txt"
diff "$work/listed-sorted.txt" "$work/package.txt" > "$work/package.diff" ||
  fail "the package's files are not those of docs/install.md (< listed, > packaged): $(cat "$work/package.diff")"
# Owned by root, readable by all, and only the program executable.
dpkg-deb -c "$deb" > "$work/listing.txt" || fail "dpkg-deb -c failed"
awk '{ want = "-rw-r--r--" } $1 ~ /^d/ { want = "drwxr-xr-x" } $6 == "./usr/games/koralimbus" { want = "-rwxr-xr-x" }
     $1 != want || $2 != "root/root"' "$work/listing.txt" > "$work/modes.txt" || fail "awk failed"
[ ! -s "$work/modes.txt" ] || fail "files with odd modes or owners: $(cat "$work/modes.txt")"
echo "ok"
