"""With 危险动作要确认 off (允许改磁盘 on, allowed folder W:\\ops) against
tolvar.exe: open_item refuses a program outright and nothing runs; file_op
acts at once without a box, and still only inside the allowed folder."""
import os
import time

from agclient import check, curl_get, curl_post, error_of, finish, helper, ping_ok, show, wait_until

CONTENT = os.environ["AG_CONTENT"]
EXE = "W:\\tools\\x.exe"

wait_until(lambda: curl_get("/file", {"路径": EXE}), lambda st, r: st == 200, "x.exe is in the index")
st, r = curl_post("/open", {"路径": EXE}, write=True, timeout=30)
check(st == 403 and error_of(r) == "这条是可执行/脚本类文件, 不给外部直接打开: " + EXE +
      " (要跑请用户自己在界面上双击; 或在 设置-插件-MCP 服务 打开「危险动作要确认」, 由用户逐次点头)",
      f"open of a program: {st} {show(r)}")
for args in [{"操作": "mkdir", "目标": "W:\\ops\\made"}, {"操作": "delete", "路径": ["W:\\ops\\old.txt"]}]:
    st, r = curl_post("/file-op", args, write=True, timeout=30)
    check(st == 200 and r.get("ok") is True, f"{args['操作']} at once: {st} {show(r)}")
check(os.path.isdir(CONTENT + "/ops/made") and not os.path.exists(CONTENT + "/ops/old.txt"), "both were done")
st, r = curl_post("/file-op", {"操作": "mkdir", "目标": "W:\\elsewhere"}, write=True, timeout=30)
check(st == 403 and not os.path.exists(CONTENT + "/elsewhere"), f"outside the allowed folder: {st} {show(r)}")
rc, _ = helper("nobox", "1000")
check(rc == 0, f"no box was shown: {rc}")
time.sleep(1)
check(not os.path.exists(CONTENT + "/tools/ran.log"), "no program ran")
check(ping_ok(), "the program still answers")
finish()
