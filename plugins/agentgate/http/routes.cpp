// The routes: /mcp, /api, /doc, /call, then every other path as an
// operation's REST path. Write operations need POST and an X-Action header,
// which a web page cannot send across sites.
#include "plugins/agentgate/capture/capture.h"
#include "plugins/agentgate/docs/docs.h"
#include "plugins/agentgate/http/http.h"
#include "plugins/agentgate/mcp/mcp.h"

namespace agentgate {
namespace {

constexpr const char* kMarkdownType = "text/markdown; charset=utf-8";

void SendError(HttpReply* res, int status, const std::string& text) { SendJson(res, status, JsonErrorBody(text)); }

void SendText(HttpReply* res, int status, std::string body, const char* type) {
  res->status = status;
  res->body = std::move(body);
  res->contentType = type;
}

void McpRoute(const HttpRequestView& req, HttpReply* res) {
  if (req.method == "GET" || req.method == "DELETE") {
    // No event stream and no session: FillErrorBody gives the body.
    res->status = 405;
    res->headers.emplace_back("Allow", "POST");
    return;
  }
  const std::string* type = req.Header("Content-Type");
  const std::string& body = req.body ? *req.body : std::string();
  // The essence, not a search: a page may send text/plain with a parameter
  // that names application/json, without a preflight.
  if (!type || !IsJsonMediaType(*type)) {
    std::string id = RpcIdOfBody(req.body);
    std::string shown = type && !type->empty() ? ValidUtf8(*type) : "没给";
    SendJson(res, 415,
             "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"error\":{\"code\":-32600,\"message\":" +
                 JsonQuote("POST /mcp 要 Content-Type: application/json (当前: " + shown + ")") + "}}");
    return;
  }
  const std::string* version = req.Header("MCP-Protocol-Version");
  McpReply r = McpHandleBody(body, version ? *version : std::string());
  if (r.body.empty()) {
    SendText(res, r.status, std::string(), "text/plain");
  } else {
    SendText(res, r.status, std::move(r.body), r.contentType.empty() ? "application/json" : r.contentType.c_str());
  }
}

void CatalogueRoute(const HttpRequestView& req, HttpReply* res) {
  const std::string* format = req.Param("format");
  if (format && *format == "md") {
    SendText(res, 200, ApiGuideMarkdown(McpSupportedVersionsJson()), kMarkdownType);
    return;
  }
  SendJson(res, 200, CatalogueJson());
}

void DocRoute(const HttpRequestView& req, HttpReply* res) {
  const std::string* name = req.Param("篇");
  if (!name) name = req.Param("doc");
  std::string doc = name ? *name : std::string();
  const std::string* sectionParam = req.Param("section");
  std::string section = sectionParam ? *sectionParam : std::string();
  std::string text;
  const char* type = kMarkdownType;
  if (doc.empty() || doc == "api") {
    text = ApiGuideMarkdown(McpSupportedVersionsJson());
  } else if (doc == "syntax") {
    text = SyntaxGuideMarkdown();
  } else if (doc == "sql") {
    text = EngineGuideText(3);
  } else if (doc == "lua") {
    text = EngineGuideText(2);
  } else if (doc == "filter") {
    text = EngineFilterJson();
    type = kJsonType;
  } else {
    SendError(res, 400, "篇 只认 api|syntax|sql|lua|filter");
    return;
  }
  if (!section.empty()) {
    std::string err;
    text = PickDocSection(text, section, &err);
    if (text.empty()) {
      SendError(res, 400, err);
      return;
    }
  }
  SendText(res, 200, std::move(text), type);
}

void CallRoute(const HttpRequestView& req, HttpReply* res) {
  const std::string* p = req.Param("op");
  std::string name = p ? *p : std::string();
  const OpSpec* op = FindOpByName(name);
  if (!op) {
    SendError(res, 404, "没有这个操作: " + name + " —— 全清单见 GET /api");
    return;
  }
  DispatchRest(req, res, op);
}

void RestRoute(const HttpRequestView& req, HttpReply* res) {
  const OpSpec* op = FindOpByPath(req.path, req.method == "POST");
  if (!op) {
    SendError(res, 404, "没有这个端点: " + req.path + " —— 全清单见 GET /api");
    return;
  }
  DispatchRest(req, res, op);
}

}  // namespace

void DispatchRest(const HttpRequestView& req, HttpReply* res, const OpSpec* op) {
  std::string name = op->name;
  if (op->flags & kOpWrite) {
    if (req.method != "POST") {
      SendError(res, 405, name + " 是写操作: 请用 POST 并带请求头 X-Action: 1 (GET 能被网页跨站触发, 写动作不吃)");
      return;
    }
    if (!req.Header("X-Action")) {
      SendError(res, 403, name + " 需要请求头 X-Action: 1 (curl 加 -H \"X-Action: 1\")");
      return;
    }
  } else if (req.method != "GET" && req.method != "POST") {
    SendError(res, 405, "只读操作, 用 GET");
    return;
  }
  Args args = ArgsFromRequest(req, op);
  bool fileSave = req.Header("X-File-Save") != nullptr;
  std::string reply, error;
  int status;
  {
    FileSaveScope scope(fileSave);
    status = InvokeOp(op, args, &reply, &error);
  }
  if (status < 400) {
    if (reply.empty()) reply = "{}";
    // Any other operation's reply may carry a screenshot; its outcome stays inside the reply.
    if (ArgHas(args, "shot") && std::string(op->name) != "take_screenshot") {
      std::string shotError;
      AttachShot(args, &reply, &shotError, fileSave);
    }
    SendJson(res, 200, std::move(reply));
  } else {
    SendError(res, status, error.empty() ? "失败" : error);
  }
}

void Route(const HttpRequestView& req, HttpReply* res) {
  const std::string& path = req.path;
  bool getOrPost = req.method == "GET" || req.method == "HEAD" || req.method == "POST";
  if (path == "/mcp") return McpRoute(req, res);
  // DELETE reaches the router for /mcp only; elsewhere it has no route.
  if (!getOrPost) return;
  if (path == "/api") return CatalogueRoute(req, res);
  if (path == "/doc") return DocRoute(req, res);
  if (path == "/call") return CallRoute(req, res);
  if (path.size() > 1) return RestRoute(req, res);
}

}  // namespace agentgate
