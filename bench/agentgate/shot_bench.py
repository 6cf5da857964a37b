"""take_screenshot figures of agentgate against tolvar.exe: the main window
placed at 1000 x 640, captured inline over REST and over MCP (run by run.sh
through bench/agentgate/run; never a test)."""
import http.client
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "plugins", "agentgate", "tests", "e2e"))
from agclient import PORT, TOKEN  # noqa: E402

HEADERS = {"X-Token": TOKEN, "Content-Type": "application/json"}
MCP = {"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {"name": "take_screenshot", "arguments": {}}}


def times(path, body, n):
    conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    out, last = [], b""
    for _ in range(n):
        t = time.perf_counter()
        conn.request("POST", path, body=body, headers=HEADERS)
        last = conn.getresponse().read()
        out.append((time.perf_counter() - t) * 1000)
    conn.close()
    return sorted(out), last


c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
c.request("POST", "/window", body=json.dumps({"操作": "摆放", "x": 0, "y": 0, "宽": 1000, "高": 640}, ensure_ascii=False).encode(),
          headers=dict(HEADERS, **{"X-Action": "1"}))
print("window_command 摆放:", c.getresponse().read().decode()[:200])
c.close()
time.sleep(1)
for what, path, body in [("take_screenshot inline over REST", "/shot", b"{}"),
                         ("take_screenshot over MCP (image block)", "/mcp", json.dumps(MCP).encode())]:
    t, last = times(path, body, 50)
    r = json.loads(last)
    shot = r.get("shot") or r.get("result", {}).get("structuredContent", {}).get("shot", {})
    print(f"{what} (50): median {statistics.median(t):.1f} ms, p95 {t[int(len(t) * .95)]:.1f} ms, "
          f"{shot.get('w')}x{shot.get('h')}, PNG {shot.get('bytes')} bytes, reply {len(last)} bytes", flush=True)
