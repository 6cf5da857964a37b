// list_windows, get_window_state, get_window_result, get_selection and
// get_chain: what the program's windows show, read through the host on its UI
// thread. Tokens go to the host whole; the host judges them. Entry fields are
// written on the request thread after the UI job, never inside it.
#include <climits>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// One host read as a UI job: the job fails with prefix + the code's text when
// the host answers a negative code.
bool UiRead(const std::string& job, const std::string& prefix, FillFn fill, std::string* out, std::string* err) {
  return RunOnUiThread(
      job,
      [fill, prefix](std::string* text, std::string* error) {
        int32_t rc = HostFillString(fill, text);
        if (rc < 0) {
          *error = prefix + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), out, err);
}

bool UiWinStateJson(ZemWindowToken token, std::string* out, std::string* err) {
  auto fn = ExtAs<ZemExt_WindowState_Fn>(Ext::kWindowState);
  if (!fn) {
    *err = "window.state 需要更新的宿主";
    return false;
  }
  return UiRead("window.state", "window.state: ",
                [fn, token](char* b, int32_t n) { return fn(HostHandle(), token, b, n); }, out, err);
}

bool UiWinSelectionJson(ZemWindowToken token, int32_t most, std::string* out, std::string* err) {
  auto fn = ExtAs<ZemExt_WindowSelection_Fn>(Ext::kWindowSelection);
  if (!fn) {
    *err = "window.selection 需要更新的宿主";
    return false;
  }
  return UiRead("window.selection", "window.selection: ",
                [fn, token, most](char* b, int32_t n) { return fn(HostHandle(), token, most, b, n); }, out, err);
}

bool UiChainJson(ZemWindowToken token, std::string* out, std::string* err) {
  auto fn = ExtAs<ZemExt_HostedChain_Fn>(Ext::kHostedChain);
  if (!fn) {
    *err = "hosted.chain 需要更新的宿主";
    return false;
  }
  return UiRead("hosted.chain", "hosted.chain: ",
                [fn, token](char* b, int32_t n) { return fn(HostHandle(), token, b, n); }, out, err);
}

// A host read that fills its buffer once (settings.window / market.window state).
bool UiReadOnce(const std::string& job, const std::string& prefix, FillFn fill, std::string* out) {
  std::string err;
  return RunOnUiThread(
      job,
      [fill, prefix](std::string* text, std::string* error) {
        int32_t rc = HostFillOnce(fill, text);
        if (rc < 0) {
          *error = prefix + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), out, &err);
}

std::string Members(const std::string& key, const std::string& json) {
  return "{" + JsonQuote(key) + ":" + json + "}";
}

// The rows' order of a result, as members without braces.
std::string SortStateJson(zem_result* r) {
  int n = zem_result_GetSQLSortColumnCount(r);
  if (n > 0) {
    std::string o = "\"排序来源\":\"SQL ORDER BY\",\"排序列\":null,\"排序升序\":null,\"SQL排序\":[";
    for (int i = 0; i < n; ++i) {
      o += (i ? "," : "") + std::string("{\"列\":") + JsonQuote(Text(zem_result_GetSQLSortColumnName(r, i))) +
           ",\"升序\":" + (zem_result_GetSQLSortDescending(r, i) == 0 ? "true" : "false") + "}";
    }
    return o + "]";
  }
  int type = zem_result_GetSearchType(r);
  if (type == kTypeSql) return "\"排序来源\":\"SQL (没写 ORDER BY, 引擎序)\",\"排序列\":null,\"排序升序\":null";
  if (type == kTypeLuaExec)
    return "\"排序来源\":\"Lua 脚本自定义 (行序由脚本决定)\",\"排序列\":null,\"排序升序\":null";
  return std::string("\"排序来源\":") + JsonQuote(type == kTypeLua ? "Lua 统计列" : "列表列排序") +
         ",\"排序列\":" + JsonQuote(Text(zem_result_GetSortField(r))) +
         ",\"排序升序\":" + (zem_result_GetSortway(r) ? "true" : "false");
}

}  // namespace

bool UiHostCall(const std::string& job, std::function<int32_t()> call, std::function<std::string(int32_t)> failText,
                uint32_t waitKind, std::string* err) {
  std::string ignored;
  return RunOnUiThread(
      job,
      [call, failText](std::string*, std::string* error) {
        int32_t rc = call();
        if (rc != 0) {
          *error = failText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(waitKind), &ignored, err);
}

ZemWindowToken ArgWindow(const Args& args) { return static_cast<ZemWindowToken>(ArgInt(args, "窗口", "window", 0)); }

int OpWindows(const Args& args, std::string* out, std::string* err) {
  auto enumFn = ExtAs<ZemExt_WindowsEnum_Fn>(Ext::kWindowsEnum);
  if (!enumFn) {
    *err = "这条要宿主的 windows.enum 扩展 API, 当前宿主太旧";
    return 400;
  }
  bool detail = ArgBool(args, "详细", "detail", true);
  std::string list;
  if (!UiRead("windows.enum", "windows.enum: ", [enumFn](char* b, int32_t n) { return enumFn(HostHandle(), b, n); },
              &list, err))
    return 503;
  std::string settingsState, marketState;
  if (auto fn = ExtAs<ZemExt_SettingsWindow_Fn>(Ext::kSettingsWindow)) {
    if (!UiReadOnce("settings.window state", "settings.window: ",
                    [fn](char* b, int32_t n) { return fn(HostHandle(), "state", nullptr, b, n); }, &settingsState))
      settingsState.clear();
  }
  if (auto fn = ExtAs<ZemExt_MarketWindow_Fn>(Ext::kMarketWindow)) {
    if (!UiReadOnce("market.window state", "market.window: ",
                    [fn](char* b, int32_t n) { return fn(HostHandle(), "state", nullptr, b, n); }, &marketState))
      marketState.clear();
  }
  std::string entries;
  picojson::value v;
  if (picojson::parse(v, list).empty() && v.is<picojson::array>()) {
    for (const picojson::value& w : v.get<picojson::array>()) {
      if (!w.is<picojson::object>()) continue;
      const picojson::object& o = w.get<picojson::object>();
      ZemWindowToken token = 0;
      auto t = o.find("令牌");
      if (t != o.end() && t->second.is<double>()) token = static_cast<ZemWindowToken>(
          static_cast<long long>(t->second.get<double>()));
      std::string entry = w.serialize();
      if (detail) {
        std::string state, chain, ignored;
        if (UiWinStateJson(token, &state, &ignored)) entry = JsonMerge(entry, state);
        if (UiChainJson(token, &chain, &ignored)) entry = JsonMerge(entry, Members("查询链", chain));
      }
      entry = JsonMerge(entry, "{\"类型\":\"搜索窗\"}");
      entries += (entries.empty() ? "" : ",") + entry;
    }
  }
  if (!settingsState.empty())
    entries += (entries.empty() ? "" : ",") + JsonMerge(settingsState, "{\"名称\":\"设置窗\",\"类型\":\"设置窗\"}");
  if (!marketState.empty())
    entries += (entries.empty() ? "" : ",") + JsonMerge(marketState, "{\"名称\":\"插件商城\",\"类型\":\"商城窗\"}");
  return ReplyOk(out, "{\"窗口\":[" + entries +
                          "],\"说明\":\"令牌 0 = 主窗; 其余窗的令牌只能从这里取 (窗口参数都收令牌), 别自己编; "
                          "类型=设置窗/商城窗 是单例辅助窗, 不收令牌 (开着与否在 打开 字段, 操作走 "
                          "settings_window/market_window)\"}");
}

int OpWindowState(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  std::string reply;
  if (!UiWinStateJson(token, &reply, err)) return 503;
  std::string part, ignored;
  if (ExtFn(Ext::kWindowSelection) && UiWinSelectionJson(token, 50, &part, &ignored))
    reply = JsonMerge(reply, Members("选中集", part));
  if (ExtFn(Ext::kHostedChain) && UiChainJson(token, &part, &ignored)) reply = JsonMerge(reply, Members("查询链", part));
  reply = JsonMerge(reply, "{\"说明\":\"屏幕现状: 搜索词/结果数/选中数/视图/预览/矩形都在这里; 结果集内容用 "
                           "get_window_result\"}");
  return ReplyOk(out, reply.empty() ? "{}" : reply);
}

int OpChain(const Args& args, std::string* out, std::string* err) {
  std::string chain;
  if (!UiChainJson(ArgWindow(args), &chain, err)) return 503;
  return ReplyOk(out, JsonMerge(chain.empty() ? "{}" : chain,
                                "{\"说明\":\"把 文本 塞回 set_search 就原样长出这一串胶囊\"}"));
}

namespace {

// Entries of the ids of a JSON array, written on the request thread.
std::string EntriesOf(const picojson::value* ids, const std::vector<std::string>& fields,
                      std::vector<std::string>* disabled, std::vector<std::string>* unknown) {
  std::string entries;
  if (!ids || !ids->is<picojson::array>()) return entries;
  for (const picojson::value& id : ids->get<picojson::array>()) {
    if (!id.is<double>()) continue;
    entries += (entries.empty() ? "" : ",") +
               EntryJson(static_cast<int32_t>(static_cast<long long>(id.get<double>())), fields, disabled, unknown);
  }
  return entries;
}

}  // namespace

int OpSelection(const Args& args, std::string* out, std::string* err) {
  LimitRecord limit = LimitArg(args);
  std::vector<std::string> fields = ParseFieldList(args, "path,dir,size");
  if (!FieldListFits(fields, err)) return 400;
  std::string selection;
  if (!UiWinSelectionJson(ArgWindow(args), limit.applied, &selection, err)) return 503;
  picojson::value v;
  const picojson::value* ids = nullptr;
  if (picojson::parse(v, selection).empty() && v.is<picojson::object>()) {
    auto it = v.get<picojson::object>().find("文件ID");
    if (it != v.get<picojson::object>().end()) ids = &it->second;
  }
  std::vector<std::string> disabled, unknown;
  std::string entries = EntriesOf(ids, fields, &disabled, &unknown);
  std::string extra = "{\"条目\":[" + entries + "],\"字段未开启\":" + JsonStrArray(disabled) +
                      ",\"字段不认识\":" + JsonStrArray(unknown) + LimitClampedJson(limit) + "}";
  return ReplyOk(out, JsonMerge(selection.empty() ? "{}" : selection, extra));
}

int OpWindowResult(const Args& args, std::string* out, std::string* err) {
  auto resultFn = ExtAs<ZemExt_WindowResult_Fn>(Ext::kWindowResult);
  if (!resultFn) {
    *err = "window.result 需要更新的宿主";
    return 400;
  }
  zem_engine* e = Engine();
  if (!e) {
    *err = "引擎句柄不可用";
    return 503;
  }
  ZemWindowToken token = ArgWindow(args);
  LimitRecord limit = LimitArg(args);
  long long offset = ArgInt(args, "偏移", "offset", 0);
  std::vector<std::string> fields = ParseFieldList(args, "name,dir,size,mtime,ext");
  if (!FieldListFits(fields, err)) return 400;
  bool snippets = ArgBool(args, "片段", "snippet", false);
  auto snippetFn = snippets ? ExtAs<ZemExt_WindowSnippet_Fn>(Ext::kWindowSnippet) : nullptr;

  // The UI job reads only the window's result object: counts, the page's ids
  // with their selection and snippets, the sort state, keyword, category and table.
  struct Row {
    long long index;
    int32_t id;
    bool selected;
    std::string snippet;
  };
  struct Page {
    long long count = 0, selected = 0, skipped = 0, end = 0;
    int elapsed = 0;
    std::string keyword, sort, filter, table;
    std::vector<Row> rows;
  };
  // The job owns the page: it may run on after its waiter gave up.
  auto shared = std::make_shared<Page>();
  std::string ignored;
  bool ok = RunOnUiThread(
      "window.result",
      [shared, resultFn, token, offset, limit, snippetFn, e](std::string*, std::string* error) {
        Page& page = *shared;
        zem_result* r = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(resultFn(HostHandle(), token)));
        if (!r || !zem_result_IsEffective(r)) {
          *error = "这个窗口还没有结果对象 (或已关闭)";
          return -1;
        }
        page.count = zem_result_GetCount(r);
        page.selected = zem_result_GetSelectedCount(r);
        page.elapsed = zem_result_GetElapsed(r);
        long long end = offset >= page.count ? offset : offset + limit.applied;
        if (offset < page.count && end > page.count) end = page.count;
        page.end = end;
        for (long long p = offset; p < end; ++p) {
          int32_t id = (p < 0 || p > INT_MAX) ? -1 : zem_result_GetFileId(r, static_cast<int>(p));
          if (id < 0 || !zem_db_IsFileIdValid(e, id)) {
            ++page.skipped;
            continue;
          }
          Row row{p, id, zem_result_IsSelected(r, id) != 0, std::string()};
          if (snippetFn) {
            std::string s;
            if (HostFillString([&](char* b, int32_t n) { return snippetFn(HostHandle(), token, id, b, n); }, &s) >=
                    0 &&
                !s.empty() && s != "{}")
              row.snippet = s;
          }
          page.rows.push_back(std::move(row));
        }
        page.keyword = Text(zem_result_GetKeyword(r));
        page.sort = SortStateJson(r);
        page.filter = Text(zem_result_GetSelectedFilter(r));
        int start = offset < 0 ? 0 : (offset > INT_MAX ? INT_MAX : static_cast<int>(offset));
        page.table = Text(zem_result_GetSQLJson(r, start, limit.applied));
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &ignored, err);
  if (!ok) return 503;
  const Page& page = *shared;

  std::vector<std::string> disabled, unknown;
  std::string items;
  for (const Row& row : page.rows) {
    std::string item = "{\"index\":" + std::to_string(row.index);
    for (const std::string& f : fields) EntryFieldJson(&item, row.id, f, &disabled, &unknown);
    item += std::string(",\"selected\":") + (row.selected ? "true" : "false");
    if (!row.snippet.empty()) item += ",\"片段\":" + row.snippet;
    items += (items.empty() ? "" : ",") + item + "}";
  }
  std::string o = "{\"结果数\":" + std::to_string(page.count);
  o += ",\"选中数\":" + std::to_string(page.selected);
  o += ",\"elapsed\":" + std::to_string(page.elapsed);
  o += ",\"取到\":" + std::to_string(page.rows.size());
  o += ",\"偏移\":" + std::to_string(offset);
  o += std::string(",\"还有更多\":") + (page.end < page.count ? "true" : "false");
  o += ",\"ID已失效跳过\":" + std::to_string(page.skipped);
  o += ",\"字段未开启\":" + JsonStrArray(disabled);
  o += ",\"字段不认识\":" + JsonStrArray(unknown);
  o += ",\"当前条件\":" + JsonQuote(page.keyword);
  o += "," + page.sort;
  o += ",\"分类\":" + (page.filter.empty() ? std::string("[]") : page.filter);
  o += ",\"表格\":" + (page.table.empty() ? std::string("{}") : page.table);
  o += LimitClampedJson(limit);
  o += ",\"items\":[" + items + "]}";
  return ReplyOk(out, o);
}

}  // namespace agentgate
