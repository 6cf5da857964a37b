// Interpretation-stage recognisers: bare and negated keywords, depth and
// directory-count phrases, conditions followed by a keyword. The entry
// points the central interpreter calls are declared in recognisers.h.
#pragma once
#include <string>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/text.h"

extern const ZemWordList kZemBareKeywordStopWords;
extern const ZemWordList kZemVagueDeterminers;
extern const ZemWordList kZemNeverNegatedAttributeWords;
extern const ZemWordList kZemNamePartWords;

// A short plain word that no other recogniser would understand.
bool ZemIsBareKeyword(const std::wstring& text);
// A depth (18) or directory-count (19) chip between the chips of its sides.
bool ZemDepthChipWithSides(const ZemSplitContext& context, ZemChipList& list, const std::wstring& before,
                           int32_t dim, const std::wstring& value, const std::wstring& after);
