#!/usr/bin/env python3
"""Evaluates a JavaScript expression in a browser target over the DevTools protocol.

cdp_eval.py PORT URL_PART EXPRESSION: waits for a target whose address contains URL_PART
(up to 30 s), evaluates EXPRESSION there (awaiting a promise) and prints the result's
value as JSON. Loopback only; a minimal WebSocket client, as the test machine has no
package for one.
"""
import base64
import json
import os
import socket
import struct
import sys
import time
import urllib.request


def targets(port):
    with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as r:
        return json.load(r)


def connect(ws_url):
    rest = ws_url[len("ws://"):]
    hostport, path = rest.split("/", 1)
    host, port = hostport.split(":")
    sock = socket.create_connection((host, int(port)), timeout=30)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, hostport, key)).encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(1)
        if not chunk:
            raise SystemExit("no handshake")
        head += chunk
    if b" 101 " not in head.split(b"\r\n", 1)[0]:
        raise SystemExit("handshake refused: %r" % head)
    return sock


def send(sock, text):
    data = text.encode()
    mask = os.urandom(4)
    header = bytes([0x81])
    n = len(data)
    if n < 126:
        header += bytes([0x80 | n])
    elif n < 65536:
        header += bytes([0x80 | 126]) + struct.pack(">H", n)
    else:
        header += bytes([0x80 | 127]) + struct.pack(">Q", n)
    sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))


def exactly(sock, n):
    out = b""
    while len(out) < n:
        chunk = sock.recv(n - len(out))
        if not chunk:
            raise SystemExit("connection closed")
        out += chunk
    return out


def receive(sock):
    b1, b2 = exactly(sock, 2)
    n = b2 & 0x7F
    if n == 126:
        n = struct.unpack(">H", exactly(sock, 2))[0]
    elif n == 127:
        n = struct.unpack(">Q", exactly(sock, 8))[0]
    return exactly(sock, n).decode("utf-8", "replace")


def main():
    port, part, expression = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    deadline = time.time() + 30
    target = None
    while target is None and time.time() < deadline:
        try:
            target = next((t for t in targets(port) if part in t.get("url", "")), None)
        except OSError:
            pass
        if target is None:
            time.sleep(0.2)
    if target is None:
        raise SystemExit("no target with " + part)
    sock = connect(target["webSocketDebuggerUrl"])
    counter = [0]

    def evaluate(text):
        counter[0] += 1
        send(sock, json.dumps({"id": counter[0], "method": "Runtime.evaluate",
                               "params": {"expression": text, "awaitPromise": True, "returnByValue": True}}))
        while True:
            message = json.loads(receive(sock))
            if message.get("id") == counter[0]:
                answer = message.get("result", {})
                if "exceptionDetails" in answer:
                    sys.stderr.write("exception: %s\n" % json.dumps(answer["exceptionDetails"]))
                return answer.get("result", {}).get("value")

    # A worker that has just started may not have run its script to the end yet.
    name = expression.split("(", 1)[0].strip()
    while time.time() < deadline and name.isidentifier() and evaluate("typeof " + name) != "function":
        time.sleep(0.2)
    print(json.dumps(evaluate(expression)))


if __name__ == "__main__":
    main()
