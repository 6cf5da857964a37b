"""search_files against the content drive W: and hostile queries, over REST
(curl): content search honours the read limit and the black list, snippets,
and the engine's bounds on Lua, regular expressions, SQL and scopes hold end
to end with the program still answering after each."""
import agclient
import json
import os
import subprocess
import time

from agclient import PID, PORT, TOKEN, check, finish

URL = f"http://127.0.0.1:{PORT}"
NOTES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "content", "notes")
# The line (from 1) of the first "zephyrword" in each content hit.
LINE_OF = {name: next(n for n, line in enumerate(open(os.path.join(NOTES, name), encoding="utf-8"), 1)
                      if "zephyrword" in line) for name in ("alpha.txt", "beta.md")}


def search(args, timeout=120):
    """POST /search with a JSON body through curl: (status, reply object or None, seconds)."""
    cmd = ["curl", "-s", "-m", str(timeout), "-o", "-", "-w", "\n%{http_code}", "-H", f"X-Token: {TOKEN}",
           "-H", "Content-Type: application/json", "--data-binary", "@-", f"{URL}/search"]
    t0 = time.time()
    p = subprocess.run(cmd, input=json.dumps(args, ensure_ascii=False).encode(), capture_output=True)
    took = time.time() - t0
    text, code = agclient.curl_output(p.stdout)
    try:
        return int(code), json.loads(text), took
    except ValueError:
        return int(code or -1), None, took


def error_of(reply):
    return (reply or {}).get("error", "")


def show(r):
    return json.dumps(r, ensure_ascii=False)[:500]


def still_answers(what):
    st, r, _ = search({"条件": "alpha.txt"})
    check(st == 200 and r["total"] == 1, f"a search after {what}: {st} {show(r)[:300]}")


def peak_kib():
    try:
        with open(f"/proc/{PID}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


deadline = time.time() + 120
while True:
    st, r, _ = search({"条件": "alpha.txt"})
    if st == 200 and r["total"] == 1:
        break
    if time.time() > deadline:
        check(False, f"W: was never indexed: {st} {show(r)}")
        finish()
    time.sleep(0.5)

# ---- content search: the file over the read limit and the black-listed one hold the word too
content_sql = "SELECT * FROM alltable WHERE FileContent ~ 'zephyrword'"
st, r, took = search({"条件": content_sql, "类型": "sql", "字段": "path", "范围": "W:\\", "表格": False,
                      "超时毫秒": 60000})
paths = sorted(i["path"] for i in (r or {}).get("items", []))
print(f"content search in {took:.2f} s: {paths}")
check(st == 200 and paths == ["W:\\notes\\alpha.txt", "W:\\notes\\beta.md"],
      f"FileContent ~ finds neither the file over the limit nor the black-listed one: {st} {show(r)}")
st, r, _ = search({"条件": content_sql, "类型": "sql", "字段": "path", "表格": False, "超时毫秒": 60000})
paths = sorted(i["path"] for i in (r or {}).get("items", []))
check(st == 200 and "W:\\big\\large.txt" not in paths and "W:\\private\\keys.secret" not in paths and
      "W:\\notes\\alpha.txt" in paths, f"the same over every drive: {show(r)}")

# Snippets come with the engine's snippet events: every content hit carries one,
# cut around the word, with the line it is on (alpha.txt: line 2, beta.md: line 3).
st, r, _ = search({"条件": content_sql, "类型": "sql", "字段": "path", "范围": "W:\\", "表格": False, "片段": True,
                   "超时毫秒": 60000})
items = (r or {}).get("items", [])
print("snippets:", [(i.get("path"), i.get("snippet_line"), i.get("snippet")) for i in items])
check(st == 200 and len(items) == 2 and
      all(i.get("snippet_hit") == "zephyrword" and "zephyrword" in i.get("snippet", "") for i in items),
      f"片段 true: every item has its snippet and hit: {show(r)}")
lines = {i.get("path"): i.get("snippet_line") for i in items}
check(lines == {"W:\\notes\\alpha.txt": LINE_OF["alpha.txt"], "W:\\notes\\beta.md": LINE_OF["beta.md"]},
      f"snippet_line is the word's line: {lines}")
st, r, _ = search({"条件": content_sql, "类型": "sql", "字段": "path", "范围": "W:\\", "表格": False,
                   "超时毫秒": 60000})
check(st == 200 and not any("snippet" in i for i in (r or {}).get("items", [])),
      f"片段 absent: no snippet members: {show(r)}")

# ---- Lua: over-long scripts and one whose table grows without end
st, r, _ = search({"条件": "return function(f) return true end --" + "x" * 70000, "类型": "lua"})
print("70 KB script:", st, error_of(r))
check(st == 503 and error_of(r).startswith("搜索失败: ") and "Lua脚本过长(上限 64KB)" in error_of(r),
      f"70 KB Lua: {st} {error_of(r)[:200]}")
marker = os.path.join(os.environ.get("WINEPREFIX", ""), "drive_c", "agentgate-touched.txt")
for script in ('return function(f) io.open("C:\\\\agentgate-touched.txt", "w") return true end',
               'return function(f) os.execute("cmd /c echo > C:\\\\agentgate-touched.txt") return true end',
               'return function(f) return require("io") ~= nil end'):
    st, r, _ = search({"条件": script, "类型": "lua", "范围": "W:\\notes"})
    print(f"lua {script[:60]}: {st} {error_of(r)[:200] or r['total']}")
    check(st in (200, 503) and (st == 200 or error_of(r).startswith("搜索失败: ")), f"lua {script[:50]}: {st}")
check(not os.path.exists(marker), "no Lua script touched C:\\agentgate-touched.txt")

# ---- endless loops at the script's top level end at the time-out, and the next search runs
for kind in ("lua", "lua_exec"):
    st, r, took = search({"条件": "while true do end", "类型": kind, "超时毫秒": 1500}, timeout=60)
    print(f"top-level endless loop ({kind}): {st} {error_of(r)[:120]} in {took:.2f} s")
    check(st == 503 and error_of(r) == "查询超过 1 秒已取消 (内容搜索很慢: 缩小 范围/条件, 或加大 超时毫秒)" and took < 10,
          f"top-level endless loop ({kind}): {st} {error_of(r)[:120]} in {took:.2f} s")
    t0 = time.time()
    still_answers(f"a top-level endless loop ({kind})")
    print(f"the next search answered in {time.time() - t0:.2f} s")

# ---- regular expressions that backtrack badly, over every name
for pattern in ("(a+)+$", "(.*)*x"):
    st, r, took = search({"条件": pattern, "类型": "regex", "超时毫秒": 60000})
    print(f"regex {pattern}: {st} in {took:.2f} s, total {(r or {}).get('total')} {error_of(r)[:120]}")
    check(st in (200, 503) and took < 60, f"regex {pattern} finishes: {st} {took:.1f} s")
still_answers("the regular expressions")

# ---- SQL: near the body limit, deep nesting, a syntax error
huge = "SELECT * FROM alltable WHERE FName = '" + "a" * (8 * 1024 * 1024 - 4096) + "'"
st, r, took = search({"条件": huge, "类型": "sql"})
print(f"8 MiB SQL: {st} in {took:.2f} s: {error_of(r)[:200] or (r or {}).get('total')}")
check(st in (200, 503) and (st == 200 and r["total"] == 0 or error_of(r).startswith("搜索失败: ")),
      f"8 MiB SQL: {st} {error_of(r)[:200]}")
nested = "SELECT * FROM alltable WHERE " + "(" * 10000 + "1=1" + ")" * 10000
st, r, _ = search({"条件": nested, "类型": "sql"})
print("10000 parentheses:", st, error_of(r)[:200])
check(st == 503 and error_of(r).startswith("搜索失败: "), f"10000 nested parentheses: {st} {error_of(r)[:200]}")
still_answers("the hostile SQL")

# ---- scopes
for scope, text in [("NUL", "范围 的路径要是绝对路径: NUL"),
                    ("C:\\" + "a" * 40000, None),
                    ("\\\\?\\C:\\x", "范围 的路径要是绝对路径: \\\\?\\C:\\x"),
                    ("\\\\127.0.0.1\\share\\x", "范围 的路径要是绝对路径: \\\\127.0.0.1\\share\\x")]:
    st, r, took = search({"条件": "alpha", "范围": scope})
    check(st == 400 and (text is None or error_of(r) == text) and took < 5,
          f"scope {scope[:30]} refused: {st} {error_of(r)[:120]} in {took:.2f} s")
st, r, _ = search({"条件": "alpha.txt", "范围": "W:\\notes\\..\\..\\.."})
check(st == 200 and r["scope_applied"] == [{"路径": "W:\\", "递归子目录": True}] and r["total"] == 1,
      f"W:\\notes\\..\\..\\.. is W:\\: {show(r)}")

# ---- last: a Lua filter whose table grows without end stops at the time-out
# (or the engine's memory bound), and the next search runs.
before = peak_kib()
st, r, took = search({"条件": "return function(f) local t = {} while true do t[#t + 1] = {#t} end end",
                      "类型": "lua", "超时毫秒": 1500})
print(f"growing table: {st} {error_of(r)[:300]} in {took:.1f} s")
check(st == 503 and (error_of(r).startswith("搜索失败: ") or error_of(r).startswith("查询超过 1 秒已取消")),
      f"a table that grows without end: {st} {error_of(r)[:200]}")
t0 = time.time()
while True:
    st, r, _ = search({"条件": "alpha.txt", "超时毫秒": 5000})
    if st == 200 or time.time() - t0 > 60:
        break
print(f"the next search answered after {time.time() - t0:.1f} s; peak memory {before} -> {peak_kib()} KiB")
check(st == 200 and r["total"] == 1, "a search after the growing table")

finish()
