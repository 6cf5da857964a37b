// The time anchor of a phrase: a date term or an approaching holiday (快过年了,
// 临近春节, 春节快到了), approximation words after it (左右, 前后三天, 大约) and
// words that only point back at it (那天, 的时候).
#pragma once
#include <span>

#include "app/plainspeech/time_calendar.h"

extern const std::span<const wchar_t* const> kZemApproachPrefixes;
extern const std::span<const wchar_t* const> kZemApproachSuffixes;
extern const std::span<const wchar_t* const> kZemTimeApproxWords;
extern const std::span<const wchar_t* const> kZemAnaphoraWords;

bool ZemParseAnchor(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseApproaching(ZemTimeCursor& cursor, ZemTimeRange* range);
void ZemWidenApproximate(ZemTimeCursor& cursor, ZemTimeRange* range);
void ZemSkipAnaphora(ZemTimeCursor& cursor);
