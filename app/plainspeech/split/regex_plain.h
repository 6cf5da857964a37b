// Plain words for the regex values of name and content capsules: a
// dictionary entry's name, a name-shape phrase, digit runs, literals with
// their anchors, negations, alternatives and character classes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/text.h"

extern const ZemWordList kZemEdgeStartWords;
extern const ZemWordList kZemEdgeEndWords;

// Pattern to the phrase shown for it: the shortest rule key, at equal length
// one that does not begin with an edge word, else the first. Built once.
const std::map<std::wstring, std::wstring>& ZemShapeRuleTexts();
// Class body to the shortest rule key whose pattern is that class. Built once.
const std::map<std::wstring, std::wstring>& ZemShapeClassNames();
bool ZemStartsWithEdgePhrase(const std::wstring& text);

bool ZemRegexToPlainText(int32_t dim, const std::wstring& pattern, std::wstring* out,
                         const std::vector<ZemTriggerEntry>* dictionary, int32_t depth, bool* plain);
// The search box's form, with the loaded trigger dictionary.
bool ZemRegexToPlainText(int32_t dim, const std::wstring& regex, std::wstring* out);

bool ZemUnescapeRegexLiteral(const std::wstring& pattern, std::wstring& text);
bool ZemUnwrapNegatedRegex(const std::wstring& pattern, int32_t kind, std::wstring& inner);
bool ZemSplitAlternation(const std::wstring& pattern, std::vector<std::wstring>& alternatives);
bool ZemDescribeClassPattern(const std::wstring& pattern, std::vector<std::wstring>& names, int32_t& kind);
bool ZemDescribeDigitRunPattern(const std::wstring& pattern, std::wstring& text);
