// Day, week and month phrases relative to today: 今天, 大前天, tomorrow; 本周,
// 上周三, 下下周末, 工作日, 周一、周三; 第3周; 上个月, 下下个月15号; and the parts of
// a month (月初, 下旬, 最后一天, 第一个工作日, 最后一个周五, 第2个周三). Weeks begin
// on Monday. Each reader yields whole days or leaves the cursor as it was.
#pragma once
#include <span>

#include "app/plainspeech/time_calendar.h"

struct ZemDayOffsetWord {
  const wchar_t* word;
  int32_t offset;
};
extern const std::span<const ZemDayOffsetWord> kZemDayOffsetWords;

bool ZemParseDayWord(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseWeekPhrase(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseWeekOfYear(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseMonthPhrase(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemRefineMonth(ZemTimeCursor& cursor, ZemTimeRange* range);
int ZemReadWeekdayChar(ZemTimeCursor& cursor);
