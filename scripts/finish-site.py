#!/usr/bin/env python3
"""Writes the browser build's service worker once the rest of the site is built.

    scripts/finish-site.py SW_TEMPLATE SITE_DIR

The worker (SITE_DIR/sw.js, from platform/web/sw.js) lists every file of the
site for the first visit to keep, and carries the build's name: the first 16
hex digits of a SHA-256 over those files' names and contents. A new build
therefore changes the worker, which is how a browser finds it; the same
build writes the same worker byte for byte.
"""
import hashlib
import json
import pathlib
import sys

# The site's files besides the worker itself, in the order they are kept.
FILES = ["index.html", "page.js", "velmo.js", "velmo.wasm", "velmo.data",
         "manifest.webmanifest", "icon-192.png", "icon-512.png"]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    template, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    digest = hashlib.sha256()
    for name in FILES:
        path = site / name
        if not path.is_file():
            print(f"finish-site: {path} is missing: the site is not built whole", file=sys.stderr)
            return 1
        data = path.read_bytes()
        digest.update(name.encode() + b"\0" + str(len(data)).encode() + b"\0" + data)
    build = digest.hexdigest()[:16]
    text = template.read_text(encoding="utf-8")
    for mark in ("%VELMO_BUILD%", "%VELMO_FILES%"):
        if mark not in text:
            print(f"finish-site: {template} has no {mark}", file=sys.stderr)
            return 1
    text = text.replace("%VELMO_BUILD%", build).replace("%VELMO_FILES%", json.dumps(FILES))
    out = site / "sw.js"
    if not out.is_file() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")
    print(f"finish-site: service worker for build {build}, {len(FILES)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
