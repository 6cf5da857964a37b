"""Sixteen clients send a request head a byte every 3 s: a fresh /ping still
answers within 2 s of the head deadline closing the tricklers (12 s on an
unloaded machine; on a starved one the closing comes later, and the ping is
held to it), and every trickler is closed within 25 s."""
import select
import socket
import threading
import time

from agclient import PORT, check, finish, ping_ok

HEAD = f"GET /ping HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nX-Pad: {'p' * 40}\r\n\r\n".encode()
closed_after = [None] * 16
closed_at = [None] * 16  # since start
start = time.time()


def trickle(i):
    s = socket.create_connection(("127.0.0.1", PORT), timeout=5)
    t0 = time.time()
    try:
        for b in HEAD:
            r, _, _ = select.select([s], [], [], 3.0)
            if r:
                try:
                    data = s.recv(4096)
                except OSError:
                    data = b""
                if not data or b"HTTP/1.1" in data:
                    break
            s.send(bytes([b]))
            if time.time() - t0 > 40:
                break
    except OSError:
        pass
    closed_after[i] = time.time() - t0
    closed_at[i] = time.time() - start
    s.close()


threads = [threading.Thread(target=trickle, args=(i,)) for i in range(16)]
for t in threads:
    t.start()
time.sleep(0.5)
t = time.time()
answered = None
while time.time() - t < 20:
    if ping_ok(timeout=20):
        answered = time.time() - t
        break
answered_at = None if answered is None else t - start + answered
print(f"fresh /ping answered after {answered} s with 16 tricklers")
for th in threads:
    th.join(60)
print("tricklers closed after:", ", ".join(f"{c:.1f}" for c in closed_after if c is not None))
# The head deadline is 10 s: the median closing is when the server's workers
# came free of the tricklers, late by whatever the machine's load held it.
closings = sorted(c for c in closed_at if c is not None)
freed = max(10.0, closings[len(closings) // 2]) if closings else 10.0
print(f"half the tricklers closed by {freed:.1f} s; /ping answered at {answered_at} s")
check(answered_at is not None and answered_at <= freed + 2, "a fresh /ping answers within 2 s of the tricklers' closing")
check(all(c is not None and c <= 25 for c in closed_after), "every trickler is closed within 25 s")
check(ping_ok(), "/ping after the tricklers")
finish()
