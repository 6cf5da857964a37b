// RunIpcQuery: sentence or syntax, the engine text, the sort, the shared
// result object, the wait, the totals and the page of ids, with the
// diagnostics that explain each step.
#include <atomic>
#include <cstdio>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/syntax/syntax.h"

namespace ipccompat {
namespace {

// nl.sentence's error kinds of a sentence read whole with a field off, and
// of one read in part.
constexpr int32_t kSentenceFieldOff = 1;
constexpr int32_t kSentenceCut = 6;

// The engine calls the completion callback before zem_result_IsCompleted
// answers 1 for that search: the callback's own word counts too, or the wait
// would sleep another slice after being woken.
int EngineCompletion(zem_result* result, int32_t id) {
  return Svc().completedSearchId.load() == id || zem_result_IsCompleted(result, id);
}
std::atomic<CompletionProbeFn> g_probe{&EngineCompletion};

bool EngineIdle(zem_engine* engine) { return zem_db_GetEngineState(engine) == 0; }
std::atomic<EngineIdleFn> g_idle{&EngineIdle};

// The shared result's order as created, restored for a submission that
// chooses no sort field.

std::string Fmt1(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

int32_t __stdcall OnSearchDone(void*, zem_engine*, zem_result*, int32_t id, const char*, int32_t) {
  Svc().completedSearchId.store(id);
  HANDLE e = Svc().stopEvent;
  if (e) SetEvent(e);
  return 0;
}

int32_t __stdcall OnSearchFailed(void*, zem_engine*, zem_result*, int32_t id, const char* text) {
  ServiceState& svc = Svc();
  svc.failedSearchId.store(id);
  {
    std::lock_guard<std::mutex> lock(svc.stateMutex);
    svc.engineError = text ? text : "";
  }
  HANDLE e = svc.stopEvent;
  if (e) SetEvent(e);
  return 0;
}

void ReleaseResult(zem_result** slot) {
  ServiceState& svc = Svc();
  zem_result* r = *slot;
  *slot = nullptr;
  if (!r || !svc.engine) return;
  int32_t id = zem_result_GetFingerprint(r);
  if (id >= 0) zem_result_CancelSearch(r, id, 1);
  zem_result_SetCallback(r, 4, nullptr, nullptr);
  zem_result_SetCallback(r, 12, nullptr, nullptr);
  zem_result_Destroy(r);
}

zem_result* CreateResult() {
  zem_result* r = zem_result_Create(Svc().engine);
  if (!r) return nullptr;
  zem_result_SetCallback(r, 4, reinterpret_cast<void*>(&OnSearchDone), nullptr);
  zem_result_SetCallback(r, 12, reinterpret_cast<void*>(&OnSearchFailed), nullptr);
  return r;
}

// Both result objects: the one sorts are set on, and one that keeps the
// order of a fresh object for queries that choose no sort field (a sort
// set once cannot be taken back by name). Made at first use, while the
// engine is idle, and kept: a busy engine later does not matter.
bool EnsureSharedResults() {
  ServiceState& svc = Svc();
  // A handle no longer effective is dropped (not destroyed), as it always was.
  if (svc.sharedResult && !zem_result_IsEffective(svc.sharedResult)) svc.sharedResult = nullptr;
  if (svc.unsortedResult && !zem_result_IsEffective(svc.unsortedResult)) svc.unsortedResult = nullptr;
  if (svc.sharedResult && svc.unsortedResult) return true;
  if (svc.engine && g_idle.load()(svc.engine)) {
    if (!svc.sharedResult) svc.sharedResult = CreateResult();
    if (!svc.unsortedResult) svc.unsortedResult = CreateResult();
    if (svc.sharedResult && svc.unsortedResult) return true;
  }
  NoteServiceEvent(L"引擎正忙或结果对象创建失败 (索引尚未就绪?)");
  return false;
}

struct Timing {
  double start = MonotonicMillis();
  double last = start;
  std::string stages;
  int engineMs = -1;
  void Mark(const char* stage) {
    double now = MonotonicMillis();
    stages += std::string(" + ") + stage + "=" + Fmt1(now - last);
    last = now;
  }
};

// The last completed search on the shared result (worker only).
struct LastSearchState {
  bool valid = false;
  zem_result* result = nullptr;  // the object it ran on
  std::string engineText;
  int32_t searchType = 0;
  int32_t fingerprint = -1;
  std::string sortKey;
  int32_t totalCount = 0;
  int32_t folderCount = 0;
};
LastSearchState g_last;

std::string PipeProtocolLine(const PipeRequest& p) {
  char flags[16];
  snprintf(flags, sizeof flags, "0x%08X", p.searchFlags);
  const char* label = p.command == 22   ? "GET_RESULTS (对方期望: 不再搜索、不再排序, 只取视口)"
                      : p.command == 23 ? "SORT (对方期望: 不重新搜索, 只重排上次那批)"
                                        : "SEARCH (新搜索)";
  auto name = [](uint32_t id) {
    const Ipc3Property* row = FindIpc3Property(id);
    return std::string("[") + (row ? row->name : "?") + "]";
  };
  std::string line = std::string("协议: IPC3 (命名管道, Dezavozare 1.5) 命令=") + label + " | search_flags=" + flags +
                     " | 视口 offset=" + std::to_string(p.offset) + " count=" + std::to_string(p.count) + "\n";
  line += "  请求属性 " + std::to_string(p.properties.size()) + " 列:";
  for (const PipeProperty& e : p.properties)
    line += " " + std::to_string(e.id) + name(e.id) + (e.flags ? "/" + std::to_string(e.flags) : "");
  line += "\n  对方请求排序 " + std::to_string(p.sorts.size()) + " 项:";
  for (const PipeSort& e : p.sorts) line += " " + std::to_string(e.id) + name(e.id) + (e.ascending ? "升" : "降");
  return line + " (点名的排序, 处置见下方「顺序」行)\n";
}

const char* YesNo(bool on) { return on ? "是" : "否"; }
const char* OnOff(bool on) { return on ? "开" : "未开"; }

}  // namespace

void SetCompletionProbe(CompletionProbeFn probe) { g_probe.store(probe ? probe : &EngineCompletion); }
void SetEngineIdleProbe(EngineIdleFn probe) { g_idle.store(probe ? probe : &EngineIdle); }

IndexFieldFlags GetIndexedFieldFlags() {
  IndexFieldFlags f;
  zem_engine* e = Svc().engine;
  if (!e) return f;
  f.size = zem_db_IsFieldEnabled(e, "文件大小") ? 1 : 0;
  f.created = zem_db_IsFieldEnabled(e, "创建时间") ? 1 : 0;
  f.modified = zem_db_IsFieldEnabled(e, "修改时间") ? 1 : 0;
  f.accessed = zem_db_IsFieldEnabled(e, "访问时间") ? 1 : 0;
  f.attributes = zem_db_IsFieldEnabled(e, "文件属性") ? 1 : 0;
  f.rating = zem_db_IsFieldEnabled(e, "文件评分") ? 1 : 0;
  return f;
}

void ReleaseSharedResult() {
  ServiceState& svc = Svc();
  ReleaseResult(&svc.sharedResult);
  ReleaseResult(&svc.unsortedResult);
}

bool DetectOneSentence(const std::wstring& text, const IpcSettings& settings, std::wstring* sentence) {
  if (!settings.sentenceEnabled || text.empty()) return false;
  const std::wstring prefix = Utf8ToWide(settings.sentencePrefix.c_str(), -1);
  if (!prefix.empty() && text.size() >= prefix.size() &&
      LowerAsciiWide(text.substr(0, prefix.size())) == LowerAsciiWide(prefix)) {
    *sentence = text.substr(prefix.size());
    return true;
  }
  for (const wchar_t* builtIn : {L"@一句话：", L"@一句话:", L"@一句话"}) {
    const std::wstring b = builtIn;
    if (text.compare(0, b.size(), b) == 0) {
      *sentence = text.substr(b.size());
      return true;
    }
  }
  if (settings.atChineseAsSentence && text.size() >= 2 && text[0] == L'@' && text[1] >= 0x80) {
    *sentence = text.substr(1);
    return true;
  }
  return false;
}

bool CallSentenceSplitter(const std::wstring& sentence, SentenceReply* reply) {
  const std::string utf8 = WideToUtf8(sentence);
  int32_t length = CallNlSentence(utf8, nullptr, 0);
  if (length <= 0 || length > 4194304) return false;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int32_t got = CallNlSentence(utf8, text.data(), length + 1);
  if (got <= 0 || got >= length + 1) return false;
  text.resize(static_cast<size_t>(got));
  SentenceReply r;
  r.raw = text;
  r.queryable = JsonGetBoolRaw(text, "可查询", false);
  r.success = JsonGetBoolRaw(text, "成功", false);
  r.hasError = JsonGetBoolRaw(text, "有无", false);
  std::string v;
  if (JsonGetRaw(text, "条件数", &v)) r.conditionCount = atoi(v.c_str());
  if (JsonGetRaw(text, "成型数", &v)) r.formedCount = atoi(v.c_str());
  if (JsonGetRaw(text, "种类", &v)) r.errorKind = atoi(v.c_str());
  JsonGetString(text, "名称", &r.errorName);
  JsonGetString(text, "文本", &r.errorText);
  JsonGetString(text, "说明", &r.errorNote);
  JsonGetString(text, "整链人话形", &r.wholeChainSpeech);
  JsonGetString(text, "多重搜索", &r.chain);
  for (const std::string& s : JsonGetAllStrings(text, "人话形")) {
    if (!r.capsuleSpeech.empty()) r.capsuleSpeech += ' ';
    r.capsuleSpeech += s;
  }
  *reply = std::move(r);
  return true;
}

bool BuildSearchChainJson(const TranslationResult& t, std::string* engineText) {
  if (t.segments.empty() && t.prefilter.empty()) {
    *engineText = t.sql;
    return false;
  }
  std::string out = "[";
  if (t.segments.empty()) {
    out += "{\"搜索模式\":\"正则\",\"搜索词\":\"" + JsonEscape(t.prefilter) + "\"},{\"搜索模式\":\"SQL\",\"搜索词\":\"" +
           JsonEscape(t.sql) + "\"}]";
    *engineText = out;
    return true;
  }
  for (size_t i = 0; i < t.segments.size(); ++i) {
    const NativeSegment& s = t.segments[i];
    if (i) out += ",";
    out += "{\"搜索模式\":\"" + s.mode + "\",\"搜索词\":\"" + JsonEscape(s.text) + "\"";
    if (!s.target.empty()) out += ",\"匹配目标\":\"" + JsonEscape(s.target) + "\"";
    out += "}";
  }
  if (!t.sqlEmpty) out += ",{\"搜索模式\":\"SQL\",\"搜索词\":\"" + JsonEscape(t.sql) + "\"}";
  out += "]";
  *engineText = out;
  return true;
}

void RunIpcQuery(const IpcQuery& query, const IpcSettings& settings, IpcQueryResult* result, std::string* diag) {
  ServiceState& svc = Svc();
  Timing timing;
  svc.queriesRun.fetch_add(1);
  result->offset = static_cast<int32_t>(query.offset);
  const double queued = query.submitTime > 0 ? timing.start - query.submitTime : 0;
  const bool pipe = query.pipeRequest != nullptr;

  TranslateOptions options;
  options.settings = settings;
  options.searchFlags = query.windowSearchFlags | query.searchFlags;
  options.filterIndex = query.windowFilter;
  options.fields = GetIndexedFieldFlags();
  const IndexFieldFlags& f = options.fields;

  const std::string textUtf8 = WideToUtf8(query.text);
  *diag += "原文: " + textUtf8 + "\n";
  if (pipe) *diag += PipeProtocolLine(*query.pipeRequest);
  if (!pipe) {
    char rf[64];
    snprintf(rf, sizeof rf, "0x%08X (回包 0x%08X)", query.requestFlags, query.requestFlags & 0xFFFFu);
    *diag += "协议: v" + std::to_string(query.version) + (query.wide ? "W" : "A") +
             " | 对方请求排序=" + std::to_string(query.sortType) +
             (query.sortType == 0 ? " (QUERY 未带, 取搜索窗状态 " + std::to_string(query.windowSort) + ")" : "") +
             " | search_flags=" + std::to_string(options.searchFlags) + " | request_flags=" + rf + "\n";
    if (query.requestFlags > 0xFFFF)
      *diag += "request_flags 未知高位已裁掉 (回包写裁后的值, 客户端按回包值跳字段, 不会错位)\n";
  }
  *diag += std::string("索引字段: 大小=") + OnOff(f.size) + " 修改=" + OnOff(f.modified) + " 创建=" + OnOff(f.created) +
           " 访问=" + OnOff(f.accessed) + " 属性=" + OnOff(f.attributes) + " 评分=" + OnOff(f.rating) +
           " | 名称序改按评分=" + (settings.nameOrderByRating ? "开" : "关") + "\n";

  auto finish = [&] {
    *diag += "耗时(ms): 排队=" + Fmt1(queued) + timing.stages;
    if (timing.engineMs >= 0) *diag += " (引擎自报搜索=" + Fmt1(timing.engineMs) + ")";
    *diag += "\n";
  };
  auto fail = [&](const std::string& text) {
    result->ok = 0;
    result->error = text;
    *diag += "状态: " + text + "\n";
    finish();
  };

  if (!EnsureSharedResults()) return fail("引擎忙或结果对象创建失败");
  zem_result* r = svc.sharedResult;
  if (settings.logQueries)
    LogLine(0, (pipe ? std::string("IPC3 query: ") : "IPC query v" + std::to_string(query.version) +
                                                         (query.wide ? "W" : "A")) +
                   ": " + textUtf8);

  std::wstring sentence;
  std::wstring syntaxText = query.text;
  bool chainUsable = false;
  SentenceReply reply;
  if (DetectOneSentence(query.text, settings, &sentence)) {
    if (!CallSentenceSplitter(sentence, &reply)) {
      NoteServiceEvent(L"宿主没有提供一句话拆句接口 (需要更新主程序)");
      return fail("宿主未提供 nl.sentence, 一句话查询回空结果");
    }
    *diag += "一句话原文: " + WideToUtf8(sentence) + "\n";
    *diag += std::string("拆句: 成功=") + YesNo(reply.success) + " 可查询=" + YesNo(reply.queryable) +
             " 条件数=" + std::to_string(reply.conditionCount) + " 成型数=" + std::to_string(reply.formedCount) + "\n";
    if (!reply.capsuleSpeech.empty()) *diag += "生成胶囊: " + reply.capsuleSpeech + "\n";
    if (!reply.wholeChainSpeech.empty()) *diag += "整链人话形: " + reply.wholeChainSpeech + "\n";
    if (reply.hasError)
      *diag += "拆句错误: [" + reply.errorName + "] " + reply.errorText + " — " + reply.errorNote + "\n";
    // A sentence too long to be read whole: its chain holds only the first
    // clauses, and would answer another question.
    if (reply.errorKind == kSentenceCut)
      return fail("一句话太长, 只读了前一部分 (没读的: " + reply.errorText + "), 不拿半句当整句跑, 回空结果");
    // A sentence that failed in a later clause: a chain would hold only the
    // clauses before it.
    const bool readWhole = !reply.hasError || reply.errorKind == kSentenceFieldOff;
    chainUsable = readWhole && reply.queryable && !reply.chain.empty();
    if (readWhole && reply.queryable && reply.chain.empty())
      *diag += "状态: 拆句器回了可查询但多重搜索串为空, 按没有可用条件处理\n";
    if (!chainUsable) {
      if (!settings.sentenceFallback) return fail("一句话没生成可执行条件, 回空结果 (不猜、不改跑全库)");
      *diag += "状态: 拆句没有可用条件, 按配置回退到 Dezavozare 语法翻译 (用剥掉触发壳后的句子)\n";
      syntaxText = sentence;
    }
  }

  TranslationResult t;
  if (chainUsable) {
    t.sql = reply.chain;
    t.understood = 1;
    svc.sentenceUses.fetch_add(1);
    result->oneSentence = 1;
  } else {
    t = TranslateDezavozareQuery(syntaxText, options);
  }
  result->sql = t.sql;
  result->segments = t.segments;
  result->sqlEmpty = t.sqlEmpty;
  result->prefilter = t.prefilter;
  result->highlightTerms = t.highlightTerms;
  result->understood = t.understood;
  result->skipped = t.skipped;
  if (!t.understood) {
    NoteServiceEvent(L"查询语法读不懂: " + syntaxText);
    return fail("整条查询语法读不懂, 回空结果");
  }

  int searchType = -2;
  if (chainUsable) {
    result->engineText = t.sql;
  } else {
    searchType = BuildSearchChainJson(t, &result->engineText) ? -2 : 2;
    if (!t.segments.empty())
      *diag += "原生段: " + std::to_string(t.segments.size()) + " 条 (文本条件走引擎通配符/正则档, SQL 段只留其余条件)\n";
    else if (!t.prefilter.empty())
      *diag += "预筛段: " + t.prefilter + " (收窄后交给 SQL 段精筛)\n";
  }
  if (settings.logQueries) {
    LogLine(0, (chainUsable ? "  -> 多重搜索链: " : "  -> ") + result->engineText);
    if (!t.skipped.empty()) LogLine(1, "  跳过(不猜): " + t.skipped);
  }
  *diag += (chainUsable ? "多重搜索链: " : "翻译: ") + result->engineText + "\n";

  SortDecision sort = DecideSort(query, chainUsable, settings, f);
  result->replySortType = sort.replySortType;
  result->replySorts = sort.replySorts;
  *diag += "顺序: " + sort.orderText + " | 回包 sort_type=" + std::to_string(sort.replySortType) + "\n";
  if (!t.skipped.empty()) *diag += "跳过(不猜): " + t.skipped + "\n";
  timing.Mark("翻译+建对象");

  const std::string sortKey = sort.field.empty() ? "-" : sort.field + (sort.ascending ? "/升" : "/降");
  if (sort.field.empty()) r = svc.unsortedResult;
  auto copyIds = [&] {
    if (query.maxResults != 0 && static_cast<int64_t>(query.offset) < result->totalCount) {
      int64_t n = settings.resultLimit;
      if (query.maxResults != 0xFFFFFFFFu && query.maxResults < n) n = query.maxResults;
      if (n > result->totalCount - static_cast<int64_t>(query.offset)) n = result->totalCount - query.offset;
      if (n > 0) {
        result->ids.resize(static_cast<size_t>(n));
        int got = zem_result_CopyFileIdsByRange(r, static_cast<int>(query.offset),
                                                reinterpret_cast<int*>(result->ids.data()), static_cast<int>(n));
        if (got < 1) result->ids.clear();
        else if (got < n) result->ids.resize(static_cast<size_t>(got));
      }
    }
    timing.Mark("取ID");
    result->ok = 1;
    finish();
  };
  // Paging or re-sorting the last pipe search reuses its materialised result.
  if (pipe && query.pipeRequest->command != 7 && g_last.valid && g_last.searchType == searchType &&
      g_last.engineText == result->engineText && g_last.result == r && zem_result_IsEffective(r) &&
      zem_result_GetFingerprint(r) == g_last.fingerprint) {
    const int32_t now = zem_result_GetCount(r);
    if (sortKey != "-" && sortKey != g_last.sortKey) {
      auto shown = [](const std::string& k) { return k == "-" ? std::string("引擎返回序") : k; };
      *diag += "状态: 目标序与上一轮物化时不同 (" + shown(g_last.sortKey) + " → " + shown(sortKey) +
               "), 不能复用, 这一轮重新搜索\n";
    } else if (now != g_last.totalCount) {
      *diag += "状态: 期间结果集条数漂了 (" + std::to_string(g_last.totalCount) + " → " + std::to_string(now) +
               "), 这一轮重新搜索\n";
    } else {
      result->totalCount = now < 0 ? 0 : now;
      result->folderCount = g_last.folderCount;
      *diag += "状态: 命令 " + std::to_string(query.pipeRequest->command) +
               " 与上一轮是同一条查询且顺序处置一致, 直接复用已物化的结果集 (未再提交引擎)\n";
      timing.Mark("复用上一轮");
      return copyIds();
    }
  }

  // The sort for this submission: the chosen field on the sorted object;
  // without one the unsorted object keeps the order of a fresh result (an
  // earlier query's sort does not carry over).
  if (!sort.field.empty()) {
    const char* oldField = zem_result_GetSortField(r);
    const std::string old = oldField ? oldField : "";
    const int oldWay = zem_result_GetSortway(r);
    const int wantWay = sort.ascending ? 1 : 0;
    if (old != sort.field || (oldWay != 0) != (wantWay != 0)) {
      zem_result_SetSortField(r, sort.field.c_str(), wantWay);
      *diag += "排序数组: " + (old.empty() ? std::string("?") : old) +
               (old.empty() ? "" : (oldWay ? "/升" : "/降")) + " → " + sort.field + (wantWay ? "/升" : "/降") +
               " (SetSortField, 本次搜索起生效)\n";
      // The engine refuses a new sort while it is busy: the search keeps the
      // object's order, and says so.
      const char* now = zem_result_GetSortField(r);
      if ((now ? now : "") != sort.field)
        *diag += "状态: 引擎忙, 排序没改成, 本次沿用结果对象原来的顺序\n";
    }
  }

  if (svc.stopEvent) ResetEvent(svc.stopEvent);
  svc.failedSearchId.store(-1);
  svc.completedSearchId.store(-1);
  int32_t id = zem_result_Query(r, result->engineText.c_str(), searchType, nullptr, 0);
  if (id < 0) {
    NoteServiceEvent(L"引擎拒绝本次查询 (数据库忙/遍历中)");
    return fail("引擎拒绝本次查询 (数据库忙/遍历中)");
  }

  const int timeout = settings.timeoutMs < 1 ? 10000 : settings.timeoutMs;
  const double waitStart = MonotonicMillis();
  auto cancel = [r, id] { zem_result_CancelSearch(r, id, 1); };
  auto engineFailed = [&] {
    NoteServiceEvent(L"SQL 编译失败: " + Utf8ToWide(result->engineText.c_str(), -1));
    std::string err;
    {
      std::lock_guard<std::mutex> lock(svc.stateMutex);
      err = svc.engineError;
    }
    if (!err.empty()) *diag += "引擎错误: " + err + "\n";
    fail("SQL/正则编译失败 (多半是正则写法不被 PCRE2 接受), 回空结果");
  };
  if (svc.stopping.load()) {
    cancel();
    return fail("服务停止, 查询已取消");
  }
  CompletionProbeFn probe = g_probe.load();
  while (true) {
    if (svc.failedSearchId.load() == id) {
      timing.Mark("搜索");
      timing.engineMs = zem_result_GetElapsed(r);
      return engineFailed();
    }
    if (probe(r, id)) {
      timing.Mark("搜索");
      timing.engineMs = zem_result_GetElapsed(r);
      if (svc.failedSearchId.load() == id) return engineFailed();
      break;
    }
    double elapsed = MonotonicMillis() - waitStart;
    if (elapsed >= timeout) {
      cancel();
      NoteServiceEvent(L"查询超时, 已取消");
      return fail("查询超时已取消");
    }
    double left = timeout - elapsed;
    DWORD slice = left < 5 ? static_cast<DWORD>(left < 1 ? 1 : left) : 5;
    if (svc.stopEvent) {
      WaitForSingleObject(svc.stopEvent, slice);
      ResetEvent(svc.stopEvent);
    } else {
      Sleep(slice);
    }
    if (svc.stopping.load()) {
      cancel();
      return fail("服务停止, 查询已取消");
    }
  }

  int32_t count = zem_result_GetCount(r);
  result->totalCount = count < 0 ? 0 : count;
  if (result->totalCount == 0) {
    result->folderCount = 0;
  } else {
    const char* stats = zem_result_GetFileTypeStats(r);
    const std::string s = stats ? stats : "";
    result->folderCount = -1;
    size_t from = 0;
    while (true) {
      size_t open = s.find('{', from);
      if (open == std::string::npos) break;
      size_t close = s.find('}', open);
      if (close == std::string::npos) break;
      const std::string obj = s.substr(open, close - open + 1);
      std::string type, number, name;
      JsonGetRaw(obj, "类型", &type);
      JsonGetRaw(obj, "数量", &number);
      JsonGetString(obj, "名称", &name);
      if (type == "255" || name == "文件夹") {
        result->folderCount = atoi(number.c_str());
        break;
      }
      from = close + 1;
    }
    if (result->folderCount < 0) *diag += "分类统计里没找到「文件夹」项, 目录数按未知处理\n";
  }
  timing.Mark("分类统计");
  g_last.valid = true;
  g_last.result = r;
  g_last.engineText = result->engineText;
  g_last.searchType = searchType;
  g_last.fingerprint = id;
  g_last.sortKey = sortKey;
  g_last.totalCount = result->totalCount;
  g_last.folderCount = result->folderCount;
  copyIds();
}

}  // namespace ipccompat
