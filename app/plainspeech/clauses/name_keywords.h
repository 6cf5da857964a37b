// The name and keyword extractor's state and stages, shared by its two
// files: preparation, qualifiers, negation, only-phrases and alternatives
// (name_keywords.cpp), and the shape search, pattern fallbacks and literal
// chips (name_keyword_shapes.cpp).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/text.h"

struct ZemKeywordState {
  int reading = 1;  // 1 name chips, 2 content chips
  const std::wstring* clause = nullptr;
  std::wstring literal, leading, trailing, subjectTail, mention;
  bool subjectPrefix = false, parentSubjectPrefix = false, containsMarker = false;
  bool negated = false, only = false;
};

extern const ZemWordList kZemContentRefusals;
extern const ZemWordList kZemContentEndings;
extern const ZemWordList kZemOnlyPhrases;
extern const ZemWordList kZemRemainderWords;

// Appends {12, trailing} and, when it differs, {12, leading}.
void ZemAddQualifierExtChips(const std::wstring& trailing, ZemChipList& list, const std::wstring& leading);
// Indices ordered by ascending position, equal positions in found order.
std::vector<size_t> ZemOrderByPosition(const std::vector<size_t>& positions);
// The rest of the extractor after the alternatives.
bool ZemFinishKeywordChips(ZemKeywordState& state, ZemChipList& list);

// The best shape candidate in the text: longest key, then earliest
// position, then table order; -1 when no key occurs. Through the first-unit
// index, and by the plain scan the index must agree with.
int ZemFindShapeRuleIn(const std::wstring& text, size_t& position);
int ZemFindShapeRuleInPlain(const std::wstring& text, size_t& position);
