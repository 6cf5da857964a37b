"""set_settings survives a restart of tolvar.exe: the main window's 视图 is
set to details over REST (curl), the program is ended as a log-off does and
started again, and get_settings and get_window_state read details back."""
import agclient
from agclient import check, curl_get, curl_post, finish, show, wait_until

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
finish()
