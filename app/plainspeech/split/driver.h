// The sentence splitter's driver: one plain sentence to an ordered list of
// chips, or a refusal with an error text and a ZemNlError code. Declared in
// recognisers.h for the recognisers that re-enter it.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "app/plainspeech/split/options.h"
#include "app/plainspeech/split/recognisers.h"

// The replacements applied to a whole sentence first, in this order.
struct ZemNormPair {
  const wchar_t* from;
  const wchar_t* to;
};
extern const std::span<const ZemNormPair> kZemNormPairs;
extern const ZemWordList kZemRatingComparisonWords;
extern const ZemWordList kZemOccurrenceWords;
// Clause operations and fallbacks.
extern const ZemWordList kZemNoSortPhrases;
extern const ZemWordList kZemSortNegations;
extern const ZemWordList kZemDocumentKindWords;  // repeats as listed
extern const ZemWordList kZemNameDisqualifyingWords;
extern const ZemWordList kZemNameLeadingTimeWords;
extern const ZemWordList kZemTimeWordsBeforeNot;
extern const ZemWordList kZemNegationAdverbs;
constexpr size_t kZemMaxClauses = 16;
constexpr size_t kZemMaxChips = 24;
// A longer clause is refused as not understood without being interpreted.
constexpr size_t kZemMaxClauseLength = 256;
// A longer sentence is refused as not understood before it is cut: nobody
// types one, and its cut and clauses would hold the caller.
constexpr size_t kZemMaxSentenceLength = 1024;

extern const ZemWordList kZemProgramWords;
extern const ZemWordList kZemDictionaryExclusionVerbs;
extern const ZemWordList kZemDictionaryNegationWords;
extern const ZemWordList kZemUnwantedWords;
bool ZemTriggerWildcardMatch(const std::wstring& text, const std::wstring& pattern);
bool ZemStripTriggerSuffixes(std::wstring& text, const std::vector<std::wstring>& categoryWords);
const ZemTriggerEntry* ZemFindDictionaryEntryLoose(const std::wstring& text,
                                                   const std::vector<ZemTriggerEntry>* dictionary,
                                                   std::wstring* matched);
// Exclusion words removed from both ends; the number removed.
int ZemStripExclusionWords(std::wstring& text);

// The search box's form: a null chip list answers false and touches nothing;
// the dictionary is the loaded trigger dictionary (a vector of entries) or null.
bool ZemSplitSentence(const std::wstring& sentence, ZemChipList* chips, std::wstring* errorText, int32_t* code,
                      const std::vector<std::wstring>& categoryNames, const void* triggerDictionary,
                      const ZemSplitOptions& options);
