#!/usr/bin/env python3
"""Serves the web build (build/web) on 127.0.0.1 with the content types a browser needs.

  tools/web/serve.py [--port N] [--root DIR]

.wasm goes out as application/wasm (streaming compilation needs it), .data as octet-stream,
.webmanifest as application/manifest+json. A file with a precompressed twin (name.gz) is sent
as that twin with Content-Encoding: gzip to a client that accepts gzip. Nothing outside the
root is served. The first line printed is the address.
"""
import argparse
import http.server
import os
import posixpath
import sys
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
    ".md": "text/plain; charset=utf-8",
}


def content_type(path):
    return TYPES.get(os.path.splitext(path)[1].lower(), "application/octet-stream")


def accepts_gzip(header):
    """True when an Accept-Encoding header allows gzip (q=0 refuses it)."""
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        if fields[0].lower() not in ("gzip", "*"):
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            return True
    return False


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, root, **kwargs):
        self.root = root
        super().__init__(*args, directory=root, **kwargs)

    def resolve(self):
        """The file under the root this request names, or None."""
        path = urllib.parse.urlsplit(self.path).path
        path = posixpath.normpath(urllib.parse.unquote(path))
        parts = [p for p in path.split("/") if p and p not in (".", "..")]
        full = os.path.join(self.root, *parts)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        real = os.path.realpath(full)
        if real != self.root and not real.startswith(self.root + os.sep):
            return None
        return real

    def send_file(self, head):
        path = self.resolve()
        if not path or not os.path.isfile(path):
            self.send_error(404, "Not found")
            return
        served, encoding = path, None
        if os.path.isfile(path + ".gz") and accepts_gzip(self.headers.get("Accept-Encoding")):
            served, encoding = path + ".gz", "gzip"
        try:
            f = open(served, "rb")
        except OSError:
            self.send_error(404, "Not found")
            return
        with f:
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", content_type(path))
            self.send_header("Content-Length", str(size))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
            # The service worker decides what is cached; the server always answers fresh.
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if not head:
                self.copyfile(f, self.wfile)

    def do_GET(self):
        self.send_file(head=False)

    def do_HEAD(self):
        self.send_file(head=True)

    def log_message(self, fmt, *args):
        if os.environ.get("PELKO_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                       "build", "web"))
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"serve: no index.html in {root}: build it with ./pelko.sh web")

    def handler(*a, **kw):
        return Handler(*a, root=root, **kw)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
