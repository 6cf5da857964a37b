"""read_clipboard, write_clipboard and clipboard_files against tolvar.exe over
REST (curl): Chinese text and a path put on the real clipboard read back, the
empty text, a write without X-Action refused; files cut from an empty
selection and copied by path (the main window's selection follows). The case
runs with 允许改磁盘 on."""
import agclient
import json
import subprocess
import time

from agclient import PORT, TOKEN, check, deskprobe, finish

URL = f"http://127.0.0.1:{PORT}"


def curl(method, path, body=None, headers=()):
    cmd = ["curl", "-s", "-m", "60", "-X", method, "-o", "-", "-w", "\n%{http_code}", "-H", f"X-Token: {TOKEN}"]
    for h in headers:
        cmd += ["-H", h]
    if body is not None:
        cmd += ["-H", "Content-Type: application/json", "--data-binary", json.dumps(body, ensure_ascii=False)]
    p = subprocess.run(cmd + [URL + path], capture_output=True)
    text, code = agclient.curl_output(p.stdout)
    try:
        return int(code), json.loads(text)
    except ValueError:
        return int(code or -1), None


def show(r):
    return json.dumps(r, ensure_ascii=False)


for text in ["中文", "D:\\资料\\a b.pdf\r\n第二行 \"引号\"", ""]:
    st, r = curl("POST", "/clipboard", {"文本": text}, ["X-Action: 1"])
    check(st == 200 and r == {"ok": True, "字节": len(text.encode()), "说明": "覆盖了用户剪贴板上的东西"},
          f"write_clipboard {text!r}: {st} {show(r)}")
    st, r = curl("GET", "/clipboard")
    check(st == 200 and r == {"文本": text}, f"read_clipboard after {text!r}: {st} {show(r)}")

st, r = curl("POST", "/clipboard", {"text": "英文键"}, ["X-Action: 1"])
check(st == 200 and r.get("字节") == 9, f"write_clipboard with text: {st} {show(r)}")
st, r = curl("POST", "/clipboard", {"文本": "没有请求头"})
check(st == 403, f"write without X-Action: {st} {show(r)}")
st, r = curl("GET", "/clipboard")
check(st == 200 and r == {"文本": "英文键"}, f"the refused write changed nothing: {show(r)}")

# ---- clipboard_files
note = "CF_HDROP 上剪贴板 = 用户按 Ctrl+C/Ctrl+X; 粘贴进资源管理器即复制/移动, 目标目录归用户"
curl("POST", "/select", {"操作": "清空"}, ["X-Action: 1"])
st, r = curl("POST", "/clipboard-files", {"操作": "剪切"}, ["X-Action: 1"])
check(st == 200 and r.get("文件数") == 0 and r.get("剪切") is True and r.get("说明") == note,
      f"clipboard_files 剪切 of an empty selection: {st} {show(r)}")
files = ["W:\\notes\\alpha.txt", "W:\\notes\\beta.md"]
deadline = time.time() + 60
while True:  # the content drive is in the index once the start-up scan reached it
    st, r = curl("POST", "/clipboard-files", {"操作": "复制", "路径": files}, ["X-Action: 1"])
    if st == 200 or time.time() > deadline:
        break
    time.sleep(1)
check(st == 200 and r.get("文件数") == 2 and r.get("剪切") is False, f"clipboard_files 复制 by path: {st} {show(r)}")
st, r = curl("GET", "/selection")
print("selection:", show(r)[:300])
check(st == 200 and sorted(e.get("path", "") for e in r.get("条目", [])) == files,
      f"the window's selection is those files: {show(r)[:300]}")
# What a pasting program finds on the clipboard (deskprobe under this wineserver).
board = deskprobe("clipboard")
print("the clipboard's formats:", board)
check(board and "CF_HDROP" in board["formats"] and sorted(board["files"]) == files and board["effect"] == 1,
      f"CF_HDROP holds exactly the two files, Preferred DropEffect copy: {board}")
st, r = curl("POST", "/clipboard-files", {"操作": "剪切", "路径": files[:1]}, ["X-Action: 1"])
board = deskprobe("clipboard")
check(st == 200 and board and board["files"] == files[:1] and board["effect"] == 2,
      f"剪切 of one file: CF_HDROP holds it alone, Preferred DropEffect move: {st} {board}")
st, r = curl("POST", "/clipboard-files", {"路径": ["W:\\no-such.txt"]}, ["X-Action: 1"])
check(st == 400 and r.get("error", "").startswith("选中失败: "), f"an unknown path: {st} {show(r)}")
finish()
