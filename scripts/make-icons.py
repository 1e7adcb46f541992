#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the game's icons, every size the same picture.

    scripts/make-icons.py                 writes dist/icons/velmo-{16,24,32,48}.png
    scripts/make-icons.py --check         fails if a committed size differs from what it makes
    scripts/make-icons.py --web OUT_DIR   writes OUT_DIR/icon-192.png and icon-512.png

The desktop's small sizes are made from the 256 px drawing: each pixel is the
area average of the pixels it covers, in premultiplied alpha (a transparent
pixel's colour does not bleed into the edge). The page's large sizes are drawn
from dist/icons/velmo.svg by our own small rasteriser for the few things the
icon is made of: rectangles with rounded corners, paths of straight lines and
quadratic and cubic curves, lines, solid colours and linear gradients, strokes
with round ends, and opacity; each pixel is 4 x 4 samples. Anything else in the
file is an error that names the element, so the drawing never quietly differs
from the file. Only the page's sizes need NumPy (Debian's python3-numpy).
"""
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

try:
    import numpy as np
except ImportError:  # the desktop's sizes do without it
    np = None

ICONS = Path(__file__).resolve().parent.parent / "dist" / "icons"
SOURCE = ICONS / "velmo-256.png"
DRAWING = ICONS / "velmo.svg"
SIZES = (16, 24, 32, 48)
WEB_SIZES = (192, 512)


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


SVG = "{http://www.w3.org/2000/svg}"
SAMPLES = 4  # per pixel, along each axis
CURVE_STEPS = 24


class IconError(Exception):
    pass


def colour(text, where):
    text = text.strip()
    m = re.fullmatch(r"#([0-9a-fA-F]{6})", text)
    if not m:
        raise IconError(f"{where}: expected a colour #rrggbb, got '{text}'")
    v = int(m.group(1), 16)
    return np.array([(v >> 16) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0])


def number(element, name, default=None):
    value = element.get(name)
    if value is None:
        if default is None:
            raise IconError(f"<{local(element)}>: needs the attribute '{name}'")
        return default
    try:
        return float(value)
    except ValueError:
        raise IconError(f"<{local(element)}> {name}: expected a number, got '{value}'") from None


def local(element):
    return element.tag.replace(SVG, "")


def path_points(d):
    """The path's outlines as lists of points, curves flattened."""
    tokens = re.findall(r"[MLHVQCZmlhvqcz]|-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", d)
    outlines, current = [], []
    x = y = 0.0
    i = 0
    command = None

    def take(n):
        nonlocal i
        values = tokens[i:i + n]
        if len(values) < n or any(v.isalpha() for v in values):
            raise IconError(f"path '{d}': command {command} needs {n} numbers")
        i += n
        return [float(v) for v in values]

    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
        elif command is None:
            raise IconError(f"path '{d}': starts with a number")
        rel = command.islower()
        c = command.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if c == "M":
            if len(current) > 1:
                outlines.append(current)
            px, py = take(2)
            x, y = ox + px, oy + py
            current = [(x, y)]
            command = "l" if rel else "L"  # further pairs are lines
        elif c == "L":
            px, py = take(2)
            x, y = ox + px, oy + py
            current.append((x, y))
        elif c == "H":
            (px,) = take(1)
            x = ox + px
            current.append((x, y))
        elif c == "V":
            (py,) = take(1)
            y = oy + py
            current.append((x, y))
        elif c == "Q":
            cx, cy, px, py = take(4)
            x0, y0 = x, y
            cx, cy, x, y = ox + cx, oy + cy, ox + px, oy + py
            for k in range(1, CURVE_STEPS + 1):
                t = k / CURVE_STEPS
                a, b, e = (1 - t) ** 2, 2 * (1 - t) * t, t * t
                current.append((a * x0 + b * cx + e * x, a * y0 + b * cy + e * y))
        elif c == "C":
            c1x, c1y, c2x, c2y, px, py = take(6)
            x0, y0 = x, y
            c1x, c1y, c2x, c2y = ox + c1x, oy + c1y, ox + c2x, oy + c2y
            x, y = ox + px, oy + py
            for k in range(1, CURVE_STEPS + 1):
                t = k / CURVE_STEPS
                a, b, e, f = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t * t, t ** 3
                current.append((a * x0 + b * c1x + e * c2x + f * x,
                                a * y0 + b * c1y + e * c2y + f * y))
        elif c == "Z":
            if len(current) > 1:
                outlines.append(current + [current[0]])
                x, y = current[0]
            current = [(x, y)]
        else:
            raise IconError(f"path '{d}': the command {command} is not drawn here")
    if len(current) > 1:
        outlines.append(current)
    return outlines


def rect_points(element):
    x, y = number(element, "x", 0.0), number(element, "y", 0.0)
    w, h = number(element, "width"), number(element, "height")
    r = min(number(element, "rx", 0.0), w / 2, h / 2)
    if r <= 0:
        return [[(x, y), (x + w, y), (x + w, y + h), (x, y + h), (x, y)]]
    points = []
    for cx, cy, start in ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0),
                          (x + r, y + h - r, 90), (x + r, y + r, 180)):
        for k in range(CURVE_STEPS + 1):
            a = math.radians(start + 90 * k / CURVE_STEPS)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [points + [points[0]]]


class Canvas:
    def __init__(self, size, view):
        self.n = size * SAMPLES
        self.scale = self.n / view
        centres = (np.arange(self.n) + 0.5) / self.scale  # in the drawing's units
        self.xs, self.ys = np.meshgrid(centres, centres)
        self.image = np.zeros((self.n, self.n, 4))  # premultiplied RGBA

    def fill_mask(self, outlines):
        """Samples inside the outlines (non-zero winding)."""
        n = self.n
        winding = np.zeros((n, n + 1), dtype=np.int32)
        rows = (np.arange(n) + 0.5) / self.scale
        for points in outlines:
            p = np.array(points)
            x0, y0, x1, y1 = p[:-1, 0], p[:-1, 1], p[1:, 0], p[1:, 1]
            for ex0, ey0, ex1, ey1 in zip(x0, y0, x1, y1):
                if ey0 == ey1:
                    continue
                lo, hi = min(ey0, ey1), max(ey0, ey1)
                hit = np.nonzero((rows >= lo) & (rows < hi))[0]
                if hit.size == 0:
                    continue
                xs = ex0 + (rows[hit] - ey0) * (ex1 - ex0) / (ey1 - ey0)
                first = np.clip(np.ceil(xs * self.scale - 0.5), 0, n).astype(np.int64)
                np.add.at(winding, (hit, first), 1 if ey1 > ey0 else -1)
        return np.cumsum(winding, axis=1)[:, :n] != 0

    def stroke_mask(self, outlines, width):
        mask = np.zeros((self.n, self.n), dtype=bool)
        half = width / 2
        for points in outlines:
            for (ax, ay), (bx, by) in zip(points[:-1], points[1:]):
                x_lo, x_hi = min(ax, bx) - half, max(ax, bx) + half
                y_lo, y_hi = min(ay, by) - half, max(ay, by) + half
                c0, c1 = (max(0, int(v * self.scale)) for v in (x_lo, y_lo))
                c2, c3 = (min(self.n, int(math.ceil(v * self.scale)) + 1) for v in (x_hi, y_hi))
                if c2 <= c0 or c3 <= c1:
                    continue
                px, py = self.xs[c1:c3, c0:c2], self.ys[c1:c3, c0:c2]
                dx, dy = bx - ax, by - ay
                length2 = dx * dx + dy * dy
                t = np.zeros_like(px) if length2 == 0 else np.clip(
                    ((px - ax) * dx + (py - ay) * dy) / length2, 0, 1)
                near = (px - (ax + t * dx)) ** 2 + (py - (ay + t * dy)) ** 2 <= half * half
                mask[c1:c3, c0:c2] |= near
        return mask

    def paint(self, mask, paint, opacity, bounds):
        if callable(paint):
            rgb = paint(self.xs, self.ys, bounds)
        else:
            rgb = np.broadcast_to(paint, (self.n, self.n, 3))
        alpha = mask * opacity
        self.image[..., :3] = rgb * alpha[..., None] + self.image[..., :3] * (1 - alpha[..., None])
        self.image[..., 3] = alpha + self.image[..., 3] * (1 - alpha)

    def png(self, size):
        img = self.image.reshape(size, SAMPLES, size, SAMPLES, 4).mean(axis=(1, 3))
        a = img[..., 3:4]
        rgb = np.where(a > 0, img[..., :3] / np.maximum(a, 1e-9), 0)
        pixels = np.round(np.concatenate([rgb, a], axis=2) * 255).clip(0, 255).astype(np.uint8)
        raw = b"".join(b"\0" + pixels[row].tobytes() for row in range(size))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def gradient(element):
    """A vertical or slanted linear gradient in the shape's bounding box."""
    if element.get("gradientUnits", "objectBoundingBox") != "objectBoundingBox":
        raise IconError(f"gradient '{element.get('id')}': only objectBoundingBox units are drawn")
    x1, y1 = number(element, "x1", 0.0), number(element, "y1", 0.0)
    x2, y2 = number(element, "x2", 1.0), number(element, "y2", 0.0)
    stops = []
    for stop in element.findall(SVG + "stop"):
        offset = stop.get("offset", "0")
        offset = float(offset[:-1]) / 100 if offset.endswith("%") else float(offset)
        stops.append((offset, colour(stop.get("stop-color", ""), f"gradient '{element.get('id')}'")))
    if not stops:
        raise IconError(f"gradient '{element.get('id')}' has no stops")

    def paint(xs, ys, bounds):
        bx, by, bw, bh = bounds
        u, v = (xs - bx) / bw, (ys - by) / bh
        dx, dy = x2 - x1, y2 - y1
        t = np.clip(((u - x1) * dx + (v - y1) * dy) / (dx * dx + dy * dy), 0, 1)
        offsets = np.array([s[0] for s in stops])
        return np.stack([np.interp(t, offsets, [s[1][k] for s in stops]) for k in range(3)],
                        axis=-1)
    return paint


def draw(svg_path, size):
    root = ET.parse(svg_path).getroot()
    box = [float(v) for v in root.get("viewBox", "0 0 256 256").split()]
    if box[0] != 0 or box[1] != 0 or box[2] != box[3]:
        raise IconError(f"{svg_path}: expected a square viewBox from 0 0, got {root.get('viewBox')}")
    gradients = {g.get("id"): gradient(g) for g in root.iter(SVG + "linearGradient")}
    canvas = Canvas(size, box[2])

    def resolve(value, where):
        if value is None or value == "none":
            return None
        m = re.fullmatch(r"url\(#([^)]+)\)", value.strip())
        if m:
            if m.group(1) not in gradients:
                raise IconError(f"{where}: no gradient '{m.group(1)}'")
            return gradients[m.group(1)]
        return colour(value, where)

    def visit(element, inherited):
        style = dict(inherited)
        for key in ("fill", "stroke", "stroke-width", "opacity", "stroke-linecap"):
            if element.get(key) is not None:
                style[key] = element.get(key)
        kind = local(element)
        if kind in ("svg", "g"):
            for child in element:
                visit(child, style)
            return
        if kind in ("defs", "linearGradient", "stop") or not isinstance(element.tag, str):
            return
        if kind == "rect":
            outlines = rect_points(element)
        elif kind == "path":
            outlines = path_points(element.get("d", ""))
        elif kind == "line":
            outlines = [[(number(element, "x1"), number(element, "y1")),
                         (number(element, "x2"), number(element, "y2"))]]
            style.setdefault("fill", "none")
        else:
            raise IconError(f"{svg_path}: <{kind}> is not drawn by this tool")
        if style.get("stroke-linecap", "round") != "round" and kind == "line":
            raise IconError(f"{svg_path}: only round line ends are drawn")
        points = np.array([p for o in outlines for p in o])
        lo, hi = points.min(axis=0), points.max(axis=0)
        bounds = (lo[0], lo[1], max(hi[0] - lo[0], 1e-6), max(hi[1] - lo[1], 1e-6))
        opacity = float(style.get("opacity", 1))
        fill = resolve(style.get("fill", "#000000"), f"<{kind}> fill")
        if fill is not None:
            canvas.paint(canvas.fill_mask(outlines), fill, opacity, bounds)
        stroke = resolve(style.get("stroke"), f"<{kind}> stroke")
        if stroke is not None:
            width = float(style.get("stroke-width", 1))
            canvas.paint(canvas.stroke_mask(outlines, width), stroke, opacity, bounds)

    visit(root, {})
    return canvas.png(size)


def desktop_sizes(check):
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


def web_sizes(out):
    if np is None:
        sys.exit("make-icons: drawing the page's icons needs NumPy (Debian's python3-numpy)")
    out.mkdir(parents=True, exist_ok=True)
    try:
        for size in WEB_SIZES:
            (out / f"icon-{size}.png").write_bytes(draw(DRAWING, size))
    except (IconError, ET.ParseError, OSError) as e:
        sys.exit(f"make-icons: {DRAWING}: {e}")


def main():
    args = sys.argv[1:]
    if args == [] or args == ["--check"]:
        desktop_sizes(check=bool(args))
    elif len(args) == 2 and args[0] == "--web":
        web_sizes(Path(args[1]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
