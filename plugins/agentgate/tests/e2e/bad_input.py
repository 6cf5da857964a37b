"""Bad input from Linux against tolvar.exe: over-long bodies get a 413 with a
JSON body and are discarded without the process growing; an over-long
header, garbage and a half-closed socket get a refusal or a close; a burst
of connections does no harm. After each, a fresh /ping answers."""
import json
import socket
import time

from agclient import PORT, TOKEN, body_of, check, err, finish, ping_ok, raw, rss_kib, status_of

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
    s.settimeout(30)
    got = b""
    try:
        while b"}" not in got:
            c = s.recv(65536)
            if not c:
                break
            got += c
    except OSError:
        pass
    s.close()
    return got, sent


reply, _ = post_length(8388609)
check(status_of(reply) == 413 and body_of(reply) == too_big, "Content-Length 8388609: " + body_of(reply)[:200])
check(ping_ok(), "/ping after the 413")

# Chunked past 8 MiB.
s = socket.create_connection(("127.0.0.1", PORT), timeout=60)
s.sendall(f"POST /api HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nX-Token: {TOKEN}\r\n"
          "Transfer-Encoding: chunked\r\n\r\n".encode())
got = b""
try:
    for _ in range(9):
        s.sendall(b"100000\r\n" + b"y" * 0x100000 + b"\r\n")
    s.sendall(b"0\r\n\r\n")
except OSError:
    pass
s.settimeout(30)
try:
    while b"}" not in got:
        c = s.recv(65536)
        if not c:
            break
        got += c
except OSError:
    pass
s.close()
check(status_of(got) == 413 and body_of(got) == too_big, "a chunked body past 8 MiB: " + body_of(got)[:200])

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
finish()
