// The read-only resources: the guides, the engine's two guides and filter
// table, and the live state; resources/list reports their sizes by reading
// them. Nothing is cached.
#include "plugins/agentgate/docs/docs.h"
#include "plugins/agentgate/mcp/mcp.h"

namespace agentgate {
namespace {

// Serves a fixed set of URIs from one table. McpResourcesList walks the table and, for rows marked
// sized, calls McpResourcesRead to measure the body, so a listing generates those documents in
// full. McpResourcesRead matches a path exactly, so a URI with a query has to pass through
// SplitResourceUri first, which separates the bare path from the wanted section.
struct Resource {
  const char* uri;
  const char* name;
  const char* mime;
  bool sized;
  const char* description;
};

// A new row also needs its own branch in McpResourcesRead; without one it is matched here but
// answered with LiveStateJson, the fall-through at the end.
const Resource kResources[] = {
    {"tolvar://doc/api", "MCP 服务说明", "text/markdown", true,
     "这个 MCP 服务能干什么: 全部操作、参数、闸门开关与 curl 示例 (与 tools/list 同一张表生成)。全文很长, 加 "
     "?section=<小节标题或序号> 只读一节, ?section=toc 取小节目录"},
    {"tolvar://doc/api/toc", "接口说明小节目录", "text/markdown", true,
     "接口说明的小节清单 (标题 + 序号 + 字节数), 用来挑 ?section= 的值 —— 比一次读全文省上下文"},
    {"tolvar://doc/syntax", "检索语法与当前可用字段", "text/markdown", true,
     "怎么写查询: 通配符/正则/SQL/Lua 的可用字段、筛选分类、排序列、搜索设置 —— 全部现采自本机索引"},
    {"tolvar://doc/sql", "SQL 搜索指南", "text/markdown", true,
     "引擎内置的 SQL 能力参考 (语法支持/表结构/示例), 由引擎现给, 不是抄写本"},
    {"tolvar://doc/lua", "Lua 提示词合集", "text/markdown", true,
     "引擎内置的 Lua 过滤(-3)与执行(-4)两套脚本规范合集, 写脚本前取一次即可"},
    {"tolvar://doc/filter", "文件分类词典", "application/json", true,
     "当前生效的文件分类词典 (扩展名→分类, 与 @分类: 和 search_files 的 filter 参数同一份事实源)"},
    {"tolvar://state/live", "当前实况", "application/json", false,
     "索引规模/引擎状态/所有窗口与它们的搜索词、结果数、选中集 (一次调用看全)"},
};

}  // namespace

std::string McpResourcesRead(const std::string& path, std::string* mimeType) {
  const Resource* r = nullptr;
  for (const Resource& x : kResources) {
    if (path == x.uri) r = &x;
  }
  if (!r) return std::string();
  if (mimeType) *mimeType = r->mime;
  if (path == "tolvar://doc/api") return ApiGuideMarkdown(McpSupportedVersionsJson());
  if (path == "tolvar://doc/api/toc") return PickDocSection(ApiGuideMarkdown(McpSupportedVersionsJson()), "toc", nullptr);
  if (path == "tolvar://doc/syntax") return SyntaxGuideMarkdown();
  if (path == "tolvar://doc/sql") return EngineGuideText(3);
  if (path == "tolvar://doc/lua") return EngineGuideText(2);
  if (path == "tolvar://doc/filter") {
    std::string t = EngineFilterJson();
    // The row promises application/json, so an empty answer becomes an empty object, which is
    // listed with size 2.
    return t.empty() ? "{}" : t;
  }
  return LiveStateJson();
}

std::string McpResourcesList() {
  std::string out = "{\"resources\":[";
  bool first = true;
  for (const Resource& r : kResources) {
    out += std::string(first ? "" : ",") + "{\"uri\":" + JsonQuote(r.uri) + ",\"name\":" + JsonQuote(r.name) +
           ",\"mimeType\":" + JsonQuote(r.mime) + ",\"description\":" + JsonQuote(r.description);
    // The size counts bytes of the UTF-8 text, not characters. Live state gets none, as it can
    // change before it is read.
    if (r.sized) {
      std::string mime;
      out += ",\"size\":" + std::to_string(McpResourcesRead(r.uri, &mime).size());
    }
    out += "}";
    first = false;
  }
  return out + "]}";
}

std::string SplitResourceUri(const std::string& uri, std::string* section) {
  if (section) section->clear();
  size_t q = uri.find('?');
  if (q == std::string::npos) return uri;
  size_t pos = q + 1;
  while (pos <= uri.size()) {
    size_t amp = uri.find('&', pos);
    if (amp == std::string::npos) amp = uri.size();
    std::string param = uri.substr(pos, amp - pos);
    size_t eq = param.find('=');
    if (eq != std::string::npos && param.compare(0, eq, "section") == 0 && eq == 7 && section) {
      *section = PercentDecode(param.substr(eq + 1));
    }
    pos = amp + 1;
  }
  return uri.substr(0, q);
}

}  // namespace agentgate
