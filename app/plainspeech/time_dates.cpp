/*
 * Turns written dates into ranges that exclude their end: years, halves, quarters, seasons,
 * decades, months and days. One entry point tries the readers in a fixed order and the first that
 * accepts wins, so the order settles ambiguous text. A reader that finds a year can hand the rest
 * of the phrase to others, which narrow the range. The cursor carries the year and month already
 * mentioned, and later parts use them to fill in what they leave out; flags on it record what was
 * implied.
 */
#include "app/plainspeech/time_dates.h"

#include <cwchar>

#include "app/plainspeech/text.h"
#include "app/plainspeech/time_days.h"
#include "app/plainspeech/time_holidays.h"

namespace {

const ZemSeasonWord kSeasons[] = {
    {L"开春", 0}, {L"入春", 0}, {L"初春", 0}, {L"暮春", 0}, {L"春天", 0}, {L"春季", 0}, {L"春", 0},
    {L"入夏", 1}, {L"初夏", 1}, {L"盛夏", 1}, {L"夏天", 1}, {L"夏季", 1}, {L"夏", 1},   {L"入秋", 2},
    {L"初秋", 2}, {L"深秋", 2}, {L"秋天", 2}, {L"秋季", 2}, {L"秋", 2},   {L"入冬", 3}, {L"寒冬", 3},
    {L"隆冬", 3}, {L"初冬", 3}, {L"冬天", 3}, {L"冬季", 3}, {L"冬", 3}};
const wchar_t* const kUnitWords[] = {L"天", L"周", L"星期", L"礼拜", L"个月", L"月",
                                     L"年", L"点", L"时",   L"分",   L"秒",   L"元"};

struct Offset {
  const wchar_t* word;
  int offset;
};
// Looked up by longest match, so 上上上年 is not cut short at a shorter entry and the row order is
// free.
const Offset kYearWords[] = {{L"大前年", -3}, {L"上上上年", -3}, {L"上上年", -2}, {L"前年", -2}, {L"前一年", -1},
                             {L"后一年", 1},  {L"下下年", 2},    {L"后年", 2},    {L"大后年", 3}, {L"下下下年", 3}};
const Offset kQuarterSelectors[] = {{L"当前", 0},  {L"这个", 0},  {L"这一", 0},  {L"这", 0},   {L"本", 0},
                                    {L"今", 0},    {L"上上上", -3}, {L"前前前", -3}, {L"上上", -2}, {L"前前", -2},
                                    {L"上一", -1}, {L"上", -1},   {L"前", -1},   {L"去", -1},  {L"下下下", 3},
                                    {L"后后后", 3}, {L"下下", 2},  {L"后后", 2},  {L"下一", 1}, {L"下", 1},
                                    {L"后", 1},    {L"来", 1}};

ZemDateTime First(int y, int m) { return ZemDateTime{y, m, 1, 0, 0}; }

// Both ends come from month arithmetic, so the span may cross a year end: Months(2024, 12, 3) runs
// from 1 December 2024 to 1 March 2025.
ZemTimeRange Months(int y, int firstMonth, int count) {
  ZemTimeRange r;
  r.start = ZemAddMonths(First(y, 1), firstMonth - 1);
  r.end = ZemAddMonths(r.start, count);
  r.hasStart = r.hasEnd = true;
  return r;
}

// A year named earlier in the phrase wins over today's; 0 means none was named.
int CurrentYear(const ZemTimeCursor& c) { return c.contextYear ? c.contextYear : ZemToday().year; }

// Moves the cursor past the word it finds, unlike the table lookup it is built on.
template <size_t N>
const Offset* Longest(ZemTimeCursor& c, const Offset (&table)[N]) {
  int i = ZemLongestTableMatch(c, std::span<const Offset>(table), &Offset::word);
  if (i < 0) return nullptr;
  c.pos += ZemLen(table[i].word);
  return &table[i];
}

bool IsWholeYear(const ZemTimeRange& r) {
  return r.hasStart && r.hasEnd && r.start == First(r.start.year, 1) && r.end == First(r.start.year + 1, 1);
}

// The year limits come first, so text that merely looks like a date but gives a year such as 45 is
// turned down.
bool ValidDate(int y, int m, int d) { return y >= 1900 && y <= 2999 && m >= 1 && m <= 12 && d >= 1 && d <= ZemDaysInMonth(y, m); }

}  // namespace

const std::span<const ZemSeasonWord> kZemSeasonWords(kSeasons);
const std::span<const wchar_t* const> kZemDateUnitWords(kUnitWords);

// Narrows a whole calendar year to a part of it. A range of another shape is refused at once,
// which keeps a month or a day from being overwritten. On failure the position is restored and the
// range is unchanged.
bool ZemRefineYear(ZemTimeCursor& c, ZemTimeRange* range) {
  if (!IsWholeYear(*range)) return false;
  const uint64_t start = c.pos;
  const int y = range->start.year;
  auto set = [&](int firstMonth, int count) {
    *range = Months(y, firstMonth, count);
    return true;
  };
  if (c.MatchWord(L"一整年") || c.MatchWord(L"全年") || c.MatchWord(L"整年")) return true;
  if (c.MatchWord(L"上半年")) return set(1, 6);
  if (c.MatchWord(L"下半年")) return set(7, 6);
  // A lone 初 counts only when something was read before it; at the very start of the text it is no
  // part of a year.
  if (c.MatchWord(L"年初") || c.MatchWord(L"开年") || (c.pos > 0 && c.MatchWord(L"初"))) return set(1, 3);
  if (c.MatchWord(L"年中")) return set(6, 3);
  // A lone 中 must also be the last character, since it begins many other words.
  if (c.pos > 0 && c.PeekWord(L"中") && c.pos + 1 == c.end) {
    c.pos += 1;
    return set(6, 3);
  }
  if (c.MatchWord(L"年末") || c.MatchWord(L"年底") || (c.pos > 0 && (c.MatchWord(L"底") || c.MatchWord(L"末"))))
    return set(10, 3);
  {
    c.MatchWord(L"第");
    int n = 0;
    wchar_t ch = c.Peek();
    // The Chinese and ASCII digits sit in one string four apart, so the index modulo 4 serves
    // both: 三 is at 2 and '3' at 6, and each gives 3. The zero check keeps the terminator from
    // matching.
    if (ch && std::wcschr(L"一二三四1234", ch)) n = 1 + int(std::wcschr(L"一二三四1234", ch) - L"一二三四1234") % 4;
    if (n) {
      ++c.pos;
      // Quarter n starts in month 3n - 2, so the third runs from July to the end of September.
      if (c.MatchWord(L"季度") || c.MatchWord(L"季")) return set(3 * n - 2, 3);
    }
    // Without 季度 or 季 the digit, and a 第 before it, belong to something else and go back.
    c.pos = start;
  }
  if (c.MatchWord(L"Q")) {
    int64_t n = 0;
    if (c.ReadNumber(&n) && n >= 1 && n <= 4) {
      if (!c.MatchWord(L"季度")) c.MatchWord(L"季");
      return set(int(3 * n - 2), 3);
    }
  }
  c.pos = start;
  return false;
}

bool ZemParseSeason(ZemTimeCursor& c, ZemTimeRange* range) {
  int i = ZemLongestTableMatch(c, kZemSeasonWords, &ZemSeasonWord::word);
  if (i < 0) return false;
  const ZemSeasonWord* best = &kSeasons[i];
  size_t bestLen = ZemLen(best->word);
  // A one-character season followed by one of these is another word, such as 春分, 春节, 冬至 or 秋游, and
  // is left for other readers.
  if (bestLen == 1 && c.Peek(1) && std::wcschr(L"分至节游", c.Peek(1))) return false;
  c.pos += bestLen;
  c.SkipFillers();
  if (!c.MatchWord(L"季节") && !c.MatchWord(L"季")) c.MatchWord(L"天");
  // Seasons start in March, June, September and December. Winter is 3 + 3 * 3 = 12, so it reaches
  // to the end of February of the next year.
  ZemTimeRange r = Months(CurrentYear(c), 3 + 3 * best->season, 3);
  // 入 and 开 name the beginning of a season, so an after-condition counts from the start of the
  // range and not from its end.
  r.afterFromStart = best->word[0] == L'入' || best->word[0] == L'开';
  if (range) *range = r;
  return true;
}

bool ZemParseRelativeQuarter(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  const Offset* sel = Longest(c, kQuarterSelectors);
  if (!sel) return false;
  c.MatchWord(L"个");
  // Selectors such as 上 or 这 are common words; only a following 季度 or 季 makes them a quarter.
  if (!c.MatchWord(L"季度") && !c.MatchWord(L"季")) {
    c.pos = start;
    return false;
  }
  int y = CurrentYear(c);
  // Counted from the current quarter, zero-based, and it may leave 0..3. In February 上季度 gives 0 -
  // 1 = -1, and -3 months from 1 January is 1 October of the year before.
  int q = (ZemToday().month - 1) / 3 + sel->offset;
  ZemTimeRange r = Months(y, 1, 3);
  r.start = ZemAddMonths(First(y, 1), 3 * q);
  r.end = ZemAddMonths(r.start, 3);
  c.yearImplied = 0;
  if (range) *range = r;
  return true;
}

// Reads a year given relative to today and then a narrower part inside it, such as a holiday,
// season, quarter or date. When nothing narrower follows, the whole year is the result.
bool ZemParseRelativeYear(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  int offset = 0;
  // The table goes first, because the single-character branch would stop at the first character of
  // words such as 上上年.
  if (const Offset* w = Longest(c, kYearWords)) {
    offset = w->offset;
  } else if (c.MatchWord(L"当前年")) {
    offset = 0;
  } else {
    wchar_t ch = c.Peek();
    if (ch && std::wcschr(L"今本这", ch)) offset = 0;
    else if (ch && std::wcschr(L"去上往", ch)) offset = -1;
    else if (ch && std::wcschr(L"明下来", ch)) offset = 1;
    else return false;
    ++c.pos;
    c.MatchWord(L"一");
    if (!c.MatchWord(L"年")) {
      c.pos = start;
      return false;
    }
  }
  int y = ZemToday().year + offset;
  // Has to be set before the readers below run, since they take their year from it: 明年春天 is next
  // year's spring.
  c.contextYear = y;
  ZemTimeRange r = Months(y, 1, 12);
  uint64_t afterYear = c.pos;
  c.SkipFillers();
  ZemTimeRange inner = r;
  if (ZemParseHolidayPhrase(c, &inner) || ZemParseSeason(c, &inner) || ZemRefineYear(c, &inner) ||
      ZemParseRelativeQuarter(c, &inner) || ZemParseCalendarDate(c, &inner)) {
    r = inner;
  } else {
    // Also gives back the fillers, so the text after the year is untouched.
    c.pos = afterYear;
  }
  c.yearImplied = 0;
  if (range) *range = r;
  return true;
}

// Reads two or three numbers joined by '-', '.' or '/'. A four-digit number at either end is the
// year; two numbers make a month, three a day. Without such a year it fails and the position is
// restored.
bool ZemParseNumericDate(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  int64_t n[3] = {0, 0, 0};
  int count = 0;
  while (count < 3) {
    if (!c.ReadNumber(&n[count])) break;
    ++count;
    wchar_t s = c.Peek();
    if (count < 3 && (s == L'-' || s == L'.' || s == L'/')) {
      uint64_t mark = c.pos;
      ++c.pos;
      // A separator counts only when a number follows. A Chinese numeral is tested by a trial read
      // and then rewound to just behind the separator; otherwise the separator goes back and
      // reading ends.
      if (c.Peek() < L'0' || c.Peek() > L'9') {
        if (!c.ReadNumber(nullptr)) {
          c.pos = mark;
          break;
        }
        c.pos = mark + 1;
      }
    } else {
      break;
    }
  }
  auto fail = [&] {
    c.pos = start;
    return false;
  };
  int64_t y = 0, m = 0, d = 0;
  if (count == 3) {
    if (n[2] >= 1000 && n[2] <= 9999) {
      y = n[2];
      // With the year last, month first is assumed unless the first number cannot be a month:
      // 03/04/2023 is 4 March, 25/12/2023 is 25 December.
      if (n[0] >= 13 && n[1] >= 1 && n[1] <= 12) {
        m = n[1];
        d = n[0];
      } else {
        m = n[0];
        d = n[1];
      }
    } else if (n[0] >= 1000 && n[0] <= 9999) {
      y = n[0];
      m = n[1];
      d = n[2];
    } else {
      return fail();
    }
  } else if (count == 2) {
    if (n[1] >= 1000 && n[1] <= 9999) {
      y = n[1];
      m = n[0];
    } else if (n[0] >= 1000 && n[0] <= 9999) {
      y = n[0];
      m = n[1];
    } else {
      return fail();
    }
  } else {
    return fail();
  }
  if (y < 1900 || y > 2999 || m < 1 || m > 12) return fail();
  ZemTimeRange r;
  // d stays 0 when only year and month were given; a written zero day takes the same path and
  // yields the month.
  if (d) {
    if (d > ZemDaysInMonth(int(y), int(m))) return fail();
    r.start = ZemDateTime{int32_t(y), int32_t(m), int32_t(d), 0, 0};
    r.end = ZemDateTimeAddTicks(r.start, kZemTicksDay);
  } else {
    r.start = First(int(y), int(m));
    r.end = ZemAddMonths(r.start, 1);
  }
  r.hasStart = r.hasEnd = true;
  c.contextYear = int32_t(y);
  if (range) *range = r;
  return true;
}

// Collects up to three components, each a number whose unit tells its role, and then fills the
// gaps from context. A day ends the reading. A year or month alone may be narrowed by the readers
// that follow.
bool ZemParseCalendarDate(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  c.yearImplied = 0;
  {
    uint64_t mark = c.pos;
    // 九十月 means September and October together. It must be caught before ReadNumber, which would
    // take 九十 as 90.
    if (c.MatchWord(L"九十") && (c.MatchWord(L"个月") || c.MatchWord(L"月"))) {
      int y = CurrentYear(c);
      if (range) *range = Months(y, 9, 2);
      c.contextMonth = 9;
      c.yearImplied = 1;
      c.SkipFillers();
      return true;
    }
    c.pos = mark;
  }
  int64_t year = 0, month = 0, day = 0, decade = 0;
  bool hasYear = false, hasMonth = false, hasDay = false;
  auto fail = [&] {
    c.pos = start;
    return false;
  };
  for (int comp = 0; comp < 3; ++comp) {
    uint64_t compStart = c.pos;
    int64_t n = 0;
    if (!c.ReadNumber(&n)) break;
    if (c.PeekWord(L"年代") && !hasYear && c.Peek(2) != L'表') {
      c.pos += 2;
      // Two-digit decades up to 29 belong to the 2000s and the rest to the 1900s: 80年代 is 1980,
      // 20年代 is 2020. The last digit is dropped, so 1985 gives 1980 too.
      decade = n >= 1000 ? n / 10 * 10 : n / 10 * 10 + (n <= 29 ? 2000 : 1900);
      if (decade < 1900 || decade > 2990) return fail();
      break;
    }
    if (c.MatchWord(L"年")) {
      if (hasYear) return fail();
      year = n;
      hasYear = true;
    } else if (c.MatchWord(L"月")) {
      if (hasMonth) return fail();
      month = n;
      hasMonth = true;
      if (!hasYear) {
        uint64_t mark = c.pos;
        int64_t y = 0;
        // A year may also follow the month, but only as the last thing in the text; in 3月15日 the
        // 15 fails the limits and goes back to be read as the day.
        if (c.ReadNumber(&y) && y >= 1900 && y <= 2999 && c.AtEnd()) {
          year = y;
          hasYear = true;
        } else {
          c.pos = mark;
        }
      }
    } else if (c.MatchWord(L"日") || c.MatchWord(L"号")) {
      if (hasDay) {
        c.pos = compStart;
        break;
      }
      day = n;
      hasDay = true;
      break;
    } else {
      // A bare number.
      if (hasMonth && !hasDay) {
        day = n;
        hasDay = true;
        break;
      }
      // Eight digits in one run are a packed date: 20240315 gives 2024, 3 and 15. The limits are
      // checked later by ValidDate.
      if (!hasYear && !hasMonth && !hasDay && n >= 10000000 && n <= 99999999) {
        year = n / 10000;
        month = n / 100 % 100;
        day = n % 100;
        hasYear = hasMonth = hasDay = true;
        break;
      }
      wchar_t s = c.Peek();
      if (!hasYear && !hasMonth && !hasDay && n >= 1 && n <= 12 && (s == L'-' || s == L'.' || s == L'/') &&
          c.Peek(1) >= L'0' && c.Peek(1) <= L'9') {
        uint64_t p = c.pos + 1;
        while (p < c.end && c.text[p] >= L'0' && c.text[p] <= L'9') ++p;
        ZemTimeCursor probe = c;
        probe.pos = p;
        bool unit = false;
        // Looks behind the digits after the separator. A unit there makes it an amount, as in
        // 3.5元, while 3.15 alone is 15 March.
        for (const wchar_t* w : kUnitWords)
          if (probe.PeekWord(w)) unit = true;
        if (!unit) {
          month = n;
          hasMonth = true;
          ++c.pos;  // the separator; the day is read next
          continue;
        }
        return fail();
      }
      // The order decides what a bare number is: at the start only 1000 and up counts as a year,
      // and after a year the next number is the month.
      if (!hasYear && !hasMonth && !hasDay && n >= 1000) {
        year = n;
        hasYear = true;
      } else if (hasYear && !hasMonth) {
        month = n;
        hasMonth = true;
      } else {
        return fail();
      }
    }
    c.SkipFillers();
    // Takes the separators between components, so the next round begins at a number.
    for (const wchar_t* s : {L"-", L"/", L"."})
      if (c.MatchWord(s)) c.SkipFillers();
  }
  if (decade) {
    if (range) *range = Months(int(decade), 1, 120);
    c.yearImplied = 0;
    return true;
  }
  if (!hasYear && !hasMonth && !hasDay) return fail();
  int y = hasYear ? int(year) : CurrentYear(c);
  // A day without a month belongs to the month mentioned last, or to the current one.
  int m = hasMonth ? int(month) : (hasDay ? (c.contextMonth ? c.contextMonth : ZemToday().month) : 1);
  int d = hasMonth ? (hasDay ? int(day) : 1) : (hasDay ? int(day) : 1);
  if (!ValidDate(y, m, d)) return fail();
  if (hasYear) c.contextYear = y;
  if (hasMonth) c.contextMonth = m;
  // Tells the caller that the day stood alone and that its month and year were both filled in.
  c.bareDay = hasDay && !hasMonth && !hasYear;
  ZemTimeRange r;
  if (hasDay) {
    r.start = ZemDateTime{y, m, d, 0, 0};
    r.end = ZemDateTimeAddTicks(r.start, kZemTicksDay);
    r.hasStart = r.hasEnd = true;
    c.yearImplied = !hasYear;
    if (range) *range = r;
    return true;
  }
  r = hasMonth ? Months(y, m, 1) : Months(y, 1, 12);
  ZemTimeRange inner = r;
  uint64_t mark = c.pos;
  // Tried from most to least specific; the month refinement only makes sense when a month was
  // read. If none fits, the skipped separators stay consumed and the whole month or year stands.
  if ((hasMonth && ZemRefineMonth(c, &inner)) || ZemRefineYear(c, &inner) || ZemParseSeason(c, &inner) ||
      ZemParseRelativeQuarter(c, &inner) || ZemParseWeekOfYear(c, &inner) || ZemParseHolidayPhrase(c, &inner)) {
    r = inner;
  } else {
    c.pos = mark;
  }
  c.yearImplied = !hasYear;
  if (range) *range = r;
  return true;
}

// The general entry point: tries each reader at the same position and returns the first success.
// The flags are cleared first so that none is left over from an earlier term.
bool ZemParseDateTerm(ZemTimeCursor& c, ZemTimeRange* range) {
  c.yearImplied = c.dayWord = c.bareDay = 0;
  using Reader = bool (*)(ZemTimeCursor&, ZemTimeRange*);
  for (Reader r : {Reader(ZemParseDayWord), Reader(ZemParseWeekPhrase), Reader(ZemParseWeekOfYear),
                   Reader(ZemParseHolidayPhrase), Reader(ZemParseSeason), Reader(ZemParseMonthPhrase),
                   Reader(ZemParseRelativeYear), Reader(ZemParseRelativeQuarter)})
    if (r(c, range)) return true;
  {
    const uint64_t start = c.pos;
    // Handles a part of a year named without one, such as 上半年, by starting from the context year
    // or the current one.
    ZemTimeRange year = Months(CurrentYear(c), 1, 12);
    if (ZemRefineYear(c, &year)) {
      uint64_t after = c.pos;
      c.SkipFillers();
      int64_t y = 0;
      ZemTimeCursor probe = c;
      // The year may trail the part, as in 上半年2024, but only when it closes the text. A copy of
      // the cursor tries this, so a miss costs nothing.
      if (probe.ReadNumber(&y) && y >= 1900 && y <= 2999 && probe.AtEnd()) {
        ZemTimeRange other = Months(int(y), 1, 12);
        ZemTimeCursor again = c;
        // The part is read a second time against the trailing year, since the first reading was
        // worked out for the default year. The real cursor then moves past both.
        again.pos = start;
        ZemRefineYear(again, &other);
        year = other;
        c.pos = probe.pos;
      } else {
        c.pos = after;
      }
      c.yearImplied = 0;
      if (range) *range = year;
      return true;
    }
    c.pos = start;
  }
  // These come last because they accept bare numbers, which the more specific readers should see
  // first.
  for (auto r : {ZemParseEnglishTime, ZemParseNumericDate, ZemParseCalendarDate})
    if (r(c, range)) return true;
  return false;
}
