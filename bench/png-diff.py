#!/usr/bin/env python3
"""How two screenshots of the same frame differ: the pixels that differ, the
largest channel difference and where they lie (80-pixel blocks, most first).
For checking a renderer change keeps the picture; needs only the standard
library (8-bit RGB or RGBA PNGs as `velmo --screenshot` writes them).

    bench/png-diff.py before.png after.png
"""
import collections
import struct
import sys
import zlib


def load(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    i, idat = 8, b""
    width = height = bpp = 0
    while i < len(data):
        (n,) = struct.unpack(">I", data[i : i + 4])
        kind, chunk = data[i + 4 : i + 8], data[i + 8 : i + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or colour not in (2, 6) or chunk[12] != 0:
                sys.exit(f"{path}: only 8-bit, non-interlaced RGB or RGBA is read")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        i += 12 + n
    raw = zlib.decompress(idat)
    stride = width * bpp
    out, prev, o = bytearray(), bytearray(stride), 0
    for _ in range(height):
        f, line = raw[o], bytearray(raw[o + 1 : o + 1 + stride])
        o += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return width, height, bpp, out


w, h, bpp, a = load(sys.argv[1])
w2, h2, bpp2, b = load(sys.argv[2])
if (w, h) != (w2, h2):
    sys.exit(f"sizes differ: {w}x{h} against {w2}x{h2}")
blocks, worst, count = collections.Counter(), 0, 0
for p in range(w * h):
    d = max(abs(a[p * bpp + k] - b[p * bpp2 + k]) for k in range(3))
    if d:
        count += 1
        worst = max(worst, d)
        blocks[(p % w // 80 * 80, p // w // 80 * 80)] += 1
print(f"{count} of {w * h} pixels differ ({100.0 * count / (w * h):.2f} %), largest channel difference {worst}")
for (x, y), n in blocks.most_common(6):
    print(f"  block at {x},{y}: {n} pixels")
