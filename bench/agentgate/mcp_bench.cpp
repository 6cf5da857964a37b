// The MCP texts agentgate builds on every request, timed in process over the
// fake host and an empty engine: tools/list, the API guide, resources/list
// (the guide twice, the syntax guide, the engine's texts) and the key
// translation of a 500-item search reply.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "plugins/agentgate/docs/docs.h"
#include "plugins/agentgate/mcp/mcp.h"
#include "plugins/agentgate/testing/fake_host.h"

namespace {

void Time(const char* what, int runs, const std::function<size_t()>& body) {
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  std::vector<double> ms;
  size_t bytes = 0;
  for (int i = 0; i < runs; ++i) {
    QueryPerformanceCounter(&a);
    bytes = body();
    QueryPerformanceCounter(&b);
    ms.push_back(1e3 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart));
  }
  std::sort(ms.begin(), ms.end());
  printf("%s (%d runs, %zu bytes): median %.2f ms, max %.2f ms\n", what, runs, bytes, ms[ms.size() / 2], ms.back());
}

}  // namespace

int main() {
  zem_SetDefaultEngine(zem_Create());
  agentgate::testing::FakeHost host;
  host.SetConfig("{\"端口\":\"0\"}");
  if (agentgate::PluginInit(host.Handle(), host.Table()) != 0) return 1;
  std::string reply = "{\"总数量\":500,\"条目\":[";
  for (int i = 0; i < 500; ++i) {
    reply += std::string(i ? "," : "") + "{\"文件ID\":" + std::to_string(i) +
             ",\"路径\":\"C:\\\\报告\\\\第" + std::to_string(i) + "份.pdf\",\"文件名\":\"第" + std::to_string(i) +
             "份.pdf\",\"文件大小\":12345,\"修改时间\":\"2024-05-01 10:00:00\",\"是否目录\":false,\"片段\":\"…报告…\"}";
  }
  reply += "],\"说明\":\"完\"}";
  Time("tools/list", 200, [] { return agentgate::McpToolsList().size(); });
  Time("the API guide", 100, [] { return agentgate::ApiGuideMarkdown(agentgate::McpSupportedVersionsJson()).size(); });
  Time("resources/list", 50, [] { return agentgate::McpResourcesList().size(); });
  Time("TranslateReplyKeys of a 500-item search reply", 200,
       [&reply] { return agentgate::TranslateReplyKeys(reply).size(); });
  Time("a tool result of that reply (parse, translate, pack)", 100,
       [&reply] { return agentgate::McpPackToolResult(200, reply, "").size(); });
  agentgate::PluginStop();
  return 0;
}
