// initialize and server/discover: who the server is, what it can do, the
// protocol versions it knows and how one is chosen. Nothing is remembered:
// every later message names its own version.
#include "plugins/agentgate/mcp/mcp.h"

namespace agentgate {
namespace {

const char* const kOlderVersions[] = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};

}  // namespace

std::string McpCapabilitiesJson() {
  return "{\"tools\":{\"listChanged\":false},\"resources\":{\"subscribe\":false,\"listChanged\":false}}";
}

std::string McpServerInfoJson() {
  return "{\"name\":\"tolvar-agentgate\",\"title\":\"Tolvar MCP 服务\",\"version\":" + JsonQuote(kPluginVersion) + "}";
}

std::string McpSupportedVersionsJson() {
  std::string out = "[" + JsonQuote(kMcpNewestVersion);
  for (const char* v : kOlderVersions) out += "," + JsonQuote(v);
  return out + "]";
}

std::string McpInstructions() {
  return "Tolvar本机索引与界面接口。回包英文键，中文参数亦收。先读 tolvar://doc/api/toc 再按 ?section= "
         "取一节。set_search 缺省整链替换，text 空串=取消搜索（含慢查询）；toggle_chip 只改一颗胶囊。临时限定范围用 "
         "@路径: 胶囊，别改用户设置。gates 自查四道闸；动界面先 get_window_state；单客户端串行。";
}

std::string McpInitialize(const std::string& requestedVersion) {
  std::string chosen = kMcpNewestVersion;
  if (requestedVersion.empty()) {
    chosen = kMcpDefaultVersion;
  } else {
    for (const char* v : kOlderVersions) {
      if (requestedVersion == v) chosen = v;
    }
  }
  // An unknown version is not echoed: the newest is offered and the client decides.
  std::string out = "{\"protocolVersion\":" + JsonQuote(chosen) + ",\"capabilities\":" + McpCapabilitiesJson() +
                    ",\"serverInfo\":" + McpServerInfoJson() + ",\"instructions\":" + JsonQuote(McpInstructions());
  if (chosen == kMcpNewestVersion) out += ",\"supportedVersions\":" + McpSupportedVersionsJson();
  return out + "}";
}

std::string McpDiscover() {
  return "{\"resultType\":\"complete\",\"ttlMs\":0,\"cacheScope\":\"private\",\"_meta\":{\"io.modelcontextprotocol/"
         "serverInfo\":" +
         McpServerInfoJson() + "},\"supportedVersions\":" + McpSupportedVersionsJson() +
         ",\"capabilities\":" + McpCapabilitiesJson() + ",\"instructions\":" + JsonQuote(McpInstructions()) + "}";
}

}  // namespace agentgate
