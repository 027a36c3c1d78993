# wine.sh -- what the windows_*.sh checks share: the Windows build, unpacked from its zip, run by
# Debian's wine64 in a private prefix kept in the build folder. Sourced; not a check of its own.
#
# After `windows_setup LINUX-PROGRAM SOURCE-DIR [PREFIX]` (PREFIX: the prefix's folder in the
# Windows build folder, wine unless given):
#   $linux        the Linux program, for the same runs to compare with
#   $source       the source tree
#   $work         a folder of the check's own, the current folder, removed at the end
#   $win          the zip's folder, unpacked: $win/koralimbus.exe, $win/koralimbus.com, ...
#   $zip, $setup  the zip and the installer; $version the program's version
#   wine ARGS...  a Windows program run quietly, with the exit code it ended with
# The checks use only what is built and reach no network. Without Wine or the Windows build, or
# with KORALIMBUS_SKIP_WINDOWS=1, a check says so in one line and exits 77 (skipped).

fail() { echo "FAIL: $*" >&2; exit 1; }

# Processes to end with the check, by id.
pids=()
xvfb=""
windows_cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}

# skip WHY: the check cannot run here; CTest counts it as skipped.
skip() { echo "skipped: $*"; exit 77; }

# make_prefix FOLDER: the Wine prefix in FOLDER, made once (its first start takes up to a minute
# on a fresh machine; whoever comes meanwhile waits on its lock), and made again for another Wine.
make_prefix() {
  local version
  version=$(dpkg-query -W -f '${Version}' wine64 2>/dev/null)
  (
    flock 8
    if [ "$(cat "$1/.koralimbus-wine" 2>/dev/null)" != "$version" ]; then
      WINEPREFIX=$1 env -u DISPLAY "$wine64" wineboot --init > "$1.log" 2>&1 < /dev/null 8>&-
      WINEPREFIX=$1 env -u DISPLAY /usr/lib/wine/wineserver64 -w 8>&-
      [ -f "$1/system.reg" ] || { cat "$1.log" >&2; exit 1; }
      echo "$version" > "$1/.koralimbus-wine"
    fi
  ) 8> "$1.lock"
}

windows_setup() {
  [ "${KORALIMBUS_SKIP_WINDOWS:-}" != 1 ] || skip "the Windows checks (KORALIMBUS_SKIP_WINDOWS=1)"
  linux=$(realpath "$1")
  source=$(realpath "$2")
  local prefix=${3:-wine}
  wine64=/usr/lib/wine/wine64
  [ -x "$wine64" ] || skip "no Wine (tools/install-deps.sh --windows installs it)"
  command -v python3 > /dev/null || fail "python3 is missing: run tools/install-deps.sh --windows"
  # Only what is built: test.sh builds the Windows program before the suites (tools/windows-build.sh).
  out=$source/build/windows
  zip=$(ls "$out"/koralimbus-*-win64.zip 2>/dev/null | head -n1)
  setup=$(ls "$out"/koralimbus-*-win64-setup.exe 2>/dev/null | head -n1)
  [ -n "$zip" ] && [ -n "$setup" ] || skip "no Windows build in $out (tools/windows-build.sh makes it)"
  version=$(sed -n 's/^project(koralimbus VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
  work=$(mktemp -d)
  trap windows_cleanup EXIT
  cd "$work" || exit 1

  # Unpacked under the build's lock, so that no build replaces it meanwhile; the zip's one folder
  # becomes win/.
  mkdir zip
  flock -s "$out.lock" cmake -E chdir zip cmake -E tar xf "$zip" || fail "cannot unpack $zip"
  [ -d "zip/koralimbus-$version" ] || fail "the zip has no folder koralimbus-$version: $(ls zip)"
  mv "zip/koralimbus-$version" win
  win=$work/win
  [ -f win/koralimbus.exe ] || fail "no koralimbus.exe in $zip"

  # Wine: its own prefix, no dialogs, no desktop menus, no sound device but the one a check
  # gives it; its home is the check's own.
  export WINEPREFIX=$out/$prefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export HOME=$work/home
  mkdir -p "$HOME"
  printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
  make_prefix "$WINEPREFIX" || fail "cannot make the Wine prefix $WINEPREFIX"
}

# The locks this script holds are not handed on: Wine's server outlives the program it starts.
wine() { "$wine64" "$@" 7>&- 8>&-; }

# A private X server for the checks with a window; -displayfd tells us the number it took.
# Wine gives all the programs of a prefix one desktop, with one window in front to take the keys,
# whatever X server each shows its windows on: the checks with windows take turns.
start_xvfb() {
  command -v Xvfb > /dev/null && command -v xdotool > /dev/null || fail "Xvfb or xdotool is missing: run tools/install-deps.sh"
  exec 7> "$source/build/windows/wine-desktop.lock"
  flock 7
  exec 3> display.txt
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset > /dev/null 2>&1 7>&- &
  xvfb=$!
  exec 3>&-
  local _
  for _ in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done
  [ -s display.txt ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat display.txt)"
  unset WAYLAND_DISPLAY
}

# find_window: the id of the game's window (or a message box of the same title) once one is
# mapped; fails after 30 s.
find_window() {
  local w="" _
  for _ in $(seq 300); do
    w=$(xdotool search --onlyvisible --name '^Koralimbus' 2>/dev/null | head -n1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || fail "no window appeared${1:+ ($1)}"
  echo "$w"
}

# ended PID SECONDS: true once the process has ended, false if it still runs after SECONDS.
ended() {
  local _
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  ! kill -0 "$1" 2>/dev/null
}
