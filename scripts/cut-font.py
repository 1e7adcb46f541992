#!/usr/bin/env python3
"""Cuts a TrueType font down to the characters the game's content can show.

    scripts/cut-font.py FONT CONTENT_DIR OUT [SOURCE_DIR...]

The characters are those of every string in the content's JSON files, of
every string literal in the C++ files under the SOURCE_DIRs (the guide's
arrows, written as \\u escapes, are the code's own), plus printable ASCII
(numbers, times and names the code makes). The browser build packs the
result instead of the whole font (a twentieth of its size).
"""
import json
import pathlib
import re
import sys

from fontTools import subset


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


# A C++ string literal on one line (a shader's raw string adds nothing but
# ASCII), and the escapes in it that name a character by its code.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")


def code_chars(root):
    for path in sorted(pathlib.Path(root).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for literal in LITERAL.findall(path.read_text(encoding="utf-8")):
            yield from (c for c in ESCAPE.sub("", literal) if ord(c) > 126)
            for short, long in ESCAPE.findall(literal):
                yield chr(int(short or long, 16))


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    font, content, out = sys.argv[1:4]
    chars = {chr(c) for c in range(32, 127)}
    for root in sys.argv[4:]:
        chars.update(code_chars(root))
    for path in sorted(pathlib.Path(content).rglob("*.json")):
        try:
            data = json.loads(path.read_text(encoding="utf-8"))
        except ValueError as error:
            print(f"{path}: not valid JSON ({error})", file=sys.stderr)
            return 1
        for s in strings(data):
            chars.update(s)
    chars.discard("\n")
    options = subset.Options()
    options.layout_features = ["kern"]
    options.hinting = False
    options.name_IDs = []
    tt = subset.load_font(font, options)
    cutter = subset.Subsetter(options)
    cutter.populate(text="".join(sorted(chars)))
    cutter.subset(tt)
    subset.save_font(tt, out, options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
