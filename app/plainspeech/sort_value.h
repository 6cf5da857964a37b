// The sort value parser: 按大小排序, sort by size desc, 最新的排前面,
// 从大到小排大小, 评分最高 ... into one sort field (its Chinese field name)
// and a direction.
#pragma once
#include <string>
#include <vector>

#include "app/plainspeech/text.h"

// The field list used when the caller gives none.
const std::vector<std::wstring>& ZemDefaultSortFields();

struct ZemSortVocabulary {
  const char* name;
  ZemWordList words;
};
std::vector<ZemSortVocabulary> ZemSortVocabularies();
size_t ZemRankingPhraseCount();
size_t ZemSortAliasCount();

bool ZemParseSortValue(const std::vector<std::wstring>& candidates, const std::wstring& value, std::wstring* field,
                       bool* ascending);
bool ZemMatchSortPhrase(const std::wstring& text, std::wstring* field, bool* ascending);
bool ZemParseRankingPhrase(const std::wstring& text, std::wstring* field, bool* ascending);
bool ZemMatchSortField(const std::vector<std::wstring>& candidates, const std::wstring& text, std::wstring* field,
                       bool* ascending);
bool ZemStripLeadingWord(std::wstring& text, const wchar_t* word);
bool ZemStripTrailingWord(std::wstring& text, const wchar_t* word);
