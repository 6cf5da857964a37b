"""Cases for agentpipe.exe: run under Wine against the scripted server.

usage: agentpipe_cases.py <wine-exec> <agentpipe.exe> <case>
The real-server case runs from real_server.py inside agentgate's end-to-end
runner, which gives the program's port and token and its folder's copy.
"""
import json
import os
import queue
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scripted_server import Answer, ScriptedServer, free_port  # noqa: E402

if len(sys.argv) > 3:
    WINE_EXEC, EXE = sys.argv[1], sys.argv[2]
else:
    WINE_EXEC = os.path.join(os.environ.get("ZEM_BUILD_DIR", ""), "wine-exec")
    # Where the plug-in's guide tells stdio clients to find it.
    EXE = os.path.join(os.environ.get("AG_CASE_DIR", ""), "plugins", "agentgate", "agentpipe.exe")
HELP = ("agentpipe — Tolvar MCP stdio 桥\n"
        "  agentpipe [--port 17624 | --url http://127.0.0.1:17624/mcp] [--token 令牌]\n"
        "  环境变量 TOLVAR_MCP_TOKEN 也可给令牌; 标准输入收换行分隔 JSON-RPC, 输出同格式。\n")
NO_ANSWER = "Tolvar MCP 服务没应答: 程序要在运行且插件「MCP 服务」要启用"
TOKEN_401 = ('{"jsonrpc":"2.0","id":null,"error":{"code":-32600,'
             '"message":"令牌不正确或缺失 (X-Token 头或 ?token=)"}}').encode()


def error_line(id_json, message):
    return ('{"jsonrpc":"2.0","id":%s,"error":{"code":-32000,"message":"%s"}}'
            % (id_json, message)).encode()


class Pipe:
    """agentpipe.exe under Wine; stdout lines are read with a time-out."""

    def __init__(self, *args, env=None, json_only=True):
        e = dict(os.environ)
        e.pop("TOLVAR_MCP_TOKEN", None)
        e.update(env or {})
        self.json_only = json_only
        self.proc = subprocess.Popen([WINE_EXEC, EXE, *args], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=e)
        self.lines = queue.Queue()
        self.err = b""
        self.out_raw = b""
        threading.Thread(target=self._read_out, daemon=True).start()
        self.err_thread = threading.Thread(target=self._read_err, daemon=True)
        self.err_thread.start()

    def _read_out(self):
        buf = b""
        while True:
            chunk = self.proc.stdout.read1(1 << 20)
            if not chunk:
                break
            self.out_raw += chunk if len(self.out_raw) < 4096 else b""
            start = len(buf)
            buf += chunk
            while True:
                lf = buf.find(b"\n", start)
                if lf < 0:
                    break
                self.lines.put(buf[:lf])
                buf = buf[lf + 1:]
                start = 0
        if buf:
            self.lines.put(("partial", buf))
        self.lines.put(None)

    def _read_err(self):
        self.err = self.proc.stderr.read()

    def write(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def close(self):
        self.proc.stdin.close()

    def line(self, timeout=30):
        try:
            got = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no stdout line within %s s" % timeout)
        assert got is not None, "stdout ended, wanted a line"
        assert not isinstance(got, tuple), "stdout ended without a line feed: %r" % (got[1][:200],)
        if self.json_only:
            json.loads(got)  # stdout holds reply lines only
        return got

    def finish(self, timeout=60):
        """Closes stdin, waits for the exit; returns (exit code, remaining lines)."""
        if not self.proc.stdin.closed:
            self.close()
        rc = self.proc.wait(timeout=timeout)
        rest = []
        while True:
            got = self.lines.get(timeout=10)
            if got is None:
                break
            assert not isinstance(got, tuple), "stdout ended without a line feed"
            if self.json_only:
                json.loads(got)
            rest.append(got)
        self.err_thread.join(10)
        return rc, rest

    def err_lines(self):
        return self.err.decode("utf-8", "replace").splitlines()


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def eq(got, want, what=""):
    if got != want:
        raise AssertionError("%s\n  got:  %r\n  want: %r" % (what, got, want))


# ---------------------------------------------------------------- cases

def case_notification_first():
    # The held request is answered once the notification has come (at most
    # 20 s later): a bridge that waits for the answer before posting the
    # notification gets it only after those 20 s.
    noted = threading.Event()

    def script(rec):
        if b'"hold"' in rec.body:
            return Answer(200, b'{"jsonrpc":"2.0","id":1,"result":{}}', delay=20.0, until=noted)
        noted.set()
        return Answer(202, b"")
    srv = ScriptedServer(script)
    p = Pipe("--port", str(srv.port))
    p.write(b'{"jsonrpc":"2.0","id":1,"method":"hold"}\n')
    srv.wait_for(1)
    p.write(b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
    recs = srv.wait_for(2)
    eq(p.line(), b'{"jsonrpc":"2.0","id":1,"result":{}}', "held reply")
    held, note = recs
    eq(note.body, b'{"jsonrpc":"2.0","method":"notifications/initialized"}')
    check(note.arrived < held.answered, "the notification waited for the held request")
    print("notification %.2f s after the held request (held up to 20 s)" % (note.arrived - held.arrived),
          flush=True)
    rc, rest = p.finish()
    eq((rc, rest), (0, []), "nothing on stdout for the notification")


def case_request_kinds():
    # Requests (an id of null, a method that is no string, no method at all),
    # then lines the worker sends whatever they hold.
    bad = b'{"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"JSON \xe8\xa7\xa3\xe6\x9e\x90\xe5\xa4\xb1\xe8\xb4\xa5: x"}}'
    arr = b'[{"jsonrpc":"2.0","id":1,"result":{}}]'

    def script(rec):
        if rec.body == b"hello":
            return Answer(400, bad)
        if rec.body == b"[]":
            return Answer(202, b"")
        if rec.body.startswith(b"["):
            return Answer(200, arr)
        return Answer(200, b'{"n":%d}' % len(srv.records))
    srv = ScriptedServer(script)
    p = Pipe("--port", str(srv.port))
    sent = [b'{"id":null,"method":"ping"}', b'{"id":1,"method":5}', b"{}", b"hello",
            b'[{"id":1,"method":"ping"}]', b"[]", b'{"id":9,"method":"ping"}']
    p.write(b"".join(s + b"\n" for s in sent))
    want = [b'{"n":1}', b'{"n":2}', b'{"n":3}', bad, arr, b'{"n":7}']
    got = [p.line() for _ in want]
    eq(got, want, "reply lines")
    rc, rest = p.finish()
    eq((rc, rest), (0, []))
    eq([r.body for r in srv.records], sent, "every line went to the worker")


def case_line_forms():
    srv = ScriptedServer()
    p = Pipe("--port", str(srv.port))
    p.write(b'{"id":2,"method":"ping"}\r\n \t \t\n\r\n\r\r\n  {"id":3,"method":"ping"}\n'
            b'{"id":4,"method":"ping"}')
    p.line()
    p.line()
    rc, rest = p.finish()
    eq((rc, rest), (0, []), "the last line without a line feed is never sent")
    eq([r.body for r in srv.records], [b'{"id":2,"method":"ping"}', b'  {"id":3,"method":"ping"}'])


def case_request_form():
    srv = ScriptedServer()
    p = Pipe("--port", str(srv.port))
    body = b'{"id":1,"method":"tools/call","params":{"q":"\xe6\x90\x9c\xe7\xb4\xa2","x":"\xff\xfe\x00\x01"}}'
    p.write(body + b"\n")
    p.line()
    eq(p.finish()[0], 0)
    (r,) = srv.records
    eq((r.method, r.path), ("POST", "/mcp"))
    eq(r.headers.get("user-agent"), "agentpipe/2.0")
    eq(r.headers.get("content-type"), "application/json")
    eq(r.headers.get("accept"), "application/json")
    check("x-token" not in r.headers, "X-Token without a token")
    eq(r.body, body, "body byte-identical with the line")


def case_no_listener():
    port = free_port()
    p = Pipe("--port", str(port))
    p.write(b'{"jsonrpc":"2.0","id":7,"method":"ping"}\n'
            b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n'
            b'{"id":"a b","method":"ping"}\n'
            b'not json\n')
    got = [p.line(60) for _ in range(3)]
    rc, rest = p.finish()
    eq((rc, rest), (0, []))
    eq(got, [error_line("7", NO_ANSWER), error_line('"a b"', NO_ANSWER),
             error_line("null", NO_ANSWER)], "one error line per request, with its id")
    errs = p.err_lines()
    eq(len(errs), 4, "one stderr line per message: %r" % errs)
    for e in errs:
        check(e.startswith("[agentpipe] 发请求失败 (WinHTTP 错 "), e)
    print("refused connection:", errs[0])


def case_status_bodies():
    other = ScriptedServer()
    pretty = b'{\r\n  "jsonrpc": "2.0",\n  "id": 4,\n  "result": {}\n}\r\n\n'
    table = {
        1: (Answer(401, TOKEN_401), TOKEN_401),
        2: (Answer(500, b""), error_line("2", "Tolvar MCP 服务回了 HTTP 500, 正文为空")),
        3: (Answer(403, b"\r\n"), error_line("3", "Tolvar MCP 服务回了 HTTP 403, 正文为空")),
        4: (Answer(200, pretty), b'{    "jsonrpc": "2.0",   "id": 4,   "result": {} }'),
        5: (Answer(202, b""), None),
        6: (Answer(close=True), error_line("6", NO_ANSWER)),
        # Not followed: the message goes nowhere but where it was sent.
        7: (Answer(307, b'{"moved":1}', headers={"Location": "http://127.0.0.1:%d/mcp" % other.port}),
            b'{"moved":1}'),
        8: (Answer(200, b"<html>\n<body>x</body>\n</html>\n"), b"<html> <body>x</body> </html>"),
        # Cut short by the server: no answer, not a part of one.
        9: (Answer(200, b'{"jsonrpc":"2.0","id":9,"result":{"text":"' + b"x" * 957 + b'"}}', cut_after=43),
            error_line("9", NO_ANSWER)),
        # (A chunked body cut short cannot be shown: Wine's WinHTTP ends such a
        # read without an error.)
    }

    def script(rec):
        return table[json.loads(rec.body)["id"]][0]
    srv = ScriptedServer(script)
    p = Pipe("--port", str(srv.port), json_only=False)
    p.write(b"".join(b'{"id":%d,"method":"m"}\n' % i for i in table))
    for i, (_, want) in table.items():
        if want is not None:
            eq(p.line(), want, "reply to id %d" % i)
    rc, rest = p.finish()
    eq((rc, rest), (0, []), "nothing for the 202")
    eq(other.records, [], "redirect followed")
    cut = [e for e in p.err_lines() if e.startswith("[agentpipe] 回复中途断了 (收到 ")]
    eq(len(cut), 1, "a stderr line for the cut reply: %r" % p.err_lines())


def case_url_and_port():
    srv = ScriptedServer()
    P = str(srv.port)
    dflt = ScriptedServer(port=17624)
    pre = "[agentpipe] "
    rows = [
        (["--port", P, "--port", "0"], srv, "127.0.0.1", "/mcp", []),
        (["--port", P, "--port", "70000"], srv, "127.0.0.1", "/mcp", []),
        (["--port", P, "--port", "abc"], srv, "127.0.0.1", "/mcp", []),
        (["--port", P, "--port"], srv, "127.0.0.1", "/mcp", []),
        (["--port", "0"], dflt, "127.0.0.1", "/mcp", []),
        (["-p", "70000", "--url"], dflt, "127.0.0.1", "/mcp", []),
        (["--port", P, "--url", "http://localhost"], srv, "localhost", "/mcp", []),
        (["--url", "http://127.0.0.1:%s/" % P], srv, "127.0.0.1", "/", []),
        (["-u", "127.0.0.1:%s/rpc" % P], srv, "127.0.0.1", "/rpc", []),
        (["-p", P, "--url", "http://127.0.0.1/c"], srv, "127.0.0.1", "/c", []),
        (["--port", P, "--url", "https://127.0.0.1:9001/x"], srv, "127.0.0.1", "/mcp",
         [pre + "只支持 http:// (本服务只听回环, 不加密)"]),
        (["--url", "http://LOCALHOST:%s/a" % P], srv, "127.0.0.1", "/a",
         [pre + "--url 只准指本机 (127.0.0.1/localhost): LOCALHOST"]),
        (["--url", "http://example.com:%s/a" % P], srv, "127.0.0.1", "/a",
         [pre + "--url 只准指本机 (127.0.0.1/localhost): example.com"]),
        (["--port", P, "--url", "http://127.0.0.1:99999/b"], srv, "127.0.0.1", "/b",
         [pre + "--url 端口无效: 99999"]),
        (["--port", P, "--url", "http://127.0.0.1:/b"], srv, "127.0.0.1", "/b",
         [pre + "--url 端口无效: "]),
        (["--port", P, "--url", "127.0.0.1:+90/b"], srv, "127.0.0.1", "/b",
         [pre + "--url 端口无效: +90"]),
    ]
    for args, server, host, path, errs in rows:
        before = len(server.records)
        p = Pipe(*args)
        p.write(b'{"id":1,"method":"ping"}\n')
        p.line()
        rc, _ = p.finish()
        eq(rc, 0)
        r = server.records[before]
        eq((r.headers.get("host"), r.path), ("%s:%d" % (host, server.port), path), repr(args))
        eq(p.err_lines(), errs, repr(args))


def case_tokens():
    srv = ScriptedServer()
    P = str(srv.port)
    ctl = "[agentpipe] 令牌含控制字符, 已忽略"
    rows = [
        (["--token", ""], {"TOLVAR_MCP_TOKEN": "abc"}, "abc", []),
        (["--token", "T"], {"TOLVAR_MCP_TOKEN": "abc"}, "T", []),
        (["--token"], {}, None, []),
        ([], {"TOLVAR_MCP_TOKEN": ""}, None, []),
        ([], {"TOLVAR_MCP_TOKEN": "k" * 510}, "k" * 510, []),
        ([], {"TOLVAR_MCP_TOKEN": "k" * 511}, None, []),
        (["--token", "a\tb"], {}, None, [ctl]),
        (["--token", "a\x7fb"], {}, None, [ctl]),
        (["--token", "a\x1bb"], {"TOLVAR_MCP_TOKEN": "e"}, "e", [ctl]),
        ([], {"TOLVAR_MCP_TOKEN": "x\x01y"}, None, [ctl]),
    ]
    for args, env, want, errs in rows:
        before = len(srv.records)
        p = Pipe("--port", P, *args, env=env)
        p.write(b'{"id":1,"method":"ping"}\n')
        p.line()
        eq(p.finish()[0], 0)
        eq(srv.records[before].headers.get("x-token"), want, repr((args, env)))
        eq(p.err_lines(), errs, repr((args, env)))


def case_help():
    srv = ScriptedServer()
    for args in (["--port", "1", "--help"], ["-h"], ["--port", str(srv.port), "--token", "t", "-h", "--port"]):
        p = Pipe(*args, json_only=False)
        p.write(b'{"id":1,"method":"ping"}\n{"method":"n"}\n')
        rc, rest = p.finish()
        eq(rc, 0)
        eq(b"\n".join(rest) + b"\n", HELP.encode(), "help text")
        eq(p.err, b"")
    time.sleep(0.5)
    eq(srv.records, [], "nothing posted")


def case_in_order():
    srv = ScriptedServer(lambda r: Answer(200, r.body.replace(b'"method":"ping"', b'"result":{}')))
    p = Pipe("--port", str(srv.port))
    p.write(b"".join(b'{"id":%d,"method":"ping"}\n' % i for i in range(200)))
    got = [p.line() for _ in range(200)]
    eq(got, [b'{"id":%d,"result":{}}' % i for i in range(200)], "replies in request order")
    eq(p.finish(), (0, []))


def case_drain_at_end():
    def script(rec):
        return Answer(200, rec.body, delay=2.0 if b'"id":0' in rec.body else 0)
    srv = ScriptedServer(script)
    p = Pipe("--port", str(srv.port))
    lines = [b'{"id":%d,"method":"ping"}' % i for i in range(6)]
    p.write(lines[0] + b"\n")
    srv.wait_for(1)
    p.write(b"".join(l + b"\n" for l in lines[1:]))
    p.close()
    rc, rest = p.finish()
    eq((rc, rest), (0, lines), "all six answered before the exit")


def case_bad_input():
    big = b'{"id":1,"method":"m","p":"' + b"x" * (16 << 20) + b'"}'
    huge = b'{"r":"' + b"y" * (50 << 20) + b'"}'

    def script(rec):
        if rec.body.startswith(b'{"id":"huge"'):
            return Answer(200, huge)
        if rec.body.startswith(b'{"id":"reset"'):
            return Answer(200, b'{"reset":1}', reset_after=True)
        return Answer(200, b'{"len":%d}' % len(rec.body))
    srv = ScriptedServer(script)
    P = str(srv.port)

    # stdin closed at once
    p = Pipe("--port", P)
    eq(p.finish(), (0, []))
    eq(srv.records, [])

    p = Pipe("--port", P)
    p.write(b"\r\n\r\n")                               # lines that are only a CR
    p.write(big[:5000000])                             # a 16 MiB line in pieces
    p.write(big[5000000:] + b"\n")
    eq(p.line(60), b'{"len":%d}' % len(big), "16 MiB line")
    print("16 MiB line answered", flush=True)
    p.write(b'{"id":"huge","method":"m"}\n')
    eq(p.line(120), huge, "50 MiB reply")
    print("50 MiB reply read", flush=True)
    p.write(b'{"id":"reset","method":"m"}\n{"id":"after","method":"m"}\n{"id":"again","method":"m"}\n')
    # The reset may discard the answer in the client's receive buffer: then the
    # request gets the no-answer line with its id, never silence.
    got = p.line()
    check(got in (b'{"reset":1}', error_line('"reset"', NO_ANSWER)), "reset: %r" % got)
    print("answered then reset:", got.decode(), flush=True)
    # The next request may have gone out on that connection before the reset
    # reached the client (never resent: it gets its no-answer line); the one
    # after it goes out on a new connection.
    got = p.line()
    check(got in (b'{"len":27}', error_line('"after"', NO_ANSWER)), "after the reset: %r" % got)
    eq(p.line(), b'{"len":27}', "the second request after the reset")
    print("reset survived", flush=True)
    t = time.monotonic()
    p.write(b"".join(b'{"id":%d,"method":"ping"}\n' % i for i in range(10000)))
    for i in range(10000):
        p.line(60)
    print("10000 requests: %.1f s" % (time.monotonic() - t))
    eq(p.finish(), (0, []))
    # 16 MiB, 50 MiB, reset, again, 10,000 pings, and "after" when it reached the server
    check(len(srv.records) in (10004, 10005), "records: %d" % len(srv.records))
    eq(srv.records[0].body, big)


def case_sdk_cancel():
    """The official client aborts a request the server holds: its
    notifications/cancelled is posted at once, before the held answer."""
    def script(rec):
        msg = json.loads(rec.body)
        method = msg.get("method")
        if method == "initialize":
            result = {"protocolVersion": msg["params"]["protocolVersion"],
                      "capabilities": {"tools": {}},
                      "serverInfo": {"name": "scripted", "version": "0"}}
            return Answer(200, json.dumps({"jsonrpc": "2.0", "id": msg["id"], "result": result}))
        if "id" not in msg:
            return Answer(202, b"")
        if method == "tools/call":
            return Answer(200, json.dumps({"jsonrpc": "2.0", "id": msg["id"],
                                           "result": {"content": []}}), delay=3.0)
        return Answer(200, json.dumps({"jsonrpc": "2.0", "id": msg["id"], "result": {}}))

    srv = ScriptedServer(script)
    steps = sdk_client("cancel", "--port", str(srv.port))
    eq([s for s, _ in steps], ["connected", "aborted"], "the client's steps")
    eq(steps[0][1]["name"], "scripted")
    check(steps[1][1]["ms"] < 2500, "the abort waited for the held answer")
    recs = srv.wait_for(4)
    by_method = {json.loads(r.body).get("method"): r for r in recs}
    held, cancel = by_method["tools/call"], by_method["notifications/cancelled"]
    eq(json.loads(cancel.body)["params"]["requestId"], json.loads(held.body)["id"],
       "the cancellation names the held request")
    check(held.answered is None or cancel.arrived < held.answered,
          "the cancellation waited for the held request")
    check("notifications/initialized" in by_method, "notifications/initialized was posted")


def sdk_client(mode, *pipe_args, env=None):
    """The official client's steps over agentpipe.exe, as (step, value) pairs."""
    client_dir = os.environ.get("ZEM_MCP_CLIENT_DIR", "")
    check(os.path.isfile(os.path.join(client_dir, ".complete")),
          "the MCP client is not installed in %r: run tools/setup" % client_dir)
    e = dict(os.environ)
    e.pop("TOLVAR_MCP_TOKEN", None)
    e.update(env or {})
    run = subprocess.run(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "sdk_client.js"),
                          client_dir, mode, WINE_EXEC, EXE, *pipe_args],
                         capture_output=True, timeout=120, env=e)
    check(run.returncode == 0, "sdk_client failed: %s" % run.stderr.decode("utf-8", "replace"))
    return [(s["step"], s["value"]) for s in map(json.loads, run.stdout.splitlines())]


def curl_post(port, body, token):
    run = subprocess.run(["curl", "-s", "-m", "30", "-X", "POST", "-H", "Content-Type: application/json",
                          "-H", "Accept: application/json", "-H", "X-Token: " + token,
                          "--data-binary", "@-", "http://127.0.0.1:%d/mcp" % port],
                         input=body, capture_output=True, timeout=60)
    eq(run.returncode, 0, "curl")
    return run.stdout


def case_real_server():
    """agentpipe.exe in front of the running program's agentgate: the official
    client's session; each reply line equals the body of the same POST made
    with curl; a wrong token's 401 body, with the request's id, comes through
    unchanged."""
    port, token = int(os.environ["AG_PORT"]), os.environ["AG_TOKEN"]
    search = (b'{"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"search_files",'
              b'"arguments":{"q":"LongFileName","fields":"path"}}}')
    # The program indexes its drives at start-up: wait until X: is searchable.
    deadline = time.time() + 120
    while b"X:\\\\LongFileName.text" not in curl_post(port, search, token) and time.time() < deadline:
        time.sleep(0.5)
    steps = sdk_client("session", "--port", str(port), "--token", token)
    eq([s for s, _ in steps], ["connected", "ping", "tools", "search"], "the client's steps")
    found = steps[3][1]
    sc = found.get("structuredContent") or json.loads(found["content"][0]["text"])
    check(not found.get("isError") and sc["total"] == 1 and sc["items"][0]["path"] == "X:\\LongFileName.text",
          "search_files through the client: %s" % json.dumps(found)[:300])
    eq(steps[0][1]["name"], "tolvar-agentgate", "server name")
    names = steps[2][1]
    eq(len(names), 40, "tools listed")
    check("search_files" in names and "get_stats" in names, "search_files and get_stats are listed")

    requests = [
        b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",'
        b'"capabilities":{},"clientInfo":{"name":"driver","version":"1"}}}',
        b'{"jsonrpc":"2.0","id":"two","method":"ping"}',
        b'{"jsonrpc":"2.0","id":3,"method":"tools/list"}',
        b'{"jsonrpc":"2.0","id":4,"method":"resources/list"}',
        b'[{"jsonrpc":"2.0","id":5,"method":"ping"},{"jsonrpc":"2.0","id":6,"method":"tools/list"}]',
        b'{"jsonrpc":"2.0","id":7,"method":"no/such"}',
        search,
    ]
    # The engine's own time of a search differs between two runs of it.
    timing = re.compile(rb'(\\?"elapsed\\?":)-?[0-9]+')
    p = Pipe("--port", str(port), "--token", token)
    p.write(b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
    for body in requests:
        p.write(body + b"\n")
        got = p.line()
        want = curl_post(port, body, token)
        eq(timing.sub(rb"\1 0", got), timing.sub(rb"\1 0", want.rstrip(b"\r\n")), "reply to %s" % body[:60])
    eq(p.finish(), (0, []), "nothing more on stdout")

    bad = Pipe("--port", str(port), "--token", "wrong-" + token)
    bad.write(b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n')
    # The refusal carries the request's id: the client can match it to its call.
    eq(bad.line(), TOKEN_401.replace(b'"id":null', b'"id":1'), "the 401 body of a wrong token")
    eq(bad.finish(), (0, []))


if __name__ == "__main__":
    case = sys.argv[3]
    fn = globals()["case_" + case]
    fn()
    print("ok", case)
