#!/usr/bin/env bash
# faults_signals.sh -- Ctrl+C (SIGINT), SIGTERM and SIGHUP while the program waits on a file: a
# FIFO nobody opens for reading as the trace, the recording or the replay, a pipe nobody reads
# any more. Each ends the program at once with its code (255, 143, 129), and a recording cut
# short by a termination says so: its replay ends on the same frame with the same code.
# Usage: bash faults_signals.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"
copy_drivers
failures=0
complain() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

printf '0 enter space\n40 right\n200 esc\n' > keys.rec
declare -A code=([INT]=255 [TERM]=143 [HUP]=129)

# What the kernel says the process waits in, once it waits there (30 s at most).
waits_in() {
  local pattern=$1 _
  for _ in $(seq 300); do
    [[ "$(cat "/proc/$pid/wchan" 2>/dev/null)" =~ $pattern ]] && return 0
    running || return 1
    sleep 0.1
  done
  return 1
}
# ended_with NAME WANT: waits for the program to end (30 s at most, then it is killed) and wants
# that exit code.
ended_with() {
  local name=$1 want=$2 _ rc
  for _ in $(seq 300); do running || break; sleep 0.1; done
  if running; then
    complain "$name: the program did not end; it waits in $(cat "/proc/$pid/wchan" 2>/dev/null)"
    kill -KILL "$pid"
  fi
  wait "$pid"
  rc=$?
  [ "$rc" -eq "$want" ] || complain "$name: exit $rc, want $want: $(head -c 300 err.txt)"
}

# --- Waiting in open: a FIFO as an output, nobody at its other end. Opening it is fair (a
# program that plays in lock step opens it later); a signal still ends the wait.
for output in --trace --record; do
  for sig in INT TERM HUP; do
    rm -f out.fifo && mkfifo out.fifo
    "$program" --headless --replay keys.rec "$output" out.fifo > out.txt 2> err.txt &
    pid=$!
    waits_in 'wait_for_partner|fifo_open' || complain "$output FIFO: the program never waited to open it"
    kill -"$sig" "$pid"
    ended_with "SIG$sig while opening the $output FIFO" "${code[$sig]}"
  done
done

# A SIGHUP that came ignored (nohup) stays ignored: the Ctrl+C after it ends the wait, with 255.
rm -f out.fifo && mkfifo out.fifo
(trap '' HUP && exec "$program" --headless --replay keys.rec --trace out.fifo) > out.txt 2> err.txt &
pid=$!
waits_in 'wait_for_partner|fifo_open' || complain "nohup: the program never waited to open the FIFO"
kill -HUP "$pid" && kill -INT "$pid"
ended_with "SIGHUP ignored as the program started, then SIGINT" 255

# --- Waiting in write: a pipe whose reader holds it open but reads no more. Beside it, the
# recording (a file) gets what the run did, and a termination's cut.
for sig in INT TERM HUP; do
  rm -f out.fifo rec.txt && mkfifo out.fifo
  exec 3<> out.fifo  # a reader that never reads
  "$program" --headless --replay keys.rec --trace out.fifo --record rec.txt > out.txt 2> err.txt &
  pid=$!
  waits_in 'pipe_write' || complain "a full trace pipe: the program never waited to write"
  kill -"$sig" "$pid"
  ended_with "SIG$sig while writing a full pipe" "${code[$sig]}"
  exec 3<&-
  case $sig in
    TERM) [[ "$(tail -n 1 rec.txt)" =~ ^[0-9]+\ sigterm$ ]] || complain "SIGTERM in a write: the recording ends $(tail -n 1 rec.txt)" ;;
    HUP) [[ "$(tail -n 1 rec.txt)" =~ ^[0-9]+\ sighup$ ]] || complain "SIGHUP in a write: the recording ends $(tail -n 1 rec.txt)" ;;
    INT) [[ "$(tail -n 1 rec.txt)" =~ ctrl-break$ ]] || complain "SIGINT in a write: the recording ends $(tail -n 1 rec.txt)" ;;
  esac
done

# --- Waiting in read: a replay fed in lock step that stops coming, mid-game. The recording of
# the run ends with the cut, and replays to the same frame and the same exit code.
for sig in TERM HUP; do
  rm -f in.fifo rec.txt first.jsonl again.jsonl && mkfifo in.fifo
  "$program" --headless --replay in.fifo --record rec.txt --trace first.jsonl > out.txt 2> err.txt &
  pid=$!
  exec 3> in.fifo
  printf '0 enter space\n' >&3
  for frame in $(seq 1 30); do printf '%s time=12:00:%02d.%02d\n' "$frame" $((frame / 100)) $((frame % 100)) >&3; done
  waits_in 'pipe_read|pipe_wait' || complain "a replay that stops coming: the program never waited to read"
  kill -"$sig" "$pid"
  ended_with "SIG$sig while reading the replay" "${code[$sig]}"
  exec 3>&-
  played=$(wc -l < first.jsonl)
  [ "$played" -ge 29 ] || complain "SIG$sig while reading: only $played frames played"
  timeout 60 "$program" --headless --replay rec.txt --trace again.jsonl > out.txt 2> err.txt
  rc=$?
  [ "$rc" -eq "${code[$sig]}" ] && [ ! -s err.txt ] ||
    complain "the replay of a run cut by SIG$sig: exit $rc, want ${code[$sig]}: $(head -c 300 err.txt); $(tail -n 3 rec.txt)"
  # The replay plays the frame the cut struck in to its end, and no frame after it.
  [ "$(head -n "$played" again.jsonl)" = "$(cat first.jsonl)" ] && [ "$(wc -l < again.jsonl)" -le $((played + 1)) ] ||
    complain "the replay of a run cut by SIG$sig: $(wc -l < again.jsonl) frames, $played first; $(tail -n 3 rec.txt)"
done

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "ok"
