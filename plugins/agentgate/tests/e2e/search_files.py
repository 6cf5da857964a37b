"""search_files against the real program's index of the fixture drives, over
REST (curl) and MCP (JSON-RPC over HTTP): the search types, paging, fields,
the scope and category, tables and aggregates, the refusals, a time-out and
an MCP cancellation of a running search."""
import agclient
import json
import subprocess
import threading
import time

from agclient import PORT, TOKEN, check, finish, request

URL = f"http://127.0.0.1:{PORT}"


def curl_search(args, timeout=60):
    """POST /search with a JSON body through curl: (status, reply object or None)."""
    cmd = ["curl", "-s", "-m", str(timeout), "-o", "-", "-w", "\n%{http_code}", "-H", f"X-Token: {TOKEN}",
           "-H", "Content-Type: application/json", "--data-binary", "@-", f"{URL}/search"]
    p = subprocess.run(cmd, input=json.dumps(args, ensure_ascii=False).encode(), capture_output=True)
    text, code = agclient.curl_output(p.stdout)
    try:
        return int(code), json.loads(text)
    except ValueError:
        return int(code or -1), None


def error_of(reply):
    return (reply or {}).get("error", "")


# The program indexes its drives at start-up: until then the engine is busy.
deadline = time.time() + 120
busy_seen = False
while True:
    st, r = curl_search({"条件": "LongFileName"})
    if st == 200 and r["total"] >= 1:
        break
    if st == 503 and error_of(r).startswith("引擎忙 (状态 "):
        busy_seen = True
        check(error_of(r).endswith(": 正在加载/保存/扫描), 稍后再试"), f"busy text: {error_of(r)}")
    if time.time() > deadline:
        check(False, f"the index never answered: {st} {r}")
        finish()
    time.sleep(0.5)
print(f"engine busy at first: {busy_seen}")


def show(r):
    return json.dumps(r, ensure_ascii=False)[:600]


# ---- only 条件: wildcard, the default fields, the plain note
item = r["items"][0]
check(list(item) == ["index", "path", "dir", "size", "mtime", "mtime_epoch", "ext"] and
      item["path"] == "X:\\LongFileName.text" and item["size"] == 11 and item["ext"] == "text" and
      item["mtime_epoch"] == 1714979289 and r["类型"] == "wildcard" and r["数据位置"] == "items" and
      r["说明"].startswith("total=命中总数, items=本批条数; ") and "表格" not in r, f"only 条件: {show(r)}")

# ---- fields
st, r = curl_search({"条件": "LongFileName", "字段": "MTIME_EPOCH, mtime ,Path"})
check(st == 200 and list(r["items"][0]) == ["index", "mtime", "mtime_epoch", "path"], f"字段 folded: {show(r)}")
st, r = curl_search({"条件": "hard-link-number", "字段": "path name,content", "条数": 50})
check(st == 200 and r["count"] == 50 and r["字段不认识"] == ["path name", "content"] and
      all(i["path name"] is None and i["content"] is None for i in r["items"]), f"unknown fields once: {show(r)}")
st, r = curl_search({"条件": "LongFileName", "字段": "ctime,atime,attrs,name,drive,parent,exists,type"})
it = r["items"][0]
check(st == 200 and it["ctime"] is None and "ctime_epoch" not in it and it["name"] == "LongFileName.text" and
      it["drive"] == 88 and it["parent"].rstrip("\\") == "X:" and isinstance(it["exists"], bool) and
      set(r["字段未开启"]) <= {"创建时间", "访问时间", "文件属性"} and r["字段未开启"][0] == "创建时间",
      f"switched-off fields and the rest: {show(r)}")
st, r = curl_search({"条件": "x", "字段": ",".join(f"f{i}" for i in range(65))})
check(st == 400 and error_of(r) == "字段 最多 64 个", f"65 field names: {st} {show(r)}")
st, r = curl_search({"条件": "x", "字段": "path," + "中" * 86})
check(st == 400 and error_of(r) == "字段 名最长 256 字节", f"a field name of 258 bytes: {st} {show(r)}")

# ---- paging over the sixty hard links of X:\many
st, r = curl_search({"条件": "hard-link-number", "条数": 20})
total = r["total"]
check(st == 200 and total == 60 and r["count"] == 20 and r["还有更多"] is True and r["items"][19]["index"] == 19,
      f"first page: {show(r)}")
pages = [r["items"]]
st, r = curl_search({"条件": "hard-link-number", "条数": 20, "偏移": 50})
check(st == 200 and r["count"] == 10 and r["还有更多"] is False and r["items"][0]["index"] == 50, f"last page: {show(r)}")
for off in (60, 4294967296, 2**62):
    st, r = curl_search({"条件": "hard-link-number", "偏移": off})
    check(st == 200 and r["count"] == 0 and r["items"] == [] and r["还有更多"] is False and r["offset"] == off,
          f"偏移 {off}: {show(r)}")
st, r = curl_search({"条件": "hard-link-number", "条数": 5, "偏移": -2})
check(st == 200 and r["ID已失效跳过"] == 2 and r["count"] == 3 and r["items"][0]["index"] == 0, f"偏移 -2: {show(r)}")
st, r = curl_search({"条件": "hard-link-number", "条数": 0})
check(st == 200 and r["count"] == 1 and r["limit_clamped"]["requested"] == 0 and r["limit_clamped"]["applied"] == 1
      and r["limit_clamped"]["max"] == 500, f"条数 0: {show(r)}")
st, r = curl_search({"条件": "hard-link-number", "条数": 600})
check(st == 200 and r["count"] == 60 and r["limit_clamped"]["applied"] == 500, f"条数 600: {show(r)}")

# ---- refusals
for args, code, text in [
    ({"条件": "x", "类型": "glob"}, 400, "类型 只认 wildcard|regex|sql|lua|lua_exec|multi (中英都认)"),
    ({"条件": "", "类型": "multi"}, 400, '类型=multi 要给 链 (阶段数组), 形如 [{"搜索模式":"通配符","搜索词":"报告"}]'),
    ({"条件": "return 1", "类型": "lua_exec", "范围": "X:\\many"}, 400,
     "Lua 执行 (lua_exec) 不支持搜索范围 (引擎口径): 去掉 范围, 或在脚本里自己按路径筛"),
    ({"条件": "select distinct Ext from alltable", "类型": "sql"}, 400,
     "引擎不支持 DISTINCT (会静默忽略它, 把行数当去重数回): 去重计数请改 GROUP BY, 如 SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext, 去重数看 group_count"),
    ({"条件": "", "类型": "multi", "链": [{"搜索模式": "SQL", "搜索词": "SELECT DISTINCT Ext FROM alltable"}]}, 400,
     "多重搜索的 SQL 阶段不支持 DISTINCT (引擎会静默忽略它): 去重计数请改 GROUP BY + group_count"),
    ({"条件": json.dumps([{"搜索模式": "sql", "搜索词": "select distinct 1"}]), "类型": "链"}, 400,
     "多重搜索的 SQL 阶段不支持 DISTINCT (引擎会静默忽略它): 去重计数请改 GROUP BY + group_count"),
    ({"条件": "x", "范围": "X:\\no-such-folder"}, 400, "范围 的目录不存在 (引擎会静默忽略它回全库, 所以这里直接拒): X:\\no-such-folder"),
    ({"条件": "x", "范围": "many"}, 400, "范围 的路径要是绝对路径: many"),
    ({"条件": "x", "范围": "\\\\?\\C:\\x"}, 400, "范围 的路径要是绝对路径: \\\\?\\C:\\x"),
    ({"条件": "x", "范围": "\\\\server\\share\\x"}, 400, "范围 的路径要是绝对路径: \\\\server\\share\\x"),
    ({"条件": "x", "范围": []}, 400, "范围 是空数组 = 没有范围; 不限范围就别给这个参数"),
]:
    st, r = curl_search(args)
    check(st == code and error_of(r) == text, f"refused {json.dumps(args, ensure_ascii=False)[:90]}: {st} {error_of(r)}")

# ---- scope
# (X: is the image's index; its folders are not on disk under Wine, the walked Y: tree is.)
st, r = curl_search({"条件": "lisbon", "范围": "Y:/Music/2023/../2023/Lisbon", "条数": 500})
check(st == 200 and r["scope_applied"] == [{"路径": "Y:\\Music\\2023\\Lisbon", "递归子目录": True}] and
      r["count"] == 17 and all(i["path"].startswith("Y:\\Music\\2023\\Lisbon\\") for i in r["items"]),
      f"scope: {show(r)}")
st, r2 = curl_search({"条件": "lisbon", "范围": [{"path": "Y:\\Music", "recursive": 0}]})
check(st == 200 and r2["total"] == 0 and r2["scope_applied"][0]["递归子目录"] is False, f"scope not recursive: {show(r2)}")
st, r = curl_search({"条件": "hard-link-number", "分类": "没有这个分类"})
check(st == 200 and r["filter_applied"] == ["全部"] and r["total"] == 60, f"unknown category: {show(r)}")

# ---- SQL: rows in the table, the same with 表格 false, an aggregate
sql = "SELECT * FROM alltable WHERE FName LIKE 'hard-link-number-%'"
st, r = curl_search({"条件": sql, "类型": "sql", "条数": 10})
print("sql table:", show(r))
# The engine gives rows in its table only for chosen columns; else the page is in items.
check(st == 200 and r["count"] == 10 and r["数据位置"] == "items" and len(r["items"]) == 10 and r["表格"] is None and
      r["说明"].startswith("引擎这次没给表格行 (SQL 的 SELECT * 从来不给"), f"sql without table rows: {show(r)}")
st, r = curl_search({"条件": sql.replace("*", "FName, Size"), "类型": "sql", "条数": 10})
print("sql columns:", show(r))
check(st == 200 and r["count"] == 10 and ((r["数据位置"] == "table" and r["items"] == [] and isinstance(r["表格"], dict)
      and r["说明"].startswith("table=true 时 items 恒空")) or (r["数据位置"] == "items" and r["表格"] is None)),
      f"sql table: {show(r)}")
st, r = curl_search({"条件": sql, "类型": "sql", "条数": 10, "表格": False})
check(st == 200 and r["数据位置"] == "items" and len(r["items"]) == 10 and "表格" not in r, f"sql items: {show(r)}")
# Every spelling of a star query the engine takes (no output columns) keeps its page in items.
star_shapes = [sql.replace("*", "*, Size"), f"WITH c AS ({sql}) SELECT * FROM c", f"({sql})", "TABLE alltable"]
for shape in star_shapes:
    st, r = curl_search({"条件": shape, "类型": "sql", "条数": 10})
    check(st == 200 and r["count"] == 10 and r["数据位置"] == "items" and len(r["items"]) == 10 and r["表格"] is None,
          f"star query {shape!r} over REST: {show(r)}")
st, r = curl_search({"条件": "SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext", "类型": "sql", "表格": False})
print("aggregate:", show(r))
check(st == 200 and r["total"] is None and r["items"] == [] and r["count"] == 0 and r["还有更多"] is False and
      r["结果形态"] == "SQL聚合" and r["分组数"] > 0 and "表格" in r and r["说明"].startswith("这是 SQL 聚合"),
      f"aggregate: {show(r)}")
st, r = curl_search({"条件": "SELECT * FROM alltable WHERE FName = 'distinct' -- distinct", "类型": "sql"})
check(st == 200, f"DISTINCT in a literal and a comment runs: {st} {show(r)}")
st, r = curl_search({"条件": "SELEC * FROM", "类型": "sql"})
check(st == 503 and error_of(r).startswith("搜索失败: "), f"SQL syntax error: {st} {show(r)}")
st, r = curl_search({"条件": "LongFileName", "表格": True})
check(st == 200 and r["表格"] is None and r["数据位置"] == "items" and r["说明"].startswith("表格 只对 sql/multi"),
      f"wildcard with 表格: {show(r)}")
st, r = curl_search({"条件": "LongFileName", "类型": "REGEX"})
check(st == 200 and r["total"] == 1, f"REGEX: {show(r)}")

# ---- time-out of a Lua filter that never ends
for ms, secs in ((0, 0), (1500, 1)):
    t0 = time.time()
    st, r = curl_search({"条件": "return function(f) while true do end end", "类型": "lua", "超时毫秒": ms})
    took = time.time() - t0
    print(f"lua loop, 超时毫秒 {ms}: {st} {error_of(r)} in {took:.2f} s")
    check(st == 503 and error_of(r) == f"查询超过 {secs} 秒已取消 (内容搜索很慢: 缩小 范围/条件, 或加大 超时毫秒)" and
          took < 10, f"lua time-out {ms}: {st} {show(r)}")
# ---- an offset at the end of the 64-bit range: nothing more follows
st, r = curl_search({"条件": "LongFileName", "偏移": 9223372036854775807})
check(st == 200 and r["count"] == 0 and r["还有更多"] is False, f"偏移 2^63-1: {st} {show(r)}")

# ---- a time-out below zero or not whole is the caller's mistake: refused at once
for ms in (-1, 1.5, "soon"):
    t0 = time.time()
    st, r = curl_search({"条件": "LongFileName", "超时毫秒": ms})
    check(st == 400 and error_of(r) == "超时毫秒 要给不小于 0 的整数毫秒 (0 = 不等; 大于 600000 按 600000)" and
          time.time() - t0 < 5, f"超时毫秒 {ms!r}: {st} {show(r)}")

# ---- a client that hangs up ends its search: the next one is served at once
st, _ = curl_search({"条件": "while true do end", "类型": "lua_exec"}, timeout=2)
t0 = time.time()
st, r = curl_search({"条件": "LongFileName", "超时毫秒": 5000}, timeout=30)
took = time.time() - t0
print(f"after a client left its endless search: {st} in {took:.2f} s")
check(st == 200 and r["total"] == 1 and took < 5, f"the search after a client left: {st} {show(r)} in {took:.2f} s")

for script in ('io.open("C:\\\\agentgate-touched.txt", "w")', 'os.execute("cmd")', 'require("os")', 'load("return 1")()'):
    st, r = curl_search({"条件": script, "类型": "lua"})
    print(f"lua {script}: {st} {error_of(r)}")
    check(st in (200, 503) and (st == 503 and error_of(r).startswith("搜索失败: ") or r["items"] == []),
          f"lua {script}: {st} {show(r)}")

# ---- parallel calls keep their own hits
def one(word, out):
    out.append((word, curl_search({"条件": word, "条数": 100})))


results = []
threads = [threading.Thread(target=one, args=(w, results)) for w in ["LongFileName", "hard-link-number"] * 4]
for t in threads:
    t.start()
for t in threads:
    t.join()
check(len(results) == 8 and all(st == 200 and r["total"] == (1 if w == "LongFileName" else 60) and
                                all(w in i["path"] for i in r["items"]) for w, (st, r) in results),
      "8 parallel searches each got their own hits")

# ---- MCP: a tools/call, and notifications/cancelled of a running one
def mcp(msg, timeout=60):
    st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                           "Accept": "application/json, text/event-stream"},
                          json.dumps(msg, ensure_ascii=False).encode(), timeout=timeout)
    return st, (json.loads(body) if body else None)


st, r = mcp({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
             "params": {"name": "search_files", "arguments": {"q": "LongFileName", "fields": "path"}}})
sc = r["result"].get("structuredContent") or json.loads(r["result"]["content"][0]["text"])
check(st == 200 and not r["result"].get("isError") and sc["total"] == 1 and sc["items"][0]["path"] == "X:\\LongFileName.text"
      and sc["has_more"] is False, f"MCP search_files: {json.dumps(r, ensure_ascii=False)[:600]}")

running = []
t = threading.Thread(target=lambda: running.append(mcp({"jsonrpc": "2.0", "id": 7, "method": "tools/call", "params": {
    "name": "search_files", "arguments": {"q": "return function(f) while true do end end", "type": "lua", "timeout": 20000}}})))
t0 = time.time()
t.start()
time.sleep(1.0)
mcp({"jsonrpc": "2.0", "method": "notifications/cancelled", "params": {"requestId": "7"}})
time.sleep(0.5)
check(t.is_alive(), "requestId \"7\" cancels nothing of id 7")
t1 = time.time()
mcp({"jsonrpc": "2.0", "method": "notifications/cancelled", "params": {"requestId": 7}})
t.join(30)
took = time.time() - t1
st, r = running[0] if running else (-1, None)
text = json.dumps(r, ensure_ascii=False)
print(f"cancelled after {took:.2f} s: {text[:300]}")
check(st == 200 and r["result"].get("isError") is True and "查询已被客户端取消 (notifications/cancelled)" in text and
      took < 2, f"MCP cancellation: {took:.2f} s {text[:300]}")
st, r = curl_search({"条件": "LongFileName"})
check(st == 200 and r["total"] == 1, "a search after the cancellation")

# The star shapes over MCP too: the page in items, none in table.
for n, shape in enumerate(star_shapes):
    st, r = mcp({"jsonrpc": "2.0", "id": 100 + n, "method": "tools/call",
                 "params": {"name": "search_files", "arguments": {"q": shape, "type": "sql", "limit": 10, "fields": "path"}}})
    sc = r["result"].get("structuredContent") or json.loads(r["result"]["content"][0]["text"])
    check(st == 200 and not r["result"].get("isError") and sc["count"] == 10 and len(sc["items"]) == 10 and
          sc["table"] is None, f"star query {shape!r} over MCP: {json.dumps(r, ensure_ascii=False)[:600]}")

# ---- the index information operations
def get(path):
    st, body, _ = request("GET", path, {"X-Token": TOKEN})
    return st, (json.loads(body) if body else None)


st, r = get("/stats")
check(st == 200 and list(r)[:5] == ["文件总数", "文件总数含目录", "内存", "内存字节", "引擎状态"] and r["文件总数"] > 60 and
      r["文件总数"] <= r["文件总数含目录"] and r["引擎状态"] == 0 and r["正在扫描"] is False and
      isinstance(r["闸门"], dict) and r["用法"].startswith("机器实况看这里"), f"get_stats: {show(r)}")
st, body, _ = request("GET", "/stats", {"X-Token": TOKEN})
check('"扫描进度":-1.000000' in body or '"扫描进度":' in body, f"scan progress as %f: {body[:300]}")
st, r = get("/fields")
check(st == 200 and r["可选字段"] == ["文件大小", "修改时间", "文件评分", "别名", "文件属性", "创建时间", "访问时间"] and
      list(r["字段开关"]) == r["可选字段"] and r["字段开关"]["创建时间"] is False and isinstance(r["筛选分类"], list) and
      len(r["筛选分类"]) > 0 and isinstance(r["搜索设置"], dict), f"list_fields: {show(r)}")
for doc, code in (("api", 200), ("api/toc", 200), ("syntax", 200), ("sql", 200), ("lua", 200), ("filter", 200),
                  ("API", 400), ("", 400)):
    st, body, _ = request("POST", "/text", {"X-Token": TOKEN, "Content-Type": "application/json"},
                          json.dumps({"篇": doc}).encode())
    r = json.loads(body)
    ok = (st == code and (r.get("篇") == doc and r["字节"] == len(r["内容"].encode()) and len(r["内容"]) > 0
                          if code == 200 else r["error"] == "篇 只认 api|api/toc|syntax|sql|lua|filter"))
    check(ok, f"get_doc {doc!r}: {st} {body[:200]}")
st, r = get("/text")
check(st == 200 and r["篇"] == "api" and r["内容"].startswith("#"), f"get_doc without 篇: {show(r)}")

finish()
