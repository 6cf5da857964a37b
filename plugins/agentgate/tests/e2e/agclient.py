"""What the Linux-side cases share: the port and token of the running
program, plain HTTP over http.client, raw sockets, and the program's memory."""
import http.client
import json
import os
import socket
import subprocess
import sys
import time

PORT = int(os.environ["AG_PORT"])
TOKEN = os.environ["AG_TOKEN"]
PID = int(os.environ.get("AG_PID", "0"))

failures = []
passes = [0]


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if cond:
        passes[0] += 1
    else:
        failures.append(what)


def strict_text(data, content_type, what):
    """The body as text. Every body must be UTF-8, and a JSON one must parse:
    a body that is not fails the case (and is read with U+FFFD for the rest)."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        check(False, f"the body of {what} is UTF-8 ({e}): {data[:200]!r}")
        return data.decode("utf-8", "replace")
    if "json" in (content_type or "").lower() and text:
        try:
            json.loads(text)
        except ValueError as e:
            check(False, f"the JSON body of {what} parses ({e}): {text[:200]}")
    return text


def curl_output(stdout, what="curl"):
    """(body text, status text) of curl's -o - -w "\\n%{http_code}" output,
    the body checked as strict_text does (JSON when it looks like JSON)."""
    body, _, code = stdout.rpartition(b"\n")
    looks = body.lstrip()[:1] in (b"{", b"[")
    return strict_text(body, "json" if looks else "", what), code.decode("ascii", "replace")


def request(method, path, headers=None, body=None, timeout=10):
    """(status, body text, content type); status -1 when the connection failed."""
    c = http.client.HTTPConnection("127.0.0.1", PORT, timeout=timeout)
    try:
        c.request(method, path, body=body, headers=headers or {})
        r = c.getresponse()
        kind = r.getheader("Content-Type", "")
        return r.status, strict_text(r.read(), kind, f"{method} {path[:80]}"), kind
    except (OSError, http.client.HTTPException):
        return -1, "", ""
    finally:
        c.close()


def raw(data, timeout=10, shut=False):
    """Sends bytes on a fresh connection; returns what came back until close or time-out."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=timeout)
    got = b""
    try:
        s.sendall(data)
        if shut:
            s.shutdown(socket.SHUT_WR)
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
            if b"\r\n\r\n" in got and b"Content-Length" in got:
                head, _, rest = got.partition(b"\r\n\r\n")
                for line in head.split(b"\r\n"):
                    if line.lower().startswith(b"content-length:"):
                        if len(rest) >= int(line.split(b":")[1]):
                            return got
    except OSError:
        pass
    finally:
        s.close()
    return got


def status_of(reply):
    try:
        return int(reply.split(b" ", 2)[1])
    except (IndexError, ValueError):
        return -1


def body_of(reply):
    head, _, body = reply.partition(b"\r\n\r\n")
    kind = ""
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-type:"):
            kind = line.split(b":", 1)[1].decode("latin-1").strip()
    return strict_text(body, kind, "a raw request")


def ping_ok(timeout=10):
    st, body, _ = request("GET", "/ping", timeout=timeout)
    return st == 200 and json.loads(body).get("ok") is True


def rss_kib():
    if not PID:
        return 0
    try:
        with open(f"/proc/{PID}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def private_kib():
    """The program's private bytes in KiB as Windows reports them under Wine
    (its anonymous resident pages and swap); 0 when unknown."""
    if not PID:
        return 0
    total, seen = 0, False
    try:
        with open(f"/proc/{PID}/status") as f:
            for line in f:
                if line.startswith(("RssAnon:", "VmSwap:")):
                    total += int(line.split()[1])
                    seen = True
    except OSError:
        pass
    return total if seen else 0


class PeakPrivate:
    """The highest private_kib() seen every 20 ms while the block runs."""

    def __enter__(self):
        import threading
        self.start = private_kib()
        self.peak = self.start
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()
        return self

    def _watch(self):
        while not self._stop.wait(0.02):
            self.peak = max(self.peak, private_kib())

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        self.peak = max(self.peak, private_kib())
        return False


def err(text):
    return json.dumps({"ok": False, "error": text}, ensure_ascii=False, separators=(",", ":"))


def rpc(text):
    return json.dumps({"jsonrpc": "2.0", "id": None, "error": {"code": -32600, "message": text}},
                      ensure_ascii=False, separators=(",", ":"))


def finish():
    print(f"checks: {passes[0]} passed, {len(failures)} failed", flush=True)
    if failures:
        sys.exit(1)


def _curl(cmd, url, data=None):
    p = subprocess.run(cmd + [url], input=data, capture_output=True)
    body, _, tail = p.stdout.rpartition(b"\n\x1f")
    kind, _, code = tail.decode("latin-1").partition("\n")
    text = strict_text(body, kind, f"curl {url[:80]}")
    try:
        return int(code), json.loads(text)
    except ValueError:
        return int(code or -1), None


def curl_post(path, args, write=False, timeout=60):
    """POST <path> with a JSON body through curl, X-Action: 1 when it writes:
    (status, reply object or None)."""
    cmd = ["curl", "-s", "-m", str(timeout), "-o", "-", "-w", "\n\x1f%{content_type}\n%{http_code}", "-H", f"X-Token: {TOKEN}",
           "-H", "Content-Type: application/json", "--data-binary", "@-"]
    if write:
        cmd += ["-H", "X-Action: 1"]
    return _curl(cmd, f"http://127.0.0.1:{PORT}{path}", json.dumps(args, ensure_ascii=False).encode())


def curl_get(path, args=None, timeout=60):
    """GET <path> with query arguments through curl: (status, reply object or None)."""
    cmd = ["curl", "-s", "-G", "-m", str(timeout), "-o", "-", "-w", "\n\x1f%{content_type}\n%{http_code}", "-H", f"X-Token: {TOKEN}"]
    for k, v in (args or {}).items():
        cmd += ["--data-urlencode", f"{k}={v}"]
    return _curl(cmd, f"http://127.0.0.1:{PORT}{path}")


def error_of(reply):
    return (reply or {}).get("error", "")


def show(r):
    return json.dumps(r, ensure_ascii=False)[:600]


def wait_until(fetch, ok, what, seconds=120):
    """Calls fetch() -> (status, reply) every half second until ok(status,
    reply); after `seconds` the case fails with `what` and ends."""
    deadline = time.time() + seconds
    while True:
        st, r = fetch()
        if ok(st, r):
            return r
        if time.time() > deadline:
            check(False, f"{what}: {st} {show(r)}")
            finish()
        time.sleep(0.5)


_started = []  # the programs restart_program started (reaped once they end)


def _running(pid):
    """Whether the process runs; one this script started and that ended is
    reaped (else it would stay in /proc as a zombie)."""
    for p in _started:
        p.poll()
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def end_program(seconds=30):
    """Ends tolvar.exe as a log-off does (wineboot --end-session) and waits
    up to `seconds` for its process to end; whether it ended."""
    subprocess.run([os.environ["AG_WINE"], "wineboot", "--end-session"], capture_output=True, timeout=60)
    deadline = time.time() + seconds
    while PID and _running(PID) and time.time() < deadline:
        time.sleep(0.1)
    return not (PID and _running(PID))


def start_program(seconds=120):
    """Starts tolvar.exe again under the same prefix and display and waits
    for /ping; the new Linux process id, 0 when /ping never answered."""
    global PID
    wine, exe = os.environ["AG_WINE"], os.environ["AG_EXE"]
    with open(os.environ["AG_WINE_OUT"], "ab") as out:
        _started.append(subprocess.Popen([wine, exe], stdout=out, stderr=out, stdin=subprocess.DEVNULL))
    deadline = time.time() + seconds
    while time.time() < deadline:
        if ping_ok(timeout=2):
            found = subprocess.run(["pgrep", "-n", "-f", exe.replace("\\", ".")], capture_output=True, text=True)
            PID = int(found.stdout.split()[0]) if found.stdout.split() else 0
            return PID or 1
        time.sleep(0.2)
    return 0


def restart_program(seconds=120):
    """Ends tolvar.exe as a log-off does and starts it again (end_program,
    start_program): the new Linux process id, 0 when /ping never answered."""
    end_program()
    return start_program(seconds)


def deskprobe(what):
    """deskprobe.exe <what> under the case's wineserver (testing/deskprobe):
    its JSON line as an object, None when it gave none."""
    p = subprocess.run([os.environ["AG_WINE"], os.environ["AG_PROBE"], what], capture_output=True, timeout=60)
    try:
        return json.loads(p.stdout.decode("utf-8").strip().splitlines()[-1])
    except (ValueError, IndexError):
        return None


def helper(*args, timeout=60):
    """deskprobe.exe with these arguments under the case's wineserver (its
    question-box and file-type modes): (exit code, its output)."""
    p = subprocess.run([os.environ["AG_WINE"], os.environ["AG_PROBE"], *args], capture_output=True, timeout=timeout)
    return p.returncode, p.stdout.decode("utf-8", "replace").strip()


def while_answering(call, how, wait_ms=30000):
    """Runs call() (a request that waits for the question box) on a thread and
    answers the box with deskprobe: (call's result, deskprobe's exit code).
    The box closes as declined when another window takes the focus before
    deskprobe finds it (the program's own start-up, a program it started):
    then the call is made again, twice at most."""
    import threading
    for attempt in range(3):
        result = []
        t = threading.Thread(target=lambda: result.append(call()))
        t.start()
        probe = subprocess.Popen([os.environ["AG_WINE"], os.environ["AG_PROBE"], "answer", how, str(wait_ms)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A call that ended without an answer ends deskprobe's wait too.
        ended = None
        while probe.poll() is None:
            if not t.is_alive():
                ended = ended or time.time()
                if time.time() - ended > 3:
                    probe.kill()
            time.sleep(0.1)
        rc = probe.wait() if probe.returncode >= 0 else 3
        t.join(120)
        got = result[0] if result else (-1, None)
        if rc != 3 or attempt == 2:
            return got, rc
        print(f"note: the box closed before it was answered ({got[0]}), asking again", flush=True)


def mcp_call(name, arguments, timeout=60):
    """tools/call over /mcp: (status, the JSON-RPC result object)."""
    msg = {"jsonrpc": "2.0", "id": 1, "method": "tools/call", "params": {"name": name, "arguments": arguments}}
    st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                           "Accept": "application/json, text/event-stream"},
                          json.dumps(msg, ensure_ascii=False).encode(), timeout=timeout)
    try:
        return st, (json.loads(body).get("result", {}) if body else {})
    except ValueError:
        return st, {}


def mcp_text(result):
    """The text of an MCP tool result's first text block."""
    for block in (result or {}).get("content", []):
        if block.get("type") == "text":
            return block.get("text", "")
    return ""
