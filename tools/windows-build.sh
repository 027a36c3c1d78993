#!/usr/bin/env bash
# windows-build.sh -- the 64-bit Windows program and its zip, cross-compiled on Debian with mingw-w64.
#
# SDL2, libpng, zlib and CLI11 are built from Debian's own source packages, the versions the Linux
# build is linked with, fetched by an apt of the script's own (its configuration, source lists and
# caches in OUT/apt; the machine's apt sources stay as they are). They are built once into
# OUT/deps and built again only when their version or recipe changes: a second run builds only
# the game. SimpleIni is one header: Debian's libsimpleini-dev holds it whole and is used as it
# is. The result is OUT/koralimbus-VERSION-win64.zip.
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

cmake_dep() {  # name source-dir cmake-options...
  local build=$deps/build/$1 dir=$2
  shift 2
  rm -rf "$build"
  mkdir -p "$deps/build"
  cmake -S "$dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$build.log" 2>&1 ||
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

# A library that is one header, as the Linux build has it.
dpkg-query -W libsimpleini-dev >/dev/null 2>&1 || die "libsimpleini-dev is not installed: run tools/install-deps.sh"
mkdir -p "$prefix/include"
cp /usr/include/SimpleIni.h "$prefix/include/"

# --- the game ------------------------------------------------------------------------------------

# The icon's pictures, drawn by the game's own icon drawer, built for this machine.
native=$out/native
cmake -S "$src" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_SDL=OFF -DKORALIMBUS_TESTS=OFF \
  -DKORALIMBUS_BENCH=OFF >/dev/null
cmake --build "$native" -j "$jobs" --target koralimbus_icon >/dev/null
icons=()
mkdir -p "$out/icon"
for size in 16 24 32 48 64 256; do
  "$native/tools/icons/koralimbus_icon" "$size" "$out/icon/koralimbus-$size.png" >/dev/null
  icons+=("$out/icon/koralimbus-$size.png")
done

tree=$out/cmake
cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DKORALIMBUS_WERROR=ON -DKORALIMBUS_TESTS=OFF -DKORALIMBUS_BENCH=OFF \
  "-DKOR_ICON_PNGS=$(IFS=';'; echo "${icons[*]}")" >/dev/null
cmake --build "$tree" -j "$jobs" --target koralimbus

# --- the zip: the program, its drivers, the licences and a note for players ----------------------

version=$(sed -n 's/^project(koralimbus VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || die "no version in CMakeLists.txt"
name=koralimbus-$version-win64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/drivers" "$stage/licences"
# Everything dated as the last commit, so that the same sources give the same zip.
epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null || date +%s)
SOURCE_DATE_EPOCH=$epoch "$triple-strip" -o "$stage/koralimbus.exe" "$tree/koralimbus.exe"
cp "$src"/drivers/* "$stage/drivers/"
sed 's/$/\r/' "$src/dist/windows/README.txt" > "$stage/README.txt"
# Debian's copyright file of each library linked in: every licence of every part, in full.
for lib in zlib:zlib libpng1.6:libpng libsdl2:SDL2 cli11:CLI11; do
  sed 's/$/\r/' "$deps/src/${lib%%:*}/debian/copyright" > "$stage/licences/${lib#*:}.txt"
done
sed 's/$/\r/' /usr/share/doc/libsimpleini-dev/copyright > "$stage/licences/SimpleIni.txt"
sed 's/$/\r/' /usr/share/doc/mingw-w64-x86-64-dev/copyright > "$stage/licences/mingw-w64-runtime.txt"
sed 's/$/\r/' /usr/share/doc/gcc-mingw-w64-base/copyright > "$stage/licences/gcc-runtime.txt"
sed 's/$/\r/' "$src/boundary/TEXTFONT-LICENSE" > "$stage/licences/text-font.txt"
find "$stage" -exec touch -h -d "@$epoch" {} +
# The files in the order a player reads them; no owners or extra times stored.
(cd "$stage" && { printf '%s\n' koralimbus.exe README.txt; find drivers licences | LC_ALL=C sort; } |
  TZ=UTC zip -q -X -9 -@ "$out/$name.zip")
say "$out/$name.zip ($(du -k "$out/$name.zip" | cut -f1) KiB)"
