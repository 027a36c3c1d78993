#!/usr/bin/env bash
# install.sh -- the game as installed: cmake --install into a prefix of its own, the program played
# from elsewhere on the golden games, the desktop entry, metainfo and manual page checked by their
# validators, the program's protections by hardening-check; then the Debian package: its fields,
# lintian --pedantic, the licence, and exactly the files docs/install.md lists.
# Usage: bash install.sh <path-to-koralimbus> <source-dir>   (the program's folder is the build)
set -u
build=$(cd "$(dirname "$1")" && pwd)
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man cpack dpkg-deb lintian hardening-check readelf objdump; do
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

# From a folder with nothing in it, no data dirs and an empty home: only ../share/games/koralimbus
# can give the driver and fonts, and each golden game must end as it was recorded, trace for trace.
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
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry does not name the window class $id"
grep -q 'Categories=.*Game;ArcadeGame;' "$desktop" || fail "the desktop entry is not in Game;ArcadeGame"
appstreamcli validate --no-net "$metainfo" > "$work/appstream.txt" 2>&1 || fail "appstreamcli: $(cat "$work/appstream.txt")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another desktop entry"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not give the MIT licence"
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
# The documents it points to are installed.
pointed=$(grep -o '/usr/share/doc/koralimbus/[a-z-]*\.md' "$work/man-text.txt" | sort -u)
[ -n "$pointed" ] || fail "the manual page points to none of the installed documents"
for doc in $pointed; do
  [ -f "$prefix/share/doc/koralimbus/$(basename "$doc")" ] || fail "the manual page points to $doc, which is not installed"
done

# The protections a distribution expects, as hardening-check finds them in an installed program.
# The sanitizer and fuzz builds go without them (their own checks clash with some).
hardened=yes
grep -Eq '^KORALIMBUS_(SANITIZE|FUZZ):BOOL=ON|^KORALIMBUS_HARDENING:BOOL=OFF' "$build/CMakeCache.txt" && hardened=""
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
check_hardening() {
  hardening-check "$1" > "$work/hardening.txt" 2>&1  # its status counts the control-flow line too
  for protection in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
                    'Read-only relocations' 'Immediate binding' 'Stack clash protection'; do
    grep -q "^ $protection: yes" "$work/hardening.txt" || fail "hardening-check $1: $(cat "$work/hardening.txt")"
  done
  grep -q '^ Control flow integrity: yes' "$work/hardening.txt" && return
  # On x86 the mark comes only when every part linked has it, the C library's start files
  # included, and Debian 12's have not: then the program's own code must carry the landing pads.
  [ "$(uname -m)" = x86_64 ] || return 0
  if readelf -n "$("$compiler" -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT'; then
    fail "hardening-check $1: no control-flow protection, though the C library has it: $(cat "$work/hardening.txt")"
  fi
  objdump -d --no-show-raw-insn "$1" | grep -q endbr64 || fail "$1: no code built with -fcf-protection"
}
[ -z "$hardened" ] || check_hardening "$program"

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

# Not one note of lintian, even pedantic. Without the protections, their notes are expected.
unhardened=""
[ -n "$hardened" ] || unhardened=--suppress-tags=hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie
lintian --pedantic --display-info --fail-on error,warning $unhardened "$deb" > "$work/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.txt")"
grep -E '^[A-Z]: ' "$work/lintian.txt" > "$work/notes.txt"
[ ! -s "$work/notes.txt" ] || fail "lintian --pedantic: $(cat "$work/notes.txt")"

# The package's copyright: machine-readable, our files under the MIT (Expat) licence, its terms
# those of LICENSE.
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
copyright=$work/root/usr/share/doc/koralimbus/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
sed -n '/^Files: \*$/,/^$/p' "$copyright" | grep -qx 'License: Expat' || fail "the project's files are not under License: Expat"
grep -qx ' Permission is hereby granted, free of charge, to any person obtaining a copy' "$copyright" ||
  fail "the copyright file lacks the MIT licence's terms"
[ -z "$hardened" ] || check_hardening "$work/root/usr/games/koralimbus"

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
