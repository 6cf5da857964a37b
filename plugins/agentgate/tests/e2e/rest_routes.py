"""The REST routes, /call, /api and /doc from Linux with curl: which
operation a path reaches, the method and X-Action rules of write
operations, the catalogue in both forms and every document."""
import json
import os
import subprocess

from agclient import PORT, TOKEN, check, err, finish


def plugin_list(got):
    """list_plugins' reply: the route reached that operation."""
    return got.startswith('{"插件":[{"') and got.endswith(',"说明":"启用/已加载 两列都真才收 msg.send"}')


def curl(path, *args, method=None):
    cmd = ["curl", "-s", "-i", "-H", f"X-Token: {TOKEN}"]
    if method == "HEAD":
        cmd.append("-I")
    elif method:
        cmd += ["-X", method]
    cmd += list(args) + [f"http://127.0.0.1:{PORT}{path}"]
    out = subprocess.run(cmd, capture_output=True, timeout=60).stdout
    head, _, body = out.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {l.split(":", 1)[0].lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
    return status, body.decode("utf-8"), headers


write_405 = err("show_toast 是写操作: 请用 POST 并带请求头 X-Action: 1 (GET 能被网页跨站触发, 写动作不吃)")
write_403 = err('show_toast 需要请求头 X-Action: 1 (curl 加 -H "X-Action: 1")')
cases = [
    # path, curl arguments, method, status, body
    ("/plugins", [], None, 200, plugin_list),
    ("/plugins", ["-d", ""], "POST", 200, plugin_list),
    ("/plugins.json", [], None, 200, plugin_list),
    ("/plugins/x", [], None, 200, plugin_list),
    ("/toast", [], None, 405, write_405),
    ("/toast", [], "POST", 403, write_403),
    ("/toast", ["-H", "X-Action: 0"], "POST", 400, err("要给 文字")),
    ("/toast", ["-H", "x-action: 1"], "POST", 400, err("要给 文字")),
    ("/call?op=list_plugins", [], None, 200, plugin_list),
    ("/call?op=show_toast", [], None, 405, write_405),
    ("/call", [], None, 404, err("没有这个操作:  —— 全清单见 GET /api")),
    ("/nothing", [], None, 404, err("没有这个端点: /nothing —— 全清单见 GET /api")),
    ("/api/", [], None, 404, err("没有这个端点: /api/ —— 全清单见 GET /api")),
    ("/Stats", [], None, 404, err("没有这个端点: /Stats —— 全清单见 GET /api")),
    ("/doc?%E7%AF%87=Lua", [], None, 400, err("篇 只认 api|syntax|sql|lua|filter")),
    ("/api", [], "DELETE", 404, err("没有这个端点: /api")),
]
for path, args, method, status, body in cases:
    st, got, headers = curl(path, *args, method=method)
    check(st == status and (body(got) if callable(body) else got == body), f"{method or 'GET'} {path} {args}: {st} {got}")
    check(headers.get("content-type") == "application/json; charset=utf-8", f"{path}: JSON content type")
st, _, _ = curl("/stats", method="HEAD")
check(st == 405, f"HEAD /stats: {st}")

# The catalogue: JSON unless format is exactly md.
st, md, headers = curl("/api?format=md")
check(st == 200 and md.startswith("# Tolvar MCP 服务 (插件 v2.5.0)") and headers["content-type"] == "text/markdown; charset=utf-8",
      "/api?format=md is the API guide in Markdown")
# The guide at the default settings, the port masked, against its golden.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden", "api_guide.md"), encoding="utf-8") as f:
    golden = f.read()
check(md.replace(str(PORT), "<端口>") == golden, "the API guide matches golden/api_guide.md")
if md.replace(str(PORT), "<端口>") != golden:
    with open("api_guide.actual.md", "w", encoding="utf-8") as f:
        f.write(md.replace(str(PORT), "<端口>"))
# The stdio bridge the guide names is where the program folder has it.
commands = [json.loads(line)["mcpServers"]["Tolvar"]["command"] for line in md.splitlines()
            if line.startswith('{"mcpServers"') and '"command"' in line]
check(len(commands) == 1 and commands[0].startswith("C:\\...\\"), f"the guide names one bridge command: {commands}")
bridge = os.path.join(os.environ["AG_CASE_DIR"], *commands[0].split("\\")[2:]) if commands else ""
check(commands and os.path.isfile(bridge), f"the guide's bridge {commands} is in the program folder ({bridge})")
st, body, headers = curl("/api?format=MD")
cat = json.loads(body)
check(st == 200 and list(cat) == ["名称", "版本", "协议", "闸门", "单次返回条数上限", "参数键名", "操作"], f"catalogue members: {list(cat)}")
check(len(cat["操作"]) == 40 and cat["操作"][0]["名称"] == "get_stats" and cat["操作"][2]["示例"] == "GET /search?条件=报告&条数=20",
      "40 operations in table order with their examples")
check('"参数":{"type":"object","properties":{}}}' in body, "参数 is the schema text as it stands")
check(cat["闸门"]["改磁盘类"] == "插件设置「允许改磁盘」(当前关, 去 设置-插件-MCP 服务 打开)" and cat["单次返回条数上限"] == 500,
      "the gates as they stand")

# The documents.
st, guide, headers = curl("/doc")
check(st == 200 and guide == md, "/doc is the API guide")
docs = {}
for name in ("api", "syntax", "sql", "lua", "filter"):
    st, docs[name], headers = curl("/doc", "-G", "--data-urlencode", f"篇={name}")
    want = "application/json; charset=utf-8" if name == "filter" else "text/markdown; charset=utf-8"
    check(st == 200 and docs[name] and headers["content-type"] == want, f"/doc?篇={name}: {st}, {len(docs[name])} bytes")
check(docs["api"] == guide and docs["sql"] != docs["lua"] and docs["syntax"].startswith("# Tolvar 检索语法"), "each document is its own")
json.loads(docs["filter"])
st, sql, _ = curl("/doc?doc=sql")
check(sql == docs["sql"], "doc= names a document too")
st, both, _ = curl("/doc?doc=sql", "-G", "--data-urlencode", "篇=lua")
check(both == docs["lua"], "篇 decides over doc")
st, toc, _ = curl("/doc?section=toc")
check(st == 200 and toc.startswith("# 说明小节目录") and "6. 给 AI 的使用建议" in toc, "section=toc")
st, body, _ = curl("/doc?section=0")
check(st == 400 and json.loads(body)["error"].startswith("没有这个小节: 0 (可用: 1=怎么接, "), "section 0 is refused")
st, gates, _ = curl("/doc", "-G", "--data-urlencode", "section=闸门")
check(st == 200 and gates.startswith("## 闸门 (拒绝会说缺哪一条)") and "**空 = 不限目录**" in gates, "a section by title")
finish()
