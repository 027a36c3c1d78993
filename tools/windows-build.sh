#!/usr/bin/env bash
# windows-build.sh -- the 64-bit Windows program and its zip, cross-compiled on Debian with mingw-w64.
#
# SDL2, libpng, zlib and CLI11 are built from Debian's own source packages, the versions the Linux
# build is linked with, fetched by an apt of the script's own (its configuration, source lists and
# caches in OUT/apt; the machine's apt sources stay as they are). They are built once into
# OUT/deps and built again only when their version or recipe changes: a second run builds only
# the game. The results are OUT/koralimbus-VERSION-win64.zip and the installer beside it,
# OUT/koralimbus-VERSION-win64-setup.exe (dist/windows/koralimbus.nsi, Debian's makensis).
#
# The same commit gives the same zip and installer, byte for byte, in any folder and under any
# umask: file names of the sources and builds are mapped away (-ffile-prefix-map), every file is
# dated as the commit (SOURCE_DATE_EPOCH) with fixed modes. A second run with nothing changed
# changes nothing: each step's files are replaced only when their bytes differ.
#
# Usage: tools/windows-build.sh [output-folder]        (default build/windows)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build/windows}
mkdir -p "$out"
out=$(cd "$out" && pwd)

triple=x86_64-w64-mingw32
toolchain=$src/cmake/mingw-w64-x86_64.cmake
deps=$out/deps
prefix=$deps/prefix
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

say() { echo "windows-build: $*"; }
die() { echo "windows-build: $*" >&2; exit 1; }

"$src/tools/install-deps.sh" --windows

# One build at a time per folder: both test suites and a developer may ask at once.
exec 9>"$out.lock"
flock 9

# --- apt of our own: the machine's archives and suites, as source lists -------------------------

apt_dir=$out/apt
apt_ready=""
apt_() { "$1" -c "$apt_dir/apt.conf" "${@:2}"; }

# Source entries for the archives and suites the machine installs its Debian packages from.
setup_apt() {
  [ -z "$apt_ready" ] || return 0
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  cat > "$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
EOF
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' |
    awk -v keyring="$keyring" '$1 == "deb" && ($5 == "" || $5 == "Debian") {
      print "deb-src [signed-by=" keyring "] " $2 " " $3 " " $4 }' | sort -u > "$apt_dir/sources.list"
  [ -s "$apt_dir/sources.list" ] || die "the machine's apt has no Debian archive to take sources from"
  say "source lists: $(awk '{print $3 " " $4}' "$apt_dir/sources.list" | paste -sd, -)"
  apt_ apt-get update -qq || die "cannot read the archive's source lists (apt-get update)"
  apt_ready=1
}

# fetch_source PACKAGE WANTED-VERSION DIR: the source package unpacked into DIR, in the version
# WANTED if the archive serves it, else the newest it serves (said on the way).
fetch_source() {
  local pkg=$1 want=$2 dir=$3 dl=$deps/download/$1
  setup_apt
  # Each suite that has the package, with its newest version: the one `apt-get source
  # PACKAGE/SUITE` fetches.
  local -A newest=()
  local version suite
  while read -r version suite; do
    if [ -z "${newest[$suite]:-}" ] || dpkg --compare-versions "$version" gt "${newest[$suite]}"; then
      newest[$suite]=$version
    fi
  done < <(apt_ apt-cache madison "$pkg" | awk -F'|' '$3 ~ /Sources/ {
      gsub(/ /, "", $2); split($3, s, " "); sub(/\/.*/, "", s[2]); print $2 " " s[2] }')
  [ ${#newest[@]} -gt 0 ] || die "the archive has no source package $pkg"
  # The suites with the wanted version first.
  local tries=()
  for suite in "${!newest[@]}"; do [ "${newest[$suite]}" != "$want" ] || tries+=("$suite"); done
  for suite in "${!newest[@]}"; do [ "${newest[$suite]}" = "$want" ] || tries+=("$suite"); done
  local got=""
  for suite in "${tries[@]}"; do
    rm -rf "$dl" && mkdir -p "$dl"
    [ "$(id -u)" -ne 0 ] || ! id _apt >/dev/null 2>&1 || chown _apt "$dl"
    if (cd "$dl" && apt_ apt-get source --download-only -qq "$pkg/$suite" >/dev/null 2>"$dl.log"); then
      got=$(sed -n 's/^Version: //p' "$dl"/*.dsc | head -n1)
      break
    fi
    say "the source of $pkg in $suite cannot be fetched: $(grep -m1 '^E:' "$dl.log" || true)"
  done
  [ -n "$got" ] || die "cannot fetch the source package $pkg"
  [ "$got" = "$want" ] || say "note: $pkg $got built (the Linux build has $want, whose source the archive does not serve)"
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  # apt has checked the files against the archive's signed index.
  dpkg-source --no-check -x "$dl"/*.dsc "$dir" >/dev/null 2>"$dl.log" || { cat "$dl.log" >&2; die "cannot unpack $pkg"; }
  echo "$got" > "$dir.version"
}

# --- the libraries, each built by CMake with the toolchain file into $prefix ----------------------

# map FOLDER NAME: the compiler option that writes FOLDER as NAME in what it makes, quoted for the
# shell that runs the build's commands (a folder's name may hold spaces).
map() { printf -- '-ffile-prefix-map=%q=%s' "$1" "$2"; }

cmake_dep() {  # name source-dir cmake-options...
  local build=$deps/build/$1 dir=$2
  shift 2
  rm -rf "$build"
  mkdir -p "$deps/build"
  cmake -S "$dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "-DCMAKE_C_FLAGS=$(map "$deps" /koralimbus-deps)" "-DCMAKE_CXX_FLAGS=$(map "$deps" /koralimbus-deps)" \
    "$@" >"$build.log" 2>&1 ||
    { tail -n 30 "$build.log" >&2; die "cannot configure $(basename "$dir")"; }
}
cmake_dep_build() {  # name [target]
  local build=$deps/build/$1
  cmake --build "$build" -j "$jobs" ${2:+--target "$2"} >>"$build.log" 2>&1 ||
    { tail -n 30 "$build.log" >&2; die "cannot build $1"; }
}

build_zlib() {
  # Static only, as libz.a: the zlib target of its CMake is the DLL.
  cmake_dep zlib "$1"
  cmake_dep_build zlib zlibstatic
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$deps/build/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$1/zlib.h" "$deps/build/zlib/zconf.h" "$prefix/include/"
}
build_libpng1.6() {
  cmake_dep libpng "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  cmake_dep_build libpng install
}
build_libsdl2() {
  cmake_dep sdl2 "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  cmake_dep_build sdl2 install
}
build_cli11() {
  cmake_dep cli11 "$1" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF \
    -DCLI11_SINGLE_FILE=OFF -DCLI11_INSTALL=ON
  cmake_dep_build cli11 install
}

compiler_version=$(dpkg-query -W -f '${Version}' g++-mingw-w64-x86-64-posix)
# Each library with the Linux build's package it stands for, in the order they need each other.
for pair in zlib:zlib1g-dev libpng1.6:libpng-dev libsdl2:libsdl2-dev cli11:libcli11-dev; do
  pkg=${pair%%:*}
  read -r source_pkg want < <(dpkg-query -W -f '${source:Package} ${source:Version}\n' "${pair#*:}") ||
    die "${pair#*:} is not installed: run tools/install-deps.sh"
  [ "$source_pkg" = "$pkg" ] || die "${pair#*:} comes from $source_pkg, not $pkg"
  # Built again when the wanted version, its recipe, the toolchain or the compiler changes.
  recipe=$( { declare -f "build_$pkg" cmake_dep cmake_dep_build; cat "$toolchain"; echo "$compiler_version"; } |
    sha256sum | cut -c1-16)
  stamp=$deps/stamps/$pkg
  if [ "$(cat "$stamp" 2>/dev/null)" = "$want $recipe" ]; then continue; fi
  say "building $pkg (for $want) from its Debian source package"
  fetch_source "$pkg" "$want" "$deps/src/$pkg"
  "build_$pkg" "$deps/src/$pkg"
  mkdir -p "$deps/stamps"
  echo "$want $recipe" > "$stamp"
done

# replace NEW OLD: NEW takes OLD's place only when their bytes differ, so that what depends on
# OLD is not made again for nothing.
replace() { if cmp -s "$1" "$2"; then rm -f "$1"; else mv -f "$1" "$2"; fi; }

# configure TREE ARGS...: CMake for TREE, run again only when ARGS change (the build itself
# configures again when a CMakeLists.txt changes).
configure() {
  local tree=$1 args
  shift
  args=$(printf '%q ' "$@")
  [ -f "$tree/build.ninja" ] && [ "$(cat "$tree.args" 2>/dev/null)" = "$args" ] && return 0
  cmake -S "$src" -B "$tree" -G Ninja "$@" >/dev/null
  echo "$args" > "$tree.args"
}
quiet_build() { cmake --build "$@" | { grep -v '^ninja: no work to do' || true; }; }

# Everything dated as the last commit, so that the same sources give the same files.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$src" log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH=$epoch

# --- the game ------------------------------------------------------------------------------------

# The icon's pictures, drawn by the game's own icon drawer, built for this machine.
native=$out/native
configure "$native" -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_SDL=OFF -DKORALIMBUS_TESTS=OFF -DKORALIMBUS_BENCH=OFF
quiet_build "$native" -j "$jobs" --target koralimbus_icon
icons=()
mkdir -p "$out/icon"
for size in 16 24 32 48 64 256; do
  "$native/tools/icons/koralimbus_icon" "$size" "$out/icon/new-$size.png" >/dev/null
  replace "$out/icon/new-$size.png" "$out/icon/koralimbus-$size.png"
  icons+=("$out/icon/koralimbus-$size.png")
done

# Both programs, koralimbus.exe (windowed) and koralimbus.com (console): cmake/windows.cmake.
# Our file names are mapped as the libraries' are; the build folder after the sources, as it may
# lie inside them (the last map that fits is taken).
tree=$out/cmake
maps="$(map "$src" /koralimbus) $(map "$out" /koralimbus-build)"
configure "$tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_WERROR=ON -DKORALIMBUS_TESTS=OFF -DKORALIMBUS_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$maps" "-DCMAKE_CXX_FLAGS=$maps" "-DKOR_ICON_PNGS=$(IFS=';'; echo "${icons[*]}")"
quiet_build "$tree" -j "$jobs" --target koralimbus koralimbus_console

# --- the zip: one folder with the programs, their drivers, the licences and notes for players ----

version=$(sed -n 's/^project(koralimbus VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || die "no version in CMakeLists.txt"
name=koralimbus-$version-win64
folder=koralimbus-$version
zip=$out/$name.zip
setup=$out/$name-setup.exe

# The project's own licence; until LICENSE is in the tree, the MIT licence's text it will have.
licence() {
  if [ -f "$src/LICENSE" ]; then cat "$src/LICENSE"; else cat <<'EOF'
MIT License

Copyright (c) 2026 the Koralimbus developers

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
EOF
  fi
}
crlf() { sed 's/\r*$/\r/'; }

# The folder is made anew in a scratch place; the zip and the installer are made again only when
# what goes into them differs from the last time.
scratch=$out/stage.new
rm -rf "$scratch"
stage=$scratch/$folder
mkdir -p "$stage/drivers" "$stage/licences" "$stage/docs"
"$triple-strip" -o "$stage/koralimbus.exe" "$tree/koralimbus.exe"
"$triple-strip" -o "$stage/koralimbus.com" "$tree/koralimbus.com"
cp "$src"/drivers/* "$stage/drivers/"
crlf < "$src/dist/windows/README.txt" > "$stage/README.txt"
crlf < "$src/docs/usage.md" > "$stage/docs/usage.txt"
crlf < "$src/docs/settings.md" > "$stage/docs/settings.txt"
licence | crlf > "$stage/licences/koralimbus.txt"
# Debian's copyright file of each library linked in: every licence of every part, in full.
for lib in zlib:zlib libpng1.6:libpng libsdl2:SDL2 cli11:CLI11; do
  crlf < "$deps/src/${lib%%:*}/debian/copyright" > "$stage/licences/${lib#*:}.txt"
done
crlf < /usr/share/doc/mingw-w64-x86-64-dev/copyright > "$stage/licences/mingw-w64-runtime.txt"
crlf < /usr/share/doc/gcc-mingw-w64-base/copyright > "$stage/licences/gcc-runtime.txt"
crlf < "$src/boundary/TEXTFONT-LICENSE" > "$stage/licences/text-font.txt"
# Modes and dates of their own, whatever the umask and the clock.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$scratch" -exec touch -h -d "@$epoch" {} +

# What goes in, with the recipe: the same means nothing to make.
recipe=$( { (cd "$scratch" && find . -print0 | LC_ALL=C sort -z | xargs -0 sha256sum 2>/dev/null);
            cat "$0" "$src/dist/windows/koralimbus.nsi" "$tree/koralimbus.ico"; makensis -VERSION; echo "$epoch"; } |
          sha256sum | cut -c1-64)
if [ -f "$zip" ] && [ -f "$setup" ] && [ "$(cat "$out/package.stamp" 2>/dev/null)" = "$recipe" ]; then
  rm -rf "$scratch"
  say "$(basename "$zip") and $(basename "$setup"): nothing changed"
  exit 0
fi
rm -rf "${out:?}/$folder" "${out:?}/$name"
mv "$scratch/$folder" "$out/$folder"
rm -rf "$scratch"
stage=$out/$folder

# The files in the order a player reads them, below one folder; no owners or extra times stored.
(cd "$out" && { printf '%s\n' "$folder/" "$folder/koralimbus.exe" "$folder/koralimbus.com" "$folder/README.txt";
  find "$folder/docs" "$folder/drivers" "$folder/licences" | LC_ALL=C sort; } |
  TZ=UTC zip -q -X -9 -@ "$zip.new") || die "cannot make the zip"
replace "$zip.new" "$zip"

# The installer: every file of the folder, each removed again by the uninstaller.
nsis=$out/nsis
mkdir -p "$nsis"
{
  echo '!ifdef INSTALL'
  (cd "$stage" && find . -type d | LC_ALL=C sort) | while read -r d; do
    d=${d#.}
    echo "SetOutPath \"\$INSTDIR${d//\//\\}\""
    (cd "$stage/$d" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r f; do
      echo "File \"$stage$d/${f#./}\""
    done
  done
  echo 'SetOutPath "$INSTDIR"'
  echo '!else'
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f=${f#./}
    echo "Delete \"\$INSTDIR\\${f//\//\\}\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
    d=${d#./}
    echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
  echo '!endif'
} > "$nsis/files.nsh"
makensis -V2 -NOCD "-DVERSION=$version" "-DSTAGE=$stage" "-DFILES=$nsis/files.nsh" "-DICON=$tree/koralimbus.ico" \
  "-DOUTFILE=$setup.new" "$src/dist/windows/koralimbus.nsi" > "$nsis/makensis.log" 2>&1 ||
  { tail -n 30 "$nsis/makensis.log" >&2; die "cannot make the installer"; }
replace "$setup.new" "$setup"
chmod 644 "$zip" "$setup"
touch -d "@$epoch" "$zip" "$setup"
echo "$recipe" > "$out/package.stamp"
say "$zip ($(du -k "$zip" | cut -f1) KiB), $(basename "$setup") ($(du -k "$setup" | cut -f1) KiB)"
