"""Closing tolvar.exe while requests are open, timed from Linux: an idle
keep-alive connection, a half-sent request head, a half-sent body and an
upload still streaming do not hold the program's exit (each could hold a
worker for seconds: the keep-alive wait, the read limit, the head deadline)."""
import os
import socket
import subprocess
import threading
import time

from agclient import PID, PORT, TOKEN, check, finish

host = f"Host: 127.0.0.1:{PORT}\r\nX-Token: {TOKEN}\r\n"
idle = socket.create_connection(("127.0.0.1", PORT), timeout=30)
idle.sendall(f"GET /ping HTTP/1.1\r\n{host}\r\n".encode())
idle.recv(4096)
head = socket.create_connection(("127.0.0.1", PORT), timeout=30)
head.sendall(f"GET /api HTTP/1.1\r\n{host}".encode())
body = socket.create_connection(("127.0.0.1", PORT), timeout=30)
body.sendall(f"POST /mcp HTTP/1.1\r\n{host}Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{{".encode())
upload = socket.create_connection(("127.0.0.1", PORT), timeout=30)
upload.sendall(f"POST /mcp HTTP/1.1\r\n{host}Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n".encode())


def stream():
    try:
        while True:
            upload.sendall(b" " * 65536)
    except OSError:
        pass


threading.Thread(target=stream, daemon=True).start()
time.sleep(1)
check(PID != 0 and os.path.exists(f"/proc/{PID}"), "the program runs with four requests open")
wine = "/usr/lib/wine/wine64" if os.access("/usr/lib/wine/wine64", os.X_OK) else "wine"
t = time.time()
subprocess.Popen([wine, "wineboot", "--end-session"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while os.path.exists(f"/proc/{PID}") and time.time() - t < 30:
    try:
        with open(f"/proc/{PID}/stat") as f:
            if f.read().split(")")[1].split()[0] == "Z":
                break
    except OSError:
        break
    time.sleep(0.02)
gone = time.time() - t
print(f"the program ended {gone:.2f} s after the end of the session was asked for")
# The program's own shutdown (windows, engine, other plug-ins) is in this
# figure, about 2 s on a busy machine; a stop that waited for the open
# connections added 5 s (the keep-alive wait, the read limit) to 9 s (the
# half-sent head's deadline).
check(gone < 6, f"the program ends within 6 s with the requests open ({gone:.2f} s)")
for name, s in (("idle", idle), ("head", head), ("body", body)):
    s.settimeout(5)
    try:
        closed = s.recv(4096) is not None
    except OSError:
        closed = True
    check(closed, f"the {name} connection was closed")
finish()
