// Submission of the current window's search: the chain's capsules and the
// box words become stages, ordered ordinary, sort, content (stable), and go
// to the result object directly (one plain stage) or as a stage array with
// the search type -2. Every submission is written to the debug log.
#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "zemlok.h"

namespace {

// The plain search path uses the same timer id. SetTimer with an id already running on the window
// replaces that timer, so a window has one status timer whichever path started it.
constexpr UINT kTimerSearchStatus = 5;

// One step of a submission. The capsule pointer refers into the window's chain.capsules, so it is
// valid just as long as that vector is not changed.
struct Stage {
  const ZemCapsule* capsule = nullptr;  // null: the box words
  std::wstring query;
  int32_t cls = kZemStageOrdinary;
  std::wstring modeKind;  // search-mode tag: the resolved mode's kind word
};

bool ContainsIgnoringCase(const std::wstring& text, const wchar_t* word) {
  std::wstring t = ZemFoldLower(text), w = ZemFoldLower(word);
  return t.find(w) != std::wstring::npos;
}

// False for a tag whose index is out of range or whose mode no longer resolves; ZemRunSearch then
// leaves the tag out of the search.
bool ResolveTag(const ZemCapsule& c, ZemSearchMode* mode) {
  if (c.modeIds.empty() || c.modeIndex < 0 || c.modeIndex >= static_cast<int32_t>(c.modeIds.size())) return false;
  return ZemResolveSearchMode(c.modeIds[static_cast<size_t>(c.modeIndex)], mode);
}

const wchar_t* TagStageMode(const std::wstring& kind) {
  if (kind == L"regex") return L"正则";
  if (kind == L"sql") return L"SQL";
  if (kind == L"lua") return L"Lua";
  return L"通配符";
}

// When set, it receives the query and type in place of the engine, and its return value is used as
// the search id, with -1 counting as failure.
ZemSubmitHook g_submitHook = nullptr;

}  // namespace

void ZemSetSubmitHookForTests(ZemSubmitHook hook) { g_submitHook = hook; }


int32_t ZemModeEngineType(int32_t mode) {
  switch (mode) {
    case 1: return 1;
    case 2: return 2;
    case 3: return -3;
    case 4: return -4;
    default: return 0;
  }
}

// Names the mode inside a stage array. Modes 3 and 4 share one word here, while ZemModeEngineType
// keeps them apart as -3 and -4.
std::wstring ZemModeNameOf(int32_t mode) {
  switch (mode) {
    case 1: return L"正则";
    case 2: return L"SQL";
    case 3:
    case 4: return L"Lua";
    default: return L"通配符";
  }
}

int32_t ZemModeKindEngineType(const std::wstring& kind) {
  if (kind == L"regex") return 1;
  if (kind == L"sql") return 2;
  if (kind == L"lua") return -3;
  if (kind == L"lua-exec") return -4;
  return 0;
}

// The order of the tests matters. An explicit sort direction wins over the query's text, and
// FileContent wins over ORDER BY: with sortAsc -1, a query holding both words is a content stage.
// The words are found as plain substrings, ignoring case.
int32_t ZemCapsuleStageClass(const ZemCapsule& c, const std::wstring& query) {
  if (c.dim == kZemDimContent) return kZemStageContent;
  if (c.sortAsc >= 0) return kZemStageSort;
  if (ContainsIgnoringCase(query, L"FileContent")) return kZemStageContent;
  if (ContainsIgnoringCase(query, L"ORDER BY")) return kZemStageSort;
  return kZemStageOrdinary;
}

void ZemChainStageJson(picojson::array* stages, const std::wstring& modeName, const std::wstring& query,
                       int32_t target, const std::wstring& sortColumn, int32_t sortOrder) {
  if (!stages) return;
  // picojson objects are ordered maps: members come out in the byte order
  // of their UTF-8 keys, which is the order the engine documents.
  picojson::object o;
  o["搜索模式"] = picojson::value(ZemWideToUtf8(modeName));
  o["搜索词"] = picojson::value(ZemWideToUtf8(query));
  // Target 0 means no target and is left out; the range test also guards the index into
  // ZemMatchTargets.
  if (target >= 1 && target < kZemMatchTargetCount) o["匹配目标"] = picojson::value(ZemWideToUtf8(ZemMatchTargets[target].name));
  if (!sortColumn.empty()) {
    o["排序字段"] = picojson::value(ZemWideToUtf8(sortColumn));
    // Written for ascending order alone; for other values of sortOrder the member is absent.
    if (sortOrder == 1) o["排序升序"] = picojson::value(true);
  }
  stages->emplace_back(std::move(o));
}

// Sends one finished query and, if it is accepted, moves the window on to the new search. False
// means that there was no window or result, or that the engine refused; the search id and title
// then stay as they were.
bool ZemSubmitQuery(const std::string& query, int32_t type, const std::wstring& title) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result) return false;
  if (!w->shared->searching.load()) ZemResetResultView();
  int id = g_submitHook ? g_submitHook(query, type)
                        : zem_result_Query(w->result, query.c_str(), type,
                                           w->scopeJson.empty() ? nullptr : w->scopeJson.c_str(), 0);
  // What reached the engine: the end-to-end tests read these lines.
  ZemDebugLog("search-chain type=%d window=%s query=%s title=%s", type, ZemWideToUtf8(w->name).c_str(),
              query.c_str(), ZemWideToUtf8(title).c_str());
  ZemDebugLog("search-submit id=%d", id);
  if (id == -1) {
    w->errorText = ZemTr(L"错误.查询提交失败");
    w->Invalidate();
    return false;
  }
  w->shared->searching.exchange(true);
  ZemBeginSearchId(id);
  w->errorText.clear();
  ZemListResetForSearch(w);
  if (w->hwnd) {
    SetTimer(w->hwnd, kTimerSearchStatus, 200, nullptr);
    std::wstring app = ZemTr(L"应用.名称");
    SetWindowTextW(w->hwnd, (title.empty() ? app : title + L" - " + app).c_str());
  }
  zem::box_up::PreviewRequest();
  return true;
}

// Collects the capsules that have a usable query, adds the box words, orders the stages by class
// and picks the direct or the array form. False means that nothing was accepted by the engine;
// boxWords may be blank.
bool ZemRunSearch(const std::wstring& boxWords, bool recordHistory) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  zem_engine* engine = ZemEngine();
  if (!w || !engine || zem_IsScanning(engine) || !ZemEnsureResultCur()) return false;
  // These calls must stay ahead of the loop below: it reads the capsules' compiled queries and
  // keeps pointers to the capsules.
  ZemSentenceSnapshotPublish();
  ZemModeTagsPrune();
  ZemCapsulesRefresh();
  ZemOneSentenceSync();
  std::wstring words = ZemTrimBlanks(boxWords);
  // Pushed before submission, so a search that the engine refuses is in the back/forward list as
  // well.
  if (recordHistory) ZemBackForwardPush(w, ZemChainToText(words));

  std::vector<Stage> stages;
  const ZemCapsule* first = nullptr;
  for (const ZemCapsule& c : w->chain.capsules) {
    Stage s;
    s.capsule = &c;
    if (c.dim != 0) {
      // Capsules that are unfinished or not understood are skipped, and the rest of the chain
      // still searches.
      if (!c.compiled || c.query.empty()) continue;
      s.query = c.query;
    } else if (c.modeIds.empty()) {
      if (!c.compiled) continue;
      s.query = c.query.empty() ? c.key : c.query;
    } else {
      ZemSearchMode mode;
      if (!ResolveTag(c, &mode)) continue;
      s.query = mode.templ;
      s.modeKind = mode.kind;
    }
    s.cls = ZemCapsuleStageClass(c, s.query);
    // Taken in chain order, before sorting, so the title names the first capsule that takes part
    // and not the first stage.
    if (!first) first = &c;
    stages.push_back(std::move(s));
  }
  bool contentWords = ZemContentSearchUsesPattern();
  if (!words.empty()) {
    Stage s;
    s.query = words;
    s.cls = contentWords ? kZemStageContent : kZemStageOrdinary;
    stages.push_back(std::move(s));
  }
  // Descending, so the class with the highest value comes first. Stability keeps chain order
  // within a class, and the words, added last, follow capsules of their own class. A chain of
  // content and sort capsules with ordinary words becomes words, sort, content.
  std::stable_sort(stages.begin(), stages.end(), [](const Stage& a, const Stage& b) { return a.cls > b.cls; });

  if (stages.empty()) {
    // With no words and no usable capsule an empty query still goes out, in the window's own mode,
    // so the previous search does not stay in place.
    bool ok = ZemSubmitQuery("", ZemModeEngineType(w->searchMode), L"");
    w->Invalidate();
    return ok;
  }
  std::wstring title = !words.empty() ? words : first ? ZemCapsuleDisplayText(*first, true) : std::wstring();

  auto isTag = [](const Stage& s) { return s.capsule && s.capsule->dim == 0 && !s.capsule->modeIds.empty(); };
  bool direct = stages.size() == 1;
  // A direct query carries nothing but its text and type. A single capsule with a match target or
  // a statistics sort column needs the stage members for these, so it takes the array form.
  if (direct && stages[0].capsule && !isTag(stages[0])) {
    std::wstring column;
    int32_t order = -1;
    if (ZemCapsuleEffectiveTarget(*stages[0].capsule) > 0 ||
        ZemCapsuleStatSortColumn(*stages[0].capsule, &column, &order))
      direct = false;
  }
  bool ok = false;
  if (direct) {
    const Stage& s = stages[0];
    if (!s.capsule) {
      // The content words have already become SQL, hence type 2 whatever the window's mode is.
      if (contentWords) ok = ZemSubmitQuery(ZemBuildContentSql(words, w->searchMode, w->matchOptions.caseSensitive), 2, title);
      else ok = ZemSubmitQuery(ZemWideToUtf8(words), ZemModeEngineType(w->searchMode), title);
    } else if (isTag(s)) {
      ok = ZemSubmitQuery(ZemWideToUtf8(s.query), ZemModeKindEngineType(s.modeKind), title);
    } else {
      // The capsule's own queryType decides the engine type, not the window's mode: a capsule with
      // queryType 2 goes as SQL even in a wildcard window.
      ok = ZemSubmitQuery(ZemWideToUtf8(s.query), ZemModeEngineType(s.capsule->queryType), title);
    }
    w->Invalidate();
    return ok;
  }
  picojson::array array;
  for (const Stage& s : stages) {
    if (!s.capsule) {
      if (contentWords)
        ZemChainStageJson(&array, L"SQL",
                          ZemUtf8ToWide(ZemBuildContentSql(words, w->searchMode, w->matchOptions.caseSensitive)), 0,
                          L"", -1);
      else
        ZemChainStageJson(&array, ZemModeNameOf(w->searchMode), words, 0, L"", -1);
    } else if (isTag(s)) {
      ZemChainStageJson(&array, TagStageMode(s.modeKind), s.query, 0, L"", -1);
    } else {
      std::wstring column;
      int32_t order = -1;
      // An empty column makes ZemChainStageJson leave out both sort members, whatever order holds.
      if (!ZemCapsuleStatSortColumn(*s.capsule, &column, &order)) column.clear();
      ZemChainStageJson(&array, ZemModeNameOf(s.capsule->queryType), s.query,
                        ZemCapsuleEffectiveTarget(*s.capsule), column, order);
    }
  }
  ok = ZemSubmitQuery(picojson::value(array).serialize(), -2, title);
  w->Invalidate();
  return ok;
}
