# lib.bash -- the opening every end-to-end script shares. A script sources it first of all,
#   source "$(dirname "$0")/lib.bash"
# with its own arguments (<path-to-koralimbus> <source-dir> [more...]) still in "$@", and has:
#   $program            the built program, an absolute path
#   $src                the source tree, an absolute path
#   $work               a folder of the script's own, removed when the script ends
#   fail MESSAGE...     "FAIL: MESSAGE" on standard error, exit 1
#   need TOOL...        fails unless every tool is installed
#   copy_drivers [DIR]  the committed drivers/ folder copied into DIR (default: the current one)
#   start_xserver       a private X server for the rest of the script, stopped when it ends
#                       (tests/support/xserver.bash); false when there is none
#   open_window_test    the opening of a script that plays in windows: the tools it needs, the
#                       drivers in $work (the current folder after it), leak checks off, and a
#                       private X server
#   running             whether the program started in the background as $pid still runs
#   own_window          the window of process $pid, if it has one; has_window: whether it has
#   frames              the lines of trace.jsonl in the current folder (0 without it)
#   wait_for WHAT CMD...  up to 30 s (a loaded machine) for CMD to succeed, else fail WHAT
# A script that cannot run here says why in one line and ends with exit 77, which CTest reports
# as skipped (tests/CMakeLists.txt); a missing tool is a failure, never a skip.
# It sets no shell options; each script keeps its own. Named .bash, not .sh, so that CTest, which
# runs tests/e2e/*.sh, does not take it for a check.

if [ $# -lt 2 ]; then
  echo "usage: bash $(basename "$0") <path-to-koralimbus> <source-dir>" >&2
  exit 2
fi
# No check has anyone to close the message box of an error, which a program started without a
# terminal (CI's) shows (program/error_box.h); faults_window.sh asks for it where it looks at it.
export KORALIMBUS_ERROR_BOX=0
program=$(realpath "$1")
src=$(realpath "$2")

source "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.bash"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (tools/install-deps.sh installs what the tests use)"
  done
}

copy_drivers() {
  cp -r "$src/drivers" "${1:-.}/"
}

open_window_test() {
  need Xvfb xdotool python3
  cd "$work" || fail "cannot enter $work"
  copy_drivers
  # The games the checks play are never kept among the machine's own.
  export XDG_DATA_HOME="$work/share"
  # In a sanitizer build: the libraries behind a window (session bus, the GL driver, unloaded
  # before the leak check) leave blocks that are not ours and cannot even be named; the leak
  # report would replace the exit code under test. Headless checks keep leak detection.
  export LSAN_OPTIONS="detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  start_xserver || fail "no private X server"
}

pid=""
# Whether the program still runs: a live child of this shell (from the fork on, before it has
# become the program), not a process that took its number since.
running() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }  # the fields after the command's name: state, parent, ...
  [ "${stat%% *}" != Z ] && [ "$(echo "$stat" | cut -d' ' -f2)" = "$$" ]
}
# The program's own window, by the process it belongs to: a window found by its title alone may
# be one of an earlier run that the X server has not taken down yet.
own_window() { xdotool search --all --pid "$pid" --name '^Koralimbus' 2>/dev/null | head -n1; }
has_window() { [ -n "$(own_window)" ]; }
frames() { [ -f trace.jsonl ] && wc -l < trace.jsonl || echo 0; }
wait_for() {
  local what=$1 _
  shift
  for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

# Whatever way the script ends, with the exit code it ends with.
e2e_cleanup() {
  local rc=$?
  stop_xserver
  rm -rf "$work" || true
  exit "$rc"
}

work=$(mktemp -d) || fail "no temporary folder"
trap e2e_cleanup EXIT
