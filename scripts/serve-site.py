#!/usr/bin/env python3
"""Serves the browser build's folder as a phone would download it: compressed.

    scripts/serve-site.py SITE_DIR [--host HOST] [--port PORT]

Every file is sent gzip-compressed to a browser that accepts it (what the
README's download figures are), compressed once per version of the file and
kept in memory; a browser that does not accept gzip gets the file as it is.
The service worker and the page are sent so that a browser asks for them
again at each visit (that is how a new build is found); everything else may
be kept by the browser's own cache, the service worker deciding. Only files
inside SITE_DIR are served. Port 0 picks a free port; the first line printed
says where it serves ("serving http://HOST:PORT/").
"""
import argparse
import gzip
import http.server
import os
import pathlib
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}
# Already compressed: gzip would only cost time.
STORED = {".png"}
# Asked for again at every visit: the page and the worker that decides the rest.
FRESH = {"index.html", "sw.js"}


class Site:
    def __init__(self, root):
        self.root = pathlib.Path(root).resolve()
        self.lock = threading.Lock()
        self.cache = {}  # path -> (mtime_ns, size, raw, gzipped)

    def find(self, url_path):
        """The file for a request path inside the folder, or None."""
        name = urllib.parse.unquote(url_path.split("?", 1)[0].split("#", 1)[0])
        if name.endswith("/"):
            name += "index.html"
        parts = [p for p in name.split("/") if p]
        if any(p in (".", "..") or "\\" in p or "\0" in p for p in parts):
            return None
        path = self.root.joinpath(*parts) if parts else self.root / "index.html"
        try:
            path = path.resolve(strict=True)
        except (OSError, RuntimeError):
            return None
        if self.root not in path.parents or not path.is_file():
            return None
        return path

    def bodies(self, path):
        """The file's bytes and their gzipped form (None when not worth it)."""
        stat = path.stat()
        with self.lock:
            kept = self.cache.get(path)
            if kept and kept[0] == stat.st_mtime_ns and kept[1] == stat.st_size:
                return kept[2], kept[3]
        raw = path.read_bytes()
        packed = None if path.suffix in STORED else gzip.compress(raw, compresslevel=9, mtime=0)
        if packed is not None and len(packed) >= len(raw):
            packed = None
        with self.lock:
            self.cache[path] = (stat.st_mtime_ns, stat.st_size, raw, packed)
        return raw, packed


def accepts_gzip(header):
    for item in (header or "").split(","):
        token, _, params = item.strip().partition(";")
        if token.strip().lower() in ("gzip", "*"):
            q = params.strip().replace(" ", "")
            if not q.startswith("q="):
                return True
            try:
                return float(q[2:]) > 0
            except ValueError:
                return False
    return False


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "velmo-site"
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self.answer(send_body=True)

        def do_HEAD(self):
            self.answer(send_body=False)

        def answer(self, send_body):
            path = site.find(self.path)
            if path is None:
                body = b"not found\n"
                self.send_response(404)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if send_body:
                    self.wfile.write(body)
                return
            raw, packed = site.bodies(path)
            use_gzip = packed is not None and accepts_gzip(self.headers.get("Accept-Encoding"))
            body = packed if use_gzip else raw
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(path.suffix, "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Vary", "Accept-Encoding")
            if use_gzip:
                self.send_header("Content-Encoding", "gzip")
            fresh = path.name in FRESH or path.suffix == ".webmanifest"
            self.send_header("Cache-Control", "no-cache" if fresh else "public, max-age=300")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if send_body:
                self.wfile.write(body)

        def log_message(self, format, *args):
            if os.environ.get("VELMO_SERVE_LOG"):
                super().log_message(format, *args)

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    if not (pathlib.Path(args.site) / "index.html").is_file():
        print(f"serve-site: no index.html in {args.site} (make web builds it)", file=sys.stderr)
        return 2
    if not 0 <= args.port <= 65535:
        print(f"serve-site: bad port {args.port}: expected 0 to 65535", file=sys.stderr)
        return 2
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler_for(Site(args.site)))
    except OSError as e:
        print(f"serve-site: cannot serve on {args.host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    host, port = server.server_address[:2]
    print(f"serving http://{host}:{port}/ (gzip-compressed), Ctrl+C stops", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
