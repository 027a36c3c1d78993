#!/usr/bin/env python3
"""vgafont.py -- builds the text screen's code page 437 font from console fonts with a Unicode table.

Each CP437 byte is mapped to its Unicode character, and the glyph of that character is taken from
the first font given that has it (8 x 16 PCF, PSF1 or PSF2 fonts with Unicode tables, optionally
gzipped). Writes the C++
table boundary/textfont_data.cpp. Usage:

  vgafont.py OUTPUT.cpp FONT.psf.gz [MORE.psf.gz ...]
"""
import gzip
import struct
import sys

# The characters the adapter draws for the control bytes and 0x7F; 0x80-0xFF come from the codec.
LOW = ("\u0000\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
       "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")


def cp437_char(byte):
    if byte < 0x20:
        return LOW[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


# Characters that a font may lack, and a near one to use instead.
STAND_INS = {"\u00A0": " ", "\u0000": " "}


def read_psf(path):
    """Returns ({codepoint: 16 row bytes}, height, width) of an 8-pixel-wide PSF font."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x36\x04":  # PSF1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, size, pos = 8, height, 4
        has_table = bool(mode & 2)
        glyphs = [data[pos + i * size: pos + (i + 1) * size] for i in range(count)]
        pos += count * size
        table = {}
        for i in range(count):
            if not has_table:
                break
            while True:
                (u,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if u == 0xFFFF:
                    break
                if u != 0xFFFE:
                    table.setdefault(u, glyphs[i])
        return table, height, width
    if data[:4] == b"\x72\xb5\x4a\x86":  # PSF2
        _, header, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        glyphs = [data[header + i * size: header + (i + 1) * size] for i in range(count)]
        pos = header + count * size
        table = {}
        if flags & 1:
            for i in range(count):
                while True:
                    b = data[pos]
                    if b == 0xFF:
                        pos += 1
                        break
                    if b == 0xFE:  # sequences of several characters: skip to the next entry
                        pos += 1
                        continue
                    n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                    ch = data[pos:pos + n].decode("utf-8")
                    pos += n
                    table.setdefault(ord(ch), glyphs[i])
        return table, height, width
    raise SystemExit(f"{path}: not a PSF font")


def read_pcf(path):
    """Returns ({codepoint: 16 row bytes}, height, width) of an 8 x 16 Unicode PCF font."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x01fcp":
        raise SystemExit(f"{path}: not a PCF font")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _, _, offset = struct.unpack_from("<4I", data, 8 + 16 * i)
        tables[kind] = offset

    def table(kind):
        offset = tables[kind]
        (fmt,) = struct.unpack_from("<I", data, offset)
        return fmt, offset + 4, ">" if fmt & 4 else "<"

    fmt, pos, e = table(1 << 2)  # metrics
    metrics = []
    if fmt & 0x100:
        (n,) = struct.unpack_from(e + "H", data, pos)
        for i in range(n):
            lb, rb, w, asc, desc = (b - 0x80 for b in data[pos + 2 + 5 * i: pos + 7 + 5 * i])
            metrics.append((w, asc, desc))
    else:
        (n,) = struct.unpack_from(e + "I", data, pos)
        for i in range(n):
            lb, rb, w, asc, desc, _ = struct.unpack_from(e + "6h", data, pos + 4 + 12 * i)
            metrics.append((w, asc, desc))
    fmt, pos, e = table(1 << 3)  # bitmaps
    (n,) = struct.unpack_from(e + "I", data, pos)
    offsets = struct.unpack_from(e + f"{n}I", data, pos + 4)
    start = pos + 4 + 4 * n + 16
    pad = 1 << (fmt & 3)
    if not fmt & 8:
        raise SystemExit(f"{path}: bitmaps stored least significant bit first")
    glyphs = []
    for i in range(n):
        w, asc, desc = metrics[i]
        rows = asc + desc
        if rows != 16:
            raise SystemExit(f"{path}: glyph {i} is {rows} rows high, not 16")
        glyphs.append(bytes(data[start + offsets[i] + r * pad] for r in range(16)))
    fmt, pos, e = table(1 << 5)  # encodings
    min2, max2, min1, max1, _ = struct.unpack_from(e + "5H", data, pos)
    span = max2 - min2 + 1
    result = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            (g,) = struct.unpack_from(e + "H", data, pos + 10 + 2 * ((b1 - min1) * span + (b2 - min2)))
            if g != 0xFFFF:
                result[b1 * 256 + b2] = glyphs[g]
    width = metrics[0][0]
    return result, 16, width


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    out, fonts = argv[1], argv[2:]
    tables = []
    for path in fonts:
        reader = read_pcf if ".pcf" in path else read_psf
        table, height, width = reader(path)
        if (height, width) != (16, 8):
            raise SystemExit(f"{path}: {width} x {height}, not 8 x 16")
        tables.append((path, table))
    rows = []
    missing = []
    for byte in range(256):
        ch = cp437_char(byte)
        ch = STAND_INS.get(ch, ch)
        glyph = None
        for _, table in tables:
            glyph = table.get(ord(ch))
            if glyph is not None:
                break
        if glyph is None:
            missing.append(f"0x{byte:02X} U+{ord(ch):04X}")
            glyph = bytes(16)
        rows.append(glyph)
    if missing:
        print("no glyph for: " + ", ".join(missing), file=sys.stderr)
    names = " ".join(p.rsplit("/", 1)[-1] for p in fonts)
    with open(out, "w") as f:
        f.write("// textfont_data.cpp -- the 8 x 16 code page 437 glyphs, made by tools/vgafont from Terminus Font\n")
        f.write("// (SIL Open Font License 1.1, see boundary/TEXTFONT-LICENSE). Do not edit by hand.\n")
        f.write(f"// Sources: {names}\n")
        f.write('#include "boundary/textfont_data.h"\n\nnamespace textfont {\n\n')
        f.write("const uint8_t kGlyphs[256][16] = {\n")
        for byte, glyph in enumerate(rows):
            cells = ", ".join(f"0x{b:02X}" for b in glyph)
            f.write(f"    {{{cells}}},  // 0x{byte:02X}\n")
        f.write("};\n\n}  // namespace textfont\n")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
