/*
 * Turns a holiday name at the cursor into a calendar date and then into a time range.
 * ZemParseHoliday tries the name tables in a fixed order and keeps the hit as a kind and a row;
 * ZemHolidayDate turns that pair and a year into a month and day by lookup, weekday arithmetic, a
 * solar model or the Easter formula. The exported spans view the private arrays, so a row found
 * through a span also indexes the array behind it. A failed parse puts the cursor back and leaves
 * the range alone.
 */
#include "app/plainspeech/time_holidays.h"

#include <cmath>
#include <cwchar>

#include "app/plainspeech/text.h"

namespace {

const ZemFixedHoliday kFixed[] = {
    {L"元旦", 1, 1, 0},        {L"新年", 1, 1, 0},         {L"情人节", 2, 14, 0},   {L"白色情人节", 3, 14, 0},
    {L"妇女节", 3, 8, 0},      {L"国际妇女节", 3, 8, 0},   {L"三八妇女节", 3, 8, 0}, {L"女生节", 3, 7, 0},
    {L"植树节", 3, 12, 0},     {L"愚人节", 4, 1, 0},       {L"劳动节", 5, 1, 0},    {L"五一劳动节", 5, 1, 0},
    {L"国际劳动节", 5, 1, 0},  {L"halloween", 10, 31, 0},  {L"valentine", 2, 14, 0}, {L"五一", 5, 1, 1},
    {L"521", 5, 21, 1},        {L"520", 5, 20, 1},         {L"青年节", 5, 4, 0},    {L"儿童节", 6, 1, 0},
    {L"六一", 6, 1, 1},        {L"618", 6, 18, 1},         {L"建党节", 7, 1, 0},    {L"七一", 7, 1, 1},
    {L"建军节", 8, 1, 0},      {L"八一", 8, 1, 1},         {L"教师节", 9, 10, 0},   {L"国庆节", 10, 1, 0},
    {L"国庆", 10, 1, 0},       {L"valentines day", 2, 14, 0}, {L"十一", 10, 1, 1},  {L"万圣节", 10, 31, 0},
    {L"光棍节", 11, 11, 0},    {L"双十一", 11, 11, 1},     {L"双十二", 12, 12, 1},  {L"跨年夜", 12, 31, 0},
    {L"跨年", 12, 31, 0},      {L"平安夜", 12, 24, 0},     {L"圣诞夜", 12, 24, 0},  {L"圣诞节", 12, 25, 0},
    {L"圣诞", 12, 25, 0},      {L"christmas", 12, 25, 0},  {L"xmas", 12, 25, 0},    {L"new year", 1, 1, 0},
    {L"april fools", 4, 1, 0}};
// A name marked isShort is refused when one of these follows it: in 十一月 the 十一 is part of a month,
// so it must not become 1 October.
const wchar_t* const kStopWords[] = {L"日", L"号", L"点", L"时", L"天", L"周",
                                     L"月", L"年", L"岁", L"分", L"秒", L"元"};
// The offset is in days and is added after the weekday is found. 黑色星期五 has to be the fourth
// Thursday plus one: in a November that starts on a Friday that gives the 29th, while the fourth
// Friday would be the 22nd.
const ZemNthWeekdayHoliday kNth[] = {{L"母亲节", 5, 2, 0, 0},      {L"父亲节", 6, 3, 0, 0},
                                     {L"感恩节", 11, 4, 4, 0},     {L"黑色星期五", 11, 4, 4, 1},
                                     {L"感恩节次日", 11, 4, 4, 1}, {L"thanksgiving", 11, 4, 4, 0},
                                     {L"mothers day", 5, 2, 0, 0}, {L"fathers day", 6, 3, 0, 0}};
// The number is the sun's longitude in degrees at which the term begins, counted from 0 at 春分 in
// steps of 15.
const ZemSolarTermHoliday kTerms[] = {
    {L"小寒", 285}, {L"大寒", 300}, {L"立春", 315}, {L"雨水", 330}, {L"惊蛰", 345}, {L"春分", 0},   {L"清明节", 15},
    {L"清明", 15},  {L"谷雨", 30},  {L"立夏", 45},  {L"小满", 60},  {L"芒种", 75},  {L"夏至", 90},  {L"小暑", 105},
    {L"大暑", 120}, {L"立秋", 135}, {L"处暑", 150}, {L"白露", 165}, {L"秋分", 180}, {L"寒露", 195}, {L"霜降", 210},
    {L"立冬", 225}, {L"小雪", 240}, {L"大雪", 255}, {L"冬至", 270}};
// The number is an index into ZemLunarYear::cells, and aliases share one. ZemParseHoliday tests
// columns 0 and 1 by value to choose the holiday length, so renumbering them means changing it
// too.
const ZemLunarHoliday kLunar[] = {
    {L"除夕夜", 0},   {L"除夕", 0},     {L"大年初一", 1}, {L"农历新年", 1}, {L"正月初一", 1}, {L"春节", 1},
    {L"新春", 1},     {L"过年", 1},     {L"上元节", 2},   {L"灯节", 2},     {L"正月十五", 2}, {L"元宵节", 2},
    {L"元宵", 2},     {L"龙抬头", 3},   {L"春龙节", 3},   {L"二月二", 3},   {L"端午节", 4},   {L"端午", 4},
    {L"七夕节", 5},   {L"七夕", 5},     {L"中秋节", 6},   {L"中秋", 6},     {L"八月十五", 6}, {L"重阳节", 7},
    {L"重阳", 7},     {L"九月九", 7},   {L"腊八节", 8},   {L"腊八", 8},     {L"小年夜", 9},   {L"祭灶", 9},
    {L"小年", 9},     {L"上巳节", 10},  {L"上巳", 10},    {L"中元节", 11},  {L"中元", 11},    {L"盂兰盆节", 11}};
const ZemLunarYear kLunarDates[] = {
#include "app/plainspeech/lunar_dates.inc"
};

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }

// Signed angle from the target to the sun, in -180 up to but not including 180, negative before
// the sun arrives. The shift by 540 hides the wrap at 360: sun 359, target 0 gives 899, then 179,
// then -1.
double Diff(int64_t t, double longitude) {
  double d = std::fmod(ZemSunLongitude(t) - longitude + 540.0, 360.0);
  if (d < 0) d += 360.0;
  return d - 180.0;
}

// Returns the row of the longest name at the cursor, or a negative number. Callers advance the
// cursor by the name's length themselves.
template <class Row>
int LongestName(const ZemTimeCursor& c, std::span<const Row> rows) {
  return ZemLongestTableMatch(c, rows, &Row::name);
}

}  // namespace

const std::span<const ZemFixedHoliday> kZemHolidaysFixed(kFixed);
const std::span<const wchar_t* const> kZemHolidayStopWords(kStopWords);
const std::span<const ZemNthWeekdayHoliday> kZemHolidaysNthWeekday(kNth);
const std::span<const ZemSolarTermHoliday> kZemHolidaysSolarTerms(kTerms);
const std::span<const ZemLunarHoliday> kZemHolidaysLunar(kLunar);
const std::span<const ZemLunarYear> kZemLunarDates(kLunarDates);

// Apparent longitude of the sun in degrees, from 0 up to 360, for a UTC instant. The time becomes
// a Julian day and then centuries; c corrects the mean longitude for the uneven orbital speed,
// using the mean anomaly m.
double ZemSunLongitude(int64_t unixMs) {
  double jd = double(unixMs) / 86400000.0 + 2440587.5;
  double t = (jd - 2451545.0) / 36525.0;
  double m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
  double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(Rad(m)) +
             (0.019993 - 0.000101 * t) * std::sin(Rad(2 * m)) + 0.000289 * std::sin(Rad(3 * m));
  double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
  double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(Rad(125.04 - 1934.136 * t));
  double r = std::fmod(lambda, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

// Finds the UTC+8 date on which the sun reaches the longitude. It walks day by day from 1 January
// until the sign of Diff changes, then bisects that day. Either output may be null.
bool ZemSolarTermDate(int year, double longitude, int* month, int* day) {
  int64_t ticks = ZemDateTimeToTicks(ZemDateTime{year, 1, 1, 0, 0});
  // Converts 100 ns ticks counted from 1601 to Unix milliseconds, then takes off eight hours so
  // that t0 is midnight in UTC+8.
  int64_t t0 = (ticks - 116444736000000000LL) / 10000 - 28800000;
  const int64_t kDay = 86400000;
  double e = Diff(t0, longitude);
  int64_t t = 0;
  bool found = false;
  for (int i = 1; i <= 379; ++i) {
    t = t0 + i * kDay;
    double d = Diff(t, longitude);
    // Only a step from negative to non-negative counts. On the far side of the circle Diff jumps
    // from +180 to -180, and that must not be taken for the crossing.
    if (e < 0 && d >= 0) {
      found = true;
      break;
    }
    e = d;
  }
  if (!found) return false;
  int64_t a = t - kDay, b = t;
  // Keeps Diff(a) < 0 <= Diff(b). A day has fewer than 2^27 milliseconds, so the bounds are
  // adjacent well before 50 rounds and the rest change nothing.
  for (int i = 0; i < 50; ++i) {
    int64_t m = a + (b - a) / 2;
    if (Diff(m, longitude) < 0) a = m;
    else b = m;
  }
  int64_t moment = a + (b - a) / 2;
  ZemDateTime local;
  if (!ZemTicksToSystemTime((moment + 11644473600000LL + 28800000LL) * 10000LL, &local)) local = ZemDateTime{0, 1, 1, 0, 0};
  if (month) *month = local.month;
  if (day) *day = local.day;
  return true;
}

// The row is used by kinds 0 to 3 and ignored by 4 and 5. Lunar names, kind 3, are handled by the
// default branch.
bool ZemHolidayDate(int year, int kind, int row, int* month, int* day) {
  switch (kind) {
    case 0:
      if (row < 0 || size_t(row) >= std::size(kFixed)) return false;
      *month = kFixed[row].month;
      *day = kFixed[row].day;
      return true;
    case 1: {
      if (row < 0 || size_t(row) >= std::size(kNth)) return false;
      const ZemNthWeekdayHoliday& h = kNth[row];
      ZemDateTime d = ZemDateTimeAddTicks(ZemNthWeekdayOfMonth(year, h.month, h.n, h.weekday), h.offset * kZemTicksDay);
      if (d.year == 0) d = ZemDateTime{0, 1, 1, 0, 0};
      *month = d.month;
      *day = d.day;
      return true;
    }
    case 2:
      if (row < 0 || size_t(row) >= std::size(kTerms)) return false;
      return ZemSolarTermDate(year, kTerms[row].longitude, month, day);
    case 4: {
      // Gregorian Easter in integer arithmetic. For 2024: a=10, h=4, l=5, m=0, so the sum is 123;
      // 123 / 31 is month 3 and 123 % 31 + 1 is day 31.
      int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
      int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
      int m = (a + 11 * h + 22 * l) / 451;
      *month = (h + l - 7 * m + 114) / 31;
      *day = (h + l - 7 * m + 114) % 31 + 1;
      return true;
    }
    case 5: {
      int mo = 0, da = 0;
      // 寒食 is the day before 清明, the term at 15 degrees.
      if (!ZemSolarTermDate(year, 15.0, &mo, &da)) return false;
      ZemDateTime d = ZemDateTimeAddTicks(ZemDateTime{year, mo, da, 0, 0}, -kZemTicksDay);
      *month = d.month;
      *day = d.day;
      return true;
    }
    default: {
      if (row < 0 || size_t(row) >= std::size(kLunar)) return false;
      for (const ZemLunarYear& y : kLunarDates) {
        if (y.year != year) continue;
        // A cell packs month * 100 + day, so 1002 is 2 October. Zero means no date, and a year
        // without a row fails as well.
        uint16_t cell = y.cells[kLunar[row].column];
        if (cell == 0) return false;
        *month = cell / 100;
        *day = cell % 100;
        return true;
      }
      return false;
    }
  }
}

bool ZemParseHoliday(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  auto fail = [&] {
    c.pos = start;
    return false;
  };
  int direction = 0;
  if (c.MatchWord(L"下一个") || c.MatchWord(L"下个")) direction = 1;
  else if (c.MatchWord(L"上一个") || c.MatchWord(L"上个")) direction = -1;
  int kind = -1, row = -1;
  // The longer spelling goes first, or 节 would be left unread.
  if (c.MatchWord(L"寒食节") || c.MatchWord(L"寒食")) {
    kind = 5;
  } else if ((row = LongestName(c, kZemHolidaysFixed)) >= 0) {
    kind = 0;
    c.pos += ZemLen(kFixed[row].name);
    if (kFixed[row].isShort) {
      for (const wchar_t* w : kStopWords)
        if (c.PeekWord(w)) return fail();
    }
  } else if ((row = LongestName(c, kZemHolidaysNthWeekday)) >= 0) {
    kind = 1;
    c.pos += ZemLen(kNth[row].name);
  } else if ((row = LongestName(c, kZemHolidaysSolarTerms)) >= 0) {
    kind = 2;
    c.pos += ZemLen(kTerms[row].name);
  } else if (c.MatchWord(L"复活节")) {
    kind = 4;
  } else if ((row = LongestName(c, kZemHolidaysLunar)) >= 0) {
    kind = 3;
    c.pos += ZemLen(kLunar[row].name);
  } else {
    return fail();
  }
  bool period = false;
  int64_t days = 0;
  // The first match wins, so 假期期间 has to precede 假期, and 那阵子 has to precede 那阵.
  static const wchar_t* const kPeriods[] = {L"假期期间", L"黄金周", L"假期",   L"长假",  L"假日",
                                            L"那几天",   L"期间",   L"那阵子", L"那阵"};
  for (const wchar_t* w : kPeriods)
    if (c.MatchWord(w)) {
      period = true;
      break;
    }
  // Reads a stated length such as 国庆那七天. Without a valid count the cursor goes back, which also
  // returns the optional 那.
  if (!period) {
    uint64_t mark = c.pos;
    c.MatchWord(L"那");
    int64_t n = 0;
    if (c.ReadNumber(&n) && n >= 1 && n <= 31 && (c.MatchWord(L"天") || c.MatchWord(L"日"))) {
      period = true;
      days = n;
    } else {
      c.pos = mark;
    }
  }
  ZemDateTime today = ZemToday();
  int year = c.contextYear ? c.contextYear : today.year;
  ZemDateTime date;
  bool ok = false;
  // With a direction, each attempt moves one year further. On 2 November, 下一个国庆 skips this year's
  // date and takes next year's. A holiday that falls today satisfies 下一个 but not 上一个.
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
    int y = year + direction * attempt;
    int mo = 0, da = 0;
    if (!ZemHolidayDate(y, kind, row, &mo, &da)) continue;
    if (mo < 1 || mo > 12 || da < 1 || da > ZemDaysInMonth(y, mo)) continue;
    ZemDateTime d{y, mo, da, 0, 0};
    int64_t diff = ZemDateTimeDiff(d, today);
    if (direction > 0 && diff < 0) continue;
    if (direction < 0 && diff >= 0) continue;
    date = d;
    ok = true;
  }
  if (!ok) return fail();
  int64_t span = 1;
  if (period && days > 0) {
    span = days;
  } else if (period) {
    // Both names give the same seven days from New Year's Eve, so 春节 steps back a day: a festival
    // on 17 February yields 16 February up to, but not including, the 23rd.
    if (kind == 3 && kLunar[row].column == 0) {
      span = 7;
    } else if (kind == 3 && kLunar[row].column == 1) {
      span = 7;
      date = ZemDateTimeAddTicks(date, -kZemTicksDay);
    } else if (date.month == 10 && date.day == 1) {
      span = 7;
    } else if (date.month == 5 && date.day == 1) {
      span = 5;
    }
  }
  if (range) {
    range->start = date;
    range->end = ZemDateTimeAddTicks(date, span * kZemTicksDay);
    range->hasStart = range->hasEnd = true;
    range->afterFromStart = false;
  }
  return true;
}

bool ZemParseHolidayPhrase(ZemTimeCursor& c, ZemTimeRange* range) {
  uint64_t start = c.pos;
  // The whole text is tried before 过 is skipped, because 过年 is itself a name in the lunar table.
  if (ZemParseHoliday(c, range)) return true;
  if (c.Peek() == L'过') {
    ++c.pos;
    if (ZemParseHoliday(c, range)) return true;
  }
  c.pos = start;
  return false;
}
