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
extern const ZemWordList kZemCategoryWords;
extern const ZemWordList kZemNegatedKeywordConnectors;
extern const ZemWordList kZemTopicRelationWords;
extern const ZemWordList kZemArchiveWords;
extern const ZemWordList kZemNeverExtensionWords;
// Character sets, each a plain string of its characters.
extern const wchar_t kZemKeywordFinalParticles[];
extern const wchar_t kZemNegatedKeywordTimeChars[];
extern const wchar_t kZemPlaceChars[];

// The tests a topic must pass; a topic that meets any row is refused.
enum class ZemTopicTest { kLength, kContains, kLastChar, kAnyChar, kDigit };
struct ZemTopicRefusal {
  ZemTopicTest test;
  ZemWordList words;    // kContains
  const wchar_t* chars;  // kLastChar, kAnyChar
};
extern const std::span<const ZemTopicRefusal> kZemTopicRefusals;
bool ZemTopicRefused(const std::wstring& topic);

// A short plain word that no other recogniser would understand.
bool ZemIsBareKeyword(const std::wstring& text);
std::wstring ZemCleanTopicText(const std::wstring& text);
// One attempt of ZemRecognizeKindTail: the name before the kind word `kind`.
bool ZemKindTailChips(const std::wstring& text, const std::wstring& kind, ZemChipList& list);
// A depth (18) or directory-count (19) chip between the chips of its sides.
bool ZemDepthChipWithSides(const ZemSplitContext& context, ZemChipList& list, const std::wstring& before,
                           int32_t dim, const std::wstring& value, const std::wstring& after);
