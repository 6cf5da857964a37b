"""The result view operations against tolvar.exe's own windows, over REST
(curl, POST with X-Action) and MCP: a named window made with ensure, a
selection by path, a sort and a view level read back with get_window_result
and get_window_state, the preview switch, a move and a close."""
import json
import time

from agclient import PORT, TOKEN, check, finish, request, curl_post, error_of, show, wait_until

URL = f"http://127.0.0.1:{PORT}"


def call(path, args, write=True, timeout=60):
    return curl_post(path, args, write, timeout)


deadline = time.time() + 120
r = wait_until(lambda: call("/result", {"条数": 1}, write=False),
               lambda st, r: st == 200 and r["结果数"] > 0,
               "the main window never had results")
# Until W: is in the main window's list.
st, f = call("/file", {"路径": "W:\\notes\\alpha.txt", "字段": "path"}, write=False)
while st != 200 and time.time() < deadline:
    time.sleep(0.5)
    st, f = call("/file", {"路径": "W:\\notes\\alpha.txt", "字段": "path"}, write=False)
alpha = (f or {}).get("文件", {}).get("id")

# ---- a named window
st, r = call("/window", {"操作": "ensure", "名称": "AI 专用窗"})
print("ensure:", st, show(r))
token = (r or {}).get("令牌")
check(st == 200 and isinstance(token, int) and token != 0 and r["名称"] == "AI 专用窗", f"ensure: {st} {show(r)}")
st, r = call("/window", {"操作": "取窗", "名称": "AI 专用窗"})
check(st == 200 and r["令牌"] == token, f"ensure again gives the same window: {show(r)}")
st, r = call("/state", {"窗口": token}, write=False)
check(st == 200 and r["名称"] == "AI 专用窗" and r["令牌"] == token, f"the new window's state: {show(r)}")
st, r = call("/windows", {"详细": False}, write=False)
check(st == 200 and any(w.get("令牌") == token for w in r["窗口"]), f"list_windows has it: {show(r)}")

# ---- selection in the main window, by path
st, r = call("/select", {"路径": ["W:\\notes\\alpha.txt"]})
print("select_items:", st, show(r))
check(st == 200 and r.get("选中数") == 1 and r.get("文件ID") == [alpha], f"select_items by path: {st} {show(r)}")
st, r = call("/selection", {}, write=False)
check(st == 200 and r["选中数"] == 1 and r["条目"][0]["path"] == "W:\\notes\\alpha.txt", f"get_selection: {show(r)}")
st, r = call("/select", {"路径": ["W:\\no-such.txt"]})
check(st == 503 and error_of(r) == "window.select: 参数非法", f"a path not in the index: {st} {show(r)}")
st, r = call("/select", {"操作": "全选"})
check(st == 200 and r["选中数"] > 64 and len(r["文件ID"]) == 64, f"全选: 选中数 {r.get('选中数')} ids {len(r.get('文件ID', []))}")
st, r = call("/select", {"操作": "清空"})
check(st == 200 and r["选中数"] == 0, f"清空: {show(r)}")
st, r = call("/select", {"操作": "replace", "文件ID": [alpha]})
check(st == 400 and error_of(r) == "操作 只认 替换|追加|移除|清空|全选|区间|移动|展开", f"replace: {show(r)}")

# ---- sort and view level
st, r = call("/view", {"排序": "文件大小"})
check(st == 200 and r["排序"] == "文件大小" and r["方向"] == "", f"sort_view 文件大小: {st} {show(r)}")
st, r = call("/result", {"条数": 3, "字段": "size"}, write=False)
print("after the sort:", show(r))
check(st == 200 and r["排序列"] == "文件大小" and r["排序升序"] is False and r["排序来源"] == "列表列排序",
      f"the main window sorted by size, descending: {show(r)}")
st, r = call("/view", {"排序": "Size"})
check(st == 400 and error_of(r).startswith("排序列不存在: Size ("), f"sort_view Size: {show(r)}")
st, r = call("/view", {"视图": "details", "窗口": token})
st2, s = call("/state", {"窗口": token}, write=False)
check(st == 200 and s["视图"] == "details", f"the view level: {show(r)} {show(s)}")

# ---- preview, move, close
st, r = call("/preview", {"打开": "关", "窗口": token})
st2, s = call("/state", {"窗口": token}, write=False)
check(st == 200 and s["预览"] is False, f"preview closed: {show(r)} {s.get('预览')}")
st, r = call("/preview", {"打开": "no", "宽度": "420px", "窗口": token})
st2, s = call("/state", {"窗口": token}, write=False)
print("preview width read back:", s.get("预览宽度"))
check(st == 200 and s["预览"] is True and isinstance(s["预览宽度"], int), f"preview opened: {show(r)} {show(s)}")
st, r = call("/window", {"操作": "move", "窗口": token, "x": 100, "y": 80, "宽": 900, "高": 600})
st2, s = call("/state", {"窗口": token}, write=False)
print("moved:", show(r), s.get("窗口矩形"))
check(st == 200 and r["屏幕像素"] == {"x": 100, "y": 80, "w": 900, "h": 600} and s["窗口矩形"][:2] == [100, 80],
      f"window_command move: {show(r)} {s.get('窗口矩形')}")
st, r = call("/window", {"操作": "move", "窗口": token, "x": 120})
check(st == 200 and r["屏幕像素"] == {"x": 120, "y": -2147483647, "w": -1, "h": -1}, f"move with only x: {show(r)}")
st, r = call("/window", {"操作": "Show", "窗口": token})
check(st == 400, f"Show: {st} {show(r)}")
st, r = call("/window", {"操作": "create", "名称": "没有这个档案"})
check(st == 503 and error_of(r).startswith("建窗: create 的 名称 只认已存在的档案名"), f"create of no profile: {st} {show(r)}")
st, r = call("/window", {"操作": "关闭", "窗口": token})
check(st == 200 and r["窗口操作"] == "dismiss", f"关闭: {show(r)}")
st, r = call("/state", {"窗口": token}, write=False)
check(st == 503 and error_of(r) == "window.state: 目标不存在 (窗口已关/名字没找到)", f"the closed window: {st} {show(r)}")
st, r = call("/result", {"窗口": token}, write=False)
check(st == 503 and error_of(r) == "这个窗口还没有结果对象 (或已关闭)", f"the closed window's result: {show(r)}")


# ---- MCP
def mcp(msg, timeout=60):
    st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                           "Accept": "application/json, text/event-stream"},
                          json.dumps(msg, ensure_ascii=False).encode(), timeout=timeout)
    return st, (json.loads(body) if body else None)


st, r = mcp({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
             "params": {"name": "select_items", "arguments": {"paths": ["W:\\notes\\beta.md"]}}})
check(st == 200 and not r["result"].get("isError") and "beta.md" in json.dumps(r, ensure_ascii=False),
      f"MCP select_items: {show(r)}")
st, r = call("/state", {}, write=False)
check(st == 200, "the main window still answers")

finish()
