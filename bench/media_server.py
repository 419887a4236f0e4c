#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 for the benchmarks.

Answers GET and HEAD with byte ranges (206/Content-Range), as a media server does, and can
limit every connection to a fixed rate (--rate bytes per second) to stand in for a site that
throttles each stream. With --log FILE every answered request adds a line "<path> <status>
<body bytes sent>" to FILE, so a benchmark can count manifest fetches and bytes per stream.
--latency MS holds every answer back that long, as a distant site does. /feed-N.xml is an RSS
feed of N episodes made on request, episode k being /137.mp4?e=k (the same small clip under
its own address).
Prints "PORT <n>" on standard output once it listens.
"""
import argparse
import http.server
import os
import re
import socketserver
import sys
import threading
import time

TYPES = {
    ".mpd": "application/dash+xml",
    ".mp4": "video/mp4",
    ".m4a": "audio/mp4",
    ".webm": "video/webm",
    ".vtt": "text/vtt",
    ".jpg": "image/jpeg",
    ".xml": "application/rss+xml",
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    rate = 0  # bytes per second per connection; 0 = unlimited
    latency = 0.0  # seconds before every answer
    log_path = None
    log_lock = threading.Lock()

    def record(self, name, status, sent):
        if not self.log_path:
            return
        with self.log_lock, open(self.log_path, "a") as f:
            f.write("/%s %d %d\n" % (name, status, sent))

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(head=True)

    def do_GET(self):
        self.answer(head=False)

    def answer(self, head):
        if self.latency:
            time.sleep(self.latency)
        name = self.path.split("?", 1)[0].lstrip("/")
        feed = re.match(r"^feed-(\d+)\.xml$", name)
        if feed:
            self.send_feed(name, int(feed.group(1)), head)
            return
        path = os.path.realpath(os.path.join(self.root, name))
        if not path.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.record(name, 404, 0)
            return
        size = os.path.getsize(path)
        first, last = 0, size - 1
        status = 200
        m = re.match(r"^bytes=(\d*)-(\d*)$", (self.headers.get("Range") or "").strip())
        if m and (m.group(1) or m.group(2)):
            if m.group(1):
                first = int(m.group(1))
                if m.group(2):
                    last = min(size - 1, int(m.group(2)))
            else:
                first = max(0, size - int(m.group(2)))
            if first >= size or first > last:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(last - first + 1))
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
        self.end_headers()
        if head:
            self.record(name, status, 0)
            return
        self.record(name, status, self.send_body(path, first, last - first + 1))

    def send_feed(self, name, count, head):
        base = "http://%s" % (self.headers.get("Host") or "127.0.0.1")
        items = "".join('<item><title>Episode %d</title><guid>ep%d</guid><enclosure url="%s/137.mp4?e=%d" '
                        'type="video/mp4" length="35000"/></item>\n' % (k, k, base, k) for k in range(1, count + 1))
        body = ('<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel><title>Bench feed</title>'
                '<link>%s/</link><description>Episodes</description>\n%s</channel></rss>\n' % (base, items)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not head:
            self.wfile.write(body)
        self.record(name, 200, 0 if head else len(body))

    def send_body(self, path, offset, length):
        chunk = 256 * 1024
        if self.rate:
            chunk = max(4096, self.rate // 20)  # twenty pieces a second keeps the rate even
        start = time.monotonic()
        sent = 0
        with open(path, "rb") as f:
            f.seek(offset)
            while sent < length:
                piece = f.read(min(chunk, length - sent))
                if not piece:
                    break
                try:
                    self.wfile.write(piece)
                except (BrokenPipeError, ConnectionResetError):
                    return sent
                sent += len(piece)
                if self.rate:
                    ahead = sent / self.rate - (time.monotonic() - start)
                    if ahead > 0:
                        time.sleep(ahead)
        return sent


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--rate", type=int, default=0, help="bytes per second per connection")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--log", help="append one line per answered request to this file")
    ap.add_argument("--latency", type=int, default=0, help="milliseconds before every answer")
    args = ap.parse_args()
    Handler.root = os.path.abspath(args.root)
    Handler.rate = args.rate
    Handler.log_path = args.log
    Handler.latency = args.latency / 1000.0
    server = Server(("127.0.0.1", args.port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
