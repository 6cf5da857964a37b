"""Scripted HTTP server for the agentpipe tests (standard library only).

Records every request (method, path, headers, body bytes, arrival and answer
times) and answers from a script: a callable that gets the record and returns
an Answer.
"""
import http.server
import socket
import struct
import threading
import time


class Answer:
    def __init__(self, status=200, body=b"", delay=0.0, close=False, reset_after=False,
                 headers=None, cut_after=None, until=None):
        self.cut_after = cut_after      # send this many body bytes, then close
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode()
        self.delay = delay
        self.until = until              # an event that ends the delay early
        self.close = close              # drop the connection without an answer
        self.reset_after = reset_after  # answer, then reset the connection
        self.headers = headers or {}


class Record:
    def __init__(self, method, path, headers, body):
        self.method = method
        self.path = path
        self.headers = headers  # lower-case names
        self.body = body
        self.arrived = time.monotonic()
        self.answered = None


def _echo(record):
    return Answer(200, b'{"jsonrpc":"2.0","result":{"len":%d}}' % len(record.body))


class ScriptedServer:
    def __init__(self, script=_echo, port=0):
        self.script = script
        self.records = []
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            disable_nagle_algorithm = True  # head and body are written apart

            def log_message(self, *args):
                pass

            def _any(self):
                # Acknowledge at once: the client writes the head and the body
                # apart and would wait for the delayed acknowledgement between.
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
                n = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(n) if n else b""
                rec = Record(self.command, self.path,
                             {k.lower(): v for k, v in self.headers.items()}, body)
                with server.lock:
                    server.records.append(rec)
                ans = server.script(rec)
                if ans.until is not None:
                    ans.until.wait(ans.delay)
                elif ans.delay:
                    time.sleep(ans.delay)
                # Taken before the first byte goes out: the client may read the
                # answer and look at the record before this thread runs again.
                rec.answered = time.monotonic()
                if ans.close:
                    self.close_connection = True
                    self.connection.shutdown(socket.SHUT_RDWR)
                    return
                self.send_response(ans.status)
                self.send_header("Content-Type", "application/json; charset=utf-8")
                for k, v in ans.headers.items():
                    self.send_header(k, v)
                self.send_header("Content-Length", str(len(ans.body)))
                self.end_headers()
                self.wfile.write(ans.body if ans.cut_after is None else ans.body[:ans.cut_after])
                self.wfile.flush()
                if ans.cut_after is not None:
                    self.close_connection = True
                    self.connection.shutdown(socket.SHUT_RDWR)
                    return
                if ans.reset_after:
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                               struct.pack("ii", 1, 0))
                    self.close_connection = True

            do_POST = do_GET = do_PUT = do_DELETE = do_OPTIONS = _any

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.httpd = Server(("127.0.0.1", port), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def wait_for(self, count, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with self.lock:
                if len(self.records) >= count:
                    return list(self.records)
            time.sleep(0.01)
        raise AssertionError("server got %d requests, wanted %d" % (len(self.records), count))

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port
