"""The plug-in operations against tolvar.exe with the echo test plug-in
(plugins\\echo with configuration items, plugins\\echo-bare without):
plugin_message's replies, list_plugins and plugin_enable, the configuration
operations with this plug-in's gates out of an agent's reach, a UI job that
times out while a plug-in holds the UI thread, and disabling agentgate
itself (last: the server stops)."""
import json
import os
import pathlib
import threading
import time

from agclient import (TOKEN, check, curl_get, curl_post, deskprobe, error_of, finish, ping_ok, request, show,
                      wait_until)

CASE = pathlib.Path(os.environ["AG_CASE_DIR"])
ECHO_LOG = CASE / "plugins" / "echo" / "messages.log"


def log_lines(path):
    try:
        return path.read_text(encoding="utf-8").splitlines()
    except OSError:
        return []


def mcp(msg, timeout=60):
    st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                           "Accept": "application/json, text/event-stream"},
                          json.dumps(msg, ensure_ascii=False).encode(), timeout=timeout)
    return st, (json.loads(body) if body else None)


def plugins():
    st, r = curl_get("/plugins")
    return {p["标识"]: p for p in (r or {}).get("插件", [])} if st == 200 else {}


wait_until(lambda: curl_get("/state"), lambda st, r: st == 200, "the program never answered")

# ---- list_plugins
st, r = curl_get("/plugins")
print("list_plugins:", st, show(r))
listed = plugins()
check(st == 200 and r["说明"] == "启用/已加载 两列都真才收 msg.send" and
      all(listed.get(i, {}).get("启用") is True and listed[i].get("已加载") is True for i in ("agentgate", "echo", "echo-bare")),
      f"list_plugins lists agentgate and both echo folders enabled and loaded: {show(r)}")
check(listed.get("echo", {}).get("名称") == "回声", f"the echo plug-in's name: {show(listed.get('echo'))}")
st, r = curl_get("/plugins", {"标识": "echo"})
check(st == 400, f"list_plugins with an argument: {st} {show(r)}")

# ---- plugin_message against a real receiver
replies = [  # payload, 回复, the payload's size as the echo logged it
    ({}, {}, 2),
    ({"a": [1, "二"]}, {"a": [1, "二"]}, None),
    ({"回": "hello"}, "hello", None),
    ({"回": "无"}, None, None),
]
for payload, expected, size in replies:
    st, r = curl_post("/plugin-msg", {"目标": "echo", "载荷": payload}, write=True)
    check(st == 200 and r.get("ok") is True and "回复" in r and r["回复"] == expected and "回复截断" not in r,
          f"plugin_message {payload}: {st} {show(r)}")
    last = (log_lines(ECHO_LOG) or [""])[-1].split("\t")
    check(last[0] == "agentgate" and (size is None or last[1] == str(size)),
          f"the echo plug-in got {payload} from agentgate: {last[:2]}")
check((log_lines(ECHO_LOG) or [""])[0].split("\t")[2:] == ["{}"], "载荷 {} reaches the target as the text {}")
st, r = curl_post("/plugin-msg", {"目标": "echo", "载荷": {"回": "2MiB"}}, write=True)
check(st == 200 and r.get("回复截断") is True and r.get("回复") == "e" * 1048576,
      f"a 2 MiB reply: the first 1 MiB as a string and 回复截断: {st} {show(r)[:200]}")
st, r = mcp({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
             "params": {"name": "plugin_message", "arguments": {"target": "echo", "payload": {"回": "hello"}}}})
sc = (r or {}).get("result", {}).get("structuredContent") or json.loads(
    ((r or {}).get("result", {}).get("content") or [{"text": "{}"}])[0].get("text", "{}"))
check(st == 200 and not r["result"].get("isError") and "hello" in json.dumps(sc, ensure_ascii=False),
      f"MCP plugin_message: the reply hello: {show(r)}")

# ---- plugin_enable
st, r = curl_post("/plugin-enable", {"标识": "echo", "启用": False}, write=True)
print("plugin_enable off:", st, show(r))
check(st == 200 and r.get("ok") is True and r.get("启用") is False and r.get("标识") == "echo" and
      r.get("说明", "").startswith("已即时生效并落盘"), f"plugin_enable echo off: {st} {show(r)}")
first = r
st, r = curl_post("/plugin-enable", {"标识": "echo", "启用": False}, write=True)
check(st == 200 and r == first, f"the same switch again: the same reply (no toggling): {st} {show(r)}")
check(plugins().get("echo", {}).get("启用") is False, "list_plugins shows echo disabled")
st, r = curl_post("/plugin-msg", {"目标": "echo", "载荷": {}}, write=True)
check(st == 503 and error_of(r).startswith("msg.send: "), f"a message to the disabled echo: {st} {show(r)}")
st, r = curl_post("/plugin-enable", {"标识": "echo", "启用": "禁用"}, write=True)
check(st == 400 and error_of(r).endswith("收到: 禁用") and plugins().get("echo", {}).get("启用") is False,
      f"启用 禁用 is refused, echo stays off: {st} {show(r)}")
st, r = curl_post("/plugin-enable", {"id": "echo", "enable": "on"}, write=True)
check(st == 200 and r.get("启用") is True and plugins().get("echo", {}).get("已加载") is True,
      f"plugin_enable id/enable on: {st} {show(r)}")
st, r = curl_post("/plugin-msg", {"目标": "echo", "载荷": {"again": True}}, write=True)
check(st == 200 and r.get("回复") == {"again": True}, f"echo answers again once enabled: {st} {show(r)}")
for args, text in (({"标识": "echo"}, "要给 启用 (true=启用 / false=禁用; 显式给, 不做翻转)"),
                   ({"启用": True}, "要给 标识 (插件 id = 目录名; 先 list_plugins 现取, 别猜)")):
    st, r = curl_post("/plugin-enable", args, write=True)
    check(st == 400 and error_of(r) == text, f"plugin_enable {args}: {st} {show(r)}")
st, r = curl_post("/plugin-enable", {"标识": "no-such-plugin", "启用": True}, write=True)
check(st == 503 and error_of(r) == "plugins.setEnable: 目标不存在 (窗口已关/名字没找到)", f"an unknown id: {st} {show(r)}")

# ---- configuration
st, r = curl_get("/plugin-config", {"标识": "echo"})
print("get_plugin_config echo:", st, show(r))
check(st == 200 and list(r) == ["名称", "标识", "说明", "配置"] and isinstance(r["配置"], str) and
      json.loads(r["配置"]) == {"问候": "你好", "次数": "3", "口令": ""}, f"get_plugin_config echo: {st} {show(r)}")
st, r = curl_get("/plugin-config", {"标识": "echo-bare"})
check(st == 200 and r.get("配置") == "{}", f"a plug-in without items: 配置 is the text {{}}: {st} {show(r)}")
st, r = curl_post("/plugin-config", {"标识": "echo", "设置": {"问候": "早上好", "次数": 5, "口令": "s3cret"}}, write=True)
print("set_plugin_config echo:", st, show(r))
check(st == 200 and r.get("ok") is True and sorted(r.get("已写", [])) == sorted(["问候", "次数", "口令"]) and
      r.get("说明", "").startswith("已原子落盘"), f"set_plugin_config of three keys: {st} {show(r)}")
config_log = log_lines(CASE / "plugins" / "echo" / "config.log")
check(config_log and all(k in config_log[-1] for k in ("问候", "次数", "口令")), f"echo told of the change: {config_log}")
st, r = curl_get("/plugin-config", {"标识": "echo"})
check(st == 200 and json.loads(r["配置"]) == {"问候": "早上好", "次数": "5", "口令": ""},
      f"read back, the protected value not given out: {st} {show(r)}")
for batch, key in (({"问候": "晚", "颜色": "红"}, "颜色"), ({"问候": "晚", "次数": "99"}, "次数")):
    st, r = curl_post("/plugin-config", {"标识": "echo", "设置": batch}, write=True)
    check(st == 200 and r.get("ok") is False and r.get("错误键") == key and r.get("说明", "").startswith("整批没写"),
          f"set_plugin_config {batch}: refused whole: {st} {show(r)}")
st, r = curl_get("/plugin-config", {"标识": "echo"})
check(st == 200 and json.loads(r["配置"])["问候"] == "早上好", f"nothing written by the refused batches: {show(r)}")
st, r = curl_post("/plugin-config", {"标识": "echo", "设置": {}}, write=True)
check(st == 503 and error_of(r) == "plugins.configSet: 参数非法", f"设置 {{}}: {st} {show(r)}")

# This plug-in's gates stay the user's; its item limit is an agent's to set.
stored = CASE / "plugins" / "agentgate" / "data" / "配置"
before = stored.read_bytes()
for batch in ({"允许改磁盘": "1"}, {"单次返回条数上限": "200", "危险动作要确认": False}, {"令牌": ""},
              {"允许操作的目录": "C:\\"}):
    st, r = curl_post("/plugin-config", {"标识": "agentgate", "设置": batch}, write=True)
    check(st == 403 and error_of(r) == "这些是用户的闸门, 只能在 设置-插件-MCP 服务 里改", f"agentgate {batch}: {st} {show(r)}")
check(stored.read_bytes() == before, "agentgate's stored configuration is untouched by the refusals")
st, r = curl_get("/plugin-config", {"标识": "agentgate"})
cfg = json.loads(r["配置"]) if st == 200 else {}
check(cfg.get("允许改磁盘") == "0" and cfg.get("危险动作要确认") == "1", f"agentgate's gates read back: {show(cfg)}")
# The token is a protected item: not given out, and the plain value run.sh
# stored was stored again protected at start.
check(cfg.get("令牌") == "", f"agentgate's token is not given out: {show(cfg)}")
check(TOKEN.encode() not in stored.read_bytes(), "the stored configuration holds no plain token")
st, r = curl_post("/plugin-config", {"标识": "agentgate", "设置": {"单次返回条数上限": "200"}}, write=True)
check(st == 200 and r.get("ok") is True, f"agentgate 单次返回条数上限 200: {st} {show(r)}")
st, r = curl_get("/search", {"条件": "*", "条数": 300})
lc = (r or {}).get("limit_clamped", {})
check(st == 200 and lc.get("max") == 200 and lc.get("applied") == 200 and lc.get("requested") == 300,
      f"the next search uses the new limit: {st} {show(lc)}")

# A changed port is stored; the listener stays where it was until the next load.
import socket  # noqa: E402
with socket.socket() as free:
    free.bind(("127.0.0.1", 0))
    other = free.getsockname()[1]
st, r = curl_post("/plugin-config", {"标识": "agentgate", "设置": {"端口": str(other)}}, write=True)
check(st == 200 and r.get("ok") is True, f"agentgate 端口 {other}: {st} {show(r)}")
time.sleep(0.5)
with socket.socket() as probe:
    probe.settimeout(2)
    moved = probe.connect_ex(("127.0.0.1", other)) == 0
check(ping_ok() and not moved, f"the listener stays on its port after 端口 changed (new port answers: {moved})")
st, r = mcp({"jsonrpc": "2.0", "id": 2, "method": "tools/call",
             "params": {"name": "get_plugin_config", "arguments": {"id": "echo"}}})
check(st == 200 and not r["result"].get("isError") and "早上好" in json.dumps(r, ensure_ascii=False),
      f"MCP get_plugin_config: {show(r)}")

# ---- a UI job that times out: the echo plug-in holds the UI thread for 24 s
held = {}


def hold():
    held["reply"] = curl_post("/plugin-msg", {"目标": "echo", "载荷": {"回": "睡", "毫秒": 24000}}, write=True, timeout=120)


holder = threading.Thread(target=hold)
holder.start()
# The echo logs the message before it sleeps: from then on the UI thread is held.
deadline = time.time() + 30
while time.time() < deadline and not any("睡" in line for line in log_lines(ECHO_LOG)):
    time.sleep(0.05)
t0 = time.time()
pinged = ping_ok(timeout=5)
check(pinged, "/ping answers while the UI thread is held")
st, r = curl_get("/state", timeout=60)
took = time.time() - t0
print(f"get_window_state while held: {st} {show(r)} after {took:.1f} s")
check(st == 503 and error_of(r) == "等宿主 UI 线程执行超时 (window.state)" and 18 < took < 30,
      f"get_window_state times out: {st} {show(r)} after {took:.1f} s")
holder.join(120)
st, r = held.get("reply", (-1, None))
check(st == 200 and r.get("回复") == {"回": "睡", "毫秒": 24000}, f"the held message's reply: {st} {show(r)}")
t0 = time.time()
st, r = curl_get("/state", timeout=30)
check(st == 200 and time.time() - t0 < 5, f"the window answers right after: {st} in {time.time() - t0:.1f} s")

# ---- disabling agentgate itself: the listener stops, the program stays
t0 = time.time()
st, r = curl_post("/plugin-enable", {"标识": "agentgate", "启用": False}, write=True, timeout=20)
took = time.time() - t0
print(f"plugin_enable agentgate off: {st} {show(r)} in {took:.2f} s")
check(took < 5, f"the call ends within 5 s ({took:.2f} s, status {st})")
deadline = time.time() + 1
gone = False
while time.time() < deadline and not gone:
    gone = request("GET", "/ping", timeout=1)[0] == -1
    time.sleep(0.05)
check(gone, "the listener is gone within 1 s")
probe = deskprobe("window")
print("the main window after agentgate went:", probe)
check(probe and probe["found"] and probe["answered"] and probe["ms"] < 1000,
      f"the program's main window answers within 1 s: {probe}")
finish()
