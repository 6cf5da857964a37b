"""Search, record and window figures of agentgate against tolvar.exe over the
fixture drives, from Linux over REST and MCP (run by run.sh through
bench/agentgate/run; never a test)."""
import http.client
import json
import os
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "plugins", "agentgate", "tests", "e2e"))
from agclient import PID, PORT, TOKEN  # noqa: E402

HEADERS = {"X-Token": TOKEN, "Content-Type": "application/json"}


def rest_body(args):
    return json.dumps(args, ensure_ascii=False).encode()


def mcp_body(name, args):
    return json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                       "params": {"name": name, "arguments": args}}, ensure_ascii=False).encode()


def times(path, body, n):
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    out = []
    last = b""
    for _ in range(n):
        t = time.perf_counter()
        c.request("POST", path, body=body, headers=HEADERS)
        last = c.getresponse().read()
        out.append((time.perf_counter() - t) * 1000)
    c.close()
    return sorted(out), last


def report(what, path, body, n):
    t, last = times(path, body, n)
    print(f"{what} ({n}): median {statistics.median(t):.2f} ms, p95 {t[int(len(t) * .95)]:.2f} ms, "
          f"reply {len(last)} bytes", flush=True)
    return last


def cpu_ticks():
    with open(f"/proc/{PID}/stat") as f:
        x = f.read().split(")")[1].split()
    return int(x[11]) + int(x[12])


# Until the index is loaded and the start-up work is over.
deadline = time.time() + 120
while time.time() < deadline:
    _, last = times("/search", rest_body({"条件": "LongFileName"}), 1)
    if b'"total":1' in last:
        break
    time.sleep(0.5)
if PID:
    t0 = time.time()
    while time.time() - t0 < 60:
        a = cpu_ticks()
        time.sleep(1)
        if cpu_ticks() - a < os.sysconf("SC_CLK_TCK") / 10:
            break
    print(f"the program settled after {time.time() - t0:.0f} s")

q = {"条件": "报告", "条数": 20}
last = report("search_files 条件 报告 条数 20 over REST", "/search", rest_body(q), 300)
print("  total:", json.loads(last).get("total"))
report("the same over MCP (tools/call)", "/mcp", mcp_body("search_files", {"q": "报告", "limit": 20}), 300)

count = [0]
lock = threading.Lock()


def client(deadline, path, body):
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    n = 0
    while time.perf_counter() < deadline:
        c.request("POST", path, body=body, headers=HEADERS)
        c.getresponse().read()
        n += 1
    c.close()
    with lock:
        count[0] += n


for what, path, body in (("REST", "/search", rest_body(q)),
                         ("MCP", "/mcp", mcp_body("search_files", {"q": "报告", "limit": 20}))):
    count[0] = 0
    deadline = time.perf_counter() + 5
    ths = [threading.Thread(target=client, args=(deadline, path, body)) for _ in range(8)]
    for th in ths:
        th.start()
    for th in ths:
        th.join()
    print(f"search_files from 8 clients over {what}: {count[0] / 5:.0f} searches/s", flush=True)

last = report("a page of 500 items, default fields, over REST", "/search", rest_body({"条件": "*", "条数": 500}), 100)
print("  count:", json.loads(last).get("count"))
report("the same over MCP", "/mcp", mcp_body("search_files", {"q": "*", "limit": 500}), 100)
report("get_stats over REST", "/stats", b"{}", 300)
report("get_stats over MCP", "/mcp", mcp_body("get_stats", {}), 300)
last = report("list_children Y:\\ recursive, 500 entries, over REST", "/children",
              rest_body({"路径": "Y:\\", "递归": True, "条数": 500}), 100)
print("  fetched:", json.loads(last).get("取到"))
report("the same over MCP", "/mcp", mcp_body("list_children", {"path": "Y:\\", "recursive": True, "limit": 500}), 100)

# Window reads: each is a UI job on the program's UI thread, which is idle here.
report("get_window_state, UI idle, over REST", "/state", b"{}", 300)
report("list_windows with detail (one window), over REST", "/windows", b"{}", 300)
# Three more search windows (window_command ensure, a UI write).
for n in range(1, 4):
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    c.request("POST", "/window", body=rest_body({"操作": "ensure", "名称": f"测量窗 {n}"}),
              headers=dict(HEADERS, **{"X-Action": "1"}))
    print(f"  ensure 测量窗 {n}:", c.getresponse().read()[:80].decode("utf-8", "replace"))
    c.close()
last = report("list_windows with detail (four windows), over REST", "/windows", b"{}", 300)
print("  windows:", sum(1 for w in json.loads(last).get("窗口", []) if w.get("类型") == "搜索窗"))
last = report("get_window_result 500 rows, default fields, over REST", "/result", rest_body({"条数": 500}), 100)
print("  rows:", json.loads(last).get("取到"))
# The entry fields are read on the request thread after the UI job; reading
# them inside the job instead would hold the UI thread for the
# difference between these rows and the id-only one.
report("get_window_result 500 rows, id only, over REST", "/result", rest_body({"条数": 500, "字段": "id"}), 100)
report("get_window_result 500 rows, ten fields, over REST", "/result",
       rest_body({"条数": 500, "字段": "id,path,name,dir,size,mtime,ctime,atime,ext,attr"}), 100)
