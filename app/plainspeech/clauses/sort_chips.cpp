// Sort chips: a sort phrase (按修改时间从新到旧排, 大的排前面) as the value the
// sort capsule reads, the field text as the phrase parser gave it, a blank,
// then 升序 or 降序; and a clause that ends in a sort phrase after other
// conditions.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/sort_value.h"
#include "app/plainspeech/split/frame.h"

bool ZemMatchSortChip(const std::wstring& text, ZemChip& chip) {
  std::wstring field;
  bool ascending = false;
  if (!ZemMatchSortPhrase(text, &field, &ascending)) return false;
  chip.dim = 10;
  chip.value = field + (ascending ? L" 升序" : L" 降序");
  chip.mode = -1;
  return true;
}

bool ZemRecognizeTrailingSort(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  for (size_t i = 1; i < clause.size(); ++i) {
    if (!ZemSpendClauseWork(clause.size())) return false;
    size_t cut = i;
    std::wstring part = ZemNormalizeText(clause.substr(cut));
    while (!part.empty() && ZemInSet(L"的是为", part[0]) && cut < clause.size()) {
      ++cut;
      part = ZemNormalizeText(clause.substr(cut));
    }
    if (part.empty() || !ZemMayCutAt(clause, cut) || ZemCutsInsideToken(clause, cut)) continue;
    ZemChip sort;
    if (!ZemMatchSortChip(part, sort)) continue;
    // The 的/是/为 that linked the front to the sort phrase goes with
    // neither: the front ends where the scan began.
    const std::wstring front = ZemNormalizeText(clause.substr(0, i));
    if (front.empty()) continue;
    ZemChipList scratch;
    if (!ZemSplitFragment(front, scratch, ZemNestSplitContext(context))) continue;
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    ZemChipAddUnique(list, sort);
    return true;
  }
  return false;
}
