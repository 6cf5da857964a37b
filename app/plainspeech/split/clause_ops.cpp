// Clause-level operations of the driver: bracketed alternatives, no-sort
// clauses and the retry of a failed clause cut at blanks.
#include <algorithm>

#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/sort_value.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

constexpr const wchar_t* kNoSortPhrases[] = {L"不用排序", L"不需要排序", L"不用排",   L"不要排序", L"不排序",
                                             L"无需排序", L"不必排序",   L"取消排序", L"排序取消", L"别排序",
                                             L"别排了",   L"不分先后",   L"不按顺序"};
// Longer negations come first, so 不需要 is tried whole before the bare 不.
constexpr const wchar_t* kSortNegations[] = {L"不需要", L"不用", L"不要", L"不必", L"无需", L"不会", L"别", L"不"};
constexpr const wchar_t* kAfterNegation[] = {L"按照", L"依照", L"根据", L"按", L"照"};

}  // namespace

const ZemWordList kZemNoSortPhrases = kNoSortPhrases;
const ZemWordList kZemSortNegations = kSortNegations;

// Joins the values in the notation that the chip's value parser reads. Mode 1 is tested before the
// dimension, so regular expressions a and b give (?:a|b) whatever their dim; dim 12 gives a、b.
// Other dimensions have no notation for alternatives and are refused with out unchanged.
bool ZemJoinAlternatives(int32_t dim, int32_t mode, const std::vector<std::wstring>& items, std::wstring* out) {
  if (items.size() < 2 || !out) return false;
  auto join = [&](const wchar_t* sep) {
    std::wstring s;
    for (size_t i = 0; i < items.size(); ++i) s += (i ? sep : L"") + items[i];
    return s;
  };
  if (mode == 1) *out = L"(?:" + join(L"|") + L")";
  else if (dim == 11) *out = join(L"|");
  else if (dim == 12) *out = join(L"、");
  else if (dim == 15 || dim == 16) *out = join(L"或");
  else return false;
  return true;
}

// Puts each alternative between prefix and suffix, splits every resulting clause by itself and
// merges the runs position by position. If two runs differ only in a dim 12 value, jpg and png,
// the result is one run with jpg、png. The output is written at the very end, so a refusal leaves
// it alone.
bool ZemBracketAlternatives(const std::wstring& clause, ZemChipList* out, const ZemSplitContext& context) {
  if (!out) return false;
  const size_t square = clause.find(L'['), lenticular = clause.find(L'【');
  // npos is the largest size_t, so min picks the earlier bracket and gives npos only when both are
  // absent.
  const size_t b = std::min(square, lenticular);
  if (b == std::wstring::npos) return false;
  const wchar_t open = clause[b], close = open == L'【' ? L'】' : L']';
  const size_t e = clause.find(close, b + 1);
  if (e == std::wstring::npos) return false;
  // One group is handled; a second opening bracket of the same kind refuses the clause.
  if (clause.find(open, e) != std::wstring::npos) return false;
  std::wstring inner = clause.substr(b + 1, e - b - 1);
  std::replace(inner.begin(), inner.end(), L'｜', L'|');
  if (inner.empty() || inner.find(L'|') == std::wstring::npos) return false;
  std::vector<std::wstring> items;
  for (size_t p = 0;;) {
    const size_t q = inner.find(L'|', p);
    items.push_back(N(inner.substr(p, q == std::wstring::npos ? std::wstring::npos : q - p)));
    if (items.back().empty()) return false;
    if (q == std::wstring::npos) break;
    p = q + 1;
  }
  // Each alternative costs a full split of the clause, hence the upper limit.
  if (items.size() < 2 || items.size() > 8) return false;
  const std::wstring prefix = N(clause.substr(0, b)), suffix = N(clause.substr(e + 1));
  ZemChipList tpl;
  std::vector<std::vector<std::wstring>> values;
  for (size_t i = 0; i < items.size(); ++i) {
    ZemChipList run;
    if (!ZemSplitFragment(prefix + items[i] + suffix, run, context) || run.empty()) return false;
    if (i == 0) {
      tpl = run;
      for (const ZemChip& c : run) values.push_back({c.value});
      continue;
    }
    if (run.size() != tpl.size()) return false;
    for (size_t k = 0; k < run.size(); ++k) {
      const ZemChip& t = tpl[k];
      const ZemChip& c = run[k];
      // Runs can be merged only if their chips agree in everything but the value; otherwise
      // joining would mix different conditions.
      if (c.dim != t.dim || c.mode != t.mode || c.target != t.target || c.statSort != t.statSort) return false;
      values[k].push_back(c.value);
    }
  }
  for (size_t k = 0; k < tpl.size(); ++k) {
    const auto& v = values[k];
    if (std::all_of(v.begin(), v.end(), [&](const std::wstring& x) { return x == tpl[k].value; })) continue;
    std::wstring joined;
    if (!ZemJoinAlternatives(tpl[k].dim, tpl[k].mode, v, &joined)) return false;
    tpl[k].value = joined;
  }
  *out = tpl;
  return true;
}

// Reads 不要按大小排序 as 不要, then 按, then 大小排序, and asks whether the last part is a sort phrase. It must
// also contain 排 or 序, so a negated field or size word alone does not count as switching sorting
// off.
bool ZemIsNegatedSortPhrase(const std::wstring& text) {
  for (const wchar_t* neg : kSortNegations) {
    if (!ZemStartsWith(text, neg)) continue;
    std::wstring s = N(text.substr(ZemLen(neg)));
    const int w = ZemFirstPrefix(kAfterNegation, s, false, false);
    if (w >= 0) s = N(s.substr(ZemLen(kAfterNegation[w])));
    if (s.empty()) return false;
    std::wstring field;
    bool ascending = false;
    if ((ZemContains(s, L"排") || ZemContains(s, L"序")) && ZemMatchSortPhrase(s, &field, &ascending)) return true;
  }
  return false;
}

bool ZemIsNoSortClause(const std::wstring& clause) {
  const std::wstring t = N(ZemStripRequestPrefix(ZemStripEmphasisPrefix(clause)));
  if (ZemFirstEqual(kNoSortPhrases, t, false) >= 0) return true;
  // The unstripped clause gets its own try, in case the prefix stripping took away part of the
  // negation.
  return ZemIsNegatedSortPhrase(t) || ZemIsNegatedSortPhrase(N(clause));
}

// Works all or nothing: every piece must yield chips, from the interpreter or else from the
// dictionary, before the first one reaches the list. A clause with fewer than two pieces is
// refused, since cutting it gains nothing.
bool ZemSplitAtBlanks(const std::wstring& clause, ZemChipList& list, int32_t* errorCode, std::wstring* errorText,
                      const ZemSplitContext& context, const std::wstring& blanks) {
  std::vector<std::wstring> pieces;
  for (size_t p = 0; p <= clause.size();) {
    const size_t q = clause.find_first_of(blanks, p);
    const std::wstring piece = N(clause.substr(p, q == std::wstring::npos ? std::wstring::npos : q - p));
    if (!piece.empty()) pieces.push_back(piece);
    if (q == std::wstring::npos) break;
    p = q + 1;
  }
  if (pieces.size() < 2) return false;
  ZemChipList kept;
  for (const std::wstring& piece : pieces) {
    const int32_t before = errorCode ? *errorCode : -1;
    ZemChipList scratch;
    if (!ZemInterpretClause(piece, scratch, context, errorCode, errorText) || scratch.empty()) {
      scratch.clear();
      if (!ZemDictionaryChips(piece, scratch, context.dictionary, context)) return false;
    }
    // Pieces share one error code. If a piece replaces a code that was already set with a
    // different one, they contradict each other and the cut is given up.
    if (errorCode && before >= 0 && *errorCode >= 0 && *errorCode != before) return false;
    kept.insert(kept.end(), scratch.begin(), scratch.end());
  }
  if (kept.empty()) return false;
  for (const ZemChip& c : kept) ZemChipAddUnique(list, c);
  return true;
}
