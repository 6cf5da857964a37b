"""set_settings survives a restart of tolvar.exe: the main window's 视图 is
set to details over REST (curl), the program is ended as a log-off does and
started again, and get_settings and get_window_state read details back.
Then the token: read back from its protected form after the restart it is
still needed; a stored token that cannot be unprotected, and a stored
configuration that does not parse, make the restarted program refuse every
request."""
import json
import os
import socket
from pathlib import Path

import agclient
from agclient import check, curl_get, curl_post, finish, request, show, wait_until

wait_until(lambda: curl_get("/state"), lambda st, r: st == 200, "the program never answered")
st, r = curl_get("/settings")
start = (r or {}).get("每窗设置", {}).get("视图")
check(st == 200 and start and start != "details", f"the view at the start is not details: {start}")
st, r = curl_post("/settings", {"设置": {"视图": "details"}}, write=True)
check(st == 200 and r["设置"] == {"视图": "details"}, f"set_settings 视图 details: {st} {show(r)}")
st, r = curl_get("/state")
check(st == 200 and r.get("视图") == "details", f"read back before the restart: {show(r)}")

before = agclient.PID
pid = agclient.restart_program()
check(pid != 0 and pid != before, f"tolvar.exe ended and started again (Linux process {before} -> {pid})")
wait_until(lambda: curl_get("/state"), lambda st, r: st == 200, "the restarted program never answered")
st, r = curl_get("/settings")
check(st == 200 and r["每窗设置"].get("视图") == "details", f"get_settings after the restart: {show(r)}")
st, r = curl_get("/state")
check(st == 200 and r.get("视图") == "details", f"get_window_state after the restart: {show(r)}")

stored = Path(os.environ["AG_CASE_DIR"]) / "plugins" / "agentgate" / "data" / "配置"
config = json.loads(stored.read_bytes().decode("utf-8-sig"))
check(config.get("令牌", "").startswith("enc:") and agclient.TOKEN not in stored.read_text("utf-8-sig"),
      "the token is stored protected after the first start")
st, _, _ = request("GET", "/stats")
check(st == 401, f"after the restart a request without the token is refused: {st}")


def refuses_everything(what, reason):
    for token in (None, agclient.TOKEN, "enc:AAAA", "s"):
        st, body, _ = request("GET", "/stats", {"X-Token": token} if token else {})
        check(st == 401 and reason in body, f"{what}: GET /stats with token {token!r}: {st} {body[:200]}")
    st, body, _ = request("POST", "/mcp", {"X-Token": agclient.TOKEN, "Content-Type": "application/json",
                                           "Accept": "application/json, text/event-stream"},
                          b'{"jsonrpc":"2.0","id":1,"method":"tools/list"}')
    check(st == 401 and reason in body and json.loads(body).get("id") == 1,
          f"{what}: POST /mcp, refused with the request's id: {st} {body[:200]}")


config["令牌"] = "enc:AAAA"
stored.write_text(json.dumps(config, ensure_ascii=False), "utf-8")
check(agclient.restart_program() != 0, "restarted over a stored token that cannot be unprotected")
refuses_everything("a token that cannot be unprotected", "存放的令牌解不开")

# A file that does not parse gives no port either: the program listens on
# the default one.
default_port = 17624
probe = socket.socket()
try:
    probe.bind(("127.0.0.1", default_port))
    free = True
except OSError:
    free = False
probe.close()
check(free, f"the default port {default_port} is free for the last start")
stored.write_bytes(f'{{"端口":"{agclient.PORT}","令牌":"s",'.encode())
agclient.PORT = default_port
check(agclient.restart_program() != 0, "restarted over a stored configuration that does not parse")
# The advice says that saving again needs the token typed again.
refuses_everything("a configuration that does not parse", "本插件的设置读不出来")
st, body, _ = request("GET", "/stats")
check(st == 401 and "令牌要重新填写" in body, f"the advice names the token: {body[:300]}")
finish()
