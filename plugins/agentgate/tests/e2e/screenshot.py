"""take_screenshot and the shot attachment against tolvar.exe's main window,
over REST (curl) and MCP: an inline PNG that decodes to the host's size and
is not black, shot=0, the settings window closed and open, shot=file with and without
X-File-Save, a file never overwritten, and shot= on another operation's reply.
The case runs with 允许截图落盘 on."""
import agclient
import base64
import json
import os
import struct
import subprocess
import time
import zlib

from agclient import PORT, TOKEN, check, finish, mcp_call

URL = f"http://127.0.0.1:{PORT}"
CONTENT = os.path.dirname(os.environ["AG_CASE_DIR"]) + ".content"  # the W: drive


def curl(path, args=None, headers=(), timeout=60):
    """GET <path> with query arguments: (status, reply object or None)."""
    cmd = ["curl", "-s", "-G", "-m", str(timeout), "-o", "-", "-w", "\n%{http_code}", "-H", f"X-Token: {TOKEN}"]
    for h in headers:
        cmd += ["-H", h]
    for k, v in (args or {}).items():
        cmd += ["--data-urlencode", f"{k}={v}"]
    p = subprocess.run(cmd + [URL + path], capture_output=True)
    text, code = agclient.curl_output(p.stdout)
    try:
        return int(code), json.loads(text)
    except ValueError:
        return int(code or -1), None


def decode_png(data):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and color in (2, 6), f"depth {depth} colour type {color}"
            bpp = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, [[tuple(r[x * bpp:x * bpp + 3]) for x in range(w)] for r in rows]


def check_image(shot, b64, what):
    try:
        w, h, rows = decode_png(base64.b64decode(b64))
    except Exception as e:  # noqa: BLE001 - any decoding fault fails the check
        check(False, f"{what}: PNG decodes ({e})")
        return
    lit = sum(1 for row in rows for px in row if sum(px) > 15)
    colours = len({px for row in rows[::7] for px in row[::7]})
    print(f"{what}: {w}x{h}, {lit} of {w * h} pixels not black, {colours} colours sampled")
    check((w, h) == (shot["w"], shot["h"]) and w >= 200 and h >= 150, f"{what}: PNG size {w}x{h} is the host's")
    check(lit > w * h // 10 and colours > 2, f"{what}: the image is not black")


def show(r):
    return json.dumps(r, ensure_ascii=False)[:400]


# The main window is up once its result answers.
deadline = time.time() + 120
while curl("/result", {"条数": 1})[0] != 200 and time.time() < deadline:
    time.sleep(0.5)

# ---- inline over REST
st, r = curl("/shot")
shot = (r or {}).get("shot") or {}
check(st == 200 and list(r) == ["shot"] and shot.get("mime") == "image/png" and
      shot.get("bytes") == len(base64.b64decode(shot.get("base64", ""))), f"GET /shot: {show(r)}")
if shot.get("base64"):
    check_image(shot, shot["base64"], "REST /shot")
st, r = curl("/shot", {"shot": "0"})
check(st == 200 and r == {}, f"shot=0: {st} {show(r)}")
st, r = curl("/shot", {"目标": "设置窗"})
check(st == 503 and r.get("error") == "截图失败: 目标不存在 (窗口已关/名字没找到)", f"settings window closed: {st} {show(r)}")

# ---- the settings window, once open (settings.capture)
p = subprocess.run(["curl", "-s", "-m", "60", "-X", "POST", "-H", f"X-Token: {TOKEN}", "-H", "X-Action: 1",
                    "-H", "Content-Type: application/json", "--data-binary", '{"操作":"打开"}', URL + "/settings-win"],
                   capture_output=True)
check(b'"open"' in p.stdout, f"settings window opened: {p.stdout[:200]!r}")
time.sleep(1)
st, r = curl("/shot", {"目标": "设置窗"})
shot = (r or {}).get("shot") or {}
check(st == 200 and shot.get("mime") == "image/png", f"settings window shot: {st} {show(r)}")
if shot.get("base64"):
    check_image(shot, shot["base64"], "settings window")
subprocess.run(["curl", "-s", "-m", "60", "-X", "POST", "-H", f"X-Token: {TOKEN}", "-H", "X-Action: 1",
                "-H", "Content-Type: application/json", "--data-binary", '{"操作":"关闭"}', URL + "/settings-win"],
               capture_output=True)

# ---- file mode over REST
header_text = 'shot=file 需要请求头 X-File-Save: 1 (防网页跨站驱动写入; curl 加 -H "X-File-Save: 1")'
st, r = curl("/shot", {"shot": "file", "shot_path": "W:\\shots\\a.jpg"})
check(st == 503 and r.get("error") == header_text, f"shot=file without X-File-Save: {st} {show(r)}")
check(not os.path.exists(CONTENT + "/shots"), "nothing written without the header")
st, r = curl("/shot", {"shot": "file", "shot_path": "W:\\shots\\a.jpg"}, ["X-File-Save: 1"])
shot = (r or {}).get("shot") or {}
written = CONTENT + "/shots/a.png"
check(st == 200 and shot.get("mode") == "file" and shot.get("path") == "W:\\shots\\a.png", f"shot=file: {st} {show(r)}")
first = open(written, "rb").read() if os.path.exists(written) else b""
check(len(first) == shot.get("bytes"), f"the file holds the PNG ({len(first)} bytes)")
if first:
    check_image(shot, base64.b64encode(first), "W:\\shots\\a.png")
st, r = curl("/shot", {"shot": "FILE", "shot_path": "W:\\shots\\a"}, ["X-File-Save: 1"])
check(st == 503 and r.get("error") == "shot_path 已存在, 不覆盖别人的文件: W:\\shots\\a.png (换个文件名)",
      f"the same path again: {st} {show(r)}")
check(open(written, "rb").read() == first, "the first file is intact")
st, r = curl("/shot", {"shot": "file", "shot_path": "\\\\127.0.0.1\\c$\\x.png"}, ["X-File-Save: 1"])
check(st == 503 and "要给本机盘符路径" in r.get("error", ""), f"UNC shot_path: {st} {show(r)}")

# ---- the attachment on another operation's reply
st, r = curl("/search", {"q": "alpha", "shot": "1"})
shot = (r or {}).get("shot") or {}
check(st == 200 and len(r) > 1 and shot.get("mime") == "image/png" and list(r)[-1] == "shot", f"/search with shot=1: {st} {show(r)}")
st, r = curl("/search", {"q": "alpha", "shot": "file", "shot_path": "W:\\shots\\s.png"})
check(st == 200 and r.get("shot") is None and "shot" in r and r.get("shot_error") == header_text,
      f"/search with shot=file, no header: {st} {show(r)}")
# A stray byte in shot_path comes back in shot_error as U+FFFD: the 200 body stays UTF-8.
cmd = ["curl", "-s", "-G", "-m", "60", "-o", "-", "-w", "\n%{http_code}", "-H", f"X-Token: {TOKEN}", "-H",
       "X-File-Save: 1", "--data-urlencode", "q=alpha", "--data-urlencode", "shot=file",
       "--data-urlencode", b"shot_path=\\\\srv\xff\\x.png", (URL + "/search").encode()]
text, code = agclient.curl_output(subprocess.run(cmd, capture_output=True).stdout, "/search with a stray byte in shot_path")
r = json.loads(text)
check(code == "200" and r.get("shot") is None and r.get("shot_error", "").startswith("shot_path 要给本机盘符路径") and
      r["shot_error"].endswith("\\\\srv\ufffd\\x.png"), f"/search with a stray byte in shot_path: {code} {show(r)}")

# ---- MCP: an image block, and a file without the header
st, res = mcp_call("take_screenshot", {})
content = res.get("content") or [{}]
images = [c for c in content if c.get("type") == "image"]
text = json.loads(content[0].get("text", "{}"))
check(st == 200 and not res.get("isError") and len(images) == 1 and images[0].get("mimeType") == "image/png" and
      "base64" not in text.get("shot", {}), f"MCP take_screenshot: {show(res)}")
if images:
    check_image(text["shot"], images[0]["data"], "MCP image block")
st, res = mcp_call("take_screenshot", {"shot": "file", "shot_path": "W:\\shots\\mcp"})
check(st == 200 and not res.get("isError") and os.path.exists(CONTENT + "/shots/mcp.png"),
      f"MCP shot=file: {show(res)}")
finish()
