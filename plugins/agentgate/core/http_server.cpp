// The HTTP server: cpp-httplib, compiled in this file only. The socket is
// bound on the UI thread at start (so the port reported is the one held) and
// a listener thread runs the accept loop; the library's workers serve the
// requests and pass each through the front door.
//
// Bodies are read (and an over-long one skipped) 64 KiB at a time: under Wine
// every read is a wineserver round trip, and at the library's 4 KiB a refused
// 100 MB upload took half a minute to discard.
#define CPPHTTPLIB_RECV_BUFSIZ size_t(65536u)
// A burst of connections waits in the accept queue instead of having its
// SYNs dropped (the library's 5 made each one past it retry a second later).
#define CPPHTTPLIB_LISTEN_BACKLOG SOMAXCONN
#include <httplib.h>

// The connection's close after an early reply and the bounds on what the
// library's patterns run over are the project's patch of the library: a
// header without it would build a server without them.
#if !defined(CPPHTTPLIB_LIMITS_PATCH) || CPPHTTPLIB_LIMITS_PATCH < 3
#error "httplib.h is not patched by tools/deps/cpp-httplib/limits.patch (revision 3): run tools/setup"
#endif

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

static_assert(kPathLimit == CPPHTTPLIB_REGEX_INPUT_MAX_LENGTH && kRangeLimit == CPPHTTPLIB_RANGE_MAX_LENGTH);
static_assert(kRequestLineLimit == CPPHTTPLIB_LINE_MAX_LENGTH && kRequestLineLimit == CPPHTTPLIB_REQUEST_URI_MAX_LENGTH);

httplib::Server* g_server = nullptr;
std::thread* g_listener = nullptr;
std::atomic<bool> g_listenerDone{false};
std::atomic<int> g_boundPort{0};
std::atomic<RouteFn> g_router{nullptr};

constexpr time_t kHeadTimeoutSeconds = 10;
// Requests served on one connection before it is closed. The library's 5
// made a keep-alive client reconnect every fifth request (accept, socket
// options, a hand-off to a worker, close), each step a wineserver round
// trip; an idle connection still goes after the keep-alive time-out.
constexpr size_t kKeepAliveRequests = 1000;

HttpRequestView ViewOf(const httplib::Request& req) {
  HttpRequestView v;
  v.method = req.method;
  v.path = req.path;
  v.headers.reserve(req.headers.size());
  for (const auto& h : req.headers) v.headers.emplace_back(h.first, h.second);
  for (const auto& p : req.params) v.params.emplace_back(p.first, p.second);
  v.body = &req.body;
  return v;
}

void Apply(const HttpReply& r, httplib::Response& res) {
  res.status = r.status;
  for (const auto& h : r.headers) res.set_header(h.first.c_str(), h.second);
  res.set_content(r.body, r.contentType.c_str());
}

void InternalError(httplib::Response& res) {
  HttpReply r;
  SendJson(&r, 500, JsonErrorBody("插件内部错误"));
  Apply(r, res);
}

// Only this process may bind the port: with SO_REUSEADDR (the library's
// default) another program could bind it too and take requests and tokens.
// No Nagle delay: a reply too large to go out in one send is written in
// pieces, and the client's delayed acknowledgement held each such reply
// about 40 ms (it held every keep-alive reply while head and body went apart).
// Accepted sockets inherit the option.
void ListenerOptions(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof(yes));
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof(yes));
}

// A request without Content-Length or chunked Transfer-Encoding has no body
// (HTTP/1.1), but the library reads a POST or DELETE body to the connection's
// close: `curl -X POST` without data waited out the 5 s read limit and got a
// 400. This runs before the body is read; the request object is the worker's
// own (the handler only sees it const).
void NoLengthMeansNoBody(const httplib::Request& req) {
  if (req.method != "POST" && req.method != "DELETE" && req.method != "PUT" && req.method != "PATCH") return;
  if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) return;
  const_cast<httplib::Request&>(req).headers.emplace("Content-Length", "0");
}

// A refused POST /mcp has its body read only when it is declared this short,
// and only if it is in this soon: the refusal then carries the request's id.
// Longer, unlengthed or slower bodies are refused unread, without the id, so
// that a client without the token holds a worker no longer than its head.
constexpr uint64_t kRefusedBodyLimit = 65536;
constexpr int kRefusedBodySeconds = 2;

bool ShortBodyDeclared(const httplib::Request& req) {
  // One length (with two the library reads the first and the connection is
  // not trusted past the reply), and a body that can give the id: JSON.
  if (req.has_header("Transfer-Encoding") || req.get_header_value_count("Content-Length") != 1) return false;
  if (!IsJsonMediaType(req.get_header_value("Content-Type"))) return false;
  const std::string length = req.get_header_value("Content-Length");
  if (length.empty() || length.size() > 6 || length.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoull(length) <= kRefusedBodyLimit;
}

// A reply sent before the request's body is read whole says so, and the
// library then reads nothing more on that connection: the rest of the body
// is never taken for the next request.
bool DeclaresBody(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") || req.get_header_value_count("Content-Length") > 1 ||
         (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

// Whether the library reads the body the head declares. It reads that of
// these methods only, a DELETE's only with a Content-Length, a chunked one
// only as "chunked" alone, and takes a length that is not a number for 0.
bool LibraryReadsBody(const httplib::Request& req) {
  const std::string& m = req.method;
  if (m != "POST" && m != "DELETE" && m != "PUT" && m != "PATCH") return false;
  const bool length = req.has_header("Content-Length");
  if (m == "DELETE" && !length) return false;
  // Chunked with a length as well: the two may frame it differently, and the
  // connection is not trusted past the reply.
  if (req.has_header("Transfer-Encoding"))
    return !length && req.get_header_value_count("Transfer-Encoding") == 1 &&
           httplib::detail::is_chunked_transfer_encoding(req.headers);
  if (!length) return true;  // read to the close
  const std::string value = req.get_header_value("Content-Length");
  return req.get_header_value_count("Content-Length") == 1 && !value.empty() &&
         value.find_first_not_of("0123456789") == std::string::npos;
}

void CloseAfterReply(httplib::Response& res) {
  if (res.get_header_value("Connection") != "close") res.set_header("Connection", "close");
}

// The body is then read under the head's deadline (the library's own limit
// is per read, and a trickle meets it forever); the next head re-arms it.
void LimitBodyTime() {
  auto& d = httplib::detail::head_deadline();
  d.active = true;
  d.at = std::chrono::steady_clock::now() + std::chrono::seconds(kRefusedBodySeconds);
}

void Configure(httplib::Server& s) {
  s.set_payload_max_length(kBodyLimit);
  // A client that trickles its request head in would hold a worker for as
  // long as it likes: the library's 5 s limit applies to each read.
  s.set_request_head_timeout(kHeadTimeoutSeconds);
  s.set_keep_alive_max_count(kKeepAliveRequests);
  s.set_socket_options(ListenerOptions);
  s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    const bool body = DeclaresBody(req);
    // A Range that reads is ignored: every reply is sent whole (the library
    // would cut it, or repeat it once for each range of a list).
    const_cast<httplib::Request&>(req).ranges.clear();
    try {
      NoLengthMeansNoBody(req);
      HttpReply r;
      if (!PreRoute(ViewOf(req), &r)) {
        if (body && !LibraryReadsBody(req)) CloseAfterReply(res);
        return httplib::Server::HandlerResponse::Unhandled;
      }
      // The route refuses it again once the body is in, with the id.
      if (FrontDoorAfterBody(req.method, req.path) && ShortBodyDeclared(req)) {
        LimitBodyTime();
        return httplib::Server::HandlerResponse::Unhandled;
      }
      Apply(r, res);
    } catch (...) {
      InternalError(res);
    }
    // Answered before the body was read.
    if (body) CloseAfterReply(res);
    return httplib::Server::HandlerResponse::Handled;
  });
  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    try {
      HttpReply r;
      r.status = res.status;
      r.body = res.body;
      r.contentType = res.get_header_value("Content-Type");
      if (!r.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      // The library's own refusal (a body too long, cut, late or badly
      // framed) may leave some of the body unread.
      if (DeclaresBody(req)) CloseAfterReply(res);
      // A refused body that did not come in time is refused, not called bad
      // HTTP.
      if (FrontDoorAfterBody(req.method, req.path) && PreRoute(ViewOf(req), &r)) {
        Apply(r, res);
        return httplib::Server::HandlerResponse::Handled;
      }
      FillErrorBody(ViewOf(req), &r);
      Apply(r, res);
    } catch (...) {
      InternalError(res);
      if (DeclaresBody(req)) CloseAfterReply(res);
    }
    return httplib::Server::HandlerResponse::Handled;
  }));
  // Every method the routes know goes to the router; the library answers the
  // others (and HEAD goes to the GET handler with its method left as is).
  auto route = [](const httplib::Request& req, httplib::Response& res) {
    HttpReply r;
    if (FrontDoorAfterBody(req.method, req.path) && PreRoute(ViewOf(req), &r)) {
      Apply(r, res);
      return;
    }
    RouteFn router = g_router.load();
    if (router) router(ViewOf(req), &r);
    if (r.status == 0) r.status = 404;
    if (r.contentType.empty()) r.contentType = "text/plain";
    Apply(r, res);
  };
  s.Get(".*", route);
  s.Post(".*", route);
  s.Delete(".*", route);
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    InternalError(res);
  });
}

}  // namespace

bool RequestClientGone() { return httplib::detail::request_client_gone(); }

int BoundPort() { return g_boundPort.load(); }

void SetRouter(RouteFn route) { g_router = route; }

int PortInForce() {
  int bound = g_boundPort.load();
  return bound ? bound : Settings()->port;
}

void StartServer() {
  LoadSettings(false);
  bool channel = UiChannelOpen();
  auto s = Settings();
  int port = s->port;
  g_server = new httplib::Server();
  Configure(*g_server);
  if (g_server->bind_to_port("127.0.0.1", port)) {
    g_boundPort = port;
    g_listenerDone = false;
    try {
      httplib::Server* server = g_server;
      g_listener = new std::thread([server] {
        try {
          server->listen_after_bind();
        } catch (...) {
        }
        g_listenerDone = true;
      });
    } catch (...) {
      g_listener = nullptr;
      g_boundPort = 0;
      HostLog(3, "agentgate: 监听线程没建起来, 服务没有起来");
    }
    if (g_listener) {
      auto word = [](bool on) { return on ? "开" : "关"; };
      char line[256];
      snprintf(line, sizeof line,
               "agentgate: 127.0.0.1:%d listening (%d 个操作 · MCP /mcp · 令牌 %s · 界面操作 %s · 改磁盘 %s · "
               "截图落盘 %s · 危险确认 %s)",
               port, kOpCount,
               s->refuseAll != PluginSettings::Refusal::kNone ? "读不出, 一律拒绝" : word(!s->token.empty()), word(s->allowUi), word(s->allowDisk),
               word(s->allowShotSave), word(s->confirmDanger));
      HostLog(1, line);
    }
  } else {
    HostLog(3, "agentgate: 127.0.0.1:" + std::to_string(port) + " 绑定失败 (端口被占用或被拒), 服务没有起来");
  }
  if (!channel) HostLog(3, "agentgate: 通知窗没建起来, 界面类操作会全部失败 (只读端点仍可用)");
}

void StopServer() {
  // The wait below serves sent messages, and one of them (a log-off) may run
  // another stop: that one finds the globals cleared and does nothing.
  httplib::Server* server = g_server;
  std::thread* listener = g_listener;
  g_server = nullptr;
  g_listener = nullptr;
  // Waiters on UI jobs are released first, so no worker waits for this thread.
  UiChannelClose();
  if (server) {
    if (listener) {
      // The listener marks the server running as its first step; stop() before
      // that would be lost and the join would never return.
      while (!server->is_running() && !g_listenerDone) std::this_thread::yield();
      if (server->is_running()) server->stop();
      // A request may be inside PrintWindow, which waits for this thread to
      // paint: sent messages are served until the listener has ended.
      while (!g_listenerDone.load()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      }
      listener->join();
      delete listener;
    }
    delete server;
  }
  g_boundPort = 0;
  UiChannelTearDown();
}

}  // namespace agentgate
