"""show_toast, set_sidebar, plugin_message and run_url against tolvar.exe,
over REST (curl, POST with X-Action): what the host answers to each, bad
sizes, and the window still answering afterwards."""
import time

from agclient import PORT, check, finish, curl_post, error_of, show, wait_until

URL = f"http://127.0.0.1:{PORT}"


def call(path, args, write=True, timeout=60):
    t0 = time.time()
    reply = curl_post(path, args, write, timeout)
    call.took = time.time() - t0
    return reply


wait_until(lambda: call("/state", {}, write=False), lambda st, r: st == 200, "the program never answered")

for kind, echoed in (("WARNING", "warning"), ("警告", "警告"), (None, "info")):
    args = {"文字": "agentgate 测试通知"}
    if kind:
        args["类型"] = kind
    st, r = call("/toast", args)
    check(st == 200 and r["类型"] == echoed, f"show_toast {kind}: {st} {show(r)}")

st, r = call("/url", {"命令": "search?q=*.log"})
print("run_url:", st, show(r))
check(st == 200 and r["命令"] == "tolvar://search?q=*.log", f"run_url search?q=*.log: {st} {show(r)}")
st, r = call("/url", {"命令": "tolvar://run?path=C:\\\\windows\\\\notepad.exe"})
print("run_url run:", st, show(r))
check(st == 503 and error_of(r).startswith("插件调用不支持 run ("), f"run_url run: {st} {show(r)}")
st, r = call("/url", {"命令": "search?q=" + "x" * (1024 * 1024)})
print(f"1 MiB link: {st} {error_of(r)[:100]} in {call.took:.2f} s")
check(st in (200, 503) and call.took < 30, f"a 1 MiB link: {st} in {call.took:.2f} s")

st, r = call("/sidebar", {})
print("set_sidebar:", st, show(r))
check(st in (200, 503) and (st == 200 or error_of(r).startswith("sidebar.set: ")), f"set_sidebar: {st} {show(r)}")

st, r = call("/plugin-msg", {"目标": "no-such-plugin", "载荷": {}})
print("plugin_message to nobody:", st, show(r))
check(st == 503 and error_of(r).startswith("msg.send: ") and error_of(r).endswith(" (对方未启用/未加载/没导出收信口)"),
      f"plugin_message to a missing plug-in: {st} {show(r)}")
st, r = call("/plugin-msg", {"目标": "no-such-plugin", "载荷": "p" * 1048577})
check(st == 503 and error_of(r) == "msg.send: 参数非法 (对方未启用/未加载/没导出收信口)", f"a payload of 1048577 bytes: {st} {show(r)}")
st, r = call("/plugin-msg", {"载荷": {"hello": 1}})
print("broadcast:", st, show(r))
check(st == 200 and r["说明"] == "广播不收集回复, 也不达自己", f"a broadcast: {st} {show(r)}")

st, r = call("/toast", {"文字": "长" * (1024 * 1024)})
print(f"1 MiB toast: {st} {error_of(r)[:100]} in {call.took:.2f} s")
check(st == 200 and r.get("文字截断") is True and call.took < 10, f"a 1 MiB toast is clipped: {st} in {call.took:.2f} s")
time.sleep(2)
st, r = call("/state", {}, write=False)
print(f"the main window after the 1 MiB toast: {st} in {call.took:.2f} s")
check(st == 200, "the main window still answers")
finish()
