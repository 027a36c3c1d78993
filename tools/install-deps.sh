#!/usr/bin/env bash
# Installs the Debian packages that building and playing need, when any is missing.
# Usage: tools/install-deps.sh [--tests] [--windows] [extra package ...]
#   --tests    also those of the tests, the benchmarks and the install check
#   --windows  also what the Windows build (tools/windows-build.sh) and its Wine checks need
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcli11-dev libsimpleini-dev)
while [ $# -gt 0 ]; do
  case "$1" in
    --tests)
      packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xfonts-terminus xdotool
                 desktop-file-utils appstream man-db dpkg-dev file lintian) ;;
    --windows)
      # The cross compiler; dpkg-source for the libraries' source packages; icotool for the icon;
      # zip; makensis for the installer; Wine and Python for the checks.
      packages+=(g++-mingw-w64-x86-64-posix dpkg-dev icoutils zip nsis wine64 python3) ;;
    *) break ;;
  esac
  shift
done
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
