#!/usr/bin/env bash
# Installs the Debian packages that building and playing need, when any is missing.
# Usage: tools/install-deps.sh [--tests] [--windows] [extra package ...]
#   --tests    also those of the tests, the benchmarks and the install check
#   --windows  also what the Windows build (tools/windows-build.sh) and its Wine checks need
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcli11-dev)
while [ $# -gt 0 ]; do
  case "$1" in
    --tests)
      packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xfonts-terminus xdotool
                 desktop-file-utils appstream man-db dpkg-dev file lintian devscripts
                 libx11-dev libxtst-dev libxdamage-dev) ;;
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

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo=$(command -v sudo) || { echo "install-deps.sh: installing needs root, or sudo: neither is at hand" >&2; exit 1; }
fi
export DEBIAN_FRONTEND=noninteractive

# Another package manager at work (an automatic update, a second script) holds apt's locks. apt-get
# install waits for them itself (DPkg::Lock::Timeout, saying so); apt-get update gives up at once,
# so it is tried again while its lock is taken, for as long, saying once that it waits.
lock_wait=300
update_log=$(mktemp)
trap 'rm -f "$update_log"' EXIT
waited=0
until $sudo env LC_ALL=C apt-get update -qq 2> "$update_log"; do
  if ! grep -q 'Could not get lock' "$update_log" || [ "$waited" -ge "$lock_wait" ]; then
    cat "$update_log" >&2
    exit 1
  fi
  [ "$waited" -gt 0 ] || echo "Waiting for the package manager, which another program is using (up to $((lock_wait / 60)) minutes)" >&2
  sleep 5
  waited=$((waited + 5))
done
cat "$update_log" >&2
$sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=$lock_wait "${missing[@]}"
