#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the small icon sizes from the 256 px drawing, so every size is the same
picture: each pixel is the area average of the pixels it covers, in premultiplied
alpha (a transparent pixel's colour does not bleed into the edge).

    scripts/make-icons.py            writes dist/icons/velmo-{16,24,32,48}.png
    scripts/make-icons.py --check    fails if a committed size differs from what it makes
"""
import struct
import sys
import zlib
from pathlib import Path

ICONS = Path(__file__).resolve().parent.parent / "dist" / "icons"
SOURCE = ICONS / "velmo-256.png"
SIZES = (16, 24, 32, 48)


def read_png(data, name):
    """An 8-bit RGBA, non-interlaced PNG's bytes as (width, height, rows of bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{name}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace:
        sys.exit(f"{name}: expected 8-bit RGBA without interlacing")
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def png_bytes(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shrink(width, height, rows, size):
    """Area average over the source pixels each target pixel covers (exact fractions)."""
    scale = width / size

    def spans(i):  # (source index, weight) covered by target index i
        lo, hi = i * scale, (i + 1) * scale
        out, s = [], int(lo)
        while s < hi:
            w = min(hi, s + 1) - max(lo, s)
            if w > 1e-9:
                out.append((s, w))
            s += 1
        return out

    columns = [spans(x) for x in range(size)]
    result = []
    for y in range(size):
        line = bytearray(size * 4)
        for x in range(size):
            r = g = b = a = total = 0.0
            for sy, wy in spans(y):
                row = rows[sy]
                for sx, wx in columns[x]:
                    w = wx * wy
                    alpha = row[sx * 4 + 3] / 255.0
                    r += row[sx * 4] * alpha * w
                    g += row[sx * 4 + 1] * alpha * w
                    b += row[sx * 4 + 2] * alpha * w
                    a += alpha * w
                    total += w
            if a > 0:
                line[x * 4:x * 4 + 3] = bytes(min(255, round(v / a)) for v in (r, g, b))
            line[x * 4 + 3] = min(255, round(a / total * 255))
        result.append(line)
    return result


def main():
    check = "--check" in sys.argv[1:]
    width, height, rows = read_png(SOURCE.read_bytes(), SOURCE)
    stale = []
    for size in SIZES:
        out = ICONS / f"velmo-{size}.png"
        made = png_bytes(size, size, shrink(width, height, rows, size))
        if check:
            if not out.exists() or read_png(out.read_bytes(), out)[2] != read_png(made, size)[2]:
                stale.append(out.name)
        else:
            out.write_bytes(made)
            print(f"wrote {out}")
    if stale:
        sys.exit("make-icons: not made from velmo-256.png: " + ", ".join(stale) +
                 " (run scripts/make-icons.py)")


if __name__ == "__main__":
    main()
