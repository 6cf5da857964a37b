// Years, quarters, seasons and written dates of the time phrases (去年, 上半年,
// 第三季度, 上个季度, 冬天, 入秋, 2026-03-15, 3/2026, 2026年3月15日, 15号, 90年代,
// 九十月), and the date-term dispatcher that tries every date family in order.
#pragma once
#include <span>

#include "app/plainspeech/time_calendar.h"

struct ZemSeasonWord {
  const wchar_t* word;
  int32_t season;  // 0 spring .. 3 winter
};
extern const std::span<const ZemSeasonWord> kZemSeasonWords;
extern const std::span<const wchar_t* const> kZemDateUnitWords;

bool ZemParseDateTerm(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseRelativeYear(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseRelativeQuarter(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseSeason(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseNumericDate(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseCalendarDate(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemRefineYear(ZemTimeCursor& cursor, ZemTimeRange* range);
// English time phrases; the dispatcher tries them before numeric dates.
bool ZemParseEnglishTime(ZemTimeCursor& cursor, ZemTimeRange* range);
