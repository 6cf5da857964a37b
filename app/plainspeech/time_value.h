// The time-value compiler: a plain-speech time value (昨天下午三点, 最近3天,
// 三年没动过的, 今天和前天, 3月15日前) and a time column into one query over
// alltable; the normalisation front, the grammar and the result stage.
#pragma once
#include <span>
#include <string>

#include "app/plainspeech/time_calendar.h"

struct ZemTimeRewrite {
  const wchar_t* phrase;
  const wchar_t* replacement;
};
extern const std::span<const ZemTimeRewrite> kZemTimePhraseRewrites;

// A ZemValueToSqlFn: memoised per thread for the current local minute.
std::string& ZemTimeValueToSql(std::string& out, const char* column, const std::wstring& value);
// True when the value was refused only because it lies wholly in the future.
bool ZemTimeValueIsFuture(const char* column, const std::wstring& value);
// The compiler with a trailing kind word (文件, 文件夹) handled; no memo.
std::string ZemTimeValueSql(const char* column, const std::wstring& value);
std::string ZemCompileTimeValue(const char* column, const std::wstring& value);
std::string ZemRangeToSql(const char* column, const ZemTimeRange& range);

std::wstring ZemNormalizeTimePhrase(const std::wstring& text);
std::wstring ZemRewriteTimePhrase(const std::wstring& text);
size_t ZemTimePhraseMemoSize();
void ZemReplaceUnattachedWord(std::wstring& text, const wchar_t* word, const wchar_t* replacement);
int ZemParseTimeComparator(ZemTimeCursor& cursor);
int ZemParseTimeConnector(ZemTimeCursor& cursor);
int ZemParseTimeSuffix(ZemTimeCursor& cursor);
