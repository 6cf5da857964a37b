"""The wait for the user's answer against tolvar.exe, shortened to 10 s by
ZEM_DEBUG_AGENTGATE_CONFIRM_MS (允许改磁盘 on, no allowed-folder list): an
unanswered box answers 503 after the wait, and 执行 pressed after it has no
effect (nothing runs, nothing is deleted); the program answers again once the
box is gone. With the list empty a device path reaches the host after 执行,
whose failure comes back as 503, without a crash."""
import os
import time

from agclient import (check, curl_get, curl_post, error_of, finish, helper, ping_ok, show, wait_until,
                      while_answering)

CONTENT = os.environ["AG_CONTENT"]
TIMED_OUT = "等宿主 UI 线程执行超时 (ui.confirm)"

wait_until(lambda: curl_get("/file", {"路径": "W:\\tools\\x.exe"}), lambda st, r: st == 200, "x.exe is in the index")
time.sleep(2)  # the program's start-up has settled (a box that loses the focus closes)
for op, path, args in [("open_item", "/open", {"路径": "W:\\tools\\x.exe"}),
                       ("file_op", "/file-op", {"操作": "delete", "路径": ["W:\\gone\\a.txt"]})]:
    started = time.time()
    st, r = curl_post(path, args, write=True, timeout=120)
    waited = time.time() - started
    check(st == 503 and error_of(r) == TIMED_OUT and 9 < waited < 60, f"{op} unanswered: {st} {show(r)} after {waited:.1f} s")
    rc, _ = helper("answer", "enter", "10000")  # the late 执行
    check(rc == 0, f"the box of {op} was still open and got its late answer: {rc}")
time.sleep(2)
check(not os.path.exists(CONTENT + "/tools/ran.log"), "the late answer ran nothing")
check(open(CONTENT + "/gone/a.txt").read() == "keep me\n", "and deleted nothing")
check(ping_ok(), "the program answers")
st, r = curl_get("/state")
check(st == 200, f"and runs UI jobs again: {st} {show(r)}")

(st, r), rc = while_answering(lambda: curl_post("/file-op", {"操作": "delete", "路径": ["\\\\.\\PhysicalDrive0"]},
                                                write=True, timeout=120), "enter")
check(rc == 0 and st == 503 and error_of(r).startswith("删除失败: "), f"a device path after 执行: {st} {show(r)}")
check(ping_ok(), "the program still answers")
finish()
