// JSON-RPC over POST /mcp: one message or a batch, the method table and its
// errors, the per-message protocol version, and the table of tool calls in
// flight that notifications/cancelled acts on.
#include <cmath>
#include <cstdio>
#include <mutex>

#include "plugins/agentgate/docs/docs.h"
#include "plugins/agentgate/mcp/mcp.h"

namespace agentgate {
namespace {

std::mutex g_inFlightMutex;
std::map<std::string, std::atomic<bool>*>& InFlightCalls() {
  static auto* calls = new std::map<std::string, std::atomic<bool>*>();
  return *calls;
}

const picojson::object* ObjectMember(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->second.is<picojson::object>()) return nullptr;
  return &it->second.get<picojson::object>();
}

std::string StringMember(const picojson::object* o, const char* key) {
  if (!o) return std::string();
  auto it = o->find(key);
  if (it == o->end() || !it->second.is<std::string>()) return std::string();
  return it->second.get<std::string>();
}

std::string ReadResource(const std::string& idText, const picojson::object* params, const std::string& version) {
  std::string uri = StringMember(params, "uri");
  std::string section;
  std::string path = SplitResourceUri(uri, &section);
  std::string mime = "text/plain";
  std::string text = McpResourcesRead(path, &mime);
  if (!section.empty() && !text.empty()) {
    std::string err;
    text = PickDocSection(text, section, &err);
    if (text.empty()) return McpErrorEnvelope(idText, -32002, ValidUtf8(err));
  }
  if (text.empty()) {
    return McpErrorEnvelope(idText, -32002, "没有这个资源: " + ValidUtf8(uri) + " (可用的见 resources/list)");
  }
  if (mime == "application/json") text = TranslateReplyKeys(text);
  std::string result = "{\"contents\":[{\"uri\":" + JsonQuote(ValidUtf8(uri)) + ",\"mimeType\":" + JsonQuote(mime) +
                       ",\"text\":" + JsonQuote(text) + "}]}";
  return McpResultEnvelope(idText, McpDecorateResult(version, result));
}

std::string CallTool(const std::string& idText, const picojson::object* params, const std::string& version) {
  std::string name = StringMember(params, "name");
  if (name.empty()) return McpErrorEnvelope(idText, -32602, "tools/call 要给 name");
  const OpSpec* op = FindOpByName(name);
  if (!op) return McpErrorEnvelope(idText, -32602, "没有这个工具: " + ValidUtf8(name) + " (清单见 tools/list)");
  picojson::object arguments;
  if (const picojson::object* a = params ? ObjectMember(*params, "arguments") : nullptr) arguments = *a;
  std::string result;
  int status = 0;
  {
    InFlightGuard guard(idText);
    result = McpToolsCall(op, arguments, &status);
  }
  return McpResultEnvelope(idText, McpDecorateResult(version, result));
}

}  // namespace

std::string McpResultEnvelope(const std::string& idText, const std::string& resultJson) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + idText + ",\"result\":" + resultJson + "}";
}

std::string McpErrorEnvelope(const std::string& idText, int code, const std::string& message) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + idText + ",\"error\":{\"code\":" + std::to_string(code) +
         ",\"message\":" + JsonQuote(message) + "}}";
}

std::string McpMessageVersion(const picojson::object& message, const std::string& headerVersion) {
  if (!headerVersion.empty()) return headerVersion;
  const picojson::object* params = ObjectMember(message, "params");
  if (!params) return std::string();
  std::string v = StringMember(ObjectMember(*params, "_meta"), "io.modelcontextprotocol/protocolVersion");
  if (!v.empty()) return v;
  return StringMember(params, "protocolVersion");
}

std::string McpDecorateResult(const std::string& version, const std::string& resultJson) {
  if (version != kMcpNewestVersion || resultJson.empty() || resultJson.back() != '}') return resultJson;
  std::string out = resultJson.substr(0, resultJson.size() - 1);
  if (out.empty() || out.back() != '{') out += ",";
  out += "\"resultType\":\"complete\",\"ttlMs\":0,\"cacheScope\":\"private\"}";
  return out;
}

void InFlightRegister(const std::string& idText, std::atomic<bool>* flag) {
  {
    std::lock_guard<std::mutex> lock(g_inFlightMutex);
    InFlightCalls()[idText] = flag;
  }
  CurrentCallCancelFlag() = flag;
}

void InFlightRelease(const std::string& idText) {
  {
    std::lock_guard<std::mutex> lock(g_inFlightMutex);
    InFlightCalls().erase(idText);
  }
  CurrentCallCancelFlag() = nullptr;
}

void InFlightCancel(const std::string& idText) {
  std::lock_guard<std::mutex> lock(g_inFlightMutex);
  auto it = InFlightCalls().find(idText);
  if (it != InFlightCalls().end()) it->second->exchange(true);
}

InFlightGuard::InFlightGuard(std::string idText) : idText_(std::move(idText)) { InFlightRegister(idText_, &flag_); }

InFlightGuard::~InFlightGuard() {
  // A later call under the same id may have replaced this entry: only our own goes.
  {
    std::lock_guard<std::mutex> lock(g_inFlightMutex);
    auto it = InFlightCalls().find(idText_);
    if (it != InFlightCalls().end() && it->second == &flag_) InFlightCalls().erase(it);
  }
  CurrentCallCancelFlag() = nullptr;
}

McpMessageReply McpDispatch(const picojson::object& message, const std::string& headerVersion) {
  McpMessageReply r;
  auto m = message.find("method");
  std::string method = m != message.end() && m->second.is<std::string>() ? m->second.get<std::string>() : "";
  auto idIt = message.find("id");
  bool hasId = idIt != message.end();
  std::string idText = hasId ? McpIdText(idIt->second) : "null";
  std::string version = McpMessageVersion(message, headerVersion);
  const picojson::object* params = ObjectMember(message, "params");
  if (method.empty()) {
    r.text = McpErrorEnvelope(idText, -32600, "不是合法的 JSON-RPC 请求 (缺 method)");
    return r;
  }
  if (!hasId) {
    if (method == "notifications/cancelled" && params) {
      auto req = params->find("requestId");
      if (req != params->end()) InFlightCancel(McpIdText(req->second));
    }
    r.status = 202;
    r.noReply = true;
    return r;
  }
  if (method == "initialize") {
    r.text = McpResultEnvelope(idText, McpInitialize(version));
  } else if (method == "server/discover") {
    r.text = McpResultEnvelope(idText, McpDiscover());
  } else if (method == "ping") {
    r.text = McpResultEnvelope(idText, McpDecorateResult(version, "{}"));
  } else if (method == "logging/setLevel") {
    r.text = McpErrorEnvelope(idText, -32601,
                              "本服务没有服务端推送通道 (GET /mcp = 405), 发不出 notifications/message, 所以不声明也不支持 "
                              "logging/setLevel —— 插件日志走宿主的插件日志口");
  } else if (method == "tools/list") {
    r.text = McpResultEnvelope(idText, McpDecorateResult(version, McpToolsList()));
  } else if (method == "resources/list") {
    r.text = McpResultEnvelope(idText, McpDecorateResult(version, McpResourcesList()));
  } else if (method == "resources/templates/list") {
    r.text = McpResultEnvelope(idText, McpDecorateResult(version, "{\"resourceTemplates\":[]}"));
  } else if (method == "prompts/list") {
    r.text = McpResultEnvelope(idText, McpDecorateResult(version, "{\"prompts\":[]}"));
  } else if (method == "tools/call") {
    r.text = CallTool(idText, params, version);
  } else if (method == "resources/read") {
    r.text = ReadResource(idText, params, version);
  } else {
    r.text = McpErrorEnvelope(idText, -32601,
                              "本服务不支持这个方法: " + ValidUtf8(method) +
                                  " (支持 initialize|server/discover|ping|tools/list|tools/call|resources/list|"
                                  "resources/read|prompts/list)");
  }
  return r;
}

McpReply McpHandleBody(const std::string& body, const std::string& headerVersion) {
  McpReply out;
  picojson::value v;
  std::string err = picojson::parse(v, body);
  if (!err.empty()) {
    out.status = 400;
    out.body = McpErrorEnvelope("null", -32700, "JSON 解析失败: " + ValidUtf8(err));
    return out;
  }
  if (v.is<picojson::array>()) {
    const picojson::array& batch = v.get<picojson::array>();
    if (batch.size() > kMcpBatchMax) {
      // One worker would run every member in turn: a batch is held to 100.
      out.status = 400;
      out.body = McpErrorEnvelope("null", -32600, "批量最多 100 条");
      return out;
    }
    std::string joined;
    bool any = false;
    for (const picojson::value& e : batch) {
      if (!e.is<picojson::object>()) continue;
      McpMessageReply r = McpDispatch(e.get<picojson::object>(), headerVersion);
      if (r.noReply) continue;
      if (!any) out.status = r.status;
      joined += (any ? "," : "") + r.text;
      any = true;
    }
    if (!any) {
      out.status = 202;
      return out;
    }
    out.body = "[" + joined + "]";
    return out;
  }
  if (v.is<picojson::object>()) {
    McpMessageReply r = McpDispatch(v.get<picojson::object>(), headerVersion);
    out.status = r.status;
    if (!r.noReply) out.body = std::move(r.text);
    return out;
  }
  out.status = 400;
  out.body = McpErrorEnvelope("null", -32600, "不是 JSON-RPC 对象");
  return out;
}

}  // namespace agentgate
