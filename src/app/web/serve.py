"""Serves the browser build's site with Python's http.server: the gzip copy of a file
(NAME.gz) when the browser accepts gzip, the types browsers insist on (wasm, the
manifest), and no caching, so a rebuilt page is always the one loaded.

With --reports DIR it also takes the reports a test page posts (POST /report/NAME, the
body saved as DIR/NAME); without it, the server accepts no uploads at all."""
import argparse
import http.server
import os
import re
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".ttf": "font/ttf",
    ".json": "application/json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    reports = None

    def log_message(self, fmt, *args):
        if os.environ.get("SNEK_SERVE_LOG"):
            super().log_message(fmt, *args)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "not here")
            return None
        gz = path + ".gz"
        use_gz = "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(gz)
        f = open(gz if use_gz else path, "rb")
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        ext = os.path.splitext(path)[1]
        self.send_header("Content-Type", TYPES.get(ext, self.guess_type(path)))
        if use_gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(size))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return f

    def do_POST(self):
        m = re.fullmatch(r"/report/([A-Za-z0-9_.-]{1,64})", self.path)
        if self.reports is None or not m or m.group(1).startswith("."):
            self.send_error(403, "no uploads here")
            return
        length = int(self.headers.get("Content-Length", "0"))
        if length < 0 or length > 64 * 1024 * 1024:
            self.send_error(413, "too large")
            return
        body = self.rfile.read(length)
        tmp = os.path.join(self.reports, "." + m.group(1))
        with open(tmp, "wb") as f:
            f.write(body)
        os.replace(tmp, os.path.join(self.reports, m.group(1)))
        self.send_response(204)
        self.end_headers()


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--reports")
    ap.add_argument("--port-file", help="write the port in use here (with --port 0)")
    a = ap.parse_args()
    Handler.reports = a.reports
    handler = lambda *args, **kw: Handler(*args, directory=a.root, **kw)
    server = http.server.ThreadingHTTPServer((a.bind, a.port), handler)
    port = server.server_address[1]
    if a.port_file:
        with open(a.port_file + ".tmp", "w") as f:
            f.write(str(port))
        os.replace(a.port_file + ".tmp", a.port_file)
    if a.bind == "0.0.0.0":
        print(f"snek: serving {a.root} on port {port}: open http://localhost:{port}/ here, or "
              f"http://THIS-MACHINE'S-ADDRESS:{port}/ on a phone on the same network")
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
