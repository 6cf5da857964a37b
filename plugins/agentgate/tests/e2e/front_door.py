"""The token, Host and Origin rules over real sockets from Linux, with the
Host values that real clients send."""
import subprocess

from agclient import PID, PORT, TOKEN, _running, check, err, finish, ping_ok, raw, request, rpc, status_of, body_of

local = f"127.0.0.1/localhost:{PORT})"
origin = "Origin 不是本机来源 (只服务 " + local
host = "Host 不是本机 (只服务 " + local
nothing = "没有这个端点: /nothing —— 全清单见 GET /api"
cases = [
    # path, headers, status, body
    ("/nothing", {"X-Token": TOKEN}, 404, err(nothing)),
    (f"/nothing?token={TOKEN}", {"X-Token": "wrong"}, 404, err(nothing)),
    ("/nothing?TOKEN=" + TOKEN, {}, 401, err("令牌不正确或缺失 (X-Token 头或 ?token=)")),
    ("/nothing", {"X-Token": "bad", "Origin": "http://evil.example"}, 401, err("令牌不正确或缺失 (X-Token 头或 ?token=)")),
    ("/nothing", {"X-Token": TOKEN, "Origin": f"http://localhost:{PORT}"}, 404, err(nothing)),
    ("/nothing", {"X-Token": TOKEN, "Origin": "null"}, 403, err(origin)),
    ("/nothing", {"X-Token": TOKEN, "Origin": f"http://localhost:{PORT + 1}"}, 403, err(origin)),
    ("/nothing", {"X-Token": TOKEN, "Host": "evil.example"}, 403, err(host)),
    ("/nothing", {"X-Token": TOKEN, "Host": f"LOCALHOST:{PORT}"}, 404, err(nothing)),
    ("/mcp", {}, 401, rpc("令牌不正确或缺失 (X-Token 头或 ?token=)")),
    ("/mcp", {"X-Token": TOKEN, "Host": "rebound.example:" + str(PORT)}, 403, rpc(host)),
]
for path, headers, status, body in cases:
    st, got, ctype = request("POST" if path == "/mcp" else "GET", path, headers)
    check(st == status and got == body, f"{path} {headers}: {st} {got}")
    check(ctype == "application/json; charset=utf-8", f"{path}: JSON content type")

# OPTIONS with the token: 405 with the JSON body.
st, got, _ = request("OPTIONS", "/api", {"X-Token": TOKEN})
check(st == 405 and got == err("不支持 OPTIONS 方法: /api"), f"OPTIONS /api: {st} {got}")

# The Host values of real clients pass: curl and Python name 127.0.0.1:<port>,
# a request without Host passes too (HTTP/1.0).
curl = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", f"X-Token: {TOKEN}",
                       f"http://localhost:{PORT}/nothing"], capture_output=True, text=True).stdout
check(curl == "404", f"curl http://localhost:{PORT}/api passes the Host rule: {curl}")
reply = raw(f"GET /nothing HTTP/1.0\r\nX-Token: {TOKEN}\r\n\r\n".encode())
check(status_of(reply) == 404, "no Host header passes: " + body_of(reply))
reply = raw(f"GET /api HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nHost: evil.example\r\nX-Token: {TOKEN}\r\n\r\n".encode())
print("two Host headers:", status_of(reply), body_of(reply))

# A refusal answered before the body was read closes the connection: the rest
# of that body is not read as the next request (a client retrying on a
# keep-alive connection got a 400 for its own body). POST /mcp is refused
# after its body is read, with the request's id, and the connection goes on.
import http.client
import socket


def pipelined(path, body):
    s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    s.sendall(b"POST %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s"
              % (path, PORT, len(body), body) + b"GET /ping HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % PORT)
    got = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    except OSError:
        pass
    s.close()
    return got


got = pipelined(b"/search", b'{"q":"x"}')
check(got.count(b"HTTP/1.1 ") == 1 and b" 401 " in got.split(b"\r\n")[0] and b"Connection: close" in got,
      "a 401 before the body closes the connection: " + got[:300].decode("utf-8", "replace"))
conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=10)
conn.request("POST", "/mcp", b'{"jsonrpc":"2.0","id":41,"method":"ping"}', {"Content-Type": "application/json"})
first = conn.getresponse()
refusal = first.read()
conn.request("GET", "/ping")
after = conn.getresponse()
check(first.status == 401 and refusal.startswith(b'{"jsonrpc":"2.0","id":41,"error":') and after.status == 200 and
      b'"plugin":"agentgate"' in after.read(), f"POST /mcp refused with its id, then the connection goes on: {refusal[:200]}")
conn.close()

# A reply sent before the body is read whole ends the connection, whatever
# the body holds: a body that is itself a request (with the token, and no
# Origin) is never served. Each head is answered before its body is sent.
inner = b"GET /stats HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Token: %s\r\n\r\n" % (PORT, TOKEN.encode())


CONTINUE = b"HTTP/1.1 100 Continue\r\n\r\n"  # the library's, before the head is routed


def reply_then_body(head, body):
    """Every byte that came back after the head, then after the body; and
    whether the connection then ended (its close or a reset)."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    got, closed = b"", False
    try:
        s.sendall(head)
        while b"\r\n\r\n" not in got.replace(CONTINUE, b""):
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
        try:
            s.sendall(body)
        except OSError:
            pass
        while True:
            chunk = s.recv(65536)
            if not chunk:
                closed = True
                break
            got += chunk
    except ConnectionError:
        closed = True
    except OSError:
        pass
    s.close()
    return got, closed


def post_head(path, headers, method=b"POST", host=b"127.0.0.1:%d" % PORT):
    return (b"%s %s HTTP/1.1\r\nHost: %s\r\n" % (method, path, host) +
            b"".join(b"%s: %s\r\n" % (k.encode(), v.encode()) for k, v in headers.items()) + b"\r\n")


evil = {"X-Token": TOKEN, "Origin": "http://evil.example", "Content-Type": "application/json"}
first_read = 4096  # the library's read buffer: what is past it stays in the socket
long_head = post_head(b"/search", dict(evil, **{"Content-Length": "70000"}))
early = [
    # name, head, body, status
    ("a refused POST whose body begins with a request", long_head,
     inner + b"x" * (70000 - len(inner)), 403),
    ("the request right after the first read", long_head + b" " * (first_read - len(long_head)),
     inner + b"x" * (70000 - (first_read - len(long_head)) - len(inner)), 403),
    ("a chunked body", post_head(b"/search", dict(evil, **{"Transfer-Encoding": "chunked"})),
     inner + b"0\r\n\r\n", 403),
    ("POST /mcp over 64 KiB", post_head(b"/mcp", {"Content-Type": "application/json", "Content-Length": "70000"}),
     inner + b"x" * (70000 - len(inner)), 401),
    ("a refused Host", post_head(b"/search", {"X-Token": TOKEN, "Content-Length": "70000"}, host=b"evil.example"),
     inner + b"x" * (70000 - len(inner)), 403),
    ("a refused POST that expects 100-continue", post_head(b"/search", dict(evil, **{"Content-Length": "70000",
                                                                                    "Expect": "100-continue"})),
     inner + b"x" * (70000 - len(inner)), 403),
    ("POST /ping with a body", post_head(b"/ping", {"Content-Length": str(len(inner))}), inner, 200),
    # The library reads no body of a GET, nor of a DELETE without a length,
    # and reads a length that is not a number as 0: answered, the body is left.
    ("a GET with a body", post_head(b"/nothing", {"X-Token": TOKEN, "Content-Length": str(len(inner))}, b"GET"),
     inner, 404),
    ("a chunked DELETE", post_head(b"/mcp", {"X-Token": TOKEN, "Transfer-Encoding": "chunked"}, b"DELETE"),
     inner, 405),
    ("a Content-Length that is not a number", post_head(b"/api", {"X-Token": TOKEN, "Content-Length": "x"}),
     inner, 200),
    ("two Content-Length headers", post_head(b"/api", {"X-Token": TOKEN, "Content-Length": "0",
                                                      "content-length": str(len(inner))}), inner, 200),
    # Refused by the library before the body is read.
    ("a Range that does not read", post_head(b"/api", {"X-Token": TOKEN, "Range": "bytes=x",
                                                       "Content-Length": str(len(inner))}), inner, 416),
    # A request line past the line limit: 414, then the close.
    ("a request line too long", post_head(b"/" + b"a" * 9000, {"X-Token": TOKEN, "Content-Length": str(len(inner))},
                                          b"GET"), inner, 414),
    ("POST /mcp whose short body came late", post_head(b"/mcp", {"Content-Type": "application/json",
                                                                 "Content-Length": str(len(inner))}), inner, 401),
    # A chunk whose data is not followed by its line end is a bad body, not
    # one read whole: what follows it is not the next request.
    ("a chunk longer than its size line", post_head(b"/search", {"X-Token": TOKEN, "Transfer-Encoding": "chunked",
                                                                 "Content-Type": "application/json"}) + b"2\r\n{}}\r\n",
     inner, 400),
    ("a chunked body that gives a length too", post_head(b"/search", {
        "X-Token": TOKEN, "Transfer-Encoding": "chunked", "Content-Length": "5",
        "Content-Type": "application/json"}) + b"0\r\n\r\n", inner, 400),
]
for name, head, body, status in early:
    got, closed = reply_then_body(head, body)
    got = got.replace(CONTINUE, b"", 1)
    # Nothing past the one reply's declared length.
    reply_head, _, rest = got.partition(b"\r\n\r\n")
    length = next((int(line.split(b":", 1)[1]) for line in reply_head.split(b"\r\n")
                   if line.lower().startswith(b"content-length:")), 0)
    one = got == b"" if status == -1 else (b"\r\nConnection: close\r\n" in reply_head + b"\r\n" and
                                             len(rest) == length)
    check(status_of(got) == status and one and closed,
          f"{name}: one {status}, then the connection ends: {got[:300].decode('utf-8', 'replace')} (closed {closed})")

def sent_whole(data):
    """All that came back for bytes sent at once, and whether the connection
    then ended (its close or a reset)."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    got, closed = b"", False
    try:
        s.sendall(data)
    except OSError:
        pass
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                closed = True
                break
            got += chunk
    except ConnectionError:
        closed = True
    except OSError:
        pass
    s.close()
    return got, closed


# A refused short POST /mcp with two lengths: the library would read the
# first and serve the rest (a request) as the next one.
got, closed = sent_whole(post_head(b"/mcp", {"Content-Type": "application/json", "Content-Length": "5",
                                             "content-length": "70000"}) + b"{}   " + inner)
check(status_of(got) == 401 and got.count(b"HTTP/1.1 ") == 1 and b"\r\nConnection: close\r\n" in got and closed,
      f"a refused short POST /mcp with two lengths: one 401, then closed: {got[:300]!r} (closed {closed})")

# The library's patterns recurse per byte they match: a multipart part's
# header line (any web page can post one, no preflight) or a long Range
# ended the worker with no reply and the socket left open, and a few of
# them the service. Each is answered on its own socket and closed.
parts = (b"--X\r\nP: " + b"p" * 5000 + b"\r\nContent-Disposition: form-data; name=\"" + b"a" * 40000 +
         b"\"\r\n\r\nv\r\n--X--\r\n")
multipart = {"Content-Type": "multipart/form-data; boundary=X", "Content-Length": str(len(parts))}
ranges = "bytes=0-0" + ",0-0" * 1700
bounded = [
    ("a page's refused multipart POST /mcp", post_head(b"/mcp", dict(multipart, Origin="http://evil.example")),
     parts, 401),
    ("an authorised multipart POST /mcp", post_head(b"/mcp", dict(multipart, **{"X-Token": TOKEN})), parts, 415),
    ("GET /ping with a long Range", post_head(b"/ping", {"Range": ranges}, b"GET"), b"", 416),
    ("an authorised GET of a long path", post_head(b"/" + b"a" * 6000, {"X-Token": TOKEN}, b"GET"), b"", 414),
]
for name, head, body, status in bounded:
    answered = 0
    for _ in range(12):
        got, closed = sent_whole(head + body)
        if not (status_of(got) == status and b"\r\nConnection: close\r\n" in got and closed):
            break  # a worker gone takes the socket's time-out each time
        answered += 1
    check(answered == 12, f"{name}: answered {status} and closed {answered} times of 12: {got[:200]!r}")
    check(ping_ok(), f"after {name}: /ping answers")
check(_running(PID), "the program still runs")


# A reply to a request read whole keeps the connection: the next request on
# the same socket is answered.
def one_reply(s):
    got = b""
    while b"\r\n\r\n" not in got:
        chunk = s.recv(65536)
        if not chunk:
            return got
        got += chunk
    head, _, rest = got.partition(b"\r\n\r\n")
    length = next((int(line.split(b":", 1)[1]) for line in head.split(b"\r\n")
                   if line.lower().startswith(b"content-length:")), 0)
    while len(rest) < length:
        chunk = s.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head + b"\r\n\r\n" + rest


call = b'{"jsonrpc":"2.0","id":7,"method":"ping"}'
search = b'{"\xe6\x9d\xa1\xe4\xbb\xb6":"x"}'  # 条件
chunked_search = b"%x\r\n%s\r\n0\r\n\r\n" % (len(search), search)
read_whole = [
    ("POST /mcp", post_head(b"/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                      "Content-Length": str(len(call))}) + call, 200),
    ("POST /search", post_head(b"/search", {"X-Token": TOKEN, "Content-Type": "application/json",
                                            "Content-Length": str(len(search))}) + search, 200),
    ("a chunked POST /search", post_head(b"/search", {"X-Token": TOKEN, "Content-Type": "application/json",
                                                      "Transfer-Encoding": "chunked"}) + chunked_search, 200),
    ("POST /mcp refused with its body read", post_head(b"/mcp", {"Content-Type": "application/json",
                                                                 "Content-Length": str(len(call))}) + call, 401),
]
s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
try:
    for name, req, status in read_whole:
        s.sendall(req)
        got = one_reply(s)
        check(status_of(got) == status and b"\r\nConnection: close\r\n" not in got.partition(b"\r\n\r\n")[0] + b"\r\n",
              f"{name} keeps the connection: {got[:300].decode('utf-8', 'replace')}")
    s.sendall(b"GET /ping HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % PORT)
    got = one_reply(s)
    check(status_of(got) == 200, "then /ping on the same connection: " + got[:300].decode("utf-8", "replace"))
except OSError as e:
    check(False, f"requests read whole on one connection: {e}")
s.close()

st, got, _ = request("GET", "/ping")
check(st == 200, "keep-alive /ping still works")
finish()
