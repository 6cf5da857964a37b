"""HTTP figures of agentgate against tolvar.exe, from Linux (run by run.sh
through bench/agentgate/run; never a test)."""
import http.client
import os
import socket
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "plugins", "agentgate", "tests", "e2e"))
from agclient import PID, PORT, TOKEN, request  # noqa: E402


def ping_times(n):
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=10)
    out = []
    for _ in range(n):
        t = time.perf_counter()
        c.request("GET", "/ping")
        c.getresponse().read()
        out.append((time.perf_counter() - t) * 1000)
    c.close()
    return out




def cpu_ticks():
    with open(f"/proc/{PID}/stat") as f:
        x = f.read().split(")")[1].split()
    return int(x[11]) + int(x[12])


# The program indexes its drives after it starts: wait (at most 60 s) until a
# second passes with it using under a tenth of a core, so the figures are the
# server's and not the start-up's.
if PID:
    t0 = time.time()
    while time.time() - t0 < 60:
        a = cpu_ticks()
        time.sleep(1)
        if cpu_ticks() - a < os.sysconf("SC_CLK_TCK") / 10:
            break
    print(f"the program settled after {time.time() - t0:.0f} s")

t = sorted(ping_times(2000))
print(f"/ping, one keep-alive client (2000): median {statistics.median(t):.2f} ms, p95 {t[int(len(t) * .95)]:.2f} ms")



def mcp_times(n, body):
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=30)
    out = []
    for _ in range(n):
        t = time.perf_counter()
        c.request("POST", "/mcp", body=body, headers={"X-Token": TOKEN, "Content-Type": "application/json"})
        c.getresponse().read()
        out.append((time.perf_counter() - t) * 1000)
    c.close()
    return sorted(out)


for what, body in (("MCP ping", b'{"jsonrpc":"2.0","id":1,"method":"ping"}'),
                   ("MCP tools/list", b'{"jsonrpc":"2.0","id":1,"method":"tools/list"}'),
                   ("MCP resources/list", b'{"jsonrpc":"2.0","id":1,"method":"resources/list"}')):
    t = mcp_times(300, body)
    print(f"{what} over HTTP, one keep-alive client (300): median {statistics.median(t):.2f} ms, p95 {t[int(len(t) * .95)]:.2f} ms")

count = [0]
lock = threading.Lock()


def client(deadline):
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=10)
    n = 0
    while time.perf_counter() < deadline:
        c.request("GET", "/ping")
        c.getresponse().read()
        n += 1
    c.close()
    with lock:
        count[0] += n


deadline = time.perf_counter() + 5
ths = [threading.Thread(target=client, args=(deadline,)) for _ in range(8)]
for th in ths:
    th.start()
for th in ths:
    th.join()
print(f"/ping, 8 keep-alive clients: {count[0] / 5:.0f} requests/s")

# Idle keep-alive connections (one request each, then silent) until a fresh /ping waits 1 s.
idle = []
held = 0
for n in range(1, 65):
    s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    s.sendall(f"GET /ping HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n\r\n".encode())
    s.recv(4096)
    idle.append(s)
    t0 = time.perf_counter()
    request("GET", "/ping", timeout=30)
    if time.perf_counter() - t0 >= 1.0:
        held = n
        break
print(f"idle keep-alive connections until a fresh /ping waits 1 s: {held or '> 64'}")
for s in idle:
    s.close()
time.sleep(6)


def hwm():
    with open(f"/proc/{PID}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def upload():
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    c.request("POST", "/api", body=b"u" * 8388608, headers={"X-Token": TOKEN})
    c.getresponse().read()
    c.close()


if PID:
    before = hwm()
    ups = [threading.Thread(target=upload) for _ in range(8)]
    for u in ups:
        u.start()
    for u in ups:
        u.join()
    print(f"peak memory with 8 uploads of 8 MiB at once: VmHWM {before} -> {hwm()} KiB")
