"""POST /mcp from Linux as an MCP client speaks it on the wire: the transport
refusals, the JSON-RPC envelopes, batches, notifications and malformed
bodies; then, for each protocol version and for none, initialize,
notifications/initialized, tools/list, tools/call, resources/list,
resources/read and ping. After the bad input a fresh ping answers."""
import json

from agclient import PORT, TOKEN, check, err, finish, request

ACCEPT = "application/json, text/event-stream"
VERSIONS = ["2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25", "2026-07-28"]
DECORATION = {"resultType": "complete", "ttlMs": 0, "cacheScope": "private"}


def post(body, ctype="application/json", version=None, timeout=30):
    headers = {"X-Token": TOKEN, "Accept": ACCEPT}
    if ctype is not None:
        headers["Content-Type"] = ctype
    if version:
        headers["MCP-Protocol-Version"] = version
    data = body if isinstance(body, (bytes, str)) else json.dumps(body, ensure_ascii=False)
    if isinstance(data, str):
        data = data.encode("utf-8")
    return request("POST", "/mcp", headers, data, timeout=timeout)


def call(method, params=None, id=1, version=None):
    msg = {"jsonrpc": "2.0", "id": id, "method": method}
    if params is not None:
        msg["params"] = params
    st, body, _ = post(msg, version=version)
    return st, (json.loads(body) if body else None)


def ping_ok():
    st, reply = call("ping", id="p")
    return st == 200 and reply == {"jsonrpc": "2.0", "id": "p", "result": {}}


# ---- transport refusals
for method in ("GET", "DELETE"):
    st, body, _ = request(method, "/mcp", {"X-Token": TOKEN})
    check(st == 405 and body == err(f"不支持 {method} 方法: /mcp"), f"{method} /mcp: {st} {body}")
ping7 = '{"jsonrpc":"2.0","id":7,"method":"ping"}'
types = [
    ("text/plain", ping7, 415, 7, "text/plain"),
    (None, "", 415, None, "没给"),
    ("Application/JSON", ping7, 415, 7, "Application/JSON"),
    ("text/plain; x=application/json", ping7, 415, 7, "text/plain; x=application/json"),
]
for ctype, body, status, rid, shown in types:
    st, got, _ = post(body, ctype)
    reply = json.loads(got) if got else {}
    check(st == status and reply.get("id") == rid and reply["error"]["code"] == -32600
          and reply["error"]["message"] == f"POST /mcp 要 Content-Type: application/json (当前: {shown})",
          f"Content-Type {ctype}: {st} {got}")
st, got, ctype = post(ping7, "application/json; charset=utf-8")
check(st == 200 and json.loads(got) == {"jsonrpc": "2.0", "id": 7, "result": {}}, f"charset=utf-8 is accepted: {got}")
check(ctype == "application/json", "replies are application/json: " + ctype)

# ---- envelopes and versions
check(call("ping") == (200, {"jsonrpc": "2.0", "id": 1, "result": {}}), "ping")
check(call("ping", version="2026-07-28")[1]["result"] == DECORATION, "ping decorated by the header's 2026-07-28")
check(call("ping", {"protocolVersion": "2026-07-28"})[1]["result"] == DECORATION, "ping decorated by params")
for rid, echoed in (("abc", "abc"), (2.5, 2), (True, None), (None, None), (2 ** 53, 2 ** 53), (1e300, None)):
    st, reply = call("ping", id=rid)
    check(st == 200 and reply["id"] == echoed, f"id {rid!r} echoed as {reply['id']!r}")

raw_cases = [
    # body, status, reply (None: empty body)
    ('{"method":"ping"}', 202, None),
    ('{"method":"tools/call","params":{"name":"get_stats"}}', 202, None),
    ('{"id":1}', 200, {"jsonrpc": "2.0", "id": 1, "error": {"code": -32600, "message": "不是合法的 JSON-RPC 请求 (缺 method)"}}),
    ('{}', 200, {"jsonrpc": "2.0", "id": None, "error": {"code": -32600, "message": "不是合法的 JSON-RPC 请求 (缺 method)"}}),
    ('[]', 202, None),
    ('[1,"x"]', 202, None),
    ('[{"id":1,"method":"ping"},{"method":"notifications/cancelled","params":{}}]', 200,
     [{"jsonrpc": "2.0", "id": 1, "result": {}}]),
    ('"x"', 400, {"jsonrpc": "2.0", "id": None, "error": {"code": -32600, "message": "不是 JSON-RPC 对象"}}),
    ("[" + ",".join('{"id":%d,"method":"ping"}' % i for i in range(101)) + "]", 400,
     {"jsonrpc": "2.0", "id": None, "error": {"code": -32600, "message": "批量最多 100 条"}}),
]
for body, status, reply in raw_cases:
    st, got, ctype = post(body)
    ok = st == status and (got == "" if reply is None else json.loads(got) == reply)
    check(ok, f"{body[:60]}: {st} {got[:200]}")
    if reply is None:
        check(ctype.startswith("text/plain"), f"{body[:40]}: an empty body is text/plain ({ctype})")
batch = [{"jsonrpc": "2.0", "id": i, "method": "ping"} for i in range(100)]
st, got, _ = post(batch)
check(st == 200 and [r["id"] for r in json.loads(got)] == list(range(100)), "a batch of 100 answers in order")
for body in ("{", "[" * 10000):
    st, got, _ = post(body)
    reply = json.loads(got)
    check(st == 400 and reply["id"] is None and reply["error"]["code"] == -32700
          and reply["error"]["message"].startswith("JSON 解析失败: "), f"{body[:10]}…: {st} {got[:120]}")
check(ping_ok(), "ping after the malformed bodies")

methods = "initialize|server/discover|ping|tools/list|tools/call|resources/list|resources/read|prompts/list"
for method, expect in (("resources/templates/list", {"result": {"resourceTemplates": []}}),
                       ("prompts/list", {"result": {"prompts": []}}),
                       ("foo", {"error": {"code": -32601, "message": f"本服务不支持这个方法: foo (支持 {methods})"}})):
    st, reply = call(method)
    check(st == 200 and {k: v for k, v in reply.items() if k in ("result", "error")} == expect, f"{method}: {reply}")
st, reply = call("logging/setLevel", {"level": "info"})
check(reply["error"]["code"] == -32601 and "logging/setLevel" in reply["error"]["message"], "logging/setLevel: -32601")
check(call("tools/call", {})[1]["error"] == {"code": -32602, "message": "tools/call 要给 name"}, "tools/call without name")
check(call("tools/call", {"name": "nope"})[1]["error"] == {"code": -32602, "message": "没有这个工具: nope (清单见 tools/list)"},
      "tools/call of an unknown tool")

# ---- bad input: a 1 MiB method and uri, invalid UTF-8 in params
big = "m" * (1 << 20)
st, reply = call(big)
check(st == 200 and reply["error"]["code"] == -32601 and len(reply["error"]["message"]) > (1 << 20), "a 1 MiB method")
st, reply = call("resources/read", {"uri": "tolvar://" + big})
check(st == 200 and reply["error"]["code"] == -32002, "a 1 MiB uri")
st, got, _ = post(b'{"jsonrpc":"2.0","id":"\xff\xfe","method":"x\xc3","params":{"uri":"\xe9"}}')
reply = json.loads(got)
check(st == 200 and reply["id"] == "\ufffd\ufffd" and reply["error"]["message"].startswith("本服务不支持这个方法: x\ufffd"),
      f"invalid UTF-8 is echoed as U+FFFD: {got[:120]}")
check(ping_ok(), "ping after the bad input")

# ---- the exchange, per protocol version and for none
for version in VERSIONS + [None]:
    name = version or "no version"
    params = {"protocolVersion": version, "capabilities": {}, "clientInfo": {"name": "wire", "version": "1"}}
    if version is None:
        del params["protocolVersion"]
    st, reply = call("initialize", params)
    res = reply["result"]
    chosen = version or "2025-06-18"
    check(st == 200 and res["protocolVersion"] == chosen, f"{name}: initialize chose {res['protocolVersion']}")
    check(res["capabilities"] == {"tools": {"listChanged": False}, "resources": {"subscribe": False, "listChanged": False}}
          and res["serverInfo"] == {"name": "tolvar-agentgate", "title": "Tolvar MCP 服务", "version": "2.5.0"}
          and "resultType" not in res, f"{name}: capabilities and serverInfo")
    check(("supportedVersions" in res) == (chosen == "2026-07-28"), f"{name}: supportedVersions only for the newest")
    st, got, _ = post({"jsonrpc": "2.0", "method": "notifications/initialized"}, version=version)
    check(st == 202 and got == "", f"{name}: notifications/initialized is 202 with an empty body")
    st, reply = call("tools/list", {}, 2, version)
    tools = reply["result"]["tools"]
    check(len(tools) == 40 and tools[0]["name"] == "get_stats", f"{name}: tools/list has 40 tools")
    st, reply = call("tools/call", {"name": "list_plugins", "arguments": {"x": 1}}, 3, version)
    check(reply["result"]["isError"] is True and reply["result"]["content"][0]["text"].startswith("unknown argument(s): x"),
          f"{name}: tools/call refused by the operation is a tool error")
    st, reply = call("resources/list", {}, 4, version)
    check([r["uri"] for r in reply["result"]["resources"]][:2] == ["tolvar://doc/api", "tolvar://doc/api/toc"],
          f"{name}: resources/list")
    st, reply = call("resources/read", {"uri": "tolvar://doc/api/toc"}, 5, version)
    text = reply["result"]["contents"][0]["text"]
    check(text.startswith("# 说明小节目录") and "5. 逐个操作的参数与示例" in text, f"{name}: the table of contents")
    st, reply = call("ping", None, 6, version)
    check(reply["result"] == (DECORATION if version == "2026-07-28" else {}), f"{name}: ping")
    decorated = version == "2026-07-28"
    check(all(reply.get("result", {}).get("resultType") == ("complete" if decorated else None)
              for reply in [call("tools/list", {}, 7, version)[1]]), f"{name}: results decorated only for the newest")

st, disc = call("server/discover", version="2024-11-05")
st2, disc2 = call("server/discover")
check(disc["result"] == disc2["result"] and "serverInfo" not in disc["result"]
      and disc["result"]["_meta"]["io.modelcontextprotocol/serverInfo"]["name"] == "tolvar-agentgate",
      "server/discover is one text whatever the version")
st, reply = call("initialize", {"protocolVersion": "2024-11-05"}, version="2025-11-25")
check(reply["result"]["protocolVersion"] == "2025-11-25", "the header's version wins over params")
for asked in ("2025-06-18 ", "2099-01-01"):
    res = call("initialize", {"protocolVersion": asked})[1]["result"]
    check(res["protocolVersion"] == "2026-07-28" and len(res["supportedVersions"]) == 5, f"initialize {asked!r}")
finish()
