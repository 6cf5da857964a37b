// Spans measured from now or from an anchor day: 最近7天, 3天前, 2小时前, 未来3天,
// 超过3天; dormancy (三年没动过, 存了五年以上); offsets from a one-day anchor
// (中秋节的前一天, 春节前三天, 国庆后一周); and a time of day repeated over a span
// of days (周末下午, 周一到周五早上).
#pragma once
#include <vector>

#include "app/plainspeech/time_calendar.h"

bool ZemParseRelativeSpan(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseDormancy(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseAnchorOffset(ZemTimeCursor& cursor, const ZemTimeRange& anchor, bool dayWord, ZemTimeRange* range);
bool ZemSplitDaysByPeriod(ZemTimeCursor& cursor, const ZemTimeRange& range, std::vector<ZemTimeRange>& out);
void ZemDailySegments(const ZemTimeRange& range, int64_t a, int64_t b, std::vector<ZemTimeRange>& out);
