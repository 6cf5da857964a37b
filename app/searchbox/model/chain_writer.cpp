// Writing capsules as text: value quoting, the options in brackets, one
// capsule's token, a chain (box words first, then the tokens) and a block of
// capsules, and the description of a capsule for plug-ins.
#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"

// Turns capsules back into typed text in layers: the bracketed options and the quoted value form
// one token, tokens are joined by single spaces, and the trimmed box words go in front. A capsule
// that yields no token is skipped, so the text may hold fewer tokens than the chain has capsules.
// The chain is read from the current search window; without one, only the words are left.
std::wstring ZemCapsuleValueQuoted(int32_t dim, const std::wstring& value) {
  const ZemDimDef* d = ZemDimDefById(dim);
  if (value.empty() || !d || d->blanks || !ZemHasBlank(value)) return value;
  // A value that holds a straight quote goes between curly quotes, which the
  // reader pairs by themselves; straight quotes are never escaped.
  if (value.find(L'"') != std::wstring::npos && value.find(0x201D) == std::wstring::npos)
    return L"\u201C" + value + L"\u201D";
  return L"\"" + value + L"\"";
}

std::wstring ZemCapsuleOptionsText(const ZemCapsule& c, bool source) {
  std::wstring parts;
  auto add = [&](const std::wstring& p) {
    if (!parts.empty()) parts += L",";
    parts += p;
  };
  if (ZemDimHasMatchModes(c.dim)) {
    if (source) {
      // A negative matchMode means no choice was made, and the source form then writes nothing for
      // it.
      if (c.matchMode >= 0) add(c.matchMode == 1 ? L"正则" : L"通配");
    } else {
      // Display text resolves an unset mode: the snapshot in use wins, the window is asked only
      // when there is no snapshot, and 0 is the last resort.
      int32_t m = c.matchMode;
      if (m < 0) {
        const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse();
        ZemSearchWindow* w = s ? nullptr : ZemSearchWindow::Cur();
        m = (s ? s->searchMode : w ? w->searchMode : 0) == 1 ? 1 : 0;
      }
      add(ZemTr(m == 1 ? L"搜索模式.正则" : L"搜索模式.通配"));
    }
  }
  if (ZemDimHasMatchTargets(c.dim)) {
    int32_t implicit = ZemCapsuleImplicitTarget(c);
    if (source) {
      // A target equal to the implicit one is left out of the source form; the range test also
      // keeps the table index valid.
      if (c.matchTarget >= 0 && c.matchTarget < kZemMatchTargetCount && c.matchTarget != implicit)
        add(ZemMatchTargets[c.matchTarget].name);
    } else {
      int32_t t = c.matchTarget < 0 ? implicit : c.matchTarget;
      if (t > 0 && t < kZemMatchTargetCount) add(ZemTr(ZemMatchTargets[t].key));
    }
  }
  if (c.dim == kZemDimStatistics && c.statSort >= 0) {
    if (source) add(c.statSort != 0 ? L"数量升" : L"数量");
    else add(ZemTr(c.statSort != 0 ? L"搜索框.统计排序.少到多" : L"搜索框.统计排序.多到少"));
  }
  // With matchMode 1 and a non-implicit matchTarget 4, the source form is [正则,扩展名]; with nothing
  // to add there are no brackets at all.
  return parts.empty() ? std::wstring() : L"[" + parts + L"]";
}

bool ZemCapsulePlainForm(const ZemCapsule& c, std::wstring* out) {
  if (!out) return false;
  out->clear();
  // Dimension 0 has no value part: its token is the bare key, or the key after @ when modeIds is
  // filled.
  if (c.dim == 0) {
    *out = c.modeIds.empty() ? c.key : L"@" + c.key;
    return !out->empty();
  }
  if (!ZemDimExists(c.dim)) return false;
  *out = L"@" + ZemDimName(c.dim) + ZemCapsuleOptionsText(c, true) + L":" + ZemCapsuleValueQuoted(c.dim, c.value);
  return true;
}

std::wstring ZemChainTextOf(const std::wstring& boxWords, const std::vector<ZemCapsule>& chain) {
  std::wstring tokens;
  std::wstring one;
  for (const ZemCapsule& c : chain) {
    if (!ZemCapsulePlainForm(c, &one) || one.empty()) continue;
    if (!tokens.empty()) tokens += L' ';
    tokens += one;
  }
  std::wstring words = ZemTrimBlanks(boxWords);
  if (words.empty()) return tokens;
  if (tokens.empty()) return words;
  return words + L" " + tokens;
}

std::wstring ZemChainToText(const std::wstring& boxWords) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return ZemTrimBlanks(boxWords);
  return ZemChainTextOf(boxWords, w->chain.capsules);
}

std::wstring ZemCapsuleRangeToText(int32_t i, int32_t j) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return {};
  const auto& caps = w->chain.capsules;
  // The ends may come in either order and are clamped: 5 and 2 in a chain of four capsules give 2
  // to 3. An empty chain makes hi -1, so the loop never runs.
  int32_t lo = std::max(std::min(i, j), 0);
  int32_t hi = std::min(std::max(i, j), static_cast<int32_t>(caps.size()) - 1);
  std::wstring out, one;
  for (int32_t k = lo; k <= hi; ++k) {
    if (!ZemCapsulePlainForm(caps[static_cast<size_t>(k)], &one) || one.empty()) continue;
    if (!out.empty()) out += L' ';
    out += one;
  }
  return out;
}

void ZemCapsuleFillTag(const ZemCapsule& c, const std::wstring& plainForm, ZemCapsuleTag* tag) {
  if (!tag) return;
  // These three are cleared first because the look-up below may fail, and a reused tag would keep
  // its former names.
  tag->dimName.clear();
  tag->tagId.clear();
  tag->pluginId.clear();
  tag->value = c.value;
  tag->query = c.query;
  tag->plainForm = plainForm;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  std::wstring words = w && w->chain.editIndex >= 0 ? w->chain.savedWords : ZemSearchText();
  tag->chain = ZemChainToText(words);
  ZemDimInfo info;
  if (ZemDimInfoGet(c.dim, &info, false)) {
    tag->dimName = info.aliases.empty() ? info.title : info.aliases[0];
    tag->tagId = info.tagId;
    tag->pluginId = info.pluginId;
  }
}

bool ZemCapsuleActive(const ZemCapsule& c) {
  if (c.dim != 0) return c.compiled && !c.query.empty();
  // With mode ids, compiled is not consulted: one id that resolves now is enough.
  if (c.modeIds.empty()) return c.compiled;
  ZemSearchMode mode;
  for (const std::wstring& id : c.modeIds)
    if (ZemResolveSearchMode(id, &mode)) return true;
  return false;
}
