#!/usr/bin/env bash
# windows_sound.sh -- the speaker through SDL's Windows audio: under Wine, the sound goes through
# Wine's audio to an ALSA device that writes it to a file. Each torpedo launched sounds the game's
# 500 Hz tone; --mute is silent.
# Usage: bash windows_sound.sh <path-to-koralimbus> <source-dir>
set -u
. "$(dirname "$0")/windows/wine.sh"
windows_setup "$1" "$2"
start_xvfb

# Three launches, each after the last torpedo has left the screen; 150 frames in all (exit 5).
printf '0 enter space\n10 space\n80 space\n140 space\n' > fire.rec
# listen NAME ARGS...: a windowed replay of fire.rec whose sound goes to NAME.wav.
listen() {
  local name=$1
  shift
  printf 'pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' "$work/$name.wav" > "$HOME/.asoundrc"
  (cd win && timeout 120 "$wine64" koralimbus.exe --replay ../fire.rec --frames 150 "$@" 7>&-) > "$name.out" 2> "$name.err" < /dev/null
  local rc=$?
  [ "$rc" -eq 5 ] || fail "$name: exit $rc, want 5 (the frame limit): $(cat "$name.err")"
}

listen sound
[ -s sound.wav ] || fail "no sound reached the audio device ($(cat sound.err))"
python3 - sound.wav <<'PY' || exit 1
import struct, sys

def fail(msg):
    print("FAIL: " + msg, file=sys.stderr)
    sys.exit(1)

data = open(sys.argv[1], "rb").read()
pos, rate, channels, bits, samples = 12, 0, 0, 0, b""
while pos + 8 <= len(data):
    kind, size = struct.unpack("<4sI", data[pos:pos + 8])
    if kind == b"fmt ":
        _, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
    elif kind == b"data":
        samples = data[pos + 8:]  # to the end: the size may be the one written at the start
        break
    pos += 8 + size
if bits not in (16, 32) or not channels or not rate:
    fail("unexpected sound format: %d bits, %d channels, %d Hz" % (bits, channels, rate))
step = channels * bits // 8
code = "<h" if bits == 16 else "<i"
first = [struct.unpack_from(code, samples, i)[0] for i in range(0, len(samples) - step + 1, step)]

# The tones: stretches of sound with less than 10 ms of silence inside.
tones, start, last = [], None, None
for i, v in enumerate(first):
    if v == 0:
        continue
    if start is not None and i - last > rate // 100:
        tones.append((start, last))
        start = None
    if start is None:
        start = i
    last = i
if start is not None:
    tones.append((start, last))
if len(tones) != 3:
    fail("%d tones, want one for each of the 3 launches" % len(tones))
for a, b in tones:
    tone = first[a:b + 1]
    # A tone lasts about a frame, a few periods: measured by its half periods.
    turns = [i for i in range(1, len(tone)) if (tone[i - 1] > 0) != (tone[i] > 0)]
    halves = sorted(q - p for p, q in zip(turns, turns[1:]))
    if len(halves) < 3:
        fail("a tone of %d samples is too short to measure" % len(tone))
    hz = rate / (2 * halves[len(halves) // 2])
    if not 475 <= hz <= 525:
        fail("a tone of %.0f Hz, want the torpedo's 500 Hz" % hz)
PY

listen muted --mute
python3 -c '
import sys
d = open(sys.argv[1], "rb").read() if __import__("os").path.exists(sys.argv[1]) else b""
sys.exit(1 if d[44:].strip(b"\0") else 0)' muted.wav || fail "--mute: the speaker sounded"

echo "ok"
