"""An alias set over REST while a load walks the network drive Y: aside
(alias_during_walk.setup.sh gives Y: a bulk of folders) outlives the exit
that comes during that walk: the first start builds and saves the index, the
second loads it, sets the alias as soon as the walk of Y: has begun and is
ended as a log-off does while the walk still runs (the save waits for the
walk to stop, then writes the live rows), and the third start loads the
alias from zem_db.dat and keeps it through its own walk and merge."""
import os
import time
from pathlib import Path

import agclient
from agclient import check, curl_post, finish, show

folder = Path(os.environ["AG_CASE_DIR"])
log_path = folder / "run.log"
index = folder / "zem_db.dat"
TARGET = "Y:\\Music\\2023\\Lisbon\\lisbon-2023-001.mp3"
ALIAS = "vellotrask歌单"
began = time.time()


def log_size():
    try:
        return log_path.stat().st_size
    except OSError:
        return 0


def log_since(mark):
    try:
        return log_path.read_bytes()[mark:].decode("utf-8", "replace")
    except OSError:
        return ""


def wait_log(mark, line, seconds):
    """The log written since `mark` once it holds `line`; the case fails and
    ends when it does not within `seconds`."""
    deadline = time.time() + seconds
    while True:
        text = log_since(mark)
        if line in text:
            return text
        if time.time() > deadline:
            check(False, f"the log shows {line!r} within {seconds} s: ...{text[-2000:]}")
            finish()
        time.sleep(0.05)


def alias_of():
    st, r = curl_post("/file", {"路径": TARGET, "字段": "path,alias"})
    return st, ((r or {}).get("文件") or {}).get("alias", "no record"), r


# ---- start 1: builds the index of every drive and saves it at the exit
wait_log(0, "index-ready scan", 120)
st, alias, r = alias_of()
check(st == 200 and alias is None, f"the built index holds {TARGET} without an alias: {st} {show(r)}")
mark = log_size()
check(agclient.end_program(), "the first start ended at the log-off")
text = log_since(mark)
check(text.count("index-save ok") == 1 and index.is_file(),
      f"the first start saved the index: {[line for line in text.splitlines() if 'index-save' in line]}")
built = index.stat().st_size if index.is_file() else 0

# ---- start 2: loads it, walks Y: aside; the alias is set during the walk
mark = log_size()
check(agclient.start_program() != 0, "the second start answers /ping")
text = wait_log(mark, "scan-drive Y", 30)
# The window takes the load before the walk; it logs the count then, or, when
# the walk already holds the engine, "index-count busy" and the count later.
taken = [at for at in (text.find("index-ready loaded"), text.find("index-count busy")) if at >= 0]
loaded_first = "index-load failed" not in text and taken and min(taken) < text.find("scan-drive Y")
check(loaded_first, "the second start loaded the saved index before it walked Y:" +
      ("" if loaded_first else f" ...{text[-1500:]}"))
st, r = curl_post("/alias", {"路径": TARGET, "别名": ALIAS}, write=True)
check(st == 200 and (r or {}).get("别名") == ALIAS, f"set_alias during the walk: {st} {show(r)}")
st, alias, r = alias_of()
check(st == 200 and alias == ALIAS, f"the alias read back during the walk: {st} {show(r)}")
check("index-ready scan" not in log_since(mark), "the walk of Y: still ran when the alias was set")
check(agclient.end_program(), "the second start ended at the log-off")
text = log_since(mark)
# The exit came during the walk (its merge would log index-ready scan).
saves = [line for line in text.splitlines() if "index-save" in line or "index-ready" in line]
check("index-ready scan" not in text, f"the log-off came during the walk of Y: {saves}")
check("index-save after the walk aside stopped" in text and text.count("index-save ok") == 1,
      f"the save waited for the walk to stop and wrote the index once: {saves}")
check(index.is_file() and index.stat().st_size >= built,
      f"zem_db.dat after the second exit: {index.stat().st_size if index.is_file() else 0} bytes (built {built})")

# ---- start 3: the alias comes from zem_db.dat, then outlives this start's walk
mark = log_size()
check(agclient.start_program() != 0, "the third start answers /ping")
wait_log(mark, "index-ready loaded", 60)
st, alias, r = alias_of()
check(st == 200 and alias == ALIAS, f"the third start loaded the alias: {st} {show(r)}")
st, r = curl_post("/search", {"条件": "vellotrask", "字段": "path,alias"})
check(st == 200 and (r or {}).get("total") == 1 and r["items"][0]["path"] == TARGET,
      f"search_files finds the loaded alias: {st} {show(r)}")
wait_log(mark, "index-ready scan", 60)
st, alias, r = alias_of()
check(st == 200 and alias == ALIAS, f"the alias after the third start's walk and merge: {st} {show(r)}")
print(f"the case took {time.time() - began:.1f} s (zem_db.dat {built} bytes)", flush=True)
finish()
