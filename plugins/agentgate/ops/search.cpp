// search_files: one query on the plug-in's own result object, waited for on
// the request thread with a time-out and the MCP client's cancellation, then
// one page of entries (or the engine's SQL table) read from it. One hold of
// the search lock covers the whole call, so parallel calls never read each
// other's hits.
#include <windows.h>

#include <climits>
#include <map>
#include <mutex>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

std::mutex& SearchLock() {
  static std::mutex m;
  return m;
}
std::mutex& CreateLock() {
  static std::mutex m;
  return m;
}

struct Snippet {
  int32_t fingerprint = 0;
  std::string text;
  int32_t hitOffset = 0;
  int32_t hitLength = 0;
  int32_t line = 0;
};
inline constexpr size_t kMaxSnippets = 4000;
inline constexpr int kSnippetBytes = 600;

struct SnippetTable {
  std::mutex mutex;
  std::map<int32_t, Snippet> map;
  bool collect = false;
  bool cut = false;
  // Failure texts by fingerprint: a cancelled query's failure can arrive
  // after the next query started, and must not be taken for its failure.
  std::map<int32_t, std::string> failures;
};
SnippetTable& Snippets() {
  static SnippetTable t;
  return t;
}

int32_t __stdcall OnSearchFailed(void*, void*, void*, int32_t fingerprint, const char* text) {
  SnippetTable& t = Snippets();
  std::lock_guard<std::mutex> g(t.mutex);
  if (t.failures.size() >= 64) t.failures.clear();
  t.failures[fingerprint] = text ? text : "";
  return 0;
}

int32_t __stdcall OnSnippet(void*, void*, void*, int32_t fingerprint, int32_t id, const char* text, int32_t length,
                            int32_t hitOffset, int32_t hitLength, int32_t line) {
  if (!text || length <= 0) return 0;
  SnippetTable& t = Snippets();
  std::lock_guard<std::mutex> g(t.mutex);
  if (!t.collect) return 0;
  if (t.map.size() >= kMaxSnippets && t.map.find(id) == t.map.end()) {
    t.cut = true;
    return 0;
  }
  Snippet& s = t.map[id];
  s.fingerprint = fingerprint;
  s.text.assign(text, static_cast<size_t>(length));
  s.hitOffset = hitOffset;
  s.hitLength = hitLength;
  s.line = line;
  return 0;
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

const char* const kCancelled = "查询已被客户端取消 (notifications/cancelled)";

// The MCP call was cancelled, or the client that asked has gone.
bool CancelRequested() {
  std::atomic<bool>* flag = CurrentCallCancelFlag();
  return (flag && flag->load()) || RequestClientGone();
}

// Runs the query with SearchLock held by the caller.
bool RunQueryAndWait(zem_result* r, const std::string& query, int type, const std::string& scope,
                     uint32_t timeoutMs, bool snippets, int* fingerprint, std::string* error) {
  if (query.empty()) {
    *error = "查询条件为空";
    return false;
  }
  if (CancelRequested()) {
    *error = kCancelled;
    return false;
  }
  SnippetTable& t = Snippets();
  {
    std::lock_guard<std::mutex> g(t.mutex);
    t.map.clear();
    t.failures.clear();
    t.cut = false;
    t.collect = snippets;
  }
  int fp = zem_result_Query(r, query.c_str(), type, scope.empty() ? nullptr : scope.c_str(), 0);
  if (fp < 0) {
    *error = "查询发起失败: " + EngineLastError();
    return false;
  }
  *fingerprint = fp;
  DWORD start = GetTickCount();
  while (true) {
    if (zem_result_IsCompleted(r, fp)) {
      std::string failed;
      {
        std::lock_guard<std::mutex> g(t.mutex);
        auto it = t.failures.find(fp);
        if (it != t.failures.end()) failed = it->second;
      }
      if (!failed.empty()) {
        *error = "搜索失败: " + failed;
        return false;
      }
      return true;
    }
    if (CancelRequested()) {
      zem_result_CancelSearch(r, fp, 0);
      *error = kCancelled;
      return false;
    }
    if (static_cast<DWORD>(GetTickCount() - start) > timeoutMs || UiChannelClosing()) {
      zem_result_CancelSearch(r, fp, 0);
      *error = "查询超过 " + std::to_string(timeoutMs / 1000) +
               " 秒已取消 (内容搜索很慢: 缩小 范围/条件, 或加大 超时毫秒)";
      return false;
    }
    Sleep(15);
  }
}

bool StageHasDistinct(const std::string& stages) {
  picojson::value v;
  if (!picojson::parse(v, stages).empty() || !v.is<picojson::array>()) return false;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<picojson::object>()) continue;
    const picojson::object& o = e.get<picojson::object>();
    auto mode = o.find("搜索模式");
    auto word = o.find("搜索词");
    if (mode == o.end() || word == o.end() || !mode->second.is<std::string>() || !word->second.is<std::string>())
      continue;
    std::string m = mode->second.get<std::string>();
    for (char& c : m) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (m.find("sql") != std::string::npos && HasDistinct(word->second.get<std::string>())) return true;
  }
  return false;
}

bool TableHoldsRows(const std::string& table) {
  picojson::value v;
  if (!picojson::parse(v, table).empty() || !v.is<picojson::object>()) return false;
  const picojson::object& o = v.get<picojson::object>();
  for (const char* key : {"行", "分组"}) {
    auto it = o.find(key);
    if (it != o.end() && it->second.is<picojson::array>() && !it->second.get<picojson::array>().empty())
      return true;
  }
  return false;
}

const char* const kNoteAggregate =
    "这是 SQL 聚合: total=null (没有命中文件数这个语义), items 恒空 —— 引擎在聚合态给的是样本行, "
    "摆出来会被误当成命中文件。数值看 表格: 带 GROUP BY 时是 分组 数组 (每组 键文本/计数/求和/聚合值/成员数量), "
    "纯聚合时是 行 数组 (一行数)。分组数=0 且 聚合行数>0 = 纯聚合。";
const char* const kNoteTable =
    "table=true 时 items 恒空 (同一批数据不写两遍): 本批行全在 表格, count=本批行数, 数据位置=table; 翻页加 偏移; "
    "要逐条目读就把 表格 关掉";
const char* const kNoteTableIgnored =
    "表格 只对 sql/multi 查询有效 (或引擎本次没给出表格数据), 已忽略: 表格=null; 本批结果全在 items, "
    "数据位置=items; 翻页加 偏移; 慢查询加 超时毫秒; 想取消上一次搜索就把 set_search 的 文字 设为空串";
const char* const kNoteSqlNoRows =
    "引擎这次没给表格行 (SQL 的 SELECT * 从来不给, 要表格请写出列名, 如 SELECT FName, Size …): 表格=null; "
    "本批结果全在 items, 数据位置=items; 翻页加 偏移; 慢查询加 超时毫秒; 想取消上一次搜索就把 set_search 的 文字 设为空串";
const char* const kNotePlain =
    "total=命中总数, items=本批条数; 翻页加 偏移; 慢查询加 超时毫秒; 想取消上一次搜索就把 set_search 的 文字 设为空串";

std::string OrEmptyArray(const std::string& s) { return s.empty() ? "[]" : s; }

}  // namespace

bool EnsureResult(std::string* error) {
  std::lock_guard<std::mutex> g(CreateLock());
  zem_result*& slot = SharedResultSlot();
  if (slot && zem_result_IsEffective(slot)) return true;
  zem_engine* e = Engine();
  if (!e) {
    if (error) *error = "引擎句柄不可用";
    return false;
  }
  int state = zem_db_GetEngineState(e);
  if (state != 0) {
    if (error) *error = "引擎忙 (状态 " + std::to_string(state) + ": 正在加载/保存/扫描), 稍后再试";
    return false;
  }
  zem_result* r = zem_result_Create(e);
  if (!r) {
    if (error) *error = "结果对象创建失败: " + EngineLastError();
    return false;
  }
  zem_result_SetCallback(r, 15, reinterpret_cast<void*>(&OnSnippet), nullptr);
  zem_result_SetCallback(r, 12, reinterpret_cast<void*>(&OnSearchFailed), nullptr);
  zem_result_SetSnippetLimit(r, kSnippetBytes);
  slot = r;
  return true;
}

int OpSearchFiles(const Args& args, std::string* out, std::string* err) {
  zem_engine* e = Engine();
  if (!e) {
    *err = "引擎句柄不可用";
    return 503;
  }
  std::string typeText = ArgStr(args, "类型", "type", "wildcard");
  int type = SearchTypeOf(typeText);
  if (type == kNoType) {
    *err = "类型 只认 wildcard|regex|sql|lua|lua_exec|multi (中英都认)";
    return 400;
  }
  std::string query = ArgStr(args, "条件", "q", "");
  if (type == kTypeMulti) {
    std::string chain = ArgStrDef(args, "链", "ms", "");
    if (chain.empty()) chain = query;
    if (chain.empty()) {
      *err = "类型=multi 要给 链 (阶段数组), 形如 [{\"搜索模式\":\"通配符\",\"搜索词\":\"报告\"}]";
      return 400;
    }
    query = chain;
  }
  if (query.empty()) {
    *err = "missing required argument: q (条件)";
    return 400;
  }
  if (type == kTypeSql && HasDistinct(query)) {
    *err = "引擎不支持 DISTINCT (会静默忽略它, 把行数当去重数回): 去重计数请改 GROUP BY, 如 SELECT Ext, COUNT(*) "
           "FROM alltable GROUP BY Ext, 去重数看 group_count";
    return 400;
  }
  if (type == kTypeMulti && StageHasDistinct(query)) {
    *err = "多重搜索的 SQL 阶段不支持 DISTINCT (引擎会静默忽略它): 去重计数请改 GROUP BY + group_count";
    return 400;
  }
  std::string scopeText = ArgStrDef(args, "范围", "scope", "");
  std::string scope, echo;
  if (!scopeText.empty()) {
    if (type == kTypeLuaExec) {
      *err = "Lua 执行 (lua_exec) 不支持搜索范围 (引擎口径): 去掉 范围, 或在脚本里自己按路径筛";
      return 400;
    }
    if (!ParseScope(scopeText, &scope, &echo, err)) return 400;
  }
  LimitRecord limit = LimitArg(args);
  long long offset = ArgInt(args, "偏移", "offset", 0);
  uint32_t timeoutMs = 0;
  if (!SearchTimeoutArg(args, &timeoutMs, err)) return 400;
  bool snippets = ArgBool(args, "片段", "snippet", false);
  bool stats = ArgBool(args, "统计", "stats", false);
  bool tableArg = ArgBool(args, "表格", "table", type == kTypeSql);
  std::vector<std::string> fields = ParseFieldList(args, "path,dir,size,mtime,ext");
  if (!FieldListFits(fields, err)) return 400;
  std::string category = CategoryJson(ArgStr(args, "分类", "filter", ""));

  if (!EnsureResult(err)) return 503;
  std::lock_guard<std::mutex> hold(SearchLock());
  zem_result* r = SharedResultSlot();
  if (!zem_result_SetSelectedFilter(r, category.c_str())) {
    *err = "引擎忙, 分类没设上, 稍后再试";
    return 503;
  }
  int fingerprint = 0;
  if (!RunQueryAndWait(r, query, type, scope, timeoutMs, snippets, &fingerprint, err)) return 503;

  bool aggregate = zem_result_IsSQLAggregate(r) != 0;
  long long total = aggregate ? 0 : zem_result_GetCount(r);
  int elapsed = zem_result_GetElapsed(r);
  bool tableAsked = tableArg || aggregate;
  bool tableWanted = tableAsked && (type == kTypeSql || type == kTypeMulti || aggregate);
  std::string table;
  bool dataInTable = false;
  if (tableWanted) {
    int start = offset < 0 ? 0 : (offset > INT_MAX ? INT_MAX : static_cast<int>(offset));
    table = Text(zem_result_GetSQLJson(r, start, limit.applied));
    if (table.empty()) table = "{}";
    // The engine names the output columns of a query that found rows; a star
    // query (in any spelling: "*, Size", a WITH, TABLE) has none and leaves
    // its rows in items. Only a query that found nothing names no columns
    // either way: its text then decides where the (empty) page is said to
    // be, by the engine's own rule (SelectsStar).
    bool columns = zem_result_GetSQLFieldCount(r) > 0;
    dataInTable = aggregate || TableHoldsRows(table) || columns ||
                  (type == kTypeSql && total == 0 && !SelectsStar(query));
  }

  long long end = offset > LLONG_MAX - limit.applied ? LLONG_MAX : offset + limit.applied;
  if (total < end) end = total;
  long long valid = 0, skipped = 0;
  std::vector<std::string> disabled, unknown;
  std::string items;
  SnippetTable& st = Snippets();
  for (long long p = offset; p < end; ++p) {
    int id = (p < 0 || p > INT_MAX) ? -1 : zem_result_GetFileId(r, static_cast<int>(p));
    if (id < 0 || !zem_db_IsFileIdValid(e, id)) {
      ++skipped;
      continue;
    }
    ++valid;
    if (dataInTable) continue;
    std::string item = "{\"index\":" + std::to_string(p);
    for (const std::string& f : fields) EntryFieldJson(&item, id, f, &disabled, &unknown);
    if (snippets) {
      std::lock_guard<std::mutex> g(st.mutex);
      auto it = st.map.find(id);
      if (it != st.map.end() && it->second.fingerprint == fingerprint) {
        const Snippet& s = it->second;
        item += ",\"snippet\":" + JsonQuote(s.text);
        if (s.hitLength > 0 && s.hitOffset >= 0 &&
            static_cast<size_t>(s.hitOffset) + static_cast<size_t>(s.hitLength) <= s.text.size())
          item += ",\"snippet_hit\":" + JsonQuote(s.text.substr(s.hitOffset, s.hitLength));
        item += ",\"snippet_line\":" + std::to_string(s.line);
      }
    }
    items += (items.empty() ? "" : ",") + item + "}";
  }
  std::string filter = Text(zem_result_GetSelectedFilter(r));
  if (filter.empty()) filter = "[\"全部\"]";

  std::string o = "{\"total\":" + (aggregate ? std::string("null") : std::to_string(total));
  o += ",\"elapsed\":" + std::to_string(elapsed);
  o += ",\"count\":" + std::to_string(aggregate ? 0 : valid);
  o += ",\"offset\":" + std::to_string(offset);
  o += ",\"类型\":" + JsonQuote(typeText);
  o += ",\"scope_applied\":" + (echo.empty() ? std::string("null") : echo);
  o += ",\"filter_applied\":" + filter;
  o += ",\"ID已失效跳过\":" + std::to_string(skipped);
  o += ",\"字段未开启\":" + JsonStrArray(disabled);
  o += ",\"字段不认识\":" + JsonStrArray(unknown);
  o += std::string(",\"还有更多\":") + (end < total ? "true" : "false");
  o += ",\"items\":[" + (dataInTable ? std::string() : items) + "]";
  o += std::string(",\"数据位置\":") + (dataInTable ? "\"table\"" : "\"items\"");
  if (aggregate) {
    o += ",\"结果形态\":\"SQL聚合\"";
    o += ",\"分组数\":" + std::to_string(zem_result_GetSQLGroupCount(r));
    o += ",\"聚合行数\":" + std::to_string(zem_result_GetSQLRowCount(r));
  }
  if (stats) {
    o += ",\"分类统计\":" + OrEmptyArray(Text(zem_result_GetFileTypeStats(r)));
    o += ",\"匹配关键词\":" + OrEmptyArray(Text(zem_result_GetMatchKeywords(r, "")));
  }
  if (tableAsked) o += ",\"表格\":" + ((tableWanted && dataInTable) ? table : std::string("null"));
  if (type == kTypeLua || type == kTypeLuaExec)
    o += ",\"统计列清单\":" + OrEmptyArray(Text(zem_result_GetLuaKeyArray(r)));
  {
    std::lock_guard<std::mutex> g(st.mutex);
    if (st.cut) o += ",\"片段截断\":\"片段条数超过上限, 只保留了前一部分\"";
  }
  o += LimitClampedJson(limit);
  const char* note = aggregate                           ? kNoteAggregate
                     : dataInTable                       ? kNoteTable
                     : tableWanted && type == kTypeSql   ? kNoteSqlNoRows
                     : tableAsked                        ? kNoteTableIgnored
                                                         : kNotePlain;
  o += ",\"说明\":" + JsonQuote(note) + "}";
  return ReplyOk(out, o);
}

void InstallEngineOps() {
  SetOpHandler("search_files", &OpSearchFiles);
  SetOpHandler("get_stats", &OpGetStats);
  SetOpHandler("list_fields", &OpListFields);
  SetOpHandler("get_doc", &OpGetDoc);
  SetOpHandler("get_file", &OpGetFile);
  SetOpHandler("list_children", &OpListChildren);
  SetOpHandler("set_alias", &OpSetAlias);
  SetOpHandler("list_windows", &OpWindows);
  SetOpHandler("get_window_state", &OpWindowState);
  SetOpHandler("get_window_result", &OpWindowResult);
  SetOpHandler("get_selection", &OpSelection);
  SetOpHandler("get_chain", &OpChain);
  SetOpHandler("select_items", &OpSelect);
  SetOpHandler("set_preview", &OpPreview);
  SetOpHandler("window_command", &OpWindowCmd);
  SetOpHandler("sort_view", &OpSortView);
  SetOpHandler("set_search", &OpSetSearch);
  SetOpHandler("toggle_chip", &OpToggleChip);
  SetOpHandler("set_scope", &OpSetScope);
  SetOpHandler("get_settings", &OpGetSettings);
  SetOpHandler("set_settings", &OpSetSettings);
  SetOpHandler("settings_window", &OpSettingsWindow);
  SetOpHandler("list_modes", &OpModes);
  SetOpHandler("modes_manage", &OpModesManage);
  SetOpHandler("list_catalog", &OpCatalog);
  SetOpHandler("market_window", &OpMarketWindow);
  SetOpHandler("show_toast", &OpToast);
  SetOpHandler("set_sidebar", &OpSidebar);
  SetOpHandler("plugin_message", &OpPluginMessage);
  SetOpHandler("run_url", &OpRunUrl);
  SetOpHandler("take_screenshot", &OpTakeScreenshot);
  SetOpHandler("read_clipboard", &OpReadClipboard);
  SetOpHandler("write_clipboard", &OpWriteClipboard);
  SetOpHandler("clipboard_files", &OpClipboardFiles);
  SetOpHandler("list_plugins", &OpPlugins);
  SetOpHandler("plugin_enable", &OpPluginEnable);
  SetOpHandler("get_plugin_config", &OpPluginCfgGet);
  SetOpHandler("set_plugin_config", &OpPluginCfgSet);
  SetOpHandler("open_item", &OpOpen);
  SetOpHandler("file_op", &OpFileOp);
}

}  // namespace agentgate
