"""read_clipboard and write_clipboard against tolvar.exe over REST (curl):
Chinese text and a path put on the real clipboard read back, the empty text,
and a write without POST or X-Action refused."""
import json
import subprocess

from agclient import PORT, TOKEN, check, finish

URL = f"http://127.0.0.1:{PORT}"


def curl(method, path, body=None, headers=()):
    cmd = ["curl", "-s", "-m", "60", "-X", method, "-o", "-", "-w", "\n%{http_code}", "-H", f"X-Token: {TOKEN}"]
    for h in headers:
        cmd += ["-H", h]
    if body is not None:
        cmd += ["-H", "Content-Type: application/json", "--data-binary", json.dumps(body, ensure_ascii=False)]
    p = subprocess.run(cmd + [URL + path], capture_output=True)
    text, _, code = p.stdout.decode("utf-8", "replace").rpartition("\n")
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
finish()
