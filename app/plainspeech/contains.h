// Contains and statistics values: what a folder holds (PDF, 至少3个PDF和两三个
// DOC, 10个左右的JPG, 不含TMP, 有多少个JPG, PDF的总大小) as an ordered list of
// terms on the folder's children, and the count predicates the sentence
// splitter uses to recognise such clauses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/text.h"

// Op codes: 0 at least one, 1 >=, 2 >, 3 ==, 4 <, 5 <=.
struct ZemContainsTerm {
  std::wstring subject;
  int32_t op = 0;
  int64_t count = 1;
  int32_t orGroup = 0;
  uint8_t each = 0;
  uint8_t asksCount = 0;
  int32_t statKind = -1;  // 0 count, 1 total size; -1 only while parsing
  bool operator==(const ZemContainsTerm&) const = default;
};

struct ZemContainsVocabulary {
  const char* name;
  ZemWordList words;
};
std::vector<ZemContainsVocabulary> ZemContainsVocabularies();
size_t ZemContainsCacheSize();

bool ZemParseContainsValue(const std::wstring& value, std::vector<ZemContainsTerm>& terms);
bool ZemParseContainsTerms(const std::wstring& value, std::vector<ZemContainsTerm>& terms);
std::wstring ZemStatColumnLabel(const std::wstring& subject, int statKind);
bool ZemStartsWithEach(const std::wstring& text);
bool ZemStripStatSuffix(std::wstring& text, int* kind, bool allowEmpty);
bool ZemMatchHowManyQuestion(std::wstring& text);
bool ZemStripHowManyTail(std::wstring& text);
bool ZemIsCountThreshold(const std::wstring& text);
bool ZemIsCountRange(const std::wstring& text);
bool ZemIsBareVagueCount(const std::wstring& text);
bool ZemStartsWithVagueCount(const std::wstring& text);
bool ZemStripTrailingVagueCount(std::wstring& text);
bool ZemInfixCountSubject(const std::wstring& text, std::wstring* subject);
// The text is a count phrase or range (3个PDF, 至少3个PDF, PDF有3个,
// 文件数量为0, 2到5个PDF);
// `subject` gets what is counted. False without an output.
bool ZemCountSubject(const std::wstring& text, std::wstring* subject);
// The text counts something or is a count on its own: a count phrase, a
// count range (2到5个PDF, 两三个PDF), a count with a threshold (至少3个,
// 3个以上) or two digit characters with a measure word (两三个).
bool ZemIsCountExpression(const std::wstring& text);
bool ZemIsDurationText(const std::wstring& text);
bool ZemEndsWithNonePhrase(const std::wstring& text);
