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
extern const ZemWordList kZemKindTailWords;
extern const ZemWordList kZemKindTailStopWords;
extern const ZemWordList kZemFolderContainsVerbs;
extern const ZemWordList kZemCategoryWords;

// A short plain word that no other recogniser would understand.
bool ZemIsBareKeyword(const std::wstring& text);
std::wstring ZemCleanTopicText(const std::wstring& text);
// One attempt of ZemRecognizeKindTail: the name before the kind word `kind`.
bool ZemKindTailChips(const std::wstring& text, const std::wstring& kind, ZemChipList& list);
// A depth (18) or directory-count (19) chip between the chips of its sides.
bool ZemDepthChipWithSides(const ZemSplitContext& context, ZemChipList& list, const std::wstring& before,
                           int32_t dim, const std::wstring& value, const std::wstring& after);
