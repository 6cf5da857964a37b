// get_stats, list_fields and get_doc: what the index holds and how to query
// it, read from the engine on the request thread.
#include <windows.h>

#include <cstdio>
#include <mutex>

#include "plugins/agentgate/docs/docs.h"
#include "plugins/agentgate/mcp/mcp.h"
#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
std::string ArrayOr(const char* s) { return (s && *s) ? std::string(s) : std::string("[]"); }
std::string Fixed(double d) {
  char buf[64];
  snprintf(buf, sizeof buf, "%f", d);
  return buf;
}
const char* Bool(int v) { return v ? "true" : "false"; }

// zem_db_GetDrivesJson asks the system for the type of every logical drive:
// under Wine about a millisecond a drive (a round trip to the mount manager
// each), ten times the rest of get_stats. The text in hand serves calls for
// up to a second; an empty one (the engine was busy) is never kept.
constexpr DWORD kDrivesMaxAgeMs = 1000;

std::string DrivesJson(zem_engine* e) {
  static std::mutex m;
  static std::string text;
  static DWORD takenAt = 0;
  static zem_engine* of = nullptr;
  std::lock_guard<std::mutex> g(m);
  DWORD now = GetTickCount();
  if (of != e || text.empty() || now - takenAt >= kDrivesMaxAgeMs) {
    const char* fresh = zem_db_GetDrivesJson(e, 0);
    text = (fresh && *fresh) ? fresh : "";
    takenAt = now;
    of = e;
  }
  return text.empty() ? std::string("[]") : text;
}

const char* const kOptionalFields[] = {"文件大小", "修改时间", "文件评分", "别名", "文件属性", "创建时间", "访问时间"};

}  // namespace

int OpGetStats(const Args&, std::string* out, std::string*) {
  zem_engine* e = Engine();
  std::string gates = GatesJson();
  std::string excluded = ArrayOr(zem_db_GetExcludedDirs(e));
  std::string drives = DrivesJson(e);
  std::string fields = ArrayOr(zem_db_GetEnabledFields(e));
  long long icons = zem_icon_GetPendingCount(e);
  long long sync = zem_sync_GetPendingCount(e);
  double version = zem_db_GetDatabaseVersion(e);
  double progress = zem_db_GetScanProgress(e);
  int searching = zem_IsSearching(e);
  int scanning = zem_IsScanning(e);
  int state = zem_db_GetEngineState(e);
  long long memory = zem_db_GetMemorySize(e);
  std::string memoryText = Text(zem_db_GetMemorySizeString(e));
  long long slots = zem_db_GetFileCountEX(e);
  long long files = zem_db_GetFileCount(e);
  std::string o = "{\"文件总数\":" + std::to_string(files) + ",\"文件总数含目录\":" + std::to_string(slots) +
                  ",\"内存\":" + JsonQuote(memoryText) + ",\"内存字节\":" + std::to_string(memory) +
                  ",\"引擎状态\":" + std::to_string(state) + ",\"正在扫描\":" + Bool(scanning) +
                  ",\"正在搜索\":" + Bool(searching) + ",\"扫描进度\":" + Fixed(progress) +
                  ",\"数据库版本\":" + Fixed(version) + ",\"待同步条数\":" + std::to_string(sync) +
                  ",\"待取图标\":" + std::to_string(icons) + ",\"已开启字段\":" + fields + ",\"盘符\":" + drives +
                  ",\"排除目录\":" + excluded + ",\"闸门\":" + gates +
                  ",\"用法\":\"机器实况看这里; 检索用 search_files; 屏幕现状看 get_window_state; 全清单 GET /api\"}";
  return ReplyOk(out, o);
}

int OpListFields(const Args&, std::string* out, std::string* err) {
  if (!EnsureResult(err)) return 503;
  zem_engine* e = Engine();
  zem_result* r = SharedResultSlot();
  std::string settings = Text(zem_result_GetSearchSettings(r));
  if (settings.empty()) settings = "{}";
  std::string sortable = ArrayOr(zem_result_GetAllSortFieldArray(r));
  std::string filters = ArrayOr(zem_result_GetAllFilter(r));
  std::map<std::string, bool> on;
  for (const char* f : {"访问时间", "创建时间", "文件属性", "别名", "文件评分", "修改时间", "文件大小"})
    on[f] = zem_db_IsFieldEnabled(e, f) != 0;
  std::string enabled = ArrayOr(zem_db_GetEnabledFields(e));
  std::string names, switches;
  for (const char* f : kOptionalFields) {
    names += (names.empty() ? "" : ",") + JsonQuote(f);
    switches += (switches.empty() ? "" : ",") + JsonQuote(f) + ":" + (on[f] ? "true" : "false");
  }
  return ReplyOk(out, "{\"已开启字段\":" + enabled + ",\"可选字段\":[" + names + "],\"字段开关\":{" + switches +
                          "},\"筛选分类\":" + filters + ",\"可排序列\":" + sortable + ",\"搜索设置\":" + settings +
                          ",\"说明\":\"开关为假的字段: SQL/Lua 里不能引用, 检索结果里给 null; 分类名是 @分类: 与 "
                          "search_files 的 分类 参数吃的值\"}");
}

int OpGetDoc(const Args& args, std::string* out, std::string* err) {
  std::string doc = ArgStr(args, "篇", "doc", "api");
  std::string content;
  if (doc == "api") {
    content = ApiGuideMarkdown(McpSupportedVersionsJson());
  } else if (doc == "api/toc") {
    content = PickDocSection(ApiGuideMarkdown(McpSupportedVersionsJson()), "toc", nullptr);
  } else if (doc == "syntax") {
    content = SyntaxGuideMarkdown();
  } else if (doc == "sql") {
    content = Text(zem_Query_GetPrompt(3));
  } else if (doc == "lua") {
    content = Text(zem_Query_GetPrompt(2));
  } else if (doc == "filter") {
    content = Text(zem_filter_GetFilterJSON(Engine()));
  } else {
    *err = "篇 只认 api|api/toc|syntax|sql|lua|filter";
    return 400;
  }
  return ReplyOk(out, "{\"篇\":" + JsonQuote(doc) + ",\"字节\":" + std::to_string(content.size()) +
                          ",\"内容\":" + JsonQuote(content) + "}");
}

}  // namespace agentgate
