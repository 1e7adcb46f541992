#!/usr/bin/env python3
"""How two screenshots of the same frame differ: the pixels that differ, the
largest channel difference and where they lie (80-pixel blocks, most first).
For checking a renderer change keeps the picture; needs only the standard
library (8-bit RGB or RGBA PNGs as `velmo --screenshot` writes them).

    bench/png-diff.py before.png after.png
"""
import collections
import importlib.util
import pathlib
import sys

# The PNG reader of the screenshot check, so there is one.
_spec = importlib.util.spec_from_file_location(
    "check_screenshot", pathlib.Path(__file__).resolve().parent.parent / "scripts" / "check-screenshot.py")
_check = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_check)


def load(path):
    try:
        width, height, bpp, rows = _check.read_png(path)
    except ValueError as e:
        sys.exit(str(e))
    return width, height, bpp, b"".join(rows)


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
