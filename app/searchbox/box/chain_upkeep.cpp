// Removing capsules from the chain and entries from its mode tags.
#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/ui/controls/notices.h"
#include "app/plainspeech/contains.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"

namespace {

ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }

bool MoreThanBlanks(const std::wstring& text) { return !ZemTrimBlanks(text).empty(); }

// Removes a mode tag's entries that drop() names, keeping the active entry by
// id. When the active entry itself went and others remain, the tag falls back
// to its first mode and a notice says so. True when an entry went.
template <class Drop>
bool DropTagEntries(ZemSearchWindow* w, ZemCapsule& c, Drop drop) {
  const bool valid = c.modeIndex >= 0 && c.modeIndex < static_cast<int32_t>(c.modeIds.size());
  const std::wstring active = valid ? c.modeIds[static_cast<size_t>(c.modeIndex)] : std::wstring();
  const size_t before = c.modeIds.size();
  for (int32_t i = static_cast<int32_t>(c.modeIds.size()) - 1; i >= 0; --i)
    if (drop(c.modeIds[static_cast<size_t>(i)])) c.modeIds.erase(c.modeIds.begin() + i);
  if (c.modeIds.size() == before) return false;
  c.modeIndex = -1;
  for (size_t i = 0; i < c.modeIds.size(); ++i)
    if (c.modeIds[i] == active) c.modeIndex = static_cast<int32_t>(i);
  if (c.modeIndex < 0) {
    c.modeIndex = 0;
    if (valid && !c.modeIds.empty()) {
      ZemSearchMode first;
      const std::wstring name = ZemResolveSearchMode(c.modeIds[0], &first) ? first.name : c.modeIds[0];
      ZemShowNotice(w->hwnd, ZemFormat(ZemTr(L"搜索框.模式标签改用首个"), c.key, name), 2, ZemScale(1));
    }
  }
  return true;
}

// After the chain emptied: search again only when something shows or is typed.
void SearchEmptied(ZemSearchWindow* w) {
  if (w->rowCount > 0 || MoreThanBlanks(ZemBoxOf(w).edit.text)) ZemStartSearch(false);
}

}  // namespace

void ZemCapsulesDeleteRange(int32_t a, int32_t b, bool searchAgain) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  auto& chain = ZemBoxChain(w);
  const int32_t lo = std::max(std::min(a, b), 0);
  const int32_t hi = std::min(std::max(a, b), static_cast<int32_t>(chain.size()) - 1);
  if (hi < lo) return;
  bool affects = false, sentence = false;
  for (int32_t i = lo; i <= hi; ++i) {
    const ZemCapsule& c = chain[static_cast<size_t>(i)];
    if (!c.compiled || c.dim == 0 || !c.query.empty()) affects = true;
    if (c.dim == kZemDimSentence) sentence = true;
  }
  const int32_t served = ZemSuggestCapsuleIndex();
  if (w->chain.editIndex >= 0) {
    w->chain.editIndex = -1;
    ZemEditBox& e = ZemBoxOf(w).edit;
    e.SetText(w->chain.savedWords, false);
    e.changed = false;
    ZemBoxSyncRecord(w);
    w->chain.savedWords.clear();
  }
  chain.erase(chain.begin() + lo, chain.begin() + hi + 1);
  int32_t& cursor = w->chain.cursor;
  if (hi < cursor) cursor -= hi - lo + 1;
  else if (lo < cursor) cursor = lo;
  cursor = std::clamp(cursor, 0, static_cast<int32_t>(chain.size()));
  if (sentence) ZemOneSentenceReset();
  ZemCapsuleBlockSelClear();
  if (served >= lo && served <= hi) ZemSuggestClose();
  w->Invalidate();
  ZemScheduleHistoryCommit(ZemChainTextForUndo());
  if (affects && searchAgain) {
    if (!chain.empty()) {
      ZemRunSearch(ZemBoxOf(w).edit.text, false);
    } else {
      SearchEmptied(w);
      if (!ZemSearchWindow::IsAlive(w)) return;
    }
  }
  // Every chain change ends with a snapshot, so undo can bring a last capsule back.
  ZemBoxUndoPush();
}

void ZemCapsulesClear() {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  if (ZemSuggestCapsuleIndex() >= 0) ZemSuggestClose();
  w->chain.editIndex = -1;
  w->chain.savedWords.clear();
  ZemOneSentenceReset();
  ZemCapsuleBlockSelClear();
  auto& chain = ZemBoxChain(w);
  if (chain.empty()) return;
  chain.clear();
  w->chain.cursor = 0;
  w->Invalidate();
  ZemBoxUndoPush();
}

namespace {

// A mode the window may not use: gone, or private to another window.
bool ModeUnusable(const ZemSearchWindow* w, const std::wstring& id) {
  ZemSearchMode m;
  return !ZemResolveSearchMode(id, &m) || (m.privateFlag == 1 && m.owner != w->name);
}

// Drops the tag entries drop() names, and the tags left with none; searches
// again when one went, or always with searchAlways.
template <class Drop>
void DropModes(Drop drop, bool searchAlways) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  if (w->chain.editIndex >= 0) ZemCapsuleEditCommit(true, true);
  auto& chain = ZemBoxChain(w);
  bool removed = false;
  for (int32_t i = static_cast<int32_t>(chain.size()) - 1; i >= 0; --i) {
    ZemCapsule& c = chain[static_cast<size_t>(i)];
    if (c.modeIds.empty() || !DropTagEntries(w, c, drop)) continue;
    removed = true;
    if (c.modeIds.empty()) {
      chain.erase(chain.begin() + i);
      if (i < w->chain.cursor) --w->chain.cursor;
    }
  }
  if (!removed && !searchAlways) return;
  if (removed) {
    ZemCapsuleBlockSelClear();
    w->Invalidate();
  }
  if (!chain.empty()) {
    ZemRunSearch(ZemBoxOf(w).edit.text, false);
  } else {
    if (removed) SearchEmptied(w);
    else ZemStartSearch(false);
    if (!ZemSearchWindow::IsAlive(w)) return;
  }
  if (removed) ZemBoxUndoPush();
}

}  // namespace

void ZemCapsulesDropMode(const std::wstring& modeId) {
  DropModes([&](const std::wstring& id) { return id == modeId; }, false);
}

void ZemCapsuleValidateAll() {
  ZemSearchWindow* w = Cur();
  DropModes([w](const std::wstring& id) { return ModeUnusable(w, id); }, true);
}

bool ZemModeTagsPrune() {
  ZemSearchWindow* w = Cur();
  if (!w) return false;
  bool removed = false;
  for (ZemCapsule& c : ZemBoxChain(w)) {
    removed |= DropTagEntries(w, c, [&](const std::wstring& id) { return ModeUnusable(w, id); });
    if (c.modeIndex < 0 || c.modeIndex >= static_cast<int32_t>(c.modeIds.size())) c.modeIndex = 0;
  }
  return removed;
}

void ZemStatSizeColumns(std::vector<std::wstring>* out) {
  if (!out) return;
  out->clear();
  ZemSearchWindow* w = Cur();
  if (!w) return;
  for (const ZemCapsule& c : ZemBoxChain(w)) {
    if (c.dim != kZemDimStatistics || c.query.empty()) continue;
    std::vector<ZemContainsTerm> terms;
    if (!ZemParseContainsValue(c.value, terms)) continue;
    for (const ZemContainsTerm& t : terms) {
      if (t.statKind != 1) continue;
      const std::wstring label = ZemStatColumnLabel(t.subject, 1);
      // Exact repeats only: the labels are column names.
      if (!label.empty() && std::find(out->begin(), out->end(), label) == out->end()) out->push_back(label);
    }
  }
}
