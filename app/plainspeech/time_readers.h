// Readers around the date anchor of a time phrase: named parts of the day
// (凌晨, 下午, 子时, evening), clock times (三点, 15:30, 差一刻三点, 8 pm), the
// separator inside one day's range, and the verb tail (从相机里导出的, 修改过的)
// with its check against the capsule's time column.
#pragma once
#include <cstddef>
#include <span>

#include "app/plainspeech/time_calendar.h"

struct ZemDayPeriod {
  const wchar_t* phrase;
  int32_t startHour, endHour, pmFlag;
};
struct ZemTimeVerb {
  const wchar_t* verb;
  int32_t columnClass;  // 1 creation, 2 modification, 3 access
};
extern const std::span<const ZemDayPeriod> kZemDayPeriods;
extern const std::span<const ZemTimeVerb> kZemTimeVerbs;
extern const std::span<const wchar_t* const> kZemDeviceWords;
extern const std::span<const wchar_t* const> kZemVerbPrefixes;

bool ZemMatchDayPeriod(ZemTimeCursor& cursor, int* startHour, int* endHour, int* pmFlag);
// minute -1: no minute written; the hour may come out -1..24.
bool ZemParseClockTime(ZemTimeCursor& cursor, int* hour, int* minute);
bool ZemMatchRangeSeparator(ZemTimeCursor& cursor);
int ZemMatchTimeVerb(const wchar_t* text, size_t end, size_t pos, size_t* length);
// Column classes: 0 none, 1 CreateTime, 2 ModTime, 3 AccessTime.
// Returns 0 nothing read, 1 read and accepted, -1 a verb the column refuses.
int ZemParseVerbTail(ZemTimeCursor& cursor, int columnClass);
