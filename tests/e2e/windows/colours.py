"""colours.py -- the share of each of the 16 colours in an X window, two such shares compared, and
two of the program's PNG pictures compared pixel by pixel.

  python3 colours.py shares WINDOW-ID          one line: the shares, in per mille, colour 0 to 15
  python3 colours.py same SHARES SHARES [TOL]  exit 0 if no colour's share differs by more than
                                               TOL per mille (default 15)
  python3 colours.py pictures A.png B.png      exit 0 if both show the same pixels

Shares rather than pixels: two windows of one picture may be scaled to other sizes and placed
otherwise, but the picture's colours keep their proportions. A pixel that is none of the 16
colours counts for the nearest.
"""
import ctypes
import os
import sys
from collections import Counter

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from png_rgb import png_pixels  # noqa: E402

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


def window_pixels(window):
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                               ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                               ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("cannot open the display")
    width, height = ctypes.c_uint(), ctypes.c_uint()
    x.XGetGeometry(d, window, ctypes.byref(ctypes.c_ulong()), ctypes.byref(ctypes.c_int()),
                   ctypes.byref(ctypes.c_int()), ctypes.byref(width), ctypes.byref(height),
                   ctypes.byref(ctypes.c_uint()), ctypes.byref(ctypes.c_uint()))
    image = x.XGetImage(d, window, 0, 0, width.value, height.value, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        sys.exit("cannot read the window")
    im = image.contents
    if im.bits_per_pixel != 32:
        sys.exit("a %d-bit window" % im.bits_per_pixel)
    raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    row = im.width * 4
    pixels = Counter()
    for y in range(im.height):
        pixels.update(memoryview(raw[y * im.bytes_per_line:y * im.bytes_per_line + row]).cast("I"))
    return pixels, im.width * im.height


def nearest(rgb):
    r, g, b = rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255
    return min(range(16), key=lambda i: (r - (PALETTE[i] >> 16)) ** 2 + (g - (PALETTE[i] >> 8 & 255)) ** 2 +
               (b - (PALETTE[i] & 255)) ** 2)


def shares(window):
    pixels, total = window_pixels(window)
    counts = [0] * 16
    for rgb, n in pixels.items():
        counts[nearest(rgb & 0xFFFFFF)] += n
    return [round(1000 * c / total) for c in counts]


if __name__ == "__main__":
    if sys.argv[1] == "shares":
        print(",".join(str(s) for s in shares(int(sys.argv[2]))))
    elif sys.argv[1] == "same":
        a = [int(v) for v in sys.argv[2].split(",")]
        b = [int(v) for v in sys.argv[3].split(",")]
        tolerance = int(sys.argv[4]) if len(sys.argv) > 4 else 15
        sys.exit(0 if all(abs(p - q) <= tolerance for p, q in zip(a, b)) else 1)
    elif sys.argv[1] == "pictures":
        sys.exit(0 if png_pixels(sys.argv[2]) == png_pixels(sys.argv[3]) else 1)
    else:
        sys.exit(__doc__)
