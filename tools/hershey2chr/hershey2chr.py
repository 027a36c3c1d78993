#!/usr/bin/env python3
"""hershey2chr -- converts a Hershey font (.jhf) into the game's stroke font format (.CHR).

Run by hand; the converted files are committed under drivers/. See docs/font-format.md.
"""
import argparse
import struct
import sys
from fractions import Fraction
from math import floor

MAGIC = b"KSF\x1a"
VERSION = 1
CAP_TOP = -12   # Hershey y of the capitals' top
BASELINE = 9    # Hershey y of the baseline


def read_jhf(path):
    """Glyphs of a .jhf file in file order: (left, right, [point or None for pen up])."""
    with open(path, encoding="ascii") as f:
        data = f.read().replace("\r", "").replace("\n", "")
    glyphs, i = [], 0
    while i < len(data):
        count = int(data[i + 5:i + 8])
        body = data[i + 8:i + 8 + 2 * count]
        i += 8 + 2 * count
        if len(body) != 2 * count:
            sys.exit(f"{path}: glyph {len(glyphs)} is cut short")
        left, right = ord(body[0]) - ord("R"), ord(body[1]) - ord("R")
        points = []
        for k in range(1, count):
            pair = body[2 * k:2 * k + 2]
            points.append(None if pair == " R" else (ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
        glyphs.append((left, right, points))
    return glyphs


def split_runs(points):
    """The pen-down polylines of a glyph."""
    runs, run = [], []
    for p in points + [None]:
        if p is None:
            if run:
                runs.append(run)
            run = []
        else:
            run.append(p)
    return runs


def round_half_up(v):
    return floor(v + Fraction(1, 2))


def convert(glyphs, scale, xscale, top):
    """Returns (height, {code: (advance, [(draw, x, y)])}) in design units, cap top at y
    (CAP_TOP - top) * scale."""
    bottom = max(p[1] for _, _, pts in glyphs for p in pts if p)
    height = round_half_up((bottom - top) * scale)
    out = {}
    for index, (left, right, points) in enumerate(glyphs):
        code = 0x20 + index
        if code > 0x7E:
            break
        strokes = []
        for run in split_runs(points):
            xs = [(px - left) * xscale for px, _ in run]
            ys = [(py - top) * scale for _, py in run]
            if max(xs) - min(xs) <= 1 and max(ys) - min(ys) <= 1:
                # A dot drawn as a tiny loop would blur into its neighbour at this scale:
                # one pixel at its centre keeps the two dots of a colon apart.
                run = [((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)] * 2
            else:
                run = list(zip(xs, ys))
            for k, (fx, fy) in enumerate(run):
                y = min(max(round_half_up(fy), 0), height)  # a stray accent is pulled into the cell
                strokes.append((k > 0, round_half_up(fx), y))
        out[code] = (round_half_up((right - left) * xscale), strokes)
    return height, out


def add_blocks(font, height, scale, top):
    """Code page 437 blocks 0xDB full, 0xDC lower half, 0xDF upper half, each a stack of
    horizontal strokes from the capitals' top to the baseline, as wide as an 'o' advances."""
    cap = round_half_up((CAP_TOP - top) * scale)
    base = round_half_up((BASELINE - top) * scale)
    mid = (cap + base + 1) // 2
    width = font[ord("o")][0]
    for code, (y0, y1) in ((0xDB, (cap, base)), (0xDC, (mid, base)), (0xDF, (cap, mid - 1))):
        strokes = []
        for y in range(y0, y1 + 1):
            strokes += [(False, 0, y), (True, width - 1, y)]
        font[code] = (width, strokes)


def encode(height, pen, font):
    out = bytearray(MAGIC)
    if not 1 <= height <= 127:
        sys.exit(f"a cell {height} units high does not fit the format")
    if not 0 <= pen <= min(8, height):
        sys.exit(f"a pen {pen} units wide does not fit the format")
    out += struct.pack("<BBBH", VERSION, height, pen, len(font))
    for code in sorted(font):
        advance, strokes = font[code]
        if len(strokes) > 256:
            sys.exit(f"glyph 0x{code:02X} has {len(strokes)} strokes, more than the format's 256")
        out += struct.pack("<BBH", code, advance, len(strokes))
        for draw, x, y in strokes:
            # The game's loader refuses anything outside these bounds (docs/font-format.md).
            if not (-height <= x <= advance + height and 0 <= y <= height and advance <= 127):
                sys.exit(f"glyph 0x{code:02X} does not fit the format at this scale")
            out += struct.pack("<Bbb", 1 if draw else 0, x, y)
    if len(out) > 64 * 1024:
        sys.exit(f"the font takes {len(out)} bytes, more than the format's 64 KiB")
    return bytes(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("source", help="Hershey .jhf file (glyphs for ASCII 0x20 upwards)")
    ap.add_argument("output", help=".CHR file to write")
    ap.add_argument("--scale", type=Fraction, required=True,
                    help="design units per Hershey unit, e.g. 2/7")
    ap.add_argument("--xscale", type=Fraction, default=None,
                    help="design units per Hershey unit across (default: --scale); less condenses")
    ap.add_argument("--top", type=int, default=None,
                    help="Hershey y of the cell's top (default: the highest point of any glyph)")
    ap.add_argument("--blocks", action="store_true", help="add the block characters 0xDB, 0xDC, 0xDF")
    ap.add_argument("--pen", type=int, default=0,
                    help="pen width in design units (0: 1-pixel lines at every size)")
    args = ap.parse_args()

    glyphs = read_jhf(args.source)
    top = args.top if args.top is not None else min(p[1] for _, _, pts in glyphs for p in pts if p)
    xscale = args.xscale if args.xscale is not None else args.scale
    height, font = convert(glyphs, args.scale, xscale, top)
    if args.blocks:
        add_blocks(font, height, args.scale, top)
    with open(args.output, "wb") as f:
        f.write(encode(height, args.pen, font))
    cap = round_half_up((CAP_TOP - top) * args.scale)
    base = round_half_up((BASELINE - top) * args.scale)
    print(f"{args.output}: {len(font)} glyphs, height {height}, capitals {cap}..{base}")


if __name__ == "__main__":
    main()
