// Holidays and festivals of the time phrases: fixed dates, n-th weekdays,
// the 24 solar terms from a low-accuracy solar model, Easter, 寒食 and the
// lunar festivals (a table generated for 2020..2041), and the holiday
// phrase family (下一个中秋, 春节假期, 国庆那七天).
#pragma once
#include <cstdint>
#include <span>

#include "app/plainspeech/time_calendar.h"

struct ZemFixedHoliday {
  const wchar_t* name;
  uint8_t month, day, isShort;
};
struct ZemNthWeekdayHoliday {
  const wchar_t* name;
  uint8_t month, n, weekday, offset;
};
struct ZemSolarTermHoliday {
  const wchar_t* name;
  uint16_t longitude;
};
struct ZemLunarHoliday {
  const wchar_t* name;
  int8_t column;
};
struct ZemLunarYear {
  int32_t year;
  uint16_t cells[12];
};
extern const std::span<const ZemFixedHoliday> kZemHolidaysFixed;
extern const std::span<const wchar_t* const> kZemHolidayStopWords;
extern const std::span<const ZemNthWeekdayHoliday> kZemHolidaysNthWeekday;
extern const std::span<const ZemSolarTermHoliday> kZemHolidaysSolarTerms;
extern const std::span<const ZemLunarHoliday> kZemHolidaysLunar;
extern const std::span<const ZemLunarYear> kZemLunarDates;

// Kinds: 0 fixed, 1 n-th weekday, 2 solar term, 3 lunar, 4 Easter, 5 寒食.
double ZemSunLongitude(int64_t unixMs);
bool ZemSolarTermDate(int year, double longitude, int* month, int* day);
bool ZemHolidayDate(int year, int kind, int row, int* month, int* day);
bool ZemParseHoliday(ZemTimeCursor& cursor, ZemTimeRange* range);
bool ZemParseHolidayPhrase(ZemTimeCursor& cursor, ZemTimeRange* range);
