// Times of day within a one-day anchor: 下午, 三点, 15:30, 晚上8点, 中午1点,
// 上午9点到下午5点, 晚上10点到凌晨2点, 23点到次日2点, 全天, 三点左右.
#pragma once
#include "app/plainspeech/time_calendar.h"

// The range must last exactly one day; it is narrowed in place. On false
// neither the cursor nor the range changes.
bool ZemParseTimeOfDay(ZemTimeCursor& cursor, ZemTimeRange* range);
