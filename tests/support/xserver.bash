# xserver.bash -- a private X server for scripts that open windows; sourced by the end-to-end
# checks (through tests/e2e/lib.bash) and by the measuring scripts in tools/perf.
#   start_xserver   starts Xvfb on a free display and exports DISPLAY naming it (and unsets
#                   WAYLAND_DISPLAY); false, with the reason on standard error, when it cannot.
#                   Call it from the script itself, not from a subshell, which would take the
#                   server with it when it ends.
#   stop_xserver    stops it again; meant for the script's exit trap, and never fails.
# The server dies with the script even when that is killed, holds none of the script's pipes (an
# orphan holding CTest's would hang the run), and does not reset when its last client leaves (a
# server in reset refuses the next window).
# The C++ tests have the same in tests/support/xserver.h.

xserver_pid=""

start_xserver() {
  if ! command -v Xvfb > /dev/null; then
    echo "start_xserver: Xvfb is not installed (tools/install-deps.sh installs it)" >&2
    return 1
  fi
  local number_file number _
  number_file=$(mktemp) || return 1
  # The parent-death signal ends the server with this shell; TERM lets it remove its lock file.
  local launch=()
  if command -v setpriv > /dev/null; then launch=(setpriv --pdeathsig TERM); fi
  # -displayfd: the server takes a free display and writes its number there.
  "${launch[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3> "$number_file" < /dev/null > /dev/null 2>&1 &
  xserver_pid=$!
  for _ in $(seq 100); do  # up to 10 s on a loaded machine
    [ -s "$number_file" ] && break
    kill -0 "$xserver_pid" 2> /dev/null || break
    sleep 0.1
  done
  number=$(cat "$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "start_xserver: Xvfb did not start" >&2
    stop_xserver
    return 1
  fi
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
}

stop_xserver() {
  if [ -n "$xserver_pid" ]; then
    kill "$xserver_pid" 2> /dev/null || true
    wait "$xserver_pid" 2> /dev/null || true
    xserver_pid=""
  fi
  return 0
}
