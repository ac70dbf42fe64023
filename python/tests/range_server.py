# SPDX-License-Identifier: MIT
"""A small HTTP server for the tests: serves one folder on 127.0.0.1 with
HEAD and single-range GET (Python's http.server has no Range support),
counts the body bytes it sends, and stops by itself after a time limit."""
import http.server
import os
import re
import threading
import urllib.parse

_RANGE = re.compile(r"bytes=(\d*)-(\d*)$")


class _Quiet(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that hung up is not news


class RangeServer:
    def __init__(self, root, time_limit=300):
        self.root = os.path.realpath(root)
        self.sent = 0
        self.requests = 0
        self._lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            disable_nagle_algorithm = True  # headers and body: no 40 ms wait between them

            def log_message(self, *args):
                pass

            def do_HEAD(self):
                self._serve(body=False)

            def do_GET(self):
                self._serve(body=True)

            def _serve(self, body):
                path = server._file(self.path)
                if path is None:
                    self.send_error(404)
                    return
                size = os.path.getsize(path)
                start, end = 0, size - 1
                status = 200
                wanted = self.headers.get("Range")
                if wanted:
                    match = _RANGE.match(wanted.strip())
                    if not match or not (match.group(1) or match.group(2)):
                        self.send_error(400, "one byte range is served")
                        return
                    if match.group(1):
                        start = int(match.group(1))
                        end = min(int(match.group(2)), size - 1) if match.group(2) else size - 1
                    else:  # the last N bytes
                        start = max(0, size - int(match.group(2)))
                    if start >= size or start > end:
                        self.send_response(416)
                        self.send_header("Content-Range", f"bytes */{size}")
                        self.send_header("Content-Length", "0")
                        self.end_headers()
                        return
                    status = 206
                length = end - start + 1 if size else 0
                self.send_response(status)
                self.send_header("Accept-Ranges", "bytes")
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(length))
                if status == 206:
                    self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
                self.end_headers()
                if body and length:
                    with open(path, "rb") as f:
                        f.seek(start)
                        data = f.read(length)
                    self.wfile.write(data)
                    with server._lock:
                        server.sent += len(data)
                with server._lock:
                    server.requests += 1

        self._httpd = _Quiet(("127.0.0.1", 0), Handler)
        self._httpd.daemon_threads = True
        self.url = f"http://127.0.0.1:{self._httpd.server_address[1]}/"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._timer = threading.Timer(time_limit, self._httpd.shutdown)
        self._timer.daemon = True

    def _file(self, request_path):
        relative = urllib.parse.unquote(urllib.parse.urlsplit(request_path).path).lstrip("/")
        path = os.path.realpath(os.path.join(self.root, relative))
        if os.path.commonpath([path, self.root]) != self.root or not os.path.isfile(path):
            return None
        return path

    def __enter__(self):
        self._thread.start()
        self._timer.start()
        return self

    def __exit__(self, *exc):
        self._timer.cancel()
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join()


class HostileServer:
    """Serves a dict of name -> bytes on 127.0.0.1 the wrong way, for the
    errors a client must survive. mode:
      "whole"     a 200 with the whole body, Range ignored (as Python's own
                  http.server does)
      "chunked"   the same, chunked, with no Content-Length
      "misplaced" a 206 whose Content-Range and body start at 0, whatever
                  range was asked
      "status"    the status given, for every request
      "silent"    reads the request and never answers
      "dribble"   a whole reply (ranges ignored), one byte each tenth of a second
    It stops by itself after time_limit seconds or max_requests requests."""

    def __init__(self, files, mode, status=500, time_limit=30, max_requests=500):
        self.files = dict(files)
        self.requests = 0
        self.sent = 0
        self._stop = threading.Event()
        self._lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            disable_nagle_algorithm = True

            def log_message(self, *args):
                pass

            def do_GET(self):
                with server._lock:
                    server.requests += 1
                    over = server.requests > max_requests
                if over:
                    server._stop.set()
                    threading.Thread(target=server._httpd.shutdown, daemon=True).start()
                    self.close_connection = True
                    return
                if mode == "silent":
                    server._stop.wait(time_limit)
                    self.close_connection = True
                    return
                if mode == "dribble":
                    body = server.files.get(self.path.lstrip("/"), b"")
                    reply = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body
                    for i in range(len(reply)):
                        if server._stop.wait(0.1):
                            break
                        self._send(reply[i:i + 1])
                    self.close_connection = True
                    return
                name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")
                data = server.files.get(name)
                if mode == "status" or data is None:
                    self.send_response(status if data is not None else 404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if mode == "misplaced" and self.headers.get("Range"):
                    match = _RANGE.match(self.headers["Range"].strip())
                    wanted = int(match.group(2)) - int(match.group(1) or 0) + 1 if match else len(data)
                    body = data[:max(1, min(wanted, len(data)))]
                    self.send_response(206)
                    self.send_header("Content-Range", f"bytes 0-{len(body) - 1}/{len(data)}")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self._send(body)
                    return
                self.send_response(200)
                if mode == "chunked":
                    self.send_header("Transfer-Encoding", "chunked")
                    self.end_headers()
                    for i in range(0, len(data), 4096):
                        piece = data[i:i + 4096]
                        self._send(b"%x\r\n" % len(piece) + piece + b"\r\n")
                    self._send(b"0\r\n\r\n")
                    return
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self._send(data)

            def _send(self, data):
                try:
                    self.wfile.write(data)
                except OSError:
                    self.close_connection = True
                    return
                with server._lock:
                    server.sent += len(data)

        self._httpd = _Quiet(("127.0.0.1", 0), Handler)
        self._httpd.daemon_threads = True
        self.url = f"http://127.0.0.1:{self._httpd.server_address[1]}/"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._timer = threading.Timer(time_limit, self._expire)
        self._timer.daemon = True

    def _expire(self):
        self._stop.set()  # replies in progress end too
        self._httpd.shutdown()

    def __enter__(self):
        self._thread.start()
        self._timer.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._timer.cancel()
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join()


def refused_url():
    """A URL on 127.0.0.1 where nothing listens."""
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    return f"http://127.0.0.1:{port}/nothing"
