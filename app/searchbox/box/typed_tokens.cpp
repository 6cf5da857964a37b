// Completed "@" tokens of the box text becoming capsules, and typed text
// routed into a capsule edited in place.
#include "app/config/apply_settings.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/ui/controls/notices.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/searchbox.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"

namespace {

ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }

// Every capsule right of the chain's sentence is its own, and a sentence
// not yet split drops them at its split. So a changed sentence that the
// text's later tokens follow is split first; those tokens then come back
// after its capsules (one equal to a capsule it gave is that capsule).
// Returns the index of the text's last capsule.
int32_t SplitSentenceBeforeLaterTokens(ZemSearchWindow* w, const std::wstring& text, int32_t last) {
  auto& chain = ZemBoxChain(w);
  int32_t s = -1;
  for (size_t i = 0; i < chain.size() && s < 0; ++i)
    if (chain[i].dim == kZemDimSentence) s = static_cast<int32_t>(i);
  if (s < 0 || last <= s || chain[static_cast<size_t>(s)].value == w->chain.lastSentence) return last;
  std::vector<ZemCapsule> after;
  for (const ZemChainToken& t : ZemChainTextRead(text).tokens) {
    for (size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].dim != t.dim || chain[i].value != t.value) continue;
      if (static_cast<int32_t>(i) > s) after.push_back(chain[i]);
      break;
    }
  }
  const int32_t edited = w->chain.editIndex;
  if (edited > s) w->chain.editIndex = -1;
  ZemOneSentenceRebuild(s, true);
  for (const ZemCapsule& c : after) last = ZemCapsuleAddOrUpdate(c.dim, c.value, c.matchMode, c.matchTarget, c.statSort);
  return last;
}

}  // namespace

void ZemCapsulePush(const ZemCapsule& capsule) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  auto& chain = ZemBoxChain(w);
  const bool atEnd = w->chain.cursor == static_cast<int32_t>(chain.size());
  chain.push_back(capsule);
  if (atEnd) w->chain.cursor = static_cast<int32_t>(chain.size());
}

int32_t ZemCapsuleAddOrUpdate(int32_t dim, const std::wstring& value, int32_t mode, int32_t target,
                              int32_t statSort) {
  ZemSearchWindow* w = Cur();
  if (!w) return -1;
  auto& chain = ZemBoxChain(w);
  for (size_t i = 0; i < chain.size(); ++i) {
    ZemCapsule& c = chain[i];
    if (c.dim != dim || c.value != value) continue;
    const bool same = (mode < 0 || mode == c.matchMode) && (target < 0 || target == c.matchTarget) &&
                      (statSort == -2 || statSort == c.statSort);
    if (same) return static_cast<int32_t>(i);
    if (mode >= 0) c.matchMode = mode;
    if (target >= 0) c.matchTarget = target;
    if (statSort != -2) c.statSort = statSort;
    ZemCapsuleCompile(&c, dim, value);
    return static_cast<int32_t>(i);
  }
  ZemCapsule c;
  c.matchMode = mode;
  c.matchTarget = target;
  c.statSort = statSort == -2 ? -1 : statSort;
  ZemCapsuleCompile(&c, dim, value);
  ZemCapsulePush(c);
  return static_cast<int32_t>(chain.size()) - 1;
}

bool ZemBoxTextSplit(const std::wstring& text, ZemBoxTextParts* out) {
  *out = ZemBoxTextParts();
  ZemChainReading r = ZemChainTextRead(text);
  if (r.tokens.empty()) return false;
  for (const ZemChainToken& t : r.tokens) {
    if (!ZemDimFieldEnabled(t.dim)) {
      out->disabledDim = t.dim;
      break;
    }
  }
  out->prefix = r.prefix;
  for (size_t k = 0; k + 1 < r.tokens.size() && k < r.between.size(); ++k)
    out->between = ZemJoinWords(out->between, r.between[k]);
  out->tail = r.tail;
  for (const ZemChainToken& t : r.tokens)
    out->lastCapsule = ZemCapsuleAddOrUpdate(t.dim, t.value, t.mode, t.target, t.statSort);
  return true;
}

bool ZemBoxParseCapsules() {
  ZemSearchWindow* w = Cur();
  if (!w) return false;
  ZemSearchBoxState& b = ZemBoxOf(w);
  const std::wstring text = b.edit.text;
  ZemBoxTextParts p;
  const bool found = ZemBoxTextSplit(text, &p);
  // The field notice, once per dimension while the memory holds it.
  if (p.disabledDim != 0) {
    if (p.disabledDim != w->chain.noticeDim) {
      w->chain.noticeDim = p.disabledDim;
      ZemShowNotice(w->hwnd, ZemFormat(ZemTr(L"搜索框.维度字段未开启"), ZemDimTitle(p.disabledDim)), 2,
                    ZemScale(1));
    }
  } else if (found || (text.find(L':') == std::wstring::npos && text.find(L'\xFF1A') == std::wstring::npos)) {
    w->chain.noticeDim = 0;
  }
  auto& chain = ZemBoxChain(w);
  const int32_t n = static_cast<int32_t>(chain.size());
  if (found) ZemDebugLog("box-capsules %d last %d", n, p.lastCapsule);
  if (found) {
    std::wstring words = ZemJoinWords(ZemJoinWords(p.prefix, p.between), p.tail);
    const int32_t edited = w->chain.editIndex;
    if (edited >= 0 && edited < n) {
      ZemCapsule& c = chain[static_cast<size_t>(edited)];
      ZemCapsuleCompile(&c, c.dim, ZemTrimBlanks(p.prefix));
      // The words waiting aside come back in front of those typed after the token.
      words = ZemJoinWords(w->chain.savedWords, ZemJoinWords(p.between, p.tail));
      w->chain.savedWords = words;
    }
    const int32_t last = SplitSentenceBeforeLaterTokens(w, text, p.lastCapsule);
    if (last < 0 || last >= static_cast<int32_t>(chain.size())) return false;
    if (!p.tail.empty()) {
      ZemCapsuleEditFinish(last, words);
    } else {
      const ZemCapsule& c = chain[static_cast<size_t>(last)];
      w->chain.editIndex = last;
      w->chain.savedWords = words;
      w->chain.editStartValue = c.value;
      b.edit.SetText(ZemCapsuleValueQuoted(c.dim, c.value), false);
      b.edit.changed = false;
      ZemBoxSyncRecord(w);
      w->chain.cursor = static_cast<int32_t>(chain.size());
      ZemSuggestRefresh(b.edit.text);
      w->Invalidate();
      ZemModeTagsPrune();
      ZemRunSearch(words, false);
      ZemBoxUndoPush();
    }
    return true;
  }
  const int32_t edited = w->chain.editIndex;
  if (edited < 0 || edited >= n) return false;
  ZemCapsule& c = chain[static_cast<size_t>(edited)];
  std::wstring value;
  size_t next = 0;
  ZemCapsuleValueExtent(c.dim, text, 0, text.size(), &value, &next);
  const std::wstring rest = ZemTrimBlanks(next < text.size() ? text.substr(next) : std::wstring());
  if (!value.empty() && !rest.empty()) {
    ZemCapsuleCompile(&c, c.dim, value);
    ZemCapsuleEditFinish(edited, ZemJoinWords(w->chain.savedWords, rest));
    return true;
  }
  ZemCapsuleCompile(&c, c.dim, value);
  if (c.dim == kZemDimSentence) ZemOneSentenceRebuild(edited, false);
  ZemRunSearch(w->chain.savedWords, false);
  ZemBoxUndoPush();
  return true;
}
