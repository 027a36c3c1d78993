# window_shot.py -- a window's picture from the X server as a PNG, for the window checks:
#   python3 window_shot.py WINDOW FILE.png
# prints the window's width, height and how many colours it shows. The picture is of what the
# screen shows of it (without a window manager a window wider than the screen hangs off it).
import ctypes, struct, sys, zlib
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
class Attrs(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("pad", ctypes.c_char * 256)]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attrs)]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
d = x.XOpenDisplay(None)
win = int(sys.argv[1], 0)
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong)]
root = x.XDefaultRootWindow(d)
a, r = Attrs(), Attrs()
x.XGetWindowAttributes(d, win, ctypes.byref(a))
x.XGetWindowAttributes(d, root, ctypes.byref(r))
left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
x.XTranslateCoordinates(d, win, root, 0, 0, ctypes.byref(left), ctypes.byref(top), ctypes.byref(child))
x0, y0 = max(left.value, 0), max(top.value, 0)
x1, y1 = min(left.value + a.width, r.width), min(top.value + a.height, r.height)
if x1 <= x0 or y1 <= y0:
    sys.exit("the window is off the screen")
w, h = x1 - x0, y1 - y0
img = x.XGetImage(d, root, x0, y0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
rows = []
for y in range(h):
    row = bytearray(b"\0")
    for xx in range(w):
        p = x.XGetPixel(img, xx, y)
        row += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255))
    rows.append(bytes(row))
def chunk(t, data):
    return struct.pack(">I", len(data)) + t + data + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
colours = {r[i:i+3] for r in rows for i in range(1, len(r), 3)}
print(a.width, a.height, len(colours))
