// What every request meets before routing: the two public paths, the access
// token, the Host and Origin rules, the OPTIONS refusal, and the JSON body of
// every error reply that has none.
#include <cmath>
#include <cstring>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

// Folds only A to Z, so the result depends on no locale and bytes from 0x80 up must match exactly.
// Both texts must end together: "Hos" does not equal "Host".
bool EqualsAsciiNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// multipart/ of any kind, in any case, blanks before it allowed.
bool IsMultipartType(const std::string& type) {
  size_t a = type.find_first_not_of(" \t");
  if (a == std::string::npos) return false;
  // Ten characters are the length of "multipart/", so "multipart/form-data; boundary=x" is cut to
  // just that; a shorter type leaves a shorter head, which cannot match.
  std::string head = type.substr(a, 10);
  return EqualsAsciiNoCase(head, "multipart/");
}

// Closes the parenthesis that the 403 texts in PreRoute open.
std::string LocalOnlyTail() { return "127.0.0.1/localhost:" + std::to_string(PortInForce()) + ")"; }

// A JSON-RPC client matches replies by id, so /mcp gets its own error shape. Before the body is
// read RpcIdOfBody gives "null", and the refusal still goes out with that id.
void Refuse(const HttpRequestView& req, HttpReply* res, int status, const std::string& text) {
  if (req.path == "/mcp") {
    SendRpcRefusal(res, status, text, RpcIdOfBody(req.body));
  } else {
    SendJson(res, status, JsonErrorBody(text));
  }
}

}  // namespace

// The pointer leads into `headers`: it holds only while the view lives and the list is not
// changed.
const std::string* HttpRequestView::Header(const char* name) const {
  for (const auto& h : headers) {
    if (EqualsAsciiNoCase(h.first, name)) return &h.second;
  }
  return nullptr;
}

const std::string* HttpRequestView::Param(const char* name) const {
  for (const auto& p : params) {
    if (p.first == name) return &p.second;
  }
  return nullptr;
}

// Error texts echo what the client sent (a path, an operation, a key): the
// body stays UTF-8.
std::string JsonErrorBody(const std::string& text) {
  return "{\"ok\":false,\"error\":" + JsonQuote(ValidUtf8(text)) + "}";
}

void SendJson(HttpReply* res, int status, std::string body) {
  res->status = status;
  res->body = std::move(body);
  res->contentType = kJsonType;
}

void SendRpcRefusal(HttpReply* res, int status, const std::string& text, const std::string& idText) {
  // idText goes in raw and must already be JSON, as McpIdText makes it. The message is quoted but
  // not repaired: a caller that echoes client text passes it through ValidUtf8 first.
  SendJson(res, status,
           "{\"jsonrpc\":\"2.0\",\"id\":" + idText + ",\"error\":{\"code\":-32600,\"message\":" + JsonQuote(text) +
               "}}");
}

std::string McpIdText(const picojson::value& id) {
  // Tested before double, because picojson also reports an integer as a double: an id such as
  // 9007199254740993 would lose its last digit on that way.
  if (id.is<int64_t>()) return std::to_string(id.get<int64_t>());
  if (id.is<double>()) {
    // 7.9 becomes 7 and -1.9 becomes -1. A NaN fails both comparisons of the range test and so
    // ends as null too.
    double d = std::trunc(id.get<double>());
    // Outside the 64-bit range the integer is not defined: echoed as null.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) return "null";
    return std::to_string(static_cast<long long>(d));
  }
  if (id.is<std::string>()) return JsonQuote(ValidUtf8(id.get<std::string>()));
  return "null";
}

std::string RpcIdOfBody(const std::string* body) {
  if (!body || body->empty()) return "null";
  picojson::value v;
  // parse returns its error text, empty on success. The object test has to come before get, and it
  // also turns away a batch, which is an array.
  if (!picojson::parse(v, *body).empty() || !v.is<picojson::object>()) return "null";
  const picojson::object& o = v.get<picojson::object>();
  auto it = o.find("id");
  return it == o.end() ? "null" : McpIdText(it->second);
}

bool IsJsonMediaType(const std::string& type) {
  // Without a ";" find gives npos and substr keeps the whole text. " application/json ;
  // charset=utf-8" leaves a = 1 and b = 16, so 16 characters are compared. For a blank text the
  // npos test stops before compare, which would throw on that position.
  std::string essence = type.substr(0, type.find(';'));
  size_t a = essence.find_first_not_of(" \t");
  size_t b = essence.find_last_not_of(" \t");
  return a != std::string::npos && essence.compare(a, b - a + 1, "application/json") == 0;
}

bool FrontDoorAfterBody(const std::string& method, const std::string& path) {
  return method == "POST" && path == "/mcp";
}

std::string PingBody() {
  return "{\"ok\":true,\"plugin\":\"agentgate\",\"version\":" + JsonQuote(kPluginVersion) +
         ",\"端口\":" + std::to_string(PortInForce()) + ",\"MCP\":\"POST /mcp\",\"目录\":\"GET /api\"}";
}

std::string RootBody() {
  return "{\"服务\":\"Tolvar MCP 服务\",\"看这里\":\"GET /api\",\"MCP\":\"POST /mcp\","
         "\"说明\":\"GET /doc?篇=api|syntax|sql|lua|filter\",\"操作数\":" +
         std::to_string(kOpCount) + "}";
}

bool CheckToken(const HttpRequestView& req, HttpReply* res) {
  // Must run before Settings() is taken below, so that the snapshot already shows what a new read
  // published.
  if (!RereadIfInDoubt()) {
    Refuse(req, res, 401, kUnreadableRefusal);
    return false;
  }
  auto settings = Settings();
  // Decided before the empty-token test: settings that could not be read may hold no token, and
  // would otherwise let every request through.
  if (settings->refuseAll != PluginSettings::Refusal::kNone) {
    Refuse(req, res, 401,
           settings->refuseAll == PluginSettings::Refusal::kTokenLost ? kTokenLostRefusal : kUnreadableRefusal);
    return false;
  }
  // The reference stays valid because `settings` holds the snapshot for the whole call, even if
  // another thread publishes new settings meanwhile.
  const std::string& token = settings->token;
  if (token.empty()) return true;
  const std::string* h = req.Header("X-Token");
  if (h && SameSecret(*h, token)) return true;
  // A wrong X-Token header does not end the check: a right ?token= still passes.
  const std::string* p = req.Param("token");
  if (p && SameSecret(*p, token)) return true;
  Refuse(req, res, 401, "令牌不正确或缺失 (X-Token 头或 ?token=)");
  return false;
}

// A page whose name resolves to 127.0.0.1 sends its own name as Host (and no
// Origin on a same-origin GET): only the loopback names are served.
bool CheckHost(const HttpRequestView& req) {
  const std::string* h = req.Header("Host");
  if (!h) return true;
  std::string name = *h;
  size_t colon = name.find(':');
  if (colon != std::string::npos) {
    // The port is compared as text: "localhost:17624" passes while 17624 is in force,
    // "localhost:017624" does not. A bracketed IPv6 host is split at its first inner colon and
    // fails here. A Host without a port is judged by its name alone.
    if (name.substr(colon + 1) != std::to_string(PortInForce())) return false;
    name.resize(colon);
  }
  return name == "127.0.0.1" || EqualsAsciiNoCase(name, "localhost");
}

bool SameSecret(const std::string& given, const std::string& secret) {
  if (given.size() != secret.size()) return false;
  // Every byte is compared: the time does not tell how many lead right.
  unsigned char diff = 0;
  // A differing bit stays set in diff whatever follows, so one wrong byte anywhere makes the
  // result non-zero.
  for (size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return diff == 0;
}

bool CheckOrigin(const HttpRequestView& req) {
  const std::string* o = req.Header("Origin");
  if (!o || o->empty()) return true;
  static const char* const kPrefixes[] = {"http://127.0.0.1:", "https://127.0.0.1:", "http://localhost:",
                                          "https://localhost:"};
  for (const char* prefix : kPrefixes) {
    size_t n = strlen(prefix);
    // Each prefix ends in the colon after the host, so a longer name that merely begins with
    // "localhost" does not match; neither does an origin without a port, nor the text "null".
    if (o->compare(0, n, prefix) != 0) continue;
    std::string rest = o->substr(n);
    size_t slash = rest.find('/');
    if (slash != std::string::npos) rest.resize(slash);
    if (rest.empty()) return true;
    if (LeadingInt(rest) == PortInForce()) return true;
  }
  return false;
}

// The order decides which refusal a client sees: a wrong token with a foreign Host gets 401, not
// 403. The two public paths are answered before all checks, so what PingBody and RootBody return
// is readable without a token.
bool PreRoute(const HttpRequestView& req, HttpReply* res) {
  if (req.path == "/ping") {
    SendJson(res, 200, PingBody());
    return true;
  }
  if (req.path == "/") {
    SendJson(res, 200, RootBody());
    return true;
  }
  if (!CheckToken(req, res)) return true;
  if (!CheckHost(req)) {
    Refuse(req, res, 403, "Host 不是本机 (只服务 " + LocalOnlyTail());
    return true;
  }
  if (!CheckOrigin(req)) {
    Refuse(req, res, 403, "Origin 不是本机来源 (只服务 " + LocalOnlyTail());
    return true;
  }
  // Comes after the checks, so OPTIONS without a required token gets 401. The body is left empty
  // on purpose of FillErrorBody, which writes its JSON text only into an empty one and then also
  // replaces the content type.
  if (req.method == "OPTIONS") {
    res->status = 405;
    res->body.clear();
    res->contentType = "text/plain";
    return true;
  }
  // No route takes parts, and the HTTP library's parser of them runs a
  // pattern over each part's header lines: refused before the body is read.
  const std::string* type = req.Header("Content-Type");
  if (type && IsMultipartType(*type)) {
    // Repaired here because SendRpcRefusal only quotes its text; JsonErrorBody would do it by
    // itself.
    std::string shown = ValidUtf8(*type);
    if (req.path == "/mcp") {
      SendRpcRefusal(res, 415, "POST /mcp 要 Content-Type: application/json (当前: " + shown + ")");
    } else {
      SendJson(res, 415, JsonErrorBody("请求体类型不受支持 (当前: " + shown + "): 请用 JSON 体"));
    }
    return true;
  }
  return false;
}

void FillErrorBody(const HttpRequestView& req, HttpReply* res) {
  // A reply that already explains itself, such as one from Refuse, keeps its own text.
  if (!res->body.empty()) return;
  // Status 0 means that nothing set one: the request is answered as 404 with the default text.
  int status = res->status ? res->status : 404;
  std::string text;
  switch (status) {
    case 413: text = "请求体超过 8 MiB (8388608 字节)"; break;
    case 400: text = "请求不是合法的 HTTP"; break;
    case 500: text = "插件内部错误"; break;
    case 405: text = "不支持 " + req.method + " 方法: " + req.path; break;
    case 414:
      // An empty path means the request line was refused before parsing, so the limit named is
      // 8192; otherwise the path itself was over 2048.
      text = req.path.empty() ? "请求行 (路径和查询串) 超过 " + std::to_string(kRequestLineLimit) + " 字节"
                              : "请求路径超过 " + std::to_string(kPathLimit) + " 字节";
      break;
    case 415: text = "请求体的编码不受支持 (不收压缩的请求体)"; break;
    case 416: text = "不提供范围请求 (Range 头读不出或超过 " + std::to_string(kRangeLimit) + " 字节)"; break;
    default: text = "没有这个端点: " + req.path; break;
  }
  SendJson(res, status, JsonErrorBody(text));
}

}  // namespace agentgate
