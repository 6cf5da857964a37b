"""The program's own window while agents search in a loop: four clients run
search_files back to back over REST (keep-alive, http.client) while the
window is given one search after another through set_search. Each time the
window's own search finishes (its words and result count follow) and a
capture of it, a job on the program's UI thread, shows a new frame; every
agent search meanwhile answers 200."""
import base64
import http.client
import json
import threading
import time

from agclient import PORT, TOKEN, check, curl_get, curl_post, finish, show, wait_until

WORDS = ["alpha.txt", "报告", "beta.md", "*.txt"]

wait_until(lambda: curl_post("/search", {"条件": "alpha.txt"}), lambda st, r: st == 200 and r["total"] == 1,
           "the index never answered")
expected = {}
for w in WORDS:
    st, r = curl_post("/search", {"条件": w, "条数": 1})
    check(st == 200, f"search_files {w}: {st} {show(r)}")
    expected[w] = r["total"]
print("totals:", expected)

st, r = curl_post("/window", {"操作": "ensure", "名称": "AI 专用窗"}, write=True)
token = (r or {}).get("令牌")
check(st == 200 and isinstance(token, int), f"ensure: {show(r)}")

stop = threading.Event()
agents = []


def agent(n):
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=120)
    body = json.dumps({"条件": "*", "条数": 200, "字段": "path,size,mtime"}, ensure_ascii=False).encode()
    record = {"n": n, "done": 0, "bad": [], "slowest": 0.0}
    agents.append(record)
    while not stop.is_set():
        t0 = time.time()
        try:
            c.request("POST", "/search", body=body, headers={"X-Token": TOKEN, "Content-Type": "application/json"})
            resp = c.getresponse()
            resp.read()
            if resp.status != 200:
                record["bad"].append(resp.status)
        except (OSError, http.client.HTTPException) as e:
            record["bad"].append(repr(e))
            c.close()
            c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=120)
        record["done"] += 1
        record["slowest"] = max(record["slowest"], time.time() - t0)
    c.close()


threads = [threading.Thread(target=agent, args=(i,)) for i in range(4)]
for t in threads:
    t.start()
time.sleep(1)

previous = None
for w in WORDS * 2:
    t0 = time.time()
    st, r = curl_post("/query", {"窗口": token, "文字": w}, write=True)
    check(st == 200 and r.get("已执行") is True, f"set_search {w}: {st} {show(r)}")
    s = {}
    while time.time() - t0 < 30:
        st, s = curl_post("/state", {"窗口": token})
        if st == 200 and s.get("搜索词") == w and s.get("结果数") == expected[w]:
            break
        time.sleep(0.2)
    took = time.time() - t0
    check(s.get("搜索词") == w and s.get("结果数") == expected[w],
          f"the window's own search of {w} finishes while agents search ({expected[w]}): {show(s)}")
    st, r = curl_get("/shot", {"窗口": token})
    png = base64.b64decode(((r or {}).get("shot") or {}).get("base64", ""))
    print(f"{w}: the window followed in {took:.2f} s; frame {len(png)} bytes; "
          f"agents so far {[a['done'] for a in agents]}", flush=True)
    check(st == 200 and png[:8] == b"\x89PNG\r\n\x1a\n", f"the window is captured while agents search: {st}")
    check(png != previous, f"the frame after {w} is a new one")
    previous = png

stop.set()
for t in threads:
    t.join()
for a in agents:
    print(f"agent {a['n']}: {a['done']} searches, slowest {a['slowest']:.2f} s, failures {a['bad'][:5]}")
    check(a["done"] > 0 and not a["bad"], f"agent {a['n']}: every search answered 200")

curl_post("/window", {"操作": "关闭", "窗口": token}, write=True)
finish()
