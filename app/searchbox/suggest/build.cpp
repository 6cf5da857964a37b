// The scored suggestion list: the "@" list (dimensions, window modes,
// named modes) and a dimension's value list filtered by the typed value.
#include <algorithm>

#include <picojson.h>
#include <zemlok.h>

#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/model/plugin_dims.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"

namespace {

// Turns dimensions, window modes, named modes and value rows into the scored rows of the dropdown.
// ZemSuggestBuild chooses the path: dimension 0 goes to AtList, another dimension to ValueList.
// Both score text through ZemFuzzyScore, drop negative scores and order the rest with SortByScore,
// but AtList sorts whole groups while ValueList sorts inside each titled section. The current
// window's chain and search mode are only read, to mark rows as checked. This counter grows with
// each call that reaches the engine's matcher.
uint64_t g_matcherCalls = 0;

// The score lives only as long as the sorting; the output lists receive just the row.
struct Scored {
  float score;
  ZemCandidate row;
};

// Stability matters for ties: an empty query scores every row 0, so the list then shows in the
// order it was built.
void SortByScore(std::vector<Scored>* group) {
  std::stable_sort(group->begin(), group->end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
}

struct WindowMode {
  const wchar_t* name;
  const wchar_t* description;
};
// The position is the mode number: AtList stores it in the row's id and compares it with
// searchMode, and accepting the row passes it to ZemSetSearchMode. Reordering entries would select
// other modes, and the loop in AtList repeats the size 5.
const WindowMode kWindowModes[5] = {
    {L"通配符", L"支持 * ? 通配与拼音/首拼搜索"},
    {L"正则表达式", L"按正则语法匹配文件名"},
    {L"SQL", L"执行 SQL 语句查询 (SELECT ...)"},
    {L"Lua 过滤", L"用 Lua 表达式过滤每个文件 (f 为文件信息)"},
    {L"Lua 执行", L"脚本即程序: 自己遍历数据库、自己排序 (return ID 数组)"},
};

// Applied after sorting, so the best matches stay: 15 matching modes give 12 rows and a closing
// row that reports 3.
constexpr size_t kMaxNamedModes = 12;

}  // namespace

uint64_t ZemSuggestMatcherCalls() { return g_matcherCalls; }
void ZemSuggestMatcherCallsReset() { g_matcherCalls = 0; }

// Returns a negative score for no match. The query is tested before the text, so an empty query
// accepts even an empty text with 0. The terms are cleared first, so a caller that reuses one
// vector never sees those of an earlier row.
float ZemFuzzyScore(const std::wstring& text, const std::wstring& query, std::vector<std::wstring>* terms) {
  if (terms) terms->clear();
  if (query.empty()) return 0;
  if (text.empty()) return -1;
  const std::string t = ZemWideToUtf8(text.c_str());
  const std::string pattern = ZemWideToUtf8((L"*" + query + L"*").c_str());
  float score = 0;
  ++g_matcherCalls;
  const char* answer = zem_util_WildcardMatchEX(t.c_str(), pattern.c_str(), 0x6B, &score);
  if (!answer || !*answer) return -1;
  const std::string a = answer;  // the engine's buffer lives until the next call
  // picojson reports success with an empty error string. An answer that is not a JSON array still
  // counts as a match and keeps its score; it just yields no terms.
  if (terms && a.size() >= 2) {
    picojson::value v;
    if (picojson::parse(v, a).empty() && v.is<picojson::array>())
      for (const picojson::value& e : v.get<picojson::array>())
        if (e.is<std::string>()) terms->push_back(ZemUtf8ToWide(e.get<std::string>()));
  }
  return score;
}

// Takes the best score among the title and the aliases. Only a strictly higher score replaces the
// title's, so the title wins ties. The terms come from the winning string, which may be an alias
// and not the title on show.
float ZemDimMatchScore(const ZemDimInfo& info, const std::wstring& query, std::vector<std::wstring>* terms) {
  std::vector<std::wstring> best, t;
  float score = ZemFuzzyScore(info.title, query, &best);
  for (const std::wstring& a : info.aliases) {
    const float s = ZemFuzzyScore(a, query, &t);
    if (s > score) {
      score = s;
      best = t;
    }
  }
  if (terms) *terms = std::move(best);
  return score;
}

// Built-in dimensions come before plug-in ones, which is also their order in the "@" list when
// scores are equal.
std::vector<int32_t> ZemAllDimIds() {
  std::vector<int32_t> ids;
  for (const ZemDimDef& d : ZEM_DIMS) ids.push_back(d.id);
  for (const ZemPluginDim& p : ZemPluginDims()) ids.push_back(p.id);
  return ids;
}

std::wstring ZemDimTitleColon(int32_t dim) {
  ZemDimInfo info;
  if (!ZemDimInfoGet(dim, &info, false) || info.title.empty()) return {};
  // The last character decides the colon: 大小 ends in U+5C0F, inside the first range, and gets the
  // full-width one, while "Size" gets ":". The empty-title exit above is needed because back()
  // requires at least one character.
  const wchar_t c = info.title.back();
  const bool wideColon = (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
  return info.title + (wideColon ? L"\uFF1A" : L":");
}

bool ZemChainHasDim(int32_t dim) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  for (const ZemCapsule& c : ZemBoxChain(w))
    if (c.dim == dim) return true;
  return false;
}

namespace {

// Reads a flat run of rows in which kind 0 starts a section. A section title is held back until
// one of its rows has matched, so a section without matches leaves no title behind.
std::vector<ZemCandidate> ValueList(const std::wstring& query, int32_t dim, int32_t capsule, bool wide) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const std::vector<ZemCapsule>* chain = w ? &ZemBoxChain(w) : nullptr;
  // 1.
  const bool valid = chain && capsule >= 0 && capsule < static_cast<int32_t>(chain->size());
  // These defaults stand when there is no window or the capsule index is out of range.
  std::wstring curValue;
  int32_t curDim = 0, curMode = -1, curTarget = -1, curSort = -1;
  if (valid) {
    const ZemCapsule& c = (*chain)[static_cast<size_t>(capsule)];
    curValue = c.value;
    curDim = c.dim;
    curMode = ZemCapsuleMatchMode(capsule);
    curTarget = ZemCapsuleMatchTarget(capsule);
    curSort = c.statSort;
  }
  // 2.
  std::vector<ZemCandidate> out;
  std::vector<Scored> group;
  bool pending = false;
  ZemCandidate title;
  // Runs at each new title and once at the end. With an empty group it returns early, and the next
  // title then overwrites the waiting one: for titles A and B with matches only under B, just B is
  // output. Rows ahead of the first title go out untitled.
  auto flush = [&] {
    if (group.empty()) return;
    SortByScore(&group);
    if (pending) {
      out.push_back(title);
      pending = false;
    }
    for (Scored& s : group) out.push_back(std::move(s.row));
    group.clear();
  };
  std::vector<std::wstring> terms, valueTerms;
  for (const ZemValueRow& r : ZemCandidatesBuild(dim)) {
    if (r.kind == 0) {
      flush();
      title = ZemCandidate();
      title.kind = kZemCandTitle;
      title.label = r.label.empty() ? r.value : r.label;
      pending = true;
      continue;
    }
    // A narrow list keeps only values and notes; the rows that change mode, dimension, target or
    // sort order need a wide one.
    if (!wide && (r.kind == 2 || r.kind == 3 || r.kind == 5 || r.kind == 6)) continue;
    const std::wstring shown = r.label.empty() ? r.value : r.label;
    float score = ZemFuzzyScore(shown, query, &terms);
    // A value that differs from its label is searched too, so a row labelled 大文件 with the value
    // >1G can be found by typing 1G. The better score brings its own terms.
    if (r.kind == 1 && r.value != shown) {
      const float s = ZemFuzzyScore(r.value, query, &valueTerms);
      if (s > score) {
        score = s;
        terms = valueTerms;
      }
    }
    if (score < 0) continue;
    ZemCandidate c;
    c.id = dim;
    c.label = shown;
    c.insertion = r.value;
    c.hint = r.hint;
    c.removable = r.fromHistory;
    c.argument = r.arg;
    c.terms = terms;
    switch (r.kind) {
      case 1:
        c.kind = kZemCandValue;
        c.checked = valid && curValue == r.value;
        break;
      case 2:
        c.kind = kZemCandMatchMode;
        c.checked = r.arg == curMode;
        break;
      case 3:
        c.kind = kZemCandSwitchDim;
        // Replaces the list's dimension with the one to switch to, since accepting passes this id
        // to ZemCapsuleSetDim. Value rows keep the list's own dimension, which deleting a history
        // entry relies on.
        c.id = r.dim;
        c.checked = valid && curDim == r.dim;
        break;
      case 4:
        c.kind = kZemCandNote;
        break;
      case 5:
        c.kind = kZemCandMatchTarget;
        c.checked = r.arg == curTarget;
        break;
      case 6:
        c.kind = kZemCandStatSort;
        c.checked = valid && r.arg == curSort;
        break;
      default:
        // Continues the row loop, not the switch, so a row of an unknown kind is never added to
        // the group.
        continue;
    }
    group.push_back(Scored{score, std::move(c)});
  }
  // 3.
  flush();
  return out;
}

// Compares the mode name with capsule keys, not with their values or dimensions.
bool TagInChain(const std::wstring& name) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  for (const ZemCapsule& c : ZemBoxChain(w))
    if (ZemEqualsIgnoreCase(c.key, name)) return true;
  return false;
}

// Makes two groups, dimensions first and modes second; a group without matches gets no title.
std::vector<ZemCandidate> AtList(const std::wstring& query) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  std::vector<std::wstring> terms;
  // 1.
  std::vector<Scored> dims;
  for (int32_t id : ZemAllDimIds()) {
    ZemDimInfo info;
    if (!ZemDimInfoGet(id, &info, false) || !ZemDimFieldEnabled(id)) continue;
    const float score = ZemDimMatchScore(info, query, &terms);
    if (score < 0) continue;
    ZemCandidate c;
    c.kind = kZemCandDim;
    c.id = id;
    c.typed = info.typed;
    c.label = ZemDimTitleColon(id);
    // The label shows the title, but the inserted text prefers the first alias. With aliases a, b
    // and c the row inserts "@a:" and hints "b c". The quoted default value is kept apart in
    // insertionTail and joined on when the row is accepted.
    c.insertion = L"@" + (info.aliases.empty() ? info.title : info.aliases[0]) + L":";
    c.insertionTail = ZemCapsuleValueQuoted(id, info.defaultValue);
    for (size_t i = 1; i < info.aliases.size(); ++i) c.hint += (i > 1 ? L" " : L"") + info.aliases[i];
    c.checked = ZemChainHasDim(id);
    c.terms = terms;
    dims.push_back(Scored{score, std::move(c)});
  }
  SortByScore(&dims);
  // 2.
  std::vector<Scored> modes;
  for (int32_t i = 0; i < 5; ++i) {
    const float score = ZemFuzzyScore(kWindowModes[i].name, query, &terms);
    if (score < 0) continue;
    ZemCandidate c;
    c.kind = kZemCandWindowMode;
    c.id = i;
    c.label = kWindowModes[i].name;
    c.hint = kWindowModes[i].description;
    c.checked = w && w->searchMode == i;
    c.terms = terms;
    modes.push_back(Scored{score, std::move(c)});
  }
  // 3.
  std::vector<Scored> named;
  // Saved and plug-in modes share this filter and land in one list, so the limit of twelve covers
  // both together.
  auto addNamed = [&](const std::wstring& name, const std::wstring& hint) {
    const float score = ZemFuzzyScore(name, query, &terms);
    if (score < 0) return;
    ZemCandidate c;
    c.kind = kZemCandNamedMode;
    c.label = name;
    c.insertion = name;
    c.hint = hint;
    c.checked = TagInChain(name);
    c.terms = terms;
    named.push_back(Scored{score, std::move(c)});
  };
  for (const ZemSearchMode& m : ZemSearchModes()) {
    const bool windowOnly = m.privateFlag == 1;
    // A private mode shows only in the window that owns it, and not at all without a current
    // window.
    if (windowOnly && (!w || m.owner != w->name)) continue;
    addNamed(m.name, windowOnly ? ZemTr(L"菜单.仅本窗口") : m.description);
  }
  for (int32_t i = 0; i < zem::box_up::PluginModeCount(); ++i) {
    ZemPluginModeRef ref;
    // A failed index lookup ends the loop, whereas a mode that can't be read or has an empty
    // template is merely skipped.
    if (!zem::box_up::PluginModeAt(i, &ref)) break;
    ZemSearchMode mode;
    ZemBoxPluginFacts info;
    if (!zem::box_up::PluginModeGet(ref, &mode) || mode.templ.empty() || !zem::box_up::PluginFacts(ref.plugin, &info)) continue;
    addNamed(mode.name, mode.description.empty() ? info.name : mode.description);
  }
  // 4.
  SortByScore(&named);
  // Counted before the resize, because the number is shown in the last row.
  const size_t dropped = named.size() > kMaxNamedModes ? named.size() - kMaxNamedModes : 0;
  if (dropped) named.resize(kMaxNamedModes);
  // 5.
  for (Scored& s : named) modes.push_back(std::move(s));
  // Named modes are appended after the window modes and the sort is stable, so window modes win
  // ties. An empty query therefore lists the five window modes first.
  SortByScore(&modes);
  // 6.
  std::vector<ZemCandidate> out;
  if (!dims.empty()) {
    ZemCandidate t;
    t.label = ZemTr(L"搜索框.候选分组标签");
    out.push_back(t);
    for (Scored& s : dims) out.push_back(std::move(s.row));
  }
  if (!modes.empty()) {
    ZemCandidate t;
    t.label = ZemTr(L"菜单.搜索模式");
    out.push_back(t);
    for (Scored& s : modes) out.push_back(std::move(s.row));
    if (dropped) {
      ZemCandidate more;
      more.label = ZemFormat(ZemTr(L"搜索框.候选还有模式"), std::to_wstring(dropped));
      out.push_back(more);
    }
  }
  return out;
}

}  // namespace

// The "@" list ignores both capsule and wide.
std::vector<ZemCandidate> ZemSuggestBuild(const std::wstring& query, int32_t dim, int32_t capsule, bool wide) {
  if (dim == 0) return AtList(query);
  return ValueList(query, dim, capsule, wide);
}
