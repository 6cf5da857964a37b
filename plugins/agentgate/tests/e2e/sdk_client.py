"""The official MCP client (its Streamable HTTP transport, under node)
against tolvar.exe: it connects, negotiates its version, lists the 40 tools
with its schema checks, calls get_stats and a star query, lists the resources, reads the table
of contents and pings."""
import json
import os
import subprocess
import time

from agclient import PORT, TOKEN, check, finish, request

here = os.path.dirname(os.path.abspath(__file__))
# The session's get_stats reads the index: wait until the start-up scan filled it.
deadline = time.time() + 120
while time.time() < deadline:
    st, body, _ = request("GET", "/stats", {"X-Token": TOKEN})
    if st == 200 and json.loads(body).get("文件总数", 0) > 0:
        break
    time.sleep(0.5)
client = os.environ.get("ZEM_MCP_CLIENT_DIR", "")
check(os.path.isdir(os.path.join(client, "node_modules", "@modelcontextprotocol")), f"the MCP client is installed in {client!r}")
run = subprocess.run(["node", os.path.join(here, "sdk_session.js"), client, f"http://127.0.0.1:{PORT}/mcp", TOKEN],
                     capture_output=True, text=True, timeout=120)
print(run.stderr[-2000:])
steps = {}
for line in run.stdout.splitlines():
    s = json.loads(line)
    steps[s["step"]] = s["value"]
check(run.returncode == 0, f"the client's session ends without an error (exit {run.returncode})")
conn = steps.get("connected", {})
print("the client chose protocol version", conn.get("version"))
check(conn.get("server") == {"name": "tolvar-agentgate", "title": "Tolvar MCP 服务", "version": "2.5.0"}, f"server info: {conn.get('server')}")
check(conn.get("capabilities") == {"tools": {"listChanged": False}, "resources": {"subscribe": False, "listChanged": False}},
      "capabilities")
check(conn.get("instructions", "").startswith("Tolvar本机索引与界面接口"), "instructions")
tools = steps.get("tools", [])
check(len(tools) == 40 and [t["name"] for t in tools if t["output"]] == ["get_stats", "search_files", "list_windows", "get_settings"],
      f"40 tools, four with an outputSchema: {len(tools)}")
stats = steps.get("get_stats", {})
sc = stats.get("structuredContent") or {}
check(not stats.get("isError") and sc.get("total_files", 0) > 0 and sc.get("usage", "").startswith("机器实况看这里"),
      f"get_stats answers from the index: {str(stats)[:300]}")
star = (steps.get("star_query") or {}).get("structuredContent") or {}
check(len(star.get("items", [])) == 10 and star.get("count") == 10 and star.get("table") is None and
      all("hard-link-number-" in i.get("path", "") for i in star["items"]), f"a star query's rows in items: {str(star)[:400]}")
check(steps.get("resources", [])[:1] == ["tolvar://doc/api"] and len(steps.get("resources", [])) == 7, "seven resources")
toc = steps.get("toc", {})
check(toc.get("mimeType") == "text/markdown" and toc.get("text", "").startswith("# 说明小节目录"), "the table of contents")
check(steps.get("ping") == {}, f"ping: {steps.get('ping')}")
finish()
