#!/usr/bin/env bash
# reproducible.sh -- the same commit, built for Windows in two folders of other names and lengths
# under two umasks, gives the same zip and installer, byte for byte; neither program holds the
# name of a folder it was built in. test.sh runs it after the Windows build, whose libraries both
# builds take (built once from Debian's sources; their names are mapped away as the game's are).
# Usage: tests/e2e/windows/reproducible.sh [source-dir]   (about a minute)
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/../../..}" && pwd)
deps=$src/build/windows/deps
fail() { echo "reproducible: FAIL: $*" >&2; exit 1; }
[ -d "$deps/stamps" ] || fail "no Windows build in $src/build/windows to take the libraries from (tools/windows-build.sh)"

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
commit=$(git -C "$src" rev-parse HEAD)
pids=()
for place in one:022 "another folder, longer:077"; do
  dir=$work/${place%%:*}
  mkdir -p "$dir"
  git clone -q "$src" "$dir/src"
  git -C "$dir/src" checkout -q --detach "$commit"
  # The libraries as built, and the Debian copyright files the zip takes from their sources.
  mkdir -p "$dir/out/deps/src"
  cp -a "$deps/prefix" "$deps/stamps" "$dir/out/deps/"
  for copyright in "$deps"/src/*/debian/copyright; do
    pkg=$(basename "$(dirname "$(dirname "$copyright")")")
    mkdir -p "$dir/out/deps/src/$pkg/debian"
    cp "$copyright" "$dir/out/deps/src/$pkg/debian/"
  done
  (umask "${place##*:}" && "$dir/src/tools/windows-build.sh" "$dir/out" > "$dir/build.log" 2>&1) &
  pids+=($!)
done
for i in 0 1; do wait "${pids[$i]}" || { tail -n 30 "$work"/*/build.log >&2; fail "a build failed"; }; done

a=$work/one/out
b="$work/another folder, longer/out"
for f in "$a"/koralimbus-*-win64.zip "$a"/koralimbus-*-win64-setup.exe; do
  cmp "$f" "$b/$(basename "$f")" || fail "$(basename "$f") differs between the two folders"
  echo "reproducible: $(cd "$a" && sha256sum "$(basename "$f")")"
done
for exe in koralimbus.exe koralimbus.com; do
  for dir in "$a" "$b"; do
    ! strings -a "$dir/cmake/$exe" | grep -qF "$work" || fail "$exe holds a folder it was built in: $(strings -a "$dir/cmake/$exe" | grep -F "$work" | head -n 3)"
  done
done
echo "reproducible: ok (commit $commit)"
