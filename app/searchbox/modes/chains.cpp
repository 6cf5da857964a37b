// Capsules that are not typed: search chains from links and plug-ins,
// folder scopes, dropped tokens, and plug-ins toggling their tag values.
#include "app/searchbox/modes/chains.h"

#include <picojson.h>

#include "app/config/apply_settings.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/core/bridge/bridge.h"
#include "app/base/program_utils.h"
#include "zemlok.h"

namespace {

// Keeps 0 to 4 and turns everything else, including the "not set" -1, into 0.
int32_t ModeOrWildcard(int32_t mode) { return mode >= 0 && mode <= 4 ? mode : 0; }

ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }

std::wstring Trim(const std::wstring& s) { return ZemTrimBlanks(s); }

void HistoryCommit(ZemSearchWindow* w) {
  const std::wstring& words = w->chain.editIndex >= 0 ? w->chain.savedWords : ZemSearchText();
  ZemScheduleHistoryCommit(ZemChainToText(words));
}

}  // namespace

// Replaces the whole chain. If there is no window, engine or step, or a scan is running, it
// returns before the old capsules are touched. Stages follow the order of the steps, with the box
// text last.
void ZemApplyChain(const std::vector<ZemChainStep>& steps, const std::wstring& boxText, int32_t mode,
                   int32_t defaultMode) {
  ZemSearchWindow* w = Cur();
  zem_engine* engine = ZemEngine();
  // 1.
  if (!w || !engine || zem_IsScanning(engine) || steps.empty() || !ZemEnsureResultCur()) return;
  // 2.
  const int32_t boxMode = ModeOrWildcard(mode >= 0 ? mode : defaultMode);
  // 3.
  ZemCapsulesClear();
  ZemSetSearchText(boxText);
  // 4.
  picojson::array stages;
  for (const ZemChainStep& step : steps) {
    // The step's own mode goes first, then the default, then 0: a step of -1 with a default of 2
    // gives 2, and with a default of -1 gives 0.
    const int32_t m = ModeOrWildcard(step.mode >= 0 ? step.mode : defaultMode);
    ZemCapsule c;
    // A folder takes precedence: when path is set, the step's query, title and mode are not used.
    if (!step.path.empty()) {
      ZemCapsuleCompile(&c, kZemDimPath, step.path);
    } else {
      c.dim = 0;
      c.key = step.title.empty() ? step.query : step.title;
      c.compiled = true;
      c.queryType = m;
      c.query = step.query;
    }
    // A path that compiles to nothing stays as a red capsule and gives no stage.
    ZemCapsulePush(c);
    if (c.query.empty()) continue;
    ZemChainStageJson(&stages, ZemModeNameOf(c.queryType), c.query, ZemCapsuleEffectiveTarget(c), L"", -1);
  }
  // 5.
  if (!boxText.empty()) ZemChainStageJson(&stages, ZemModeNameOf(boxMode), boxText, 0, L"", -1);
  // 6.
  auto& chain = w->chain.capsules;
  w->chain.cursor = static_cast<int32_t>(chain.size());
  // 7.
  if (stages.empty()) {
    // Reached when no step gave a query and the box text is empty, since a non-empty text would
    // have added a stage.
    ZemRunSearch(boxText, false);
    ZemBoxUndoPush();
    return;
  }
  // 8.
  std::wstring title = boxText;
  // Without box text the first capsule names the search.
  if (title.empty() && !chain.empty()) title = ZemCapsuleDisplayText(chain[0], false);
  ZemSubmitQuery(picojson::value(stages).serialize(), -2, title);
  w->Invalidate();
}

// Merges the folders into the first path capsule, or makes one, and then searches with the
// capsules alone; words in the box are dropped.
void ZemSearchInFolders(const std::vector<std::wstring>& folders) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  // 1.
  ZemCapsuleBlockSelClear();
  // 2.
  auto& chain = w->chain.capsules;
  ZemCapsule* path = nullptr;
  for (ZemCapsule& c : chain)
    if (c.dim == kZemDimPath) {
      path = &c;
      break;
    }
  std::vector<std::wstring> all;
  // Folders already in the capsule come first, so their order is kept and new ones are added at
  // the end.
  if (path) all = ZemSplitAlternatives(path->value);
  all.insert(all.end(), folders.begin(), folders.end());
  // 3.
  std::vector<std::wstring> kept;
  // Trailing backslashes go before the comparison, so "D:\a\" and "D:\a" count as one folder. The
  // length limit of 3 keeps the backslash of a root such as "D:\".
  for (std::wstring f : all) {
    while (f.size() > 3 && f.back() == L'\\') f.pop_back();
    if (f.empty()) continue;
    bool dup = false;
    for (const std::wstring& k : kept) dup = dup || k == f;
    if (!dup) kept.push_back(f);
  }
  // 4.
  std::wstring joined;
  for (size_t i = 0; i < kept.size(); ++i) joined += (i ? L"|" : L"") + kept[i];
  // 5.
  bool changed = false;
  // An identical list is not compiled again and doesn't count as a change.
  if (!(path && joined == path->value)) {
    if (path) {
      ZemCapsuleCompile(path, kZemDimPath, joined);
      changed = true;
    } else if (!joined.empty()) {
      ZemCapsule c;
      ZemCapsuleCompile(&c, kZemDimPath, joined);
      // A new capsule that compiles to no query is dropped here, unlike in ZemApplyChain, where it
      // stays visible.
      if (!c.query.empty()) {
        ZemCapsulePush(c);
        changed = true;
      }
    }
  }
  // 6.
  if (!changed && Trim(ZemSearchText()).empty()) return;
  w->chain.cursor = static_cast<int32_t>(chain.size());
  ZemSearchBoxClearText();
  w->Invalidate();
  ZemRunSearch(L"", false);
  ZemBoxUndoPush();
  HistoryCommit(w);
}

// Turns text such as "alias:value" into a tag without touching the chain. It fails unless the
// whole text is one token.
bool ZemCapsuleTagFromText(const std::wstring& text, ZemCapsuleTag* tag) {
  // 1.
  const std::wstring t = Trim(text);
  if (t.empty() || !tag) return false;
  // 2.
  size_t end = 0;
  while (end < t.size() && !ZemIsBlank(t[end])) ++end;
  int32_t dim = 0, mode = -1, target = -1, statSort = -2;
  std::wstring raw;
  // This parse of the first word settles the dimension and options. The value is read again below
  // from the full text, because some dimensions take values with blanks.
  if (ZemCapsuleTokenParse(t.substr(0, end), &dim, &raw, &mode, &target, &statSort) == 0) return false;
  // 3.
  if (!ZemDimFieldEnabled(dim)) return false;
  // 4.
  const size_t colon = t.find_first_of(L":\uFF1A");
  // The colon, ASCII or full-width, must lie inside the first word; one further on belongs to
  // other text.
  if (colon == std::wstring::npos || colon >= end) return false;
  std::wstring value;
  size_t next = 0;
  ZemCapsuleValueExtent(dim, t, colon + 1, t.size(), &value, &next);
  // Text left after the value means more than one token. The min keeps substr in range, as it
  // throws for a start beyond the end.
  if (!Trim(t.substr(std::min(next, t.size()))).empty()) return false;
  value = Trim(value);
  if (value.empty()) return false;
  // 5.
  ZemCapsule c;
  c.matchMode = mode;
  c.matchTarget = target;
  // The preset -2 means the token set no order; the capsule stores that as -1.
  c.statSort = statSort == -2 ? -1 : statSort;
  ZemCapsuleCompile(&c, dim, value);
  std::wstring plain;
  if (!ZemCapsulePlainForm(c, &plain)) plain.clear();
  ZemCapsuleFillTag(c, plain, tag);
  return true;
}

// The op selects the change to the dimension's values: 0 toggles, 1 adds, 2 removes, 3 replaces
// the list and 4 just reads it. For 0 to 3 the result ends up in a single capsule, followed by a
// search.
bool ZemHostedToggle(const std::wstring& tagText, const std::wstring& valueText, uint32_t op,
                     std::vector<std::wstring>* out) {
  // 1.
  if (out) out->clear();
  if (op > 4) return false;
  ZemSearchWindow* w = Cur();
  if (!w) return false;
  // 2.
  const std::wstring tag = Trim(tagText);
  int32_t dim = 0;
  if (tag.empty() || !ZemDimByAlias(ZemFoldLower(tag), &dim) || dim == 0) return false;
  // 3.
  auto& chain = w->chain.capsules;
  // Several capsules may share the dimension. Their values are merged into one list without
  // duplicates, ignoring case, and the positions are kept for the merge below.
  std::vector<int32_t> indexes;
  std::vector<std::wstring> values;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].dim != dim) continue;
    indexes.push_back(static_cast<int32_t>(i));
    for (const std::wstring& piece : ZemSplitAlternatives(chain[i].value))
      ZemAppendUniqueNoCase(&values, Trim(piece));
  }
  // 4.
  const std::wstring value = Trim(valueText);
  // 5.
  auto find = [&]() -> int {
    for (size_t i = 0; i < values.size(); ++i)
      if (ZemEqualsIgnoreCase(values[i], value)) return static_cast<int>(i);
    return -1;
  };
  switch (op) {
    case 0:
    case 1: {
      if (value.empty()) return false;
      const int at = find();
      // With {a, b} and value B, op 0 leaves {a} and op 1 leaves {a, b}; with value c both give
      // {a, b, c}.
      if (at < 0) values.push_back(value);
      else if (op == 0) values.erase(values.begin() + at);
      break;
    }
    case 2: {
      if (value.empty()) return false;
      const int at = find();
      if (at >= 0) values.erase(values.begin() + at);
      break;
    }
    case 3:
      values.clear();
      for (const std::wstring& piece : ZemSplitAlternatives(valueText)) ZemAppendUniqueNoCase(&values, Trim(piece));
      break;
    default:
      // Reading ends here, before the edit, chain, undo history or search is touched.
      if (out) *out = values;
      return true;
  }
  // 6.
  std::wstring v;
  for (size_t i = 0; i < values.size(); ++i) v += (i ? L"|" : L"") + values[i];
  if (!v.empty()) {
    // A trial compile on a separate capsule: a value that gives no query is refused while the
    // chain is still unchanged.
    ZemCapsule trial;
    ZemCapsuleCompile(&trial, dim, v);
    if (trial.query.empty()) return false;
  }
  // 7. An edit in place ends as a click elsewhere ends it: committed, and the
  // words aside back in the box (a plug-in never erases what was typed).
  ZemCapsuleBlockSelClear();
  if (w->chain.editIndex >= 0) {
    ZemCapsuleEditCommit(true, true);
    // The commit may have rebuilt the chain (a one-sentence capsule).
    indexes.clear();
    for (size_t i = 0; i < chain.size(); ++i)
      if (chain[i].dim == dim) indexes.push_back(static_cast<int32_t>(i));
  }
  // 8.
  const int32_t keeper = indexes.empty() ? -1 : indexes[0];
  // Deletes from the back so that the remaining positions stay right. With {1, 3, 5}, 5 and 3 go
  // and the first, 1, stays to take the merged values. An empty list removes that one as well.
  for (size_t k = indexes.size(); k-- > 0;) {
    if (!v.empty() && indexes[k] == keeper) continue;
    ZemCapsulesDeleteRange(indexes[k], indexes[k], false);
  }
  // 9.
  if (!v.empty()) {
    if (keeper >= 0 && keeper < static_cast<int32_t>(chain.size())) {
      // Compiling into the kept capsule preserves its place in the chain; a dimension without a
      // capsule gets a new one instead.
      ZemCapsuleCompile(&chain[static_cast<size_t>(keeper)], dim, v);
    } else {
      ZemCapsule c;
      ZemCapsuleCompile(&c, dim, v);
      if (c.query.empty()) return false;
      ZemCapsulePush(c);
    }
  }
  // 10.
  if (out) *out = values;
  w->Invalidate();
  ZemRunSearch(ZemSearchText(), false);
  ZemBoxUndoPush();
  ZemScheduleHistoryCommit(ZemChainTextForUndo());
  return true;
}
