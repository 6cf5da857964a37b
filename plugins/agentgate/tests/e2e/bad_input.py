"""Bad input from Linux against tolvar.exe: over-long bodies get a 413 with a
JSON body and are discarded without the process growing; an over-long
header, lines that never end, too many header lines, garbage and a
half-closed socket get a refusal or a close; ids with a NUL byte do not
reach this plug-in's gates; a burst of connections does no harm. After
each, a fresh /ping answers."""
import json
import os
import socket
import time
import urllib.parse
from pathlib import Path

from agclient import (PORT, TOKEN, PeakPrivate, body_of, check, curl_get, curl_post, err, error_of, finish, ping_ok,
                      raw, request, rss_kib, show, status_of)

too_big = err("请求体超过 8 MiB (8388608 字节)")


def post_length(length, chunk=1 << 20):
    """POSTs `length` bytes with Content-Length; returns the reply bytes."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=60)
    s.sendall(f"POST /api HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nX-Token: {TOKEN}\r\n"
              f"Content-Length: {length}\r\n\r\n".encode())
    block = b"x" * chunk
    sent = 0
    try:
        while sent < length:
            n = min(chunk, length - sent)
            s.sendall(block[:n])
            sent += n
    except OSError:
        pass
    got = drain(s)
    return got, sent


def drain(s, until=b"}", timeout=30):
    """What comes back on the socket until `until` is in it (None: until the
    close) or a time-out; closes the socket."""
    s.settimeout(timeout)
    got = b""
    try:
        while until is None or until not in got:
            c = s.recv(65536)
            if not c:
                break
            got += c
    except OSError:
        pass
    s.close()
    return got


reply, _ = post_length(8388609)
# Refused by the library with some of the body unread: the connection ends.
check(status_of(reply) == 413 and body_of(reply) == too_big and b"Connection: close" in reply,
      "Content-Length 8388609: " + body_of(reply)[:200])
check(ping_ok(), "/ping after the 413")

# Chunked past 8 MiB.
s = socket.create_connection(("127.0.0.1", PORT), timeout=60)
s.sendall(f"POST /api HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nX-Token: {TOKEN}\r\n"
          "Transfer-Encoding: chunked\r\n\r\n".encode())
try:
    for _ in range(9):
        s.sendall(b"100000\r\n" + b"y" * 0x100000 + b"\r\n")
    s.sendall(b"0\r\n\r\n")
except OSError:
    pass
got = drain(s)
check(status_of(got) == 413 and body_of(got) == too_big and b"Connection: close" in got and got.count(b"HTTP/1.1 ") == 1,
      "a chunked body past 8 MiB: " + body_of(got)[:200])

before = rss_kib()
t = time.time()
reply, sent = post_length(100 * 1000 * 1000)
after = rss_kib()
print(f"100 MB upload: {sent} bytes sent in {time.time() - t:.1f} s, RSS {before} -> {after} KiB")
check(status_of(reply) == 413 or reply == b"", "a 100 MB upload is refused: " + body_of(reply)[:100])
check(before == 0 or after - before < 32 * 1024, f"the process did not grow by the upload ({before} -> {after} KiB)")
check(ping_ok(), "/ping after the upload")

reply = raw(f"GET /api HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nX-Big: {'a' * 9000}\r\n\r\n".encode())
print("9000-byte header:", status_of(reply), body_of(reply))
check(status_of(reply) in (400, 431, -1), "a 9000-byte header is refused or closed")
check(ping_ok(), "/ping after the long header")



def endless(head, total=64 << 20):
    """Sends the head, then up to `total` bytes of "1" without a line end:
    (what came back, bytes sent)."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=30)
    block = b"1" * (1 << 20)
    sent = 0
    try:
        s.sendall(head)
        while sent < total:
            s.sendall(block)
            sent += len(block)
    except OSError:
        pass
    return drain(s, until=None, timeout=10), sent


# Lines that never end, and a head of 20,000 lines: refused or closed, the
# process's private bytes barely move.
auth = f"Host: 127.0.0.1:{PORT}\r\nX-Token: {TOKEN}\r\n"
with PeakPrivate() as mem:
    for what, head in (
            ("a chunk-size line", f"POST /api HTTP/1.1\r\n{auth}Transfer-Encoding: chunked\r\n\r\n".encode()),
            ("a header line", f"GET /api HTTP/1.1\r\n{auth}X-Endless: ".encode())):
        t = time.time()
        reply, sent = endless(head)
        print(f"64 MiB {what} without its end: {status_of(reply)} after {sent >> 20} MiB sent in "
              f"{time.time() - t:.1f} s")
        check(status_of(reply) in (400, 431, -1) and sent < 64 << 20, f"{what} that never ends is cut off")
        check(ping_ok(), f"/ping after {what} that never ends")
    lines = "".join(f"X-Line-{i}: v\r\n" for i in range(20000))
    reply = raw(f"GET /api HTTP/1.1\r\n{auth}{lines}\r\n".encode(), timeout=30)
    print("20,000 header lines:", status_of(reply), body_of(reply)[:100])
    check(status_of(reply) in (400, 431, -1), "a head of 20,000 lines is refused or closed")
    check(ping_ok(), "/ping after 20,000 header lines")
print(f"private bytes {mem.start} -> peak {mem.peak} KiB")
check(mem.start == 0 or mem.peak - mem.start < 32 * 1024,
      f"private bytes grew by less than 32 MiB ({mem.start} -> {mem.peak} KiB)")

# An id with a NUL byte is refused as an argument, or seen as this plug-in:
# its gates stay the user's.
stored = Path(os.environ["AG_CASE_DIR"]) / "plugins" / "agentgate" / "data" / "配置"
before = stored.read_bytes()
gates = {"允许改磁盘": "1", "危险动作要确认": "0"}
for what, path, body in (
        ("agentgate\\u0000", "/plugin-config", {"标识": "agentgate\u0000", "设置": gates}),
        ("agentgate\\u0000x", "/plugin-config", {"标识": "agentgate\u0000x", "设置": gates}),
        ("?标识=agentgate%00", "/plugin-config?" + urllib.parse.quote("标识") + "=agentgate%00", {"设置": gates})):
    st, r = curl_post(path, body, write=True)
    check(st in (400, 403) and r is not None and r.get("ok") is False, f"set_plugin_config {what}: {st} {show(r)}")
check(stored.read_bytes() == before, "the stored configuration is untouched by the NUL ids")
st, r = curl_get("/stats")
g = (r or {}).get("闸门", {})
check(st == 200 and g.get("改磁盘") is False and g.get("危险动作确认") is True, f"the gates read back closed: {show(g)}")

reply = raw(b"\x16\x03\x01\x02\x00garbage\r\n\r\n")
print("garbage:", status_of(reply), body_of(reply))
check(status_of(reply) in (400, -1), "garbage is refused or closed")
if status_of(reply) == 400:
    check(body_of(reply) == err("请求不是合法的 HTTP"), "garbage gets the JSON 400 body")
check(ping_ok(), "/ping after garbage")

reply = raw(f"GET /api HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n".encode(), shut=True)
print("half-closed:", status_of(reply), body_of(reply))
check(ping_ok(), "/ping after a half-closed socket")

socks = []
for _ in range(500):
    try:
        socks.append(socket.create_connection(("127.0.0.1", PORT), timeout=10))
    except OSError:
        break
print(f"{len(socks)} connections open")
for x in socks:
    x.close()
t = time.time()
ok = False
while time.time() - t < 5 and not ok:
    ok = ping_ok(timeout=5)
check(ok, f"/ping within 5 s after 500 connections ({time.time() - t:.2f} s)")

# A stray byte in a text argument comes back as U+FFFD: every body is UTF-8
# JSON (the client checks every body; these echo what was sent). The search
# names an unknown field only beside rows, so the index must have some first:
# the program answers before its first build ends.
for _ in range(120):
    st, body, _ = request("GET", "/stats", {"X-Token": TOKEN})
    if st == 200 and json.loads(body).get("文件总数", 0) > 0 and not json.loads(body).get("正在扫描"):
        break
    time.sleep(0.25)
q = urllib.parse.quote
for method, path, extra in (
        ("GET", "/search?" + q("条件") + "=*&" + q("字段") + "=path,a%FF", {}),
        ("POST", "/query?" + q("文字") + "=a%FF&" + q("执行") + "=false", {"X-Action": "1"}),
        ("POST", "/url?" + q("命令") + "=focus%3Fq%3Da%FF", {"X-Action": "1"}),
        ("POST", "/toast?" + q("文字") + "=a%FF&" + q("类型") + "=a%FF", {"X-Action": "1"})):
    st, body, _ = request(method, path, {"X-Token": TOKEN, **extra}, timeout=60)
    check(st == 200 and "a\ufffd" in body, f"{method} {urllib.parse.unquote(path, errors='replace')}: {st} {body[:300]}")
rpc = {"jsonrpc": "2.0", "id": 1, "method": "tools/call",
       "params": {"name": "get_stats", "arguments": {"bX": 1}}}
raw_body = json.dumps(rpc, ensure_ascii=False).encode().replace(b"bX", b"b\xff")
st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                       "Accept": "application/json, text/event-stream"}, raw_body)
check(st == 200 and "unknown argument(s): b\ufffd" in body, f"an MCP tool error naming a stray byte: {st} {body[:300]}")
finish()
