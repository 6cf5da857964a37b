"""tolvar.exe under Wine loads agentgate: /ping from Linux with curl gets its
body, and the port listens on the IPv4 loopback address only."""
import json
import subprocess

from agclient import PORT, TOKEN, check, err, finish, request

out = subprocess.run(["curl", "-s", "-i", f"http://127.0.0.1:{PORT}/ping"], capture_output=True).stdout
head, _, body = out.decode("utf-8").partition("\r\n\r\n")
check(head.startswith("HTTP/1.1 200"), "curl /ping answers 200")
check(body == json.dumps({"ok": True, "plugin": "agentgate", "version": "2.5.0", "端口": PORT, "MCP": "POST /mcp",
                          "目录": "GET /api"}, ensure_ascii=False, separators=(",", ":")), "the /ping body: " + body)
check("application/json; charset=utf-8" in head, "a JSON content type")

# Every listening socket on the port, IPv4 and IPv6, must be 127.0.0.1.
listeners = []
for table in ("/proc/net/tcp", "/proc/net/tcp6"):
    with open(table) as f:
        next(f)
        for line in f:
            cols = line.split()
            local, state = cols[1], cols[3]
            addr, port = local.split(":")
            if state == "0A" and int(port, 16) == PORT:
                listeners.append(addr)
check(listeners == ["0100007F"], f"only 127.0.0.1 listens on {PORT}: {listeners}")
st, body, _ = request("GET", "/api")
check(st == 401 and body == err("令牌不正确或缺失 (X-Token 头或 ?token=)"), "the token is asked for")
st, body, _ = request("GET", "/api", {"X-Token": TOKEN})
check(st == 200 and json.loads(body)["名称"] == "Tolvar MCP 服务", "with the token the request reaches the routes")
finish()
