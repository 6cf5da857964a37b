// Submission of the current window's chain: one stage per capsule that takes
// part and one for the box words, ordered ordinary, sort, content; a single
// plain stage goes with its own search type, anything else as a stage array
// with the type -2. (First step: no one-sentence sync and no statistics sort
// column yet.)
#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/neighbours.h"
#include "app/searchbox/searchbox.h"
#include "app/shell/bridge/bridge.h"
#include "app/shell/bridge/submission.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/shell/start/debug_switches.h"
#include "app/interim/neighbours.h"
#include "app/shell/win32.h"
#include "zemlok.h"

#include <picojson.h>

namespace {

constexpr int32_t kClassOrdinary = 0;
constexpr int32_t kClassSort = static_cast<int32_t>(0x80000001u);
constexpr int32_t kClassContent = static_cast<int32_t>(0x80000000u);

struct Stage {
  const ZemCapsule* capsule = nullptr;  // null: the box words
  std::wstring query;
  int32_t cls = kClassOrdinary;
  ZemSearchMode mode;  // a search-mode tag's resolved mode
  bool tag = false;
};

bool ContainsNoCase(const std::wstring& text, const wchar_t* word) {
  std::wstring a = ZemFoldLower(text), b = ZemFoldLower(word);
  return a.find(b) != std::wstring::npos;
}

const wchar_t* ModeName(int32_t index) {
  switch (index) {
    case 1: return L"正则";
    case 2: return L"SQL";
    case 3: case 4: return L"Lua";
    default: return L"通配符";
  }
}

int32_t EngineType(int32_t index) {
  switch (index) {
    case 1: return 1;
    case 2: return 2;
    case 3: return -3;
    case 4: return -4;
    default: return 0;
  }
}

int32_t KindEngineType(const std::wstring& kind) {
  if (kind == L"regex") return 1;
  if (kind == L"sql") return 2;
  if (kind == L"lua") return -3;
  if (kind == L"lua-exec") return -4;
  return 0;
}

const wchar_t* KindStageName(const std::wstring& kind) {
  if (kind == L"regex") return L"正则";
  if (kind == L"sql") return L"SQL";
  if (kind == L"lua") return L"Lua";
  return L"通配符";
}

ZemSubmitHook g_submitHook = nullptr;

}  // namespace

void ZemSetSubmitHookForTests(ZemSubmitHook hook) { g_submitHook = hook; }

int32_t ZemCapsuleStageClass(const ZemCapsule& c, const std::wstring& query) {
  if (c.dim == kZemDimContent) return kClassContent;
  if (c.sortAsc >= 0) return kClassSort;
  if (ContainsNoCase(query, L"FileContent")) return kClassContent;
  if (ContainsNoCase(query, L"ORDER BY")) return kClassSort;
  return kClassOrdinary;
}

bool ZemSubmitQuery(const std::string& query, int32_t type, const std::wstring& title) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result) return false;
  if (!w->shared->searching.load()) ZemResetResultView();
  const int id = g_submitHook ? g_submitHook(query, type)
                              : zem_result_Query(w->result, query.c_str(), type,
                                                 w->scopeJson.empty() ? nullptr : w->scopeJson.c_str(), 0);
  if (id == -1) {
    w->errorText = ZemTr(L"错误.查询提交失败");
    w->Invalidate();
    return false;
  }
  w->shared->searching.exchange(true);
  ZemBeginSearchId(id);
  ZemDebugLog("search-chain type=%d", type);
  ZemDebugLog("search-submit id=%d", id);
  w->errorText.clear();
  w->listFocusedRow = -1;
  w->listAnchorRow = -1;
  w->listTopRow = 0;
  if (w->hwnd) {
    SetTimer(w->hwnd, 5, 200, nullptr);
    const std::wstring app = ZemTr(L"应用.名称");
    SetWindowTextW(w->hwnd, (title.empty() ? app : title + L" - " + app).c_str());
  }
  ZemPreviewRequest();
  return true;
}

bool ZemRunSearch(const std::wstring& boxWords, bool recordHistory) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  zem_engine* engine = ZemEngine();
  if (!w || !engine || zem_IsScanning(engine) || !ZemEnsureResultCur()) return false;
  ZemModeTagsPrune();
  ZemCapsulesRefreshFieldState();
  const std::wstring words = ZemTrimBlanks(boxWords);
  if (recordHistory) ZemBackForwardPush(w, ZemChainToText(words));
  std::vector<Stage> stages;
  const ZemCapsule* first = nullptr;
  for (const ZemCapsule& c : w->chain.capsules) {
    Stage s;
    s.capsule = &c;
    if (c.compiled && c.dim != 0) {
      if (c.query.empty()) continue;
      s.query = c.query;
    } else if (c.compiled) {
      s.query = c.query.empty() ? c.key : c.query;
    } else {
      if (c.modeIds.empty()) continue;
      const int32_t i = c.modeIndex >= 0 && c.modeIndex < static_cast<int32_t>(c.modeIds.size()) ? c.modeIndex : 0;
      if (!ZemResolveSearchMode(c.modeIds[static_cast<size_t>(i)], &s.mode)) continue;
      s.tag = true;
      s.query = s.mode.templ;
    }
    s.cls = ZemCapsuleStageClass(c, s.query);
    if (!first) first = &c;
    stages.push_back(std::move(s));
  }
  const bool contentWords = ZemContentSearchUsesPattern();
  if (!words.empty()) {
    Stage s;
    s.query = words;
    s.cls = contentWords ? kClassContent : kClassOrdinary;
    stages.push_back(std::move(s));
  }
  std::stable_sort(stages.begin(), stages.end(), [](const Stage& a, const Stage& b) { return a.cls > b.cls; });
  if (stages.empty()) {
    const bool ok = ZemSubmitQuery("", EngineType(w->searchMode), L"");
    w->Invalidate();
    return ok;
  }
  const std::wstring title = !words.empty() ? words : first ? ZemDimTitle(first->dim) + L":" + first->value : L"";
  auto wordsQuery = [&](std::string* mode) {
    if (contentWords) {
      *mode = "SQL";
      return ZemBuildContentSql(words, w->searchMode, w->matchOptions.caseSensitive);
    }
    *mode = ZemWideToUtf8(ModeName(w->searchMode));
    return ZemWideToUtf8(words);
  };
  bool ok = false;
  const Stage& only = stages[0];
  if (stages.size() == 1 && !(only.capsule && !only.tag && ZemCapsuleEffectiveTarget(*only.capsule) > 0)) {
    if (!only.capsule) {
      std::string mode;
      const std::string q = wordsQuery(&mode);
      ok = ZemSubmitQuery(q, contentWords ? 2 : EngineType(w->searchMode), title);
    } else if (only.tag) {
      ok = ZemSubmitQuery(ZemWideToUtf8(only.query), KindEngineType(only.mode.kind), title);
    } else {
      ok = ZemSubmitQuery(ZemWideToUtf8(only.query), EngineType(only.capsule->queryType), title);
    }
    w->Invalidate();
    return ok;
  }
  picojson::array array;
  for (const Stage& s : stages) {
    picojson::object o;
    if (!s.capsule) {
      std::string mode;
      const std::string q = wordsQuery(&mode);
      o["搜索模式"] = picojson::value(mode);
      o["搜索词"] = picojson::value(q);
    } else if (s.tag) {
      o["搜索模式"] = picojson::value(ZemWideToUtf8(KindStageName(s.mode.kind)));
      o["搜索词"] = picojson::value(ZemWideToUtf8(s.query));
    } else {
      o["搜索模式"] = picojson::value(ZemWideToUtf8(ModeName(s.capsule->queryType)));
      o["搜索词"] = picojson::value(ZemWideToUtf8(s.query));
      std::wstring name, key;
      const int32_t target = ZemCapsuleEffectiveTarget(*s.capsule);
      if (target >= 1 && target <= 4 && ZemMatchTargetRow(target, &name, &key))
        o["匹配目标"] = picojson::value(ZemWideToUtf8(name));
    }
    array.emplace_back(o);
  }
  // picojson writes an object's members in key order, which is the byte order of the UTF-8 keys.
  ok = ZemSubmitQuery(picojson::value(array).serialize(), -2, title);
  w->Invalidate();
  return ok;
}
