// The rating value parser: 高分, 3颗星, 不低于3分, 3到5, 3分以上5分以下, 扣3分,
// 5分左右, 高分或者低分 ... into a condition on the rating column. Ratings
// run from -32768 to 32767.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/text.h"

struct ZemRatingCondition {
  const char* op;
  int64_t value;
};
struct ZemScoreWordList {
  ZemWordList words;
  std::vector<ZemRatingCondition> conditions;
};
const std::vector<ZemScoreWordList>& ZemScoreWordLists();

std::string& ZemScoreValueToSql(std::string& out, const char* column, const std::wstring& value);
std::string ZemCompileScoreValue(const char* column, const std::wstring& value);
bool ZemMatchScoreWord(const std::wstring& text, std::vector<ZemRatingCondition>& out);
void ZemStripRatingTail(std::wstring& text);
bool ZemParseRatingTerm(const std::wstring& text, size_t* pos, ZemRatingCondition* condition, bool* approximate);
bool ZemRatingTermValue(const std::wstring& text, int64_t* value);
bool ZemRatingBoundToSql(bool deduction, const char* column, const std::wstring& text, std::string* fragment);
bool ZemReadRatingNumber(const std::wstring& text, size_t* pos, int64_t* value);
