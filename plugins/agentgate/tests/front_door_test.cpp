// The plug-in's start and stop, and the front door over real loopback
// sockets: /ping and /, the token, the Host and Origin rules, OPTIONS and
// the JSON bodies of the library's own refusals.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::RunningPlugin;

struct Reply {
  int status = -1;
  std::string body;
  std::string type;
};

Reply Send(int port, const std::string& method, const std::string& path, httplib::Headers headers = {},
           const std::string& body = "") {
  httplib::Client c("127.0.0.1", port);
  // Generous: an 8 MiB body under Wine on a loaded machine takes its time.
  c.set_read_timeout(60, 0);
  c.set_write_timeout(60, 0);
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.headers = std::move(headers);
  req.body = body;
  if (!body.empty() && !req.has_header("Content-Type")) req.set_header("Content-Type", "application/octet-stream");
  auto r = c.send(req);
  Reply out;
  if (r) {
    out.status = r->status;
    out.body = r->body;
    out.type = r->get_header_value("Content-Type");
  }
  return out;
}

std::string Err(const std::string& text) { return "{\"ok\":false,\"error\":\"" + text + "\"}"; }
std::string Rpc(const std::string& text) {
  return "{\"jsonrpc\":\"2.0\",\"id\":null,\"error\":{\"code\":-32600,\"message\":\"" + text + "\"}}";
}

TEST(Lifecycle, ATableOf271BytesOrNoEngineRefusesInitAndStartsNothing) {
  testing::FakeHost host;
  testing::EnsureDefaultEngine();
  EXPECT_EQ(ZemPlugin_Init(host.Handle(), host.Table(271)), -8);
  EXPECT_EQ(HostHandle(), host.Handle());
  EXPECT_EQ(HostApi(), host.Table(271));
  EXPECT_EQ(BoundPort(), 0);
  EXPECT_FALSE(UiChannelAlive());
  EXPECT_TRUE(host.LogLines().empty());
  EXPECT_EQ(ZemPlugin_Init(host.Handle(), nullptr), -8);

  testing::ClearDefaultEngine();
  EXPECT_EQ(ZemPlugin_Init(host.Handle(), host.Table(272)), -8);
  EXPECT_EQ(BoundPort(), 0);
  EXPECT_FALSE(UiChannelAlive());
  // Every operation is refused while there is no engine.
  OpSpec op = *FindOpByName("get_stats");
  op.handler = [](const Args&, std::string* out, std::string*) { return ReplyOk(out, "{}"); };
  std::string out, err;
  EXPECT_EQ(InvokeOp(&op, {}, &out, &err), 503);
  EXPECT_EQ(err, "引擎句柄不可用 (程序还没起完?)");
  testing::EnsureDefaultEngine();
  EXPECT_STREQ(ZemPlugin_GetInfo()->id, "agentgate");
  EXPECT_STREQ(ZemPlugin_GetInfo()->version, "2.5.0");
  EXPECT_EQ(ZemPlugin_GetInfo()->abi, 4u);
  EXPECT_EQ(ZemPlugin_GetInfo()->size, 24u);
}

TEST(Lifecycle, InitListensOnLoopbackLogsTheGatesAndEachStopIsFinal) {
  auto p = std::make_unique<RunningPlugin>(R"("令牌":"t","允许改磁盘":"1")");
  ASSERT_EQ(p->initResult(), 0);
  int port = p->port();
  EXPECT_EQ(BoundPort(), port);
  EXPECT_TRUE(UiChannelAlive());
  auto logs = p->host().LogLines();
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs[0], "1 agentgate: 127.0.0.1:" + std::to_string(port) +
                         " listening (40 个操作 · MCP /mcp · 令牌 开 · 界面操作 开 · 改磁盘 开 · 截图落盘 关 · 危险确认 开)");
  // 43 names looked up, config.get among them; the three others are not.
  int lookups = 0;
  for (const auto& c : p->host().Calls()) {
    if (c.name != "GetExtensionApi") continue;
    ++lookups;
    EXPECT_NE(c.args, "nl.sentence");
  }
  EXPECT_EQ(lookups, 43);
  EXPECT_EQ(Send(port, "GET", "/ping").status, 200);
  ZemPlugin_OnHostGone(p->host().Handle());
  EXPECT_EQ(BoundPort(), 0);
  EXPECT_FALSE(UiChannelAlive());
  EXPECT_EQ(Send(port, "GET", "/ping").status, -1);
  ZemPlugin_Shutdown(p->host().Handle());  // finds nothing to do
  p.reset();
}

TEST(Lifecycle, APortTakenByAnotherProgramIsReportedAndInitStillSucceeds) {
  testing::EnsureDefaultEngine();
  int port = testing::FreePort();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<u_short>(port));
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);
  testing::FakeHost host;
  host.SetConfig(testing::ConfigWithPort(port, ""));
  EXPECT_EQ(ZemPlugin_Init(host.Handle(), host.Table()), 0);
  EXPECT_EQ(BoundPort(), 0);
  auto logs = host.LogLines();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0], "3 agentgate: 127.0.0.1:" + std::to_string(port) + " 绑定失败 (端口被占用或被拒), 服务没有起来");
  ZemPlugin_Shutdown(host.Handle());
  closesocket(s);
}

TEST(Lifecycle, NoOtherSocketCanBindThePortWhileThePluginHoldsIt) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  int yes = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<u_short>(p.port()));
  EXPECT_NE(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  closesocket(s);
  EXPECT_EQ(Send(p.port(), "GET", "/ping").status, 200);
}

SOCKET Connect(int port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<u_short>(port));
  connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

TEST(Lifecycle, StoppingDoesNotWaitOutIdleOrHalfSentConnections) {
  auto p = std::make_unique<RunningPlugin>();
  ASSERT_EQ(p->initResult(), 0);
  // One connection idle after a reply (keep-alive), one in the middle of its
  // head, one in the middle of its body.
  SOCKET idle = Connect(p->port());
  std::string ping = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  send(idle, ping.data(), static_cast<int>(ping.size()), 0);
  char buf[512];
  EXPECT_GT(recv(idle, buf, sizeof buf, 0), 0);
  SOCKET head = Connect(p->port());
  send(head, "GET /pi", 7, 0);
  SOCKET body = Connect(p->port());
  std::string post = "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\nabc";
  send(body, post.data(), static_cast<int>(post.size()), 0);
  Sleep(300);
  DWORD start = GetTickCount();
  ZemPlugin_OnDisabled(p->host().Handle());
  EXPECT_LT(GetTickCount() - start, 1000u);
  for (SOCKET s : {idle, head, body}) closesocket(s);
  p.reset();
}

TEST(FrontDoor, PingAndRootAnswerWithoutChecks) {
  RunningPlugin p(R"("令牌":"sekret")");
  ASSERT_EQ(p.initResult(), 0);
  std::string ping = "{\"ok\":true,\"plugin\":\"agentgate\",\"version\":\"2.5.0\",\"端口\":" +
                     std::to_string(p.port()) + ",\"MCP\":\"POST /mcp\",\"目录\":\"GET /api\"}";
  for (const char* method : {"GET", "POST", "DELETE", "PUT", "OPTIONS"}) {
    Reply r = Send(p.port(), method, "/ping", {{"Origin", "http://evil.example"}, {"Host", "evil.example"}});
    EXPECT_EQ(r.status, 200) << method;
    EXPECT_EQ(r.body, ping) << method;
    EXPECT_EQ(r.type, kJsonType);
  }
  Reply root = Send(p.port(), "GET", "/");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.body,
            "{\"服务\":\"Tolvar MCP 服务\",\"看这里\":\"GET /api\",\"MCP\":\"POST /mcp\",\"说明\":\"GET "
            "/doc?篇=api|syntax|sql|lua|filter\",\"操作数\":40}");
}

TEST(FrontDoor, TokenRules) {
  RunningPlugin p(R"("令牌":"sekret")");
  ASSERT_EQ(p.initResult(), 0);
  const std::string refused = Err("令牌不正确或缺失 (X-Token 头或 ?token=)");
  const std::string passed = Err("没有这个端点: /nothing —— 全清单见 GET /api");
  struct Case {
    const char* path;
    httplib::Headers headers;
    int status;
    std::string body;
  } cases[] = {
      {"/nothing", {}, 401, refused},
      {"/nothing", {{"x-token", "sekret"}}, 404, passed},
      {"/nothing?TOKEN=sekret", {}, 401, refused},
      {"/nothing?token=sekret", {{"X-Token", "wrong"}}, 404, passed},
      {"/nothing", {{"X-Token", "sekre"}}, 401, refused},
      {"/nothing", {{"X-Token", "bad"}, {"Origin", "http://evil.example"}}, 401, refused},
      {"/ping/", {}, 401, refused},
      {"/PING", {}, 401, refused},
      {"/mcp", {}, 401, Rpc("令牌不正确或缺失 (X-Token 头或 ?token=)")},
  };
  for (const Case& c : cases) {
    Reply r = Send(p.port(), "GET", c.path, c.headers);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    EXPECT_EQ(r.type, kJsonType) << c.path;
  }
  // With no token set a wrong one passes.
  p.Reconfigure("");
  EXPECT_EQ(Send(p.port(), "GET", "/nothing", {{"X-Token", "wrong"}}).status, 404);
}

// A refusal of POST /mcp carries the id of the request it refuses, so that a
// client (agentpipe's over stdio among them) can match it to its call.
TEST(FrontDoor, AnMcpRefusalCarriesTheIdOfTheRequest) {
  RunningPlugin p(R"("令牌":"sekret")");
  ASSERT_EQ(p.initResult(), 0);
  const std::string text = "令牌不正确或缺失 (X-Token 头或 ?token=)";
  auto rpc = [&](const std::string& id, const std::string& t) {
    return "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"error\":{\"code\":-32600,\"message\":\"" + t + "\"}}";
  };
  struct Case {
    std::string body;
    std::string id;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})", "7"},
      {R"({"jsonrpc":"2.0","id":"abc","method":"ping"})", "\"abc\""},
      {R"({"jsonrpc":"2.0","id":2.9,"method":"ping"})", "2"},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "null"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", "null"},
      {"not json", "null"},
      {"", "null"},
  };
  for (const Case& c : cases) {
    Reply r = Send(p.port(), "POST", "/mcp", {{"X-Token", "wrong"}, {"Content-Type", "application/json"}}, c.body);
    EXPECT_EQ(r.status, 401) << c.body;
    EXPECT_EQ(r.body, rpc(c.id, text)) << c.body;
    EXPECT_EQ(r.type, kJsonType) << c.body;
  }
  // The other refusals of the front door carry it too; the right token passes.
  Reply r = Send(p.port(), "POST", "/mcp",
                 {{"X-Token", "sekret"}, {"Origin", "http://evil.example"}, {"Content-Type", "application/json"}},
                 R"({"jsonrpc":"2.0","id":5,"method":"ping"})");
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.body, rpc("5", "Origin 不是本机来源 (只服务 127.0.0.1/localhost:" + std::to_string(p.port()) + ")"));
  r = Send(p.port(), "POST", "/mcp", {{"X-Token", "sekret"}, {"Content-Type", "application/json"}},
           R"({"jsonrpc":"2.0","id":5,"method":"ping"})");
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_NE(r.body.find("\"id\":5"), std::string::npos) << r.body;
}

// A refused POST /mcp is not a way to hold a worker: its body is waited for
// only when it is declared short, and then only briefly; a body that comes a
// byte at a time (or is too long) gets the refusal without the id.
TEST(FrontDoor, ARefusedMcpBodyIsWaitedForOnlyWhenShortAndOnlyBriefly) {
  RunningPlugin p(R"("令牌":"sekret")");
  ASSERT_EQ(p.initResult(), 0);
  const struct {
    const char* length;
    DWORD withinMs;
  } cases[] = {
      {"100", 4500},      // waited for two seconds, then refused
      {"8388608", 1800},  // refused at once
  };
  for (const auto& c : cases) {
    SOCKET s = Connect(p.port());
    std::string head = std::string("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                   "Content-Length: ") +
                       c.length + "\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":3,";
    send(s, head.data(), static_cast<int>(head.size()), 0);
    DWORD start = GetTickCount();
    std::string got;
    while (GetTickCount() - start < 6000 && got.find("}}") == std::string::npos) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(s, &readable);
      timeval wait{0, 300000};
      if (select(0, &readable, nullptr, nullptr, &wait) > 0) {
        char buf[4096];
        int n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, n);
      } else {
        send(s, " ", 1, 0);  // a trickle, well inside the per-read limit
      }
    }
    DWORD took = GetTickCount() - start;
    closesocket(s);
    EXPECT_LT(took, c.withinMs) << c.length << ": " << got;
    EXPECT_EQ(got.rfind("HTTP/1.1 401 ", 0), 0u) << c.length << ": " << got;
    EXPECT_NE(got.find("Connection: close"), std::string::npos) << c.length << ": " << got;
    EXPECT_NE(got.find(Rpc("令牌不正确或缺失 (X-Token 头或 ?token=)")), std::string::npos) << c.length << ": " << got;
  }
}

// One request sent whole on a connection of its own: every byte that came
// back, and whether the server then ended the connection (within 5 s).
struct Exchanged {
  std::string bytes;
  bool closed = false;
};

Exchanged Exchange(int port, const std::string& head, const std::string& body = "") {
  SOCKET s = Connect(port);
  Exchanged out;
  const std::string all = head + body;
  send(s, all.data(), static_cast<int>(all.size()), 0);
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 5000) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait{0, 100000};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    char buf[65536];
    int n = recv(s, buf, sizeof buf, 0);
    if (n <= 0) {
      out.closed = true;
      break;
    }
    out.bytes.append(buf, n);
  }
  closesocket(s);
  return out;
}

int StatusOf(const std::string& reply) { return reply.rfind("HTTP/1.1 ", 0) == 0 ? atoi(reply.c_str() + 9) : -1; }

std::string BodyOf(const std::string& reply) {
  size_t at = reply.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

// The HTTP library matches patterns over a multipart body's part headers, a
// Range header and the path, and its matcher recurses per byte: a long one
// ended a worker (no reply, the socket never closed). Multipart bodies are
// refused unread, a Range that reads is ignored, and one too long for the
// pattern, like a path too long for the routes', is refused and the
// connection closed. The service answers everything after them.
TEST(FrontDoor, PartsRangesAndPathsNeverRunTheLibrarysPatternsOverLongBytes) {
  RunningPlugin p(R"("令牌":"t")");
  ASSERT_EQ(p.initResult(), 0);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(p.port()) + "\r\n";
  // A part whose second header line arrives whole with the first in one read.
  const std::string parts = "--X\r\nP: " + std::string(5000, 'p') + "\r\nContent-Disposition: form-data; name=\"" +
                            std::string(40000, 'a') + "\"\r\n\r\nv\r\n--X--\r\n";
  auto post = [&](const char* path, const std::string& headers, const std::string& body) {
    return std::string("POST ") + path + " HTTP/1.1\r\n" + host + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  };
  const std::string multipart = "Content-Type: multipart/form-data; boundary=X\r\n";
  auto ranges = [](size_t length) {
    std::string r = "bytes=0-0";
    while (r.size() + 4 <= length) r += ",0-0";
    return r + std::string(length - r.size(), '0');
  };
  auto get = [&](const std::string& path, const std::string& headers) {
    return "GET " + path + " HTTP/1.1\r\n" + host + headers + "\r\n";
  };
  // A GET /ping whose request line, its CRLF included, is `length` bytes.
  auto pingLine = [&](size_t length, const std::string& headers) {
    const size_t frame = std::string("GET /ping?q= HTTP/1.1\r\n").size();
    return get("/ping?q=" + std::string(length - frame, 'a'), headers);
  };
  const std::string inner = "GET /stats HTTP/1.1\r\n" + host + "X-Token: t\r\n\r\n";
  const std::string id7 = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";
  const std::string ping = PingBody();
  const struct Row {
    const char* name;
    std::string head;
    std::string body;
    int status;
    std::string reply;  // the body; empty: not compared
    bool closes;        // refused and closed (the others ask for the close)
  } rows[] = {
      {"an authorised multipart POST /search", post("/search", "X-Token: t\r\n" + multipart, parts), parts, 415,
       Err("请求体类型不受支持 (当前: multipart/form-data; boundary=X): 请用 JSON 体"), true},
      {"an authorised multipart POST /mcp", post("/mcp", "X-Token: t\r\n" + multipart, parts), parts, 415,
       Rpc("POST /mcp 要 Content-Type: application/json (当前: multipart/form-data; boundary=X)"), true},
      {"any case of multipart", post("/search", "X-Token: t\r\nContent-Type:  Multipart/Mixed; boundary=X\r\n", parts),
       parts, 415, "", true},
      {"a refused short multipart POST /mcp", post("/mcp", multipart, parts), parts, 401,
       Rpc("令牌不正确或缺失 (X-Token 头或 ?token=)"), true},
      {"one refused by its Origin", post("/mcp", "X-Token: t\r\nOrigin: http://evil.example\r\n" + multipart, parts),
       parts, 403, "", true},
      // Only a JSON body is read to give the id; two lengths are not trusted.
      {"a refused short POST /mcp of another type", post("/mcp", "Content-Type: text/plain\r\n", id7), id7, 401,
       Rpc("令牌不正确或缺失 (X-Token 头或 ?token=)"), true},
      {"a refused short POST /mcp with two lengths",
       std::string("POST /mcp HTTP/1.1\r\n") + host +
           "Content-Type: application/json\r\nContent-Length: 5\r\nContent-Length: 70000\r\n\r\n",
       "{}   " + inner, 401, "", true},
      {"a Range that reads", get("/ping", "Range: " + ranges(kRangeLimit) + "\r\nConnection: close\r\n"), "", 200, ping, false},
      {"a Range a byte too long", get("/ping", "Range: " + ranges(kRangeLimit + 1) + "\r\n"), "", 416,
       Err("不提供范围请求 (Range 头读不出或超过 64 字节)"), true},
      {"a Range of 6,809 bytes", get("/ping", "Range: " + ranges(6809) + "\r\n"), "", 416, "", true},
      {"a path at the limit", get("/" + std::string(kPathLimit - 1, 'a'), "X-Token: t\r\nConnection: close\r\n"), "", 404, "", false},
      {"a path a byte too long", get("/" + std::string(kPathLimit, 'a'), "X-Token: t\r\n"), "", 414,
       Err("请求路径超过 2048 字节"), true},
      {"a path of 6,000 bytes", get("/" + std::string(6000, 'a'), "X-Token: t\r\n"), "", 414, "", true},
      {"a request line cut at its bound", get("/search?q=" + std::string(9000, 'a'), "X-Token: t\r\n"), "", 414,
       Err("请求行 (路径和查询串) 超过 8192 字节"), true},
      {"a request line at its bound", pingLine(kRequestLineLimit, "Connection: close\r\n"), "", 200, ping, false},
      {"a request line a byte past its bound", pingLine(kRequestLineLimit + 1, ""), "", 414,
       Err("请求行 (路径和查询串) 超过 8192 字节"), true},
      // Closed with most of it unread: the peer's stack resets the
      // connection. The client here reads through Wine on Linux, which keeps
      // the reply it received before the reset; a Windows client may lose it.
      {"a request line of 40,000 bytes", get("/search?q=" + std::string(40000, 'a'), ""), "", 414, "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Exchanged got = Exchange(p.port(), r.head, r.body);
    EXPECT_EQ(StatusOf(got.bytes), r.status) << got.bytes.substr(0, 300);
    // One reply: nothing of the body was served as a request.
    EXPECT_EQ(got.bytes.find("HTTP/1.1 ", 1), std::string::npos) << got.bytes.substr(0, 600);
    if (!r.reply.empty()) {
      EXPECT_EQ(BodyOf(got.bytes), r.reply);
    }
    EXPECT_EQ(got.bytes.find("Content-Range"), std::string::npos);
    if (r.closes) {
      EXPECT_NE(got.bytes.find("\r\nConnection: close\r\n"), std::string::npos) << got.bytes.substr(0, 300);
      EXPECT_TRUE(got.closed);
    }
  }
  EXPECT_EQ(Send(p.port(), "GET", "/ping").status, 200);
}

// Refusals the library makes, and the front door's 405, say what they are.
TEST(FrontDoor, EachErrorStatusWithoutABodyGetsItsOwnText) {
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {404, "没有这个端点: /x"},
      {405, "不支持 GET 方法: /x"},
      {413, "请求体超过 8 MiB (8388608 字节)"},
      {414, "请求路径超过 2048 字节"},
      {415, "请求体的编码不受支持 (不收压缩的请求体)"},
      {416, "不提供范围请求 (Range 头读不出或超过 64 字节)"},
      {400, "请求不是合法的 HTTP"},
  };
  for (const auto& c : cases) {
    HttpRequestView req;
    req.method = "GET";
    req.path = "/x";
    HttpReply res;
    res.status = c.status;
    FillErrorBody(req, &res);
    EXPECT_EQ(res.body, Err(c.text)) << c.status;
    EXPECT_EQ(res.status, c.status);
  }
}

TEST(FrontDoor, OriginAndHostMustBeLocal) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  std::string port = std::to_string(p.port());
  std::string other = std::to_string(p.port() + 1);
  const std::string origin = "Origin 不是本机来源 (只服务 127.0.0.1/localhost:" + port + ")";
  const std::string host = "Host 不是本机 (只服务 127.0.0.1/localhost:" + port + ")";
  struct Case {
    const char* header;
    std::string value;
    std::string refusal;  // empty: passes
  } cases[] = {
      {"Origin", "http://localhost:" + port, ""},
      {"Origin", "http://127.0.0.1:" + port + "/page", ""},
      {"Origin", "https://localhost:" + port, ""},
      {"Origin", "http://localhost:", ""},
      {"Origin", "http://localhost", origin},
      {"Origin", "null", origin},
      {"Origin", "http://[::1]:" + port, origin},
      {"Origin", "http://localhost:" + other, origin},
      {"Origin", "http://LOCALHOST:" + port, origin},
      {"Host", "127.0.0.1:" + port, ""},
      {"Host", "LocalHost:" + port, ""},
      {"Host", "localhost", ""},
      {"Host", "127.0.0.1", ""},
      {"Host", "evil.example", host},
      {"Host", "evil.example:" + port, host},
      {"Host", "localhost:" + other, host},
      {"Host", "127.0.0.2:" + port, host},
      {"Host", "localhost.evil.example", host},
      {"Host", "127.0.0.1:", host},
  };
  for (const Case& c : cases) {
    httplib::Headers h{{c.header, c.value}};
    if (std::string(c.header) == "Origin") h.emplace("Host", "127.0.0.1:" + port);
    Reply r = Send(p.port(), "GET", "/nothing", h);
    if (c.refusal.empty()) {
      EXPECT_EQ(r.status, 404) << c.header << ": " << c.value;
    } else {
      EXPECT_EQ(r.status, 403) << c.header << ": " << c.value;
      EXPECT_EQ(r.body, Err(c.refusal)) << c.header << ": " << c.value;
      Reply rpc = Send(p.port(), "POST", "/mcp", h);
      EXPECT_EQ(rpc.status, 403);
      EXPECT_EQ(rpc.body, Rpc(c.refusal));
    }
  }
}

TEST(FrontDoor, OptionsAndTheLibrarysRefusalsGetJsonBodies) {
  RunningPlugin p(R"("令牌":"t")");
  ASSERT_EQ(p.initResult(), 0);
  Reply opt = Send(p.port(), "OPTIONS", "/api", {{"X-Token", "t"}});
  EXPECT_EQ(opt.status, 405);
  EXPECT_EQ(opt.body, Err("不支持 OPTIONS 方法: /api"));
  EXPECT_EQ(opt.type, kJsonType);
  Reply big = Send(p.port(), "POST", "/nothing?token=t", {}, std::string(kBodyLimit + 1, 'x'));
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(big.body, Err("请求体超过 8 MiB (8388608 字节)"));
  Reply fits = Send(p.port(), "POST", "/nothing?token=t", {}, std::string(kBodyLimit, 'x'));
  EXPECT_EQ(fits.status, 404);
}

// Error texts that echo the client's bytes (a path, an operation, a section,
// an argument name) come back as UTF-8, a stray byte as U+FFFD.
TEST(FrontDoor, ErrorBodiesThatEchoStrayBytesAreUtf8) {
  RunningPlugin p(R"("令牌":"t")");
  ASSERT_EQ(p.initResult(), 0);
  const struct {
    const char* path;
    int status;
    const char* echo;  // the echoed text as it comes back
  } cases[] = {
      {"/%FF", 404, "没有这个端点: /\xEF\xBF\xBD"},
      {"/x%C3", 404, "没有这个端点: /x\xEF\xBF\xBD"},
      {"/call?op=%FF", 404, "没有这个操作: \xEF\xBF\xBD"},
      {"/doc?section=%C3%28", 400, "没有这个小节: \xEF\xBF\xBD("},
      {"/stats?%FF=1", 400, "unknown argument(s): \xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    Reply r = Send(p.port(), "GET", c.path, {{"X-Token", "t"}});
    EXPECT_EQ(r.status, c.status) << c.path << " " << r.body;
    EXPECT_EQ(ValidUtf8(r.body), r.body) << c.path;
    EXPECT_NE(r.body.find(c.echo), std::string::npos) << c.path << " " << r.body;
    picojson::value v;
    EXPECT_TRUE(picojson::parse(v, r.body).empty()) << c.path;
  }
}

TEST(FrontDoor, AReloadKeepsTheBoundPortForPingAndOrigin) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  std::string port = std::to_string(p.port());
  p.host().SetConfig(testing::ConfigWithPort(p.port() + 1, ""));
  ZemPlugin_OnConfigChanged(p.host().Handle(), nullptr);
  EXPECT_EQ(Settings()->port, p.port() + 1);
  Reply r = Send(p.port(), "GET", "/ping");
  EXPECT_NE(r.body.find("\"端口\":" + port + ","), std::string::npos) << r.body;
  EXPECT_EQ(Send(p.port(), "GET", "/nothing", {{"Origin", "http://localhost:" + port}}).status, 404);
}

TEST(FrontDoor, RequestsDuringReloadsSeeTheOldTokenOrTheNew) {
  RunningPlugin p(R"("令牌":"A")");
  ASSERT_EQ(p.initResult(), 0);
  std::atomic<int> bad{0}, passed{0}, refused{0}, done{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const char* token = (i + t) % 2 ? "A" : "B";
        Reply r = Send(p.port(), "GET", "/nothing", {{"X-Token", token}});
        if (r.status == 404) {
          ++passed;
        } else if (r.status == 401) {
          ++refused;
        } else {
          ++bad;
        }
      }
      ++done;
    });
  }
  for (int i = 0; i < 100 && done < 8; ++i) {
    p.host().SetConfig(testing::ConfigWithPort(p.port(), i % 2 ? R"("令牌":"A")" : R"("令牌":"B")"));
    ZemPlugin_OnConfigChanged(p.host().Handle(), nullptr);
    testing::PumpFor(2);
  }
  for (auto& c : clients) c.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(passed + refused, 200);
  EXPECT_GT(passed, 0);
}

}  // namespace
}  // namespace agentgate
