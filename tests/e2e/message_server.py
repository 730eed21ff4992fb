#!/usr/bin/env python3
"""A loopback web host for the message picture, in front of one run of the program.

    message_server.py --mode MODE --requests FILE [--lifetime S] -- PROGRAM ARGS...

Binds 127.0.0.1 on a free port, runs PROGRAM with every "{port}" in ARGS replaced by that port,
and stops when the program ends or after --lifetime seconds (the program is then killed), whichever
comes first. Its exit status is the program's (124 when it had to be killed). Every request is
appended to FILE as "METHOD PATH" on a line of its own.

Modes (how any GET is answered):
  good      200, a small PNG (320 x 180)
  slow      200, the same PNG, but only after 8 s (the program's own limits end the exchange first)
  huge      200, no length given, then 64 MiB of PNG-looking bytes (the body cap ends it)
  garbage   200, text that is no picture
  redirect  302 to the same path, for ever (the redirect limit ends it)
  notfound  404
  closed    nothing listens: the port is closed before the program starts

A client that starts a TLS handshake (an https:// host) is answered in plain HTTP at once, as a host
that does not speak TLS would.
"""

import argparse
import http.server
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib

MODES = ("good", "slow", "huge", "garbage", "redirect", "notfound", "closed")


def small_png(width=320, height=180):
    """A PNG of a warm gold card with a red band, made without any imaging library."""
    rows = []
    for y in range(height):
        band = height // 3 <= y < 2 * height // 3
        pixel = bytes((0xC8, 0x10, 0x2E, 255)) if band else bytes((0xF4, 0xC5, 0x42, 255))
        rows.append(b"\x00" + pixel * width)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
            + chunk(b"IEND", b""))


class Handler(http.server.BaseHTTPRequestHandler):
    mode = "good"
    requests_file = None
    stopping = threading.Event()
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def handle(self):
        # A TLS client hello (record type 22) gets a plain answer at once, instead of a wait for a
        # request line that never comes.
        try:
            first = self.request.recv(1, socket.MSG_PEEK)
        except OSError:
            return
        if first == b"\x16":
            self.note_line("TLS hello")
            self.request.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n")
            return
        super().handle()

    def note(self):
        self.note_line(f"{self.command} {self.path}")

    def note_line(self, line):
        with Handler.lock, open(Handler.requests_file, "a", encoding="utf-8") as out:
            out.write(line + "\n")

    def send_body(self, status, body, content_type="image/png"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.note()
        mode = Handler.mode
        try:
            if mode == "good":
                self.send_body(200, small_png())
            elif mode == "slow":
                if not Handler.stopping.wait(8.0):
                    self.send_body(200, small_png())
            elif mode == "huge":
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.end_headers()
                block = small_png()[:33] + bytes(64 * 1024 - 33)
                for _ in range(1024):  # 64 MiB at most, then the answer ends anyway
                    if Handler.stopping.is_set():
                        break
                    self.wfile.write(block)
            elif mode == "garbage":
                self.send_body(200, b"<html><body>no picture here</body></html>\n" * 20, "text/html")
            elif mode == "redirect":
                self.send_response(302)
                self.send_header("Location", self.path)
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_body(404, b"not here\n", "text/plain")
        except (BrokenPipeError, ConnectionResetError):
            pass  # the program gave up on the answer, as it should


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=MODES, required=True)
    parser.add_argument("--requests", required=True)
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program to run after --")

    Handler.mode = args.mode
    Handler.requests_file = args.requests
    open(args.requests, "w", encoding="utf-8").close()

    server = None
    if args.mode == "closed":
        probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
    else:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        server.daemon_threads = True
        port = server.server_address[1]
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()

    # The arguments go to the program as a list: nothing here passes through a shell.
    argv = [a.replace("{port}", str(port)) for a in command]
    started = time.monotonic()
    program = subprocess.Popen(argv)
    try:
        status = program.wait(timeout=args.lifetime)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
        status = 124
        print(f"message_server: {argv[0]} still ran after {args.lifetime} s; stopped it", file=sys.stderr)
    Handler.stopping.set()
    if server is not None:
        server.shutdown()
        server.server_close()
    print(f"message_server: {args.mode} on port {port}, program ran {time.monotonic() - started:.1f} s",
          file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
