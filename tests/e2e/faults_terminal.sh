#!/usr/bin/env bash
# faults_terminal.sh -- on a terminal, every way of ending leaves it as it was: the same settings,
# and nothing written that a terminal would take as a control sequence (no ESC byte).
# Usage: bash faults_terminal.sh <path-to-koralimbus> <source-dir>
set -u
source "$(dirname "$0")/lib.bash"
cd "$work"
copy_drivers
mkdir nodrivers

printf '0 ctrl-break\n' > break.rec
printf '0 enter space\n' > lose.rec
printf '0 enter space\n999999 ctrl-break\n' > break-loss.rec
printf '0 enter space\n30 esc\n' > esc.rec
# A damaged recording whose bad token is a terminal's control sequence: clear screen, red text.
printf '0 enter \033[2J\033[31mred\n' > escape-key.rec
printf '\033]0;title\007 enter\n' > escape-frame.rec

python3 - "$program" <<'EOF'
import os, pty, subprocess, sys, termios
program = sys.argv[1]
cases = [
    ("Ctrl-Break on the title", [program, "--headless", "--echo-console", "--replay", "break.rec"], "."),
    ("lost level", [program, "--headless", "--echo-console", "--replay", "lose.rec"], "."),
    ("Ctrl-Break on the loss screen", [program, "--headless", "--echo-console", "--replay", "break-loss.rec"], "."),
    ("Esc in play", [program, "--headless", "--echo-console", "--replay", "esc.rec"], "."),
    ("missing driver", [program, "--headless", "--echo-console", "--replay", "lose.rec"], "nodrivers"),
    ("unwritable trace", [program, "--headless", "--replay", "lose.rec", "--trace", "/dev/full"], "."),
    ("bad option", [program, "--bogus"], "."),
    ("help", [program, "--help"], "."),
    ("malformed key", [program, "--headless", "--replay", "escape-key.rec"], "."),
    ("malformed frame", [program, "--headless", "--replay", "escape-frame.rec"], "."),
]
failures = 0
for name, argv, cwd in cases:
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    argv = [os.path.abspath(a) if a.endswith(".rec") else a for a in argv]
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd)
    try:
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        print(f"FAIL {name}: did not end", file=sys.stderr)
        failures += 1
        continue
    after = termios.tcgetattr(slave)
    os.set_blocking(master, False)
    out = b""
    try:
        while chunk := os.read(master, 65536):
            out += chunk
    except (BlockingIOError, OSError):
        pass
    os.close(slave)
    os.close(master)
    if before != after:
        print(f"FAIL {name}: the terminal settings changed", file=sys.stderr)
        failures += 1
    if b"\x1b" in out:
        at = out.index(b"\x1b")
        print(f"FAIL {name}: an ESC byte reached the terminal: {out[max(0, at - 40):at + 20]!r}", file=sys.stderr)
        failures += 1
sys.exit(1 if failures else 0)
EOF
rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: see above" >&2; exit 1; }
echo "ok"
