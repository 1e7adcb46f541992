#!/usr/bin/env python3
"""Checks a game screenshot the way a player would glance at it.

  check-screenshot.py FILE.png [--hud] [--highlight] [--report]

Always: the picture is not blank (enough distinct colours and contrast).
--hud:       the HUD is there: its top-left corner (where the level number
             stands) is mostly dark with light text in it.
--highlight: the highlighted item is visible: enough pixels of the highlight's
             saturated golden yellow (about #ffd21a) below the HUD.
Prints one line per check and exits 1 if any fails. Only the standard library
is used, so the check runs wherever Python 3 does.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError(path + ": expected an 8-bit RGB or RGBA picture")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path, flags = sys.argv[1], set(sys.argv[2:])
    width, height, bpp, rows = read_png(path)
    px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
    ok = True

    colours, lo, hi = set(), 255, 0
    for y in range(0, height, 4):
        for x in range(0, width, 4):
            r, g, b = px(x, y)
            colours.add((r >> 3, g >> 3, b >> 3))
            lum = (r * 3 + g * 6 + b) // 10
            lo, hi = min(lo, lum), max(hi, lum)
    blank = len(colours) < 64 or hi - lo < 60
    print(("FAIL" if blank else "ok  ") + f"  not blank: {len(colours)} colours, brightness {lo}..{hi}")
    ok &= not blank

    if "--hud" in flags:
        # The level number sits top left on a dark badge or bar in every HUD.
        w, h = int(width * 0.2), int(height * 0.12)
        dark = light = samples = 0
        for y in range(0, h, 2):
            for x in range(0, w, 2):
                lum = sum(px(x, y)) // 3
                dark += lum < 110
                light += lum > 200
                samples += 1
        found = dark > samples * 0.4 and light > samples * 0.01
        print(("ok  " if found else "FAIL") + f"  HUD corner: {dark} dark and {light} light samples of {samples}")
        ok &= found

    if "--highlight" in flags:
        count = 0
        # Between the HUD and the banner strip, whose labels are yellow too.
        for y in range(int(height * 0.15), int(height * 0.85), 2):
            for x in range(0, width, 2):
                r, g, b = px(x, y)
                count += r > 235 and 180 < g < 235 and b < 100 and r - b > 150
        found = count >= 40
        print(("ok  " if found else "FAIL") + f"  highlighted item: {count} highlight-coloured samples")
        ok &= found
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
