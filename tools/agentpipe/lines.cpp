/*
 * Works out what one line of JSON-RPC is and what text goes back for it. Trimming comes first,
 * then the notification test picks the route, and after the POST the reply is either the body on
 * one line or an error carrying the request's own id. No function keeps changeable state, so both
 * threads may call them.
 */
#include "agentpipe.h"

#include <picojson.h>

const char kNoAnswerMessage[] =
    "Tolvar MCP 服务没应答: 程序要在运行且插件「MCP 服务」要启用";

namespace {

// picojson stops after the first value, so the rest is checked by hand: "{} " passes, "{}{}" does
// not.
bool ParseWhole(const std::string& line, picojson::value& v) {
  std::string err;
  auto end = picojson::parse(v, line.begin(), line.end(), &err);
  if (!err.empty()) return false;
  for (; end != line.end(); ++end) {
    char c = *end;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

std::string TrimLineEnd(std::string line) {
  while (!line.empty()) {
    char c = line.back();
    if (c != '\r' && c != ' ' && c != '\t') break;
    line.pop_back();
  }
  return line;
}

bool IsNotification(const std::string& line) {
  picojson::value v;
  if (!ParseWhole(line, v) || !v.is<picojson::object>()) return false;
  const auto& o = v.get<picojson::object>();
  // An id of null still counts, so that line is treated as a request.
  if (o.count("id")) return false;
  auto m = o.find("method");
  return m != o.end() && m->second.is<std::string>();
}

std::string RequestIdJson(const std::string& line) {
  picojson::value v;
  if (!ParseWhole(line, v) || !v.is<picojson::object>()) return "null";
  const auto& o = v.get<picojson::object>();
  auto id = o.find("id");
  // A string id keeps its quotes here, which lets ErrorLine insert the text as it is.
  return id == o.end() ? "null" : id->second.serialize();
}

std::string ErrorLine(const std::string& idJson, const std::string& message) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + idJson + ",\"error\":{\"code\":-32000,\"message\":" +
         picojson::value(message).serialize() + "}}";
}

std::string OneLine(const std::string& body) {
  // Trailing breaks go first so they leave no spaces: "{}\r\n" becomes "{}", while a break between
  // tokens turns into harmless blank space.
  std::string out = body;
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string ReplyLine(int status, const std::string& body, const std::string& line) {
  if (status == 0) return ErrorLine(RequestIdJson(line), kNoAnswerMessage);
  std::string out = OneLine(body);
  // A 2xx without a body (notifications only) stays silent; an error status
  // without one still answers, or the client would wait for ever.
  if (out.empty() && status >= 400)
    return ErrorLine(RequestIdJson(line),
                     "Tolvar MCP 服务回了 HTTP " + std::to_string(status) + ", 正文为空");
  return out;
}
