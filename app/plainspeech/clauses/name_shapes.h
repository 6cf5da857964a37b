// Name shapes: the rule table from shape phrases to PCRE2 patterns, the
// pattern builders for shapes that carry a literal or a number (开头是abc,
// 文件名长度大于10, 8位数字, 首字母是A, 报告*.docx), episode patterns, and the
// literal cleaner with the extractor's word tests. Patterns are UTF-16 text
// of regex name chips (mode 1).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/text.h"

// ---- The rule table ----
struct ZemNameShapeRule {
  std::wstring key;
  std::wstring pattern;
};
constexpr size_t kZemNameShapeRuleCount = 10201;
// Rows of the five source tables A to E.
extern const size_t kZemShapeSourceCounts[5];
extern const ZemWordList kZemShapePrefixWords;
extern const ZemWordList kZemShapeSuffixWords;
extern const ZemWordList kZemShapeOnlyWords;
extern const ZemWordList kZemNameSubjectWords;
extern const ZemWordList kZemShapeNegationWords;

const std::vector<ZemNameShapeRule>& ZemNameShapeRules();
std::wstring ZemAnchorStart(const std::wstring& pattern);
std::wstring ZemAnchorEnd(const std::wstring& pattern);
// The first rule whose key equals the text, ASCII letters without case.
const ZemNameShapeRule* ZemFindNameShapeRule(const std::wstring& text);
bool ZemIsNameShapeKey(const std::wstring& text);
bool ZemStartsWithShapeKey(const std::wstring& text);
// ZemKindQualifiedShape is declared with the interpreter's recognisers.

// ---- Pattern builders ----
std::wstring ZemCleanCalledValue(const std::wstring& text);
std::wstring ZemStripByWord(const std::wstring& text);
bool ZemAnchoredLiteralRegex(const std::wstring& text, ZemWordList words, bool anchorStart, bool wordAtFront,
                             std::wstring& pattern, bool* explicitFlag);
bool ZemTakeLeadingNumber(std::wstring& text, int64_t& value);
bool ZemNameLengthRegex(const std::wstring& text, std::wstring& pattern);
bool ZemFindDigitRunPhrase(const std::wstring& text, size_t& start, size_t& length);
bool ZemDigitRunRegex(const std::wstring& text, bool contained, std::wstring& pattern);
bool ZemFirstLetterRegex(const std::wstring& text, size_t& start, size_t& length, std::wstring& pattern);
bool ZemWildcardToRegex(const std::wstring& text, std::wstring& pattern);
std::wstring ZemNegateNameRegex(const std::wstring& pattern);
bool ZemRegexClassBody(const std::wstring& pattern, std::wstring& body);
std::wstring ZemExcludeClassesRegex(const std::vector<std::wstring>& bodies);

// ---- Episodes ----
bool ZemEpisodeNumberAt(const std::wstring& text, size_t start, int64_t& value, size_t& length, std::wstring& written);
// ZemEpisodeRegex is declared with the interpreter's recognisers.
bool ZemEpisodeRegexToText(const std::wstring& pattern, std::wstring& text);

// ---- Literal cleaning and word tests ----
extern const ZemWordList kZemLiteralConnectorWords;
extern const ZemWordList kZemMentionWords;
extern const ZemWordList kZemContainsMentionWords;
extern const ZemWordList kZemContentMentionWords;
extern const ZemWordList kZemLiteralNegationPhrases;
extern const ZemWordList kZemAndWords;
extern const ZemWordList kZemOrNegationWords;
extern const ZemWordList kZemFillerWords;
extern const ZemWordList kZemContentSubjectWords;
extern const wchar_t kZemQuoteChars[];

std::wstring ZemCleanNameLiteral(const std::wstring& text, const ZemWordList* subjectWords, bool& subjectPrefix,
                                 bool* containsMarker, std::wstring* subjectWord, std::wstring* mentionWord);
void ZemStripQuotesAndDe(std::wstring& text);
void ZemStripCharCountTail(std::wstring& text);
bool ZemSplitOnAndWords(const std::wstring& text, std::vector<std::wstring>& parts);
bool ZemStripNegationPrefix(std::wstring& text, std::wstring* phrase);
bool ZemIsExcludeVerb(const std::wstring& word);
std::wstring ZemSkipToSubjectWord(ZemWordList subjectWords, const std::wstring& text);
bool ZemStartsWithSubjectWord(ZemWordList subjectWords, const std::wstring& text);
// Reading: 1 name (the name subject words), 2 content.
bool ZemIsQualifierWord(int reading, const std::wstring& text);
bool ZemIsContentFileKind(int reading, const std::wstring& text);
bool ZemIsFillerOnly(const std::wstring& text);
bool ZemHasOrNegationWord(const std::wstring& text);
bool ZemHasEdgeWord(const std::wstring& text);
bool ZemIsClosingQuote(wchar_t c);
