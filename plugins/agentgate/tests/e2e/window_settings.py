"""get_settings, set_settings and settings_window against tolvar.exe over
REST (curl): a window's settings and the gates, a view level written and read
back, a batch with an unknown key refused whole, and the settings window
opened, on a page, in list_windows, and closed."""
import json
import subprocess

from agclient import PORT, TOKEN, check, finish, curl_post, error_of, show, wait_until

URL = f"http://127.0.0.1:{PORT}"


def call(path, args, write=True, timeout=60):
    return curl_post(path, args, write, timeout)


wait_until(lambda: call("/state", {}, write=False), lambda st, r: st == 200, "the program never answered")

# GET /settings is get_settings; POST /settings is set_settings.
p = subprocess.run(["curl", "-s", "-H", f"X-Token: {TOKEN}", URL + "/settings"], capture_output=True)
r = json.loads(p.stdout.decode())
print("get_settings:", show(r))
check(list(r)[0] == "每窗设置" and list(r)[-1] == "闸门" and "视图" in r["每窗设置"] and r["闸门"]["界面操作"] is True,
      f"get_settings: {show(r)}")
st, r = call("/settings", {"设置": {"视图": "details"}})
check(st == 200 and r["设置"] == {"视图": "details"}, f"set_settings 视图 details: {st} {show(r)}")
st, s = call("/state", {}, write=False)
check(st == 200 and s["视图"] == "details", f"the view read back: {s.get('视图')}")
st, r = call("/settings", {"设置": {"视图": "list", "没有这个键": 1}})
st2, s = call("/state", {}, write=False)
print("unknown key:", st, show(r))
check(st == 503 and error_of(r).startswith("settings.set: ") and error_of(r).endswith("(一个未知键 = 整批拒绝, 不落半套)")
      and s["视图"] == "details", f"a batch with an unknown key is refused whole: {st} {show(r)} {s.get('视图')}")
st, r = call("/settings", {"设置": {"视图": "list"}})
check(st == 200, "the view set back")

st, r = call("/settings-win", {"操作": "页名"})
print("pages:", st, show(r))
check(st == 200 and r is not None, f"settings_window 页名: {st} {show(r)}")
st, r = call("/settings-win", {"操作": "打开"})
check(st == 200 and r.get("操作") == "open", f"settings_window 打开: {st} {show(r)}")
p = subprocess.run(["curl", "-s", "-G", "--data-urlencode", "详细=false", "-H", f"X-Token: {TOKEN}", URL + "/windows"],
                   capture_output=True)
wins = json.loads(p.stdout.decode())["窗口"]
settings = [w for w in wins if w.get("类型") == "设置窗"]
print("settings window in list_windows:", settings)
check(settings and settings[0]["打开"] is True, f"the settings window shows in list_windows: {settings}")
st, r = call("/settings-win", {"操作": "查"})
check(st == 200 and r["打开"] is True, f"settings_window 查: {show(r)}")
st, r = call("/settings-win", {"操作": "切页", "页": "没有这个页"})
check(st == 503 and error_of(r) == "设置页名未识别: 没有这个页 —— 先调 操作=页名 现取可用名, 别猜", f"an unknown page: {st} {show(r)}")
st, r = call("/settings-win", {"操作": "Open"})
check(st == 400, f"Open: {st}")
st, r = call("/settings-win", {"操作": "关闭"})
st2, r2 = call("/settings-win", {"操作": "查"})
check(st == 200 and r2["打开"] is False, f"settings_window 关闭: {show(r)} {show(r2)}")

# ---- search modes: the list, and a runtime mode of this plug-in
p = subprocess.run(["curl", "-s", "-H", f"X-Token: {TOKEN}", URL + "/modes"], capture_output=True)
r = json.loads(p.stdout.decode())
print("list_modes:", show(r))
check(isinstance(r.get("模式"), list) and r["说明"].startswith("标识 = modes_manage"), f"list_modes: {show(r)}")
st, r = call("/modes", {"操作": "添加", "名称": "代理大文件", "模板": "*.log"})
print("modes_manage add:", st, show(r))
if st == 200:
    mode_id = r["标识"]
    p = subprocess.run(["curl", "-s", "-H", f"X-Token: {TOKEN}", URL + "/modes"], capture_output=True)
    listed = json.loads(p.stdout.decode())["模式"]
    check(any(m.get("标识") == mode_id for m in listed), f"the added mode is listed: {mode_id}")
    st, r = call("/modes", {"操作": "apply", "标识": mode_id})
    check(st == 200, f"modes_manage apply: {st} {show(r)}")
    st, r = call("/modes", {"操作": "remove", "标识": mode_id})
    check(st == 200 and r == {"ok": True}, f"modes_manage remove: {st} {show(r)}")
else:
    # A host whose manifest gate for search modes is closed refuses the add.
    check(st in (400, 503), f"modes_manage add refused: {st} {show(r)}")
st, r = call("/modes", {"操作": "remove", "标识": "u:no-such"})
check(st == 503 and error_of(r).endswith(" (只能删本插件自己 add 的运行时模式)"), f"remove of another's mode: {st} {show(r)}")
st, r = call("/state", {}, write=False)
check(st == 200, "the main window still answers")
finish()
