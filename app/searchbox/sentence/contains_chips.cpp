// The chips of a contains or statistics term come from the clause
// recognisers. Alone in its file: tests link a scripted chip maker of the
// same name instead.
#include "app/plainspeech/clauses/clauses.h"
#include "app/searchbox/sentence/contains_chips.h"

bool ZemContainsInnerToChips(const ZemContainsTerm& term, ZemChipList* chips, int32_t depth,
                             const std::vector<std::wstring>& categoryNames) {
  return ZemContainsInnerToChips(term.subject, chips, static_cast<int64_t>(depth), &categoryNames);
}
