#!/usr/bin/env bash
# Installs the Debian packages that building and playing need, when any is missing; with --tests,
# also those of the tests, the benchmarks and the install check.
# Usage: tools/install-deps.sh [--tests] [extra package ...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcli11-dev libinih-dev)
if [ "${1:-}" = --tests ]; then
  shift
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xfonts-terminus xdotool
             desktop-file-utils appstream man-db dpkg-dev file lintian)
fi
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
