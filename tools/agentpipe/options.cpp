/*
 * Turns the arguments and the environment's token into bridge options, collecting complaints as
 * text for the caller to print. Arguments apply from left to right, so a later one overwrites what
 * an earlier one set. The token is checked after the loop, once its final value is known.
 */
#include "agentpipe.h"

const char kHelpText[] =
    "agentpipe — Tolvar MCP stdio 桥\n"
    "  agentpipe [--port 17624 | --url http://127.0.0.1:17624/mcp] [--token 令牌]\n"
    "  环境变量 TOLVAR_MCP_TOKEN 也可给令牌; 标准输入收换行分隔 JSON-RPC, 输出同格式。\n";

namespace {

// Only decimal digits with a value in 1..65535 count.
bool ReadPort(const std::string& text, uint16_t& port) {
  // Five digits keep the sum at 99999 or less, so it cannot overflow; "00080" is read as 80. The
  // port is written only on success.
  if (text.empty() || text.size() > 5) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  if (v < 1 || v > 65535) return false;
  port = uint16_t(v);
  return true;
}

bool HasControlByte(const std::string& s) {
  // Unsigned, because as negative chars the bytes of UTF-8 text beyond ASCII would compare below
  // 0x20.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The scheme may be left out: "localhost:8080/x" gives host localhost, port 8080 and path "/x". An
// https URL is refused whole, leaving the options as they were.
void ApplyUrl(std::string url, ParsedArgs& r) {
  BridgeOptions& o = r.options;
  if (url.size() > 7 && StartsWith(url, "https://")) {
    r.log.push_back("只支持 http:// (本服务只听回环, 不加密)");
    return;
  }
  if (url.size() > 6 && StartsWith(url, "http://")) url.erase(0, 7);
  std::string authority = url;
  size_t slash = url.find('/');
  if (slash != std::string::npos) {
    authority = url.substr(0, slash);
    o.path = url.substr(slash);
  } else {
    o.path = "/mcp";
  }
  std::string host = authority;
  size_t colon = authority.find(':');
  if (colon != std::string::npos) {
    host = authority.substr(0, colon);
    std::string port = authority.substr(colon + 1);
    // A bad port keeps the earlier value, while the URL's host and path still apply.
    if (!ReadPort(port, o.port)) r.log.push_back("--url 端口无效: " + port);
  }
  if (host == "127.0.0.1" || host == "localhost") {
    o.host = host;
  } else {
    r.log.push_back("--url 只准指本机 (127.0.0.1/localhost): " + host);
    // Only the host falls back to loopback; the URL's port and path stay in force.
    o.host = "127.0.0.1";
  }
}

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args, const char* envToken) {
  ParsedArgs r;
  BridgeOptions& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value but comes last matches no branch and is skipped like an unknown
    // one.
    bool hasValue = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      r.help = true;
      return r;
    } else if ((a == "--port" || a == "-p") && hasValue) {
      ReadPort(args[++i], o.port);
    } else if ((a == "--url" || a == "-u") && hasValue) {
      ApplyUrl(args[++i], r);
    } else if (a == "--token" && hasValue) {
      o.token = args[++i];
    }
  }
  // A control byte would start header lines of its own.
  if (HasControlByte(o.token)) {
    r.log.push_back("令牌含控制字符, 已忽略");
    o.token.clear();
  }
  // The environment counts only when no command-line token is left, including one just cleared
  // above.
  if (o.token.empty() && envToken) {
    std::string env = envToken;
    if (HasControlByte(env)) {
      r.log.push_back("令牌含控制字符, 已忽略");
    } else if (!env.empty() && env.size() <= 510) {
      o.token = env;
    }
  }
  return r;
}
