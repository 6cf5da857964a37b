/*
 * Submits the current window's plain text as one engine query and then resets what the window
 * tracked for the previous search. ZemStartSearch is the main path: the text may first be consumed
 * as capsules or as a typed mode name, a chain is passed to ZemRunSearch, and the rest is sent
 * from here. Changes of mode or filter store their state first and then search again without
 * recording history. Most functions work on ZemSearchWindow::Cur(), so loops over windows switch
 * it and put it back afterwards.
 */
#include "app/searchbox/compile/submission.h"

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/core/tray_hotkeys.h"
#include "zemlok.h"

namespace {

constexpr UINT kTimerSearchStatus = 5;
constexpr size_t kMaxBackForward = 200;

}  // namespace

// ZemModeEngineType holds the same table for the chain path, so a change here belongs there too.
// An unknown mode falls back to 0, the wildcard type.
int ZemSearchTypeOfMode(int mode) {
  switch (mode) {
    case 1: return 1;
    case 2: return 2;
    case 3: return -3;
    case 4: return -4;
    default: return 0;
  }
}

// In SQL and Lua modes the text is a program of its own, so the contentSearch flag has no effect
// there even if it is still set.
bool ZemContentSearchUsesPattern() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && w->contentSearch && (w->searchMode == 0 || w->searchMode == 1);
}

// The LIKE escape is "\": a typed "%" or "_" stays itself.
std::wstring ZemWildcardToLike(const std::wstring& text, bool convert) {
  std::wstring out;
  out.reserve(text.size() + 8);
  for (wchar_t c : text) {
    // Quotes are doubled because the result ends up inside a quoted SQL literal. The branches test
    // the typed character, so a "%" made from "*" is not escaped again: with convert, "a*_?"
    // becomes "a%\__"; without it, "a*\_?".
    if (c == L'\'') out += L"''";
    else if (c == L'\\') out += L"\\\\";
    else if (c == L'%') out += L"\\%";
    else if (c == L'_') out += L"\\_";
    else if (convert && c == L'*') out += L'%';
    else if (convert && c == L'?') out += L'_';
    else out += c;
  }
  return out;
}

std::string ZemBuildContentSql(const std::wstring& text, int mode, bool caseSensitive) {
  if (mode == 1) {
    // The engine keeps text constants as written: only quotes are doubled,
    // so a backslash reaches the regular expression unchanged.
    std::string pattern = ZemSqlEscapeUtf8(text);
    return std::string("SELECT * FROM alltable WHERE FileContent ") + (caseSensitive ? "~ '" : "~* '") + pattern +
           "'";
  }
  // Always a substring of the content, whatever wildcards the text holds.
  const std::string pattern = "%" + ZemWideToUtf8(ZemWildcardToLike(text, mode == 0)) + "%";
  // In mode 0, "a*b" without case sensitivity gives ILIKE '%a%b%'. In modes other than 0 and 1 the
  // "*" stays a literal character.
  return std::string("SELECT * FROM alltable WHERE FileContent ") + (caseSensitive ? "LIKE '" : "ILIKE '") +
         pattern + "'";
}

// Call it with the id the engine returned, after a successful submission; both submit paths leave
// it out when the id is -1. Progress is zeroed so that figures of the previous search do not show
// under the new id. The snippets and lostFailed are changed under snippetLock.
void ZemBeginSearchId(int fingerprint) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemWindowShared& s = *w->shared;
  s.searchId.exchange(fingerprint);
  s.progressId.store(fingerprint);
  s.progressFound.store(0);
  s.progressProcessed.store(0);
  s.progressTotal.store(0);
  s.progressTick.store(0);
  s.lostDone.store(false);
  std::lock_guard<std::mutex> g(s.snippetLock);
  s.snippets.clear();
  s.snippetCount.store(0);
  s.lostFailed = false;
}

// Works like a browser's list: a push from an earlier position drops the entries after it. With A,
// B, C and position 0, pushing D leaves A, D at position 1. Text equal to the last remaining entry
// is not added twice. A push adds at most one entry, so erasing one keeps the limit.
void ZemBackForwardPush(ZemSearchWindow* w, const std::wstring& text) {
  if (w->backForwardPos >= 0 && static_cast<size_t>(w->backForwardPos) + 1 < w->backForward.size())
    w->backForward.resize(static_cast<size_t>(w->backForwardPos) + 1);
  if (w->backForward.empty() || w->backForward.back() != text) w->backForward.push_back(text);
  if (w->backForward.size() > kMaxBackForward) w->backForward.erase(w->backForward.begin());
  w->backForwardPos = static_cast<int32_t>(w->backForward.size()) - 1;
}

void ZemSetWindowLanguage(ZemSearchWindow* w, int language) {
  if (!w) return;
  w->language = language;
  ZemSaveConfig();
  ZemSearchWindow* saved = ZemSearchWindow::Cur();
  ZemSearchWindow::ForEach([](ZemSearchWindow* each) {
    // Each window is made current while its own title is set; the previous current window is
    // restored below, or null if it is no longer alive.
    ZemSearchWindow::SetCur(each);
    ZemSetWindowTitle(each);
    each->Invalidate();
  });
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(saved) ? saved : nullptr);
  if (w->isMain && w->hwnd) ZemTrayIconUpdate(w->hwnd);
}

namespace {

// Schedules the history's form of a search: the chain text (the words
// trimmed, then the capsules), the text its commit compares with.
void RecordInHistory(ZemSearchWindow* w) {
  const std::wstring text = ZemChainTextForUndo();
  w->pendingHistoryText = text;
  w->pendingHistoryMode = w->searchMode;
  ZemScheduleHistoryCommit(text);  // timer 13, on a window
}

}  // namespace

void ZemStartSearch(bool recordInHistory) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  zem_engine* engine = ZemEngine();
  // During a scan, or without an engine, window or result, the call returns silently and sets no
  // error text.
  if (!engine || !w || zem_IsScanning(engine) || !ZemEnsureResultCur()) return;
  std::wstring text = ZemSearchText();
  // Capsules first: completed tokens submit themselves; a typed mode name
  // applies instead of a search; a chain searches with the words.
  ZemSuggestRefresh(text);
  if (ZemBoxParseCapsules()) return;
  if (ZemApplyTypedMode(text)) return;
  if (!w->chain.capsules.empty()) {
    // ZemRunSearch pushes the back/forward entry itself, so just the history commit is scheduled
    // here. The undo state is pushed even when the search fails.
    if (ZemRunSearch(text, recordInHistory) && recordInHistory) RecordInHistory(w);
    ZemBoxUndoPush();
    return;
  }
  ZemCapsulesClear();
  std::string query = ZemWideToUtf8(text);
  if (!w->shared->searching.load()) ZemResetResultView();
  int type = ZemSearchTypeOfMode(w->searchMode);
  // Content search is sent as finished SQL, hence type 2. Empty text is left out and goes as an
  // empty query of the window's mode, not as a LIKE '%%' over the contents.
  if (ZemContentSearchUsesPattern() && !text.empty()) {
    query = ZemBuildContentSql(text, w->searchMode, w->matchOptions.caseSensitive);
    type = 2;
  }
  int fingerprint = zem_result_Query(w->result, query.c_str(), type,
                                     w->scopeJson.empty() ? nullptr : w->scopeJson.c_str(), 0);
  // On failure the search id, list focus and histories stay as they were; the error text is set
  // and the window redrawn.
  if (fingerprint == -1) {
    w->errorText = ZemTr(L"错误.查询提交失败");
  } else {
    w->shared->searching.exchange(true);
    ZemBeginSearchId(fingerprint);
    ZemDebugLog("search-submit id=%d", fingerprint);
    w->errorText.clear();
    w->listFocusedRow = -1;
    w->listAnchorRow = -1;
    // No row of the last result's group tree survives into this one.
    w->listView.aggregate = ZemAggregateState();
    w->listView.aggregateSelection.Clear();
    if (w->hwnd) SetTimer(w->hwnd, kTimerSearchStatus, 200, nullptr);
    if (recordInHistory && !text.empty()) {
      RecordInHistory(w);
      // While ZemHistoryStep replays an entry nothing is pushed, since a push would cut off the
      // entries after the current position.
      if (!w->navigating) ZemBackForwardPush(w, text);
    }
    ZemSetWindowTitle(w);
    zem::box_up::PreviewRequest();
  }
  ZemBoxUndoPush();
  w->Invalidate();
}

void ZemRequeryAll() {
  ZemSearchWindow* prev = ZemSearchWindow::Cur();
  ZemSearchWindow::ForEach([](ZemSearchWindow* w) {
    ZemSearchWindow::SetCur(w);
    ZemStartSearch(false);
  });
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(prev) ? prev : nullptr);
}

void ZemSetSearchMode(int mode) {
  // The unsigned cast rejects negative modes as well: -1 becomes a huge number and fails the same
  // test.
  if (static_cast<unsigned>(mode) > 4) return;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->searchMode = mode;
  if (mode == 3 || mode == 4) w->contentSearch = false;
  ZemSaveConfig();
  ZemStartSearch(false);
}

void ZemSetSortField(zem_result* result, const char* field, bool ascending) {
  if (!result) return;
  // The window is found by its result, which need not belong to the current window. A running
  // search is cancelled before the sort field changes.
  if (auto s = ZemSearchWindow::OfResult(result)) {
    int id = s->searchId.load();
    if (s->searching.load() && id >= 0) zem_result_CancelSearch(result, id, 0);
  }
  zem_result_SetSortField(result, field, ascending ? 1 : 0);
}

void ZemHistoryStep(int delta) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  // A step beyond either end is ignored: with three entries and position 2, +1 gives 3 and
  // returns, while -1 runs entry 1.
  int p = w->backForwardPos + delta;
  if (p < 0 || p >= static_cast<int>(w->backForward.size())) return;
  w->backForwardPos = p;
  w->navigating = true;
  ZemSetSearchTextAndRun(w->backForward[static_cast<size_t>(p)]);
  w->navigating = false;
  w->Invalidate();
}

std::vector<std::wstring>& ZemFilterNames() {
  // Allocated once and not freed, so the reference stays valid until the process ends; a refresh
  // replaces the contents.
  static auto* names = new std::vector<std::wstring>;
  return *names;
}

void ZemRefreshFilterNames() {
  std::vector<std::wstring>& names = ZemFilterNames();
  // Cleared before the window is checked, so without a result the list stays empty and
  // ZemApplyFilterByName returns 0.
  names.clear();
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result) return;
  const char* json = zem_result_GetAllFilter(w->result);
  std::string text = json ? json : "";
  if (text.size() > 2) {
    std::string error;
    picojson::value v = ZemParseJson(text, &error);
    if (error.empty() && v.is<picojson::array>()) {
      for (const auto& e : v.get<picojson::array>()) {
        if (!e.is<picojson::object>()) continue;
        const auto& o = e.get<picojson::object>();
        auto it = o.find("名称");
        if (it != o.end() && it->second.is<std::string>()) names.push_back(ZemUtf8ToWide(it->second.get<std::string>()));
      }
    }
  }
  // "全部" has to be entry 0, because ZemApplyFilterByName stores index 0 for it and an index past
  // the end is reset to 0.
  if (names.empty() || names[0] != L"全部") names.insert(names.begin(), L"全部");
  ZemSearchWindow::ForEach([&](ZemSearchWindow* r) {
    if (r->selectedFilter >= static_cast<int32_t>(names.size())) r->selectedFilter = 0;
  });
}

// Returns the number of distinct known names applied, or 0 when nothing was changed or searched.
// Unknown names are skipped. "全部" absorbs the others, so {"全部", "X"} selects one filter and
// returns 1.
int ZemApplyFilterByName(const std::vector<std::wstring>& given) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const std::vector<std::wstring>& names = ZemFilterNames();
  if (!w || !w->result || given.empty() || names.empty()) return 0;
  std::vector<std::string> chosen;
  bool all = false;
  int firstIndex = -1;
  for (const std::wstring& n : given) {
    int index = -1;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == n) index = static_cast<int>(i);
    if (index < 0) continue;
    if (n == L"全部") all = true;
    std::string u = ZemWideToUtf8(n);
    bool have = false;
    for (const auto& c : chosen) have = have || c == u;
    if (!have) {
      chosen.push_back(u);
      if (firstIndex < 0) firstIndex = index;
    }
  }
  if (chosen.empty()) return 0;
  if (all) {
    chosen.assign(1, "全部");
    firstIndex = 0;
  }
  picojson::array a;
  for (const auto& c : chosen) a.emplace_back(c);
  zem_result_SetSelectedFilter(w->result, picojson::value(a).serialize().c_str());
  // The window holds a single index even when several filters are chosen: that of the first known
  // name in the caller's order.
  w->selectedFilter = firstIndex < 0 ? 0 : firstIndex;
  ZemStartSearch(false);
  return static_cast<int>(chosen.size());
}
