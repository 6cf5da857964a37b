"""file_op against tolvar.exe over REST (curl) and MCP, with 允许改磁盘 on and
the allowed folders W:\\ops\\work and W:\\ops\\to: delete (to the case's own
recycle bin), rename, move, copy and mkdir after 执行 (Enter in the program's
question box); 取消 and Esc change nothing; a rename onto an existing name is
refused by the host; paths outside the folders, `..`, Unix links inside an
allowed folder that lead out of it (Wine makes no junctions) and device paths
are refused before any box, and nothing they name is touched."""
import json
import os
import time

from agclient import (check, curl_get, curl_post, error_of, finish, helper, mcp_call, mcp_text, ping_ok, show,
                      wait_until, while_answering)

OPS = os.environ["AG_CONTENT"] + "/ops"
CASE = os.path.dirname(os.environ["AG_CASE_DIR"])
TRASH = CASE + "/trash/Trash/files"
DECLINED = "用户取消了这次操作 (什么都没做)"
LISTED = " (清单 [\"W:\\\\ops\\\\work\\\\\",\"W:\\\\ops\\\\to\\\\\"]; 去 设置-插件-MCP 服务 加一行, 或清空清单 = 不限目录)"


def w(rel):
    return "W:\\ops\\" + rel.replace("/", "\\")


def there(rel):
    return os.path.lexists(OPS + "/" + rel)


def text_of(rel):
    with open(OPS + "/" + rel, encoding="utf-8") as f:
        return f.read()


def file_op(args, timeout=120):
    return curl_post("/file-op", args, write=True, timeout=timeout)


def answered(args, how):
    (st, r), rc = while_answering(lambda: file_op(args), how)
    check(rc == 0, f"the box for {args} was answered {how}: helper {rc}")
    return st, r


# A box loses its answer when another window takes the focus (it closes as
# declined): the program's start-up has settled before the first one.
time.sleep(2)

# ---- 执行: each action does what it says
st, r = answered({"操作": "delete", "路径": [w("work/del1.txt"), w("work/del2.txt")]}, "enter")
check(st == 200 and r.get("条数") == 2 and r.get("回执") == {"ok": 2, "fail": 0}, f"delete: {st} {show(r)}")
check(not there("work/del1.txt") and not there("work/del2.txt"), "the deleted files left their folder")
trash = sorted(os.listdir(TRASH)) if os.path.isdir(TRASH) else []
check(trash == ["del1.txt", "del2.txt"], f"and are in the case's recycle bin: {trash}")

st, r = answered({"操作": "rename", "路径": [w("work/a.txt")], "目标": w("work/a2.txt")}, "enter")
check(st == 200 and r.get("从") == w("work/a.txt") and r.get("到") == w("work/a2.txt"), f"rename: {st} {show(r)}")
check(not there("work/a.txt") and text_of("work/a2.txt") == "a\n", "a.txt is a2.txt now")
st, r = answered({"操作": "rename", "路径": [w("work/b.txt")], "目标": w("work/keep.txt")}, "enter")
check(st == 503 and error_of(r).startswith("改名失败: "), f"rename onto an existing name: {st} {show(r)}")
check(text_of("work/b.txt") == "b\n" and text_of("work/keep.txt") == "keep\n", "and both files are unchanged")

st, r = answered({"操作": "移动", "路径": [w("work/b.txt")], "目标": w("to")}, "enter")
check(st == 200 and r.get("操作") == "移动" and r.get("回执") == {"ok": 1, "fail": 0}, f"move: {st} {show(r)}")
check(not there("work/b.txt") and text_of("to/b.txt") == "b\n", "b.txt moved into W:\\ops\\to")
st, r = answered({"操作": "copy", "路径": [w("work/keep.txt")], "目标": w("to")}, "enter")
check(st == 200 and text_of("work/keep.txt") == "keep\n" and text_of("to/keep.txt") == "keep\n", f"copy: {st} {show(r)}")

st, r = answered({"操作": "mkdir", "目标": w("work/made")}, "enter")
check(st == 200 and r.get("ok") is True and os.path.isdir(OPS + "/work/made"), f"mkdir: {st} {show(r)}")
st, r = answered({"操作": "mkdir", "目标": w("work/made")}, "enter")
check(st == 200 and r.get("ok") is False, f"mkdir of a folder that is there: {st} {show(r)}")

# ---- 取消 (a click) and Esc change nothing
for how in ["cancel", "esc"]:
    st, r = answered({"操作": "delete", "路径": [w("work/keep.txt")]}, how)
    check(st == 403 and error_of(r) == DECLINED and there("work/keep.txt"), f"delete answered {how}: {st} {show(r)}")
st, r = answered({"操作": "mkdir", "目标": w("work/never")}, "cancel")
check(st == 403 and not there("work/never"), f"mkdir answered 取消: {st} {show(r)}")

# ---- Refusals before any box (each answers at once) and nothing touched
refused = [
    ({"操作": "delete", "路径": [w("workshop/a.txt")]}, "这条路径不在「允许操作的目录」里: " + w("workshop/a.txt") + LISTED),
    ({"操作": "delete", "路径": ["W:\\ops\\work\\..\\secret\\s.txt"]},
     "这条路径不在「允许操作的目录」里: " + w("secret/s.txt") + LISTED),
    ({"操作": "delete", "路径": [w("work/link/s.txt")]},
     "这条路径不在「允许操作的目录」里: " + w("work/link/s.txt") + " (经链接/联接实际是 " + w("secret/s.txt") + "; " + LISTED[2:]),
    ({"操作": "delete", "路径": [w("work/filelink.txt")]},
     "这条路径不在「允许操作的目录」里: " + w("work/filelink.txt") + " (经链接/联接实际是 " + w("secret/s.txt") + "; " + LISTED[2:]),
    ({"操作": "move", "路径": [w("work/link")], "目标": w("to")}, None),
    ({"操作": "delete", "路径": [w("work/outside/o.txt")]}, None),
    ({"操作": "copy", "路径": [w("work/keep.txt")], "目标": w("work/link")}, None),
    ({"操作": "mkdir", "目标": w("work/link/new")}, None),
    ({"操作": "rename", "路径": [w("work/keep.txt")], "目标": w("work/link/keep.txt")}, None),
    ({"操作": "delete", "路径": ["\\\\.\\PhysicalDrive0"]}, "这条路径不在「允许操作的目录」里: \\\\.\\PhysicalDrive0" + LISTED),
    ({"操作": "delete", "路径": ["\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\x"]}, None),
]
for args, text in refused:
    started = time.time()
    st, r = file_op(args, timeout=30)
    ok = st == 403 and (error_of(r) == text if text else "不在「允许操作的目录」里" in error_of(r))
    check(ok and time.time() - started < 20, f"refused {json.dumps(args, ensure_ascii=False)}: {st} {show(r)}")
rc, _ = helper("nobox", "1000")
check(rc == 0, f"no box was shown for them: {rc}")
check(text_of("secret/s.txt") == "secret\n" and not there("secret/new") and not there("secret/keep.txt"),
      "the secret folder is untouched")
check(open(CASE + ".outside/o.txt").read() == "outside\n", "the folder outside every drive is untouched")
check(there("work/link") and there("work/filelink.txt") and there("work/keep.txt"), "the links are still there")

# ---- Over MCP: a delete after 执行, a refusal as an error result
(st, res), rc = while_answering(lambda: mcp_call("file_op", {"action": "delete", "paths": [w("work/mcp.txt")]},
                                                 timeout=120), "enter")
check(rc == 0 and st == 200 and not res.get("isError") and not there("work/mcp.txt"), f"MCP delete: {st} {show(res)}")
st, res = mcp_call("file_op", {"action": "delete", "paths": [w("workshop/a.txt")]})
check(st == 200 and res.get("isError") is True and mcp_text(res).startswith("这条路径不在「允许操作的目录」里"),
      f"MCP refusal: {st} {show(res)}")

# ---- No paths: the main window's selection
wait_until(lambda: curl_get("/file", {"路径": w("work/sel.txt")}), lambda st, r: st == 200, "sel.txt is in the index")
st, r = curl_post("/select", {"操作": "替换", "路径": [w("work/sel.txt")]}, write=True)
check(st == 200, f"select sel.txt: {st} {show(r)}")
st, r = answered({"操作": "delete"}, "enter")
check(st == 200 and r.get("条数") == 1 and not there("work/sel.txt"), f"delete of the selection: {st} {show(r)}")
check(ping_ok(), "the program still answers")
finish()
