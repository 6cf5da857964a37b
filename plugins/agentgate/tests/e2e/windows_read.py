"""The window inspection operations against tolvar.exe's own windows, over
REST (curl) and MCP: list_windows with and without detail, the main window's
state, result rows, selection and chain, and refusals for tokens that name no
window."""
import agclient
import json
import subprocess

from agclient import PORT, TOKEN, check, finish, request, curl_get, error_of, show, wait_until

URL = f"http://127.0.0.1:{PORT}"


get = curl_get


# The main window exists once the program runs; its result once the index is loaded.
r = wait_until(lambda: get("/result", {"条数": 5}),
               lambda st, r: st == 200,
               "the main window never had a result")
print("main window result:", show(r))
check(list(r)[:9] == ["结果数", "选中数", "elapsed", "取到", "偏移", "还有更多", "ID已失效跳过", "字段未开启", "字段不认识"] and
      list(r)[-3:] in (["分类", "表格", "items"], ["表格", "limit_clamped", "items"]) and "排序来源" in r and
      r["取到"] == len(r["items"]) <= 5 and all(list(i)[:2] == ["index", "name"] and "selected" in i for i in r["items"]),
      f"get_window_result of the main window: {show(r)}")
count = r["结果数"]
st, r = get("/result", {"偏移": count, "条数": 5})
check(st == 200 and r["items"] == [] and r["取到"] == 0 and r["还有更多"] is False, f"偏移 at 结果数: {show(r)}")
st, r = get("/result", {"偏移": 2**62})
check(st == 200 and r["items"] == [] and r["还有更多"] is False, f"偏移 2^62: {show(r)}")

# ---- list_windows
st, r = get("/windows", {"详细": "false"})
print("list_windows 详细 false:", show(r))
wins = (r or {}).get("窗口", [])
search_windows = [w for w in wins if w.get("类型") == "搜索窗"]
check(st == 200 and len(search_windows) >= 1 and
      all(list(w) == ["主窗", "令牌", "名称", "档案槽", "类型"] for w in search_windows) and
      search_windows[0]["主窗"] is True and r["说明"].startswith("令牌 0 = 主窗"), f"list_windows 详细 false: {show(r)}")
settings = [w for w in wins if w.get("类型") == "设置窗"]
check(settings == [{"名称": "设置窗", "打开": False, "类型": "设置窗"}], f"the settings window closed: {settings}")
market = [w for w in wins if w.get("类型") == "商城窗"]
check(len(market) == 1 and market[0]["打开"] is False and list(market[0]) == ["名称", "打开", "类型", "详情插件"],
      f"the market window closed: {market}")
main_token = search_windows[0]["令牌"] if search_windows else 0
st, r = get("/windows")
detailed = [w for w in (r or {}).get("窗口", []) if w.get("类型") == "搜索窗"]
check(st == 200 and detailed and "结果数" in detailed[0] and "窗口矩形" in detailed[0] and
      isinstance(detailed[0].get("查询链", {}).get("文本"), str), f"list_windows with detail: {show(r)}")

# ---- one window's state, selection and chain
st, r = get("/state")
print("get_window_state:", show(r))
check(st == 200 and r["令牌"] == main_token and r["说明"].startswith("屏幕现状") and
      set(r["选中集"]) == {"窗口名称", "选中数", "文件ID"} and "文本" in r["查询链"] and list(r) == sorted(r, key=str.encode),
      f"get_window_state: {show(r)}")
st, r2 = get("/state", {"窗口": main_token})
check(st == 200 and r2["名称"] == r["名称"], f"the main window by its token: {show(r2)}")
st, r = get("/selection")
check(st == 200 and r["选中数"] == 0 and r["文件ID"] == [] and r["条目"] == [], f"nothing selected: {show(r)}")
st, r = get("/selection", {"条数": 0})
check(st == 200 and r["limit_clamped"]["requested"] == 0 and r["limit_clamped"]["applied"] == 1,
      f"get_selection 条数 0: {show(r)}")
st, r = get("/chain")
check(st == 200 and isinstance(r["文本"], str) and r["说明"] == "把 文本 塞回 set_search 就原样长出这一串胶囊",
      f"get_chain: {show(r)}")

# ---- tokens that name no window reach the host, which refuses them
for token in (987654321987, -1, 0x7fffffff, 0x500000001):
    st, r = get("/state", {"窗口": token})
    check(st == 503 and error_of(r) == "window.state: 目标不存在 (窗口已关/名字没找到)", f"state of {token}: {st} {show(r)}")
    st, r = get("/result", {"窗口": token})
    check(st == 503 and error_of(r) == "这个窗口还没有结果对象 (或已关闭)", f"result of {token}: {st} {show(r)}")
    st, r = get("/chain", {"窗口": token})
    check(st == 503 and error_of(r).startswith("hosted.chain: "), f"chain of {token}: {st} {show(r)}")
st, r = get("/state")
check(st == 200, "the main window still answers")


# ---- MCP: list_windows' structured content with English keys
def mcp(msg, timeout=60):
    st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                           "Accept": "application/json, text/event-stream"},
                          json.dumps(msg, ensure_ascii=False).encode(), timeout=timeout)
    return st, (json.loads(body) if body else None)


st, r = mcp({"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {"name": "list_windows",
                                                                           "arguments": {"detail": False}}})
sc = (r or {}).get("result", {}).get("structuredContent", {})
check(st == 200 and not r["result"].get("isError") and sc.get("windows") and sc["windows"][0].get("is_main") is True
      and "token" in sc["windows"][0] and isinstance(sc.get("note"), str), f"MCP list_windows: {show(r)}")
st, r = mcp({"jsonrpc": "2.0", "id": 2, "method": "tools/call", "params": {"name": "get_window_state",
                                                                           "arguments": {"window": 987654321987}}})
check(st == 200 and r["result"].get("isError") is True and "目标不存在" in show(r), f"MCP get_window_state: {show(r)}")

# ---- the catalogue and the plug-in manager window
st, r = get("/catalog")
print("list_catalog:", show(r))
# (the installed program folder holds no skins under Wine: the host lists none)
check(st == 200 and isinstance(r["皮肤"], list) and len(r["语言"]) == 6 and all(set(l) == {"代码", "名称"} for l in r["语言"]),
      f"list_catalog: {show(r)}")


def post(path, args):
    p = subprocess.run(["curl", "-s", "-m", "60", "-o", "-", "-w", "\n%{http_code}", "-H", f"X-Token: {TOKEN}",
                        "-H", "X-Action: 1", "-H", "Content-Type: application/json", "--data-binary", "@-", URL + path],
                       input=json.dumps(args, ensure_ascii=False).encode(), capture_output=True)
    text, code = agclient.curl_output(p.stdout)
    return int(code or -1), (json.loads(text) if text else None)


st, r = post("/market-win", {"操作": "查"})
check(st == 200 and r["打开"] is False and r["说明"].startswith("打开并带 标识"), f"market_window 查 closed: {show(r)}")
st, r = post("/market-win", {"操作": "打开", "标识": "agentgate"})
check(st == 200 and r.get("ok") is True and r.get("直达详情") == "agentgate", f"market_window 打开 agentgate: {st} {show(r)}")
st, r = get("/windows", {"详细": "false"})
market = [w for w in r["窗口"] if w.get("类型") == "商城窗"]
check(market and market[0]["打开"] is True and market[0]["详情插件"] == "agentgate", f"the market window open: {market}")
st, r = post("/market-win", {"操作": "打开", "标识": "no-such-plugin"})
check(st == 503 and error_of(r) == "没有这个插件: no-such-plugin —— 先 list_plugins 现取, 别猜", f"an unknown plug-in: {show(r)}")
st, r = post("/market-win", {"操作": "Close"})
check(st == 400, f"Close: {show(r)}")
st, r = post("/market-win", {"操作": "关闭"})
st2, r2 = post("/market-win", {"操作": "查"})
check(st == 200 and r2["打开"] is False, f"market_window 关闭: {show(r)} {show(r2)}")

finish()
