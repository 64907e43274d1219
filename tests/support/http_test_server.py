#!/usr/bin/python3
"""A loopback HTTP and HTTPS server for the network tests.

Listens on 127.0.0.1 on a free port and prints "PORT <n>". Every request
is written byte for byte to LOGDIR/req-NNNN.bin before it is answered.
With --tls DIR it speaks HTTPS with a certificate of a test authority it
makes in DIR (ca.pem) with openssl, valid for two days.
"""
import argparse
import base64
import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
from xml.sax.saxutils import quoteattr

LOCK = threading.Lock()
COUNTER = [0]
ARGS = None


def make_authority(folder):
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, pem = os.path.join(folder, "server.key"), os.path.join(folder, "server.pem")
    if os.path.exists(pem):
        return pem, key
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda args: subprocess.run(["openssl"] + args, check=True, capture_output=True)
    run(["req", "-x509"] + ec + ["-keyout", ca_key, "-out", ca_pem, "-days", "2",
                                 "-subj", "/CN=Tavro Test Authority"])
    csr = os.path.join(folder, "server.csr")
    run(["req"] + ec + ["-keyout", key, "-out", csr, "-subj", "/CN=localhost"])
    ext = os.path.join(folder, "ext.cnf")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n")
    run(["x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
         "-out", pem, "-days", "2", "-extfile", ext])
    return pem, key


class Tee:
    """Reads through to the socket and keeps every byte read."""

    def __init__(self, f):
        self.f = f
        self.bytes = bytearray()

    def readline(self, *args):
        data = self.f.readline(*args)
        self.bytes += data
        return data

    def read(self, *args):
        data = self.f.read(*args)
        self.bytes += data
        return data

    def __getattr__(self, name):
        return getattr(self.f, name)


def talk_class(sq, inputs):
    details = "".join(
        '<detail sq="%d" nm="Input %d" elementNm="note%d" type="TEXTAREA" size="100"/>' % (i, i, i)
        for i in range(1, inputs + 1))
    return '<TalkClass sq="%s" nm="Class %s" use="Y" needLogin="N"><details>%s</details></TalkClass>' % (
        sq, sq, details)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.rfile = Tee(self.rfile)

    def handle_one_request(self):
        self.rfile.bytes = bytearray()
        super().handle_one_request()

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            while True:
                size = int(self.rfile.readline().strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    break
                self.rfile.read(size)
                self.rfile.readline()
        else:
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)

    def log_request_bytes(self):
        with LOCK:
            n = COUNTER[0]
            COUNTER[0] += 1
        with open(os.path.join(ARGS.log, "req-%04d.bin" % n), "wb") as f:
            f.write(bytes(self.rfile.bytes))

    def answer(self, status, body=b"", headers=(), length=None, reason=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status, reason)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        self.read_body()
        self.log_request_bytes()
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        route = url.path
        if route == "/ok":
            self.answer(200, "hello", [("Content-Type", "text/plain")])
        elif route == "/text":
            self.answer(200, query.get("body", "").encode("utf-8"), [("Content-Type", "text/plain")])
        elif route == "/echo":
            self.answer(200, bytes(self.rfile.bytes), [("Content-Type", "application/octet-stream")])
        elif route.startswith("/status/"):
            self.answer(int(route[8:]), "status")
        elif route == "/partial":
            self.answer(206, "part", [("Content-Range", "bytes 0-3/10")])
        elif route == "/big":
            self.answer(200, b"x" * int(query.get("n", "0")))
        elif route == "/pieces":
            body = bytes(range(256)) * 64
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(0, len(body), 1000):
                self.wfile.write(body[i:i + 1000])
                self.wfile.flush()
                time.sleep(0.002)
        elif route == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"abc", b"defgh", b"ij"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
        elif route == "/file":
            # A file's bytes: with Content-Length in 1-KiB pieces, without
            # one (the connection ends the body), or cut short.
            with open(query["path"], "rb") as f:
                body = f.read()
            mode = query.get("mode", "length")
            self.send_response(200)
            if mode != "nolength":
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if mode == "short":
                body = body[: len(body) // 2]
            for i in range(0, len(body), 1024):
                self.wfile.write(body[i:i + 1024])
                self.wfile.flush()
            self.close_connection = True
        elif route == "/claim":
            self.send_response(200)
            self.send_header("Content-Length", query.get("n", "0"))
            self.end_headers()
            self.close_connection = True
        elif route == "/short":
            self.answer(200, "only ten b", length=100)
            self.close_connection = True
        elif route == "/slow":
            self.wfile.flush()
            time.sleep(float(query.get("s", "30")))
            self.close_connection = True
        elif route == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"abc")
            self.wfile.flush()
            time.sleep(float(query.get("s", "30")))
            self.close_connection = True
        elif route == "/flood":
            # Announces n bytes (or nothing) and sends until the reader leaves.
            self.send_response(200)
            if "nolength" not in query:
                self.send_header("Content-Length", query.get("n", "0"))
            self.end_headers()
            piece = b"\0" * 65536
            try:
                while True:
                    self.wfile.write(piece)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif route == "/drip":
            # One byte every half second.
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            try:
                for _ in range(1000):
                    self.wfile.write(b"d")
                    self.wfile.flush()
                    time.sleep(0.5)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif route == "/bigheader":
            # One header line of n bytes, or lines of 1000 bytes up to n.
            n = int(query.get("n", "0"))
            try:
                self.send_response(200)
                if "lines" in query:
                    for i in range(n // 1000):
                        self.send_header("X-Line-%d" % i, "l" * 1000)
                else:
                    self.send_header("X-Big", "b" * n)
                self.send_header("Content-Length", "2")
                self.end_headers()
                self.wfile.write(b"ok")
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif route == "/redirect":
            self.answer(302, "moved", [("Location", query.get("to", "/ok"))])
        elif route == "/setcookie":
            self.answer(200, "ok", [("Set-Cookie", "sid=abc123; path=/"), ("Set-Cookie", "theme=dark")])
        elif route in ("/ads/list", "/ads/js", "/ads/anim"):
            # An advertisement list naming pictures on this server.
            base = "https://127.0.0.1:%d" % self.server.server_address[1]
            if route == "/ads/js":
                lines = ["MinAd_Cnt=1", "MinAd1=%s/ads/pic.png|javascript:alert(1)" % base]
            elif route == "/ads/anim":
                lines = ["MinAd_Cnt=1", "MinAd1=%s/ads/anim.gif|https://example.com/a" % base]
            else:
                lines = ["MinAd_Cnt=2", "MinAd1=%s/ads/pic.png|https://example.com/page" % base,
                         "MinAd2=%s/ads/../../x|file:///etc/passwd" % base, "Rate=100,0"]
            self.answer(200, "\r\n".join(lines + ["MinAd_Time=5000|60000", ""]))
        elif route.startswith("/ads/"):
            self.answer(200, tiny_png(), [("Content-Type", "image/png")])
        elif route.startswith("/stalled/"):
            # A service that answers nothing for three seconds.
            self.wfile.flush()
            time.sleep(3)
            self.close_connection = True
        elif route == "/login/loginConfirm":
            user = base64.b64decode(query.get("loginId", "")).decode("utf-8", "replace")
            password = base64.b64decode(query.get("loginPw", "")).decode("utf-8", "replace")
            if user == "user@example.com" and password == "secret":
                self.answer(200, LOGIN_ACK)
            else:
                self.answer(200, "<result><resultStr>DNY,EER12</resultStr></result>")
        elif route == "/login/autoConfirm":
            ok = query.get("token") == "TOKEN123"
            self.answer(200, LOGIN_ACK if ok else "<result><resultStr>DNY,EER7</resultStr></result>")
        elif route == "/login/logout":
            self.answer(200, "<result><resultStr>ACK</resultStr></result>")
        elif route == "/mypage/gettempticket":
            self.answer(200, "ACK,1,TICKET42 ")
        elif route == "/talk":
            kind = query.get("type")
            if kind == "activate":
                self.answer(200, '<TalkActivate><TalkClassDeclaration activationNm=%s>%s%s'
                            '</TalkClassDeclaration></TalkActivate>' %
                            (quoteattr(query.get("activateNm", "")), talk_class("1", 0), talk_class("2", 0)))
            elif kind == "talkScheme":
                self.answer(200, talk_class(quoteattr(query.get("classSq", ""))[1:-1], 2))
            else:
                self.answer(400, "bad")
        else:
            self.answer(404, "missing")


def tiny_png():
    """A 4 by 4 red PNG."""
    import struct
    import zlib
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"\xff\x00\x00" * 4 for _ in range(4))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


LOGIN_ACK = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><result><resultStr>ACK</resultStr>"
             "<userInfo><token>TOKEN123</token><loginId>user@example.com</loginId>"
             "<nickname>Kim</nickname><imgPath>/p.png</imgPath><usedSize>10</usedSize>"
             "<cloudSize>20</cloudSize><cashBalance>4294967301</cashBalance></userInfo></result>")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    context = None

    def process_request_thread(self, request, client_address):
        if self.context:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                self.shutdown_request(request)
                return
        super().process_request_thread(request, client_address)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--tls")
    ARGS = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if ARGS.tls:
        pem, key = make_authority(ARGS.tls)
        server.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.context.load_cert_chain(pem, key)
    print("PORT %d" % server.server_address[1], flush=True)
    # Ends with the test: standard input closes when the test process goes.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
