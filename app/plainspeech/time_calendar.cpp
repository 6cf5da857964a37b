/*
 * Does date arithmetic by turning calendar fields into 100-nanosecond ticks since 1601 and back,
 * and reads words and numbers from a time phrase. Month steps are the exception and work on the
 * fields directly, since months differ in length. Ranges exclude their end, which is why merging
 * joins ranges that only touch. The cursor methods move the position only past what they accept,
 * so callers can try one reading after another.
 */
#include "app/plainspeech/time_calendar.h"

#include <cstdio>
#include <cwchar>

#include "app/plainspeech/numerals.h"
#include "app/plainspeech/text.h"

int64_t ZemDateTimeToTicks(const ZemDateTime& t) {
  int64_t ticks = 0;
  return ZemSystemTimeToTicks(t, &ticks) ? ticks : 0;
}

ZemDateTime ZemDateTimeAddTicks(const ZemDateTime& t, int64_t delta) {
  ZemDateTime out;
  // A result the system cannot express comes back as year 0 instead of an error, so callers get no
  // separate failure signal.
  if (!ZemTicksToSystemTime(ZemDateTimeToTicks(t) + delta, &out)) return ZemDateTime{0, 1, 1, 0, 0};
  return out;
}

int64_t ZemDateTimeDiff(const ZemDateTime& a, const ZemDateTime& b) {
  return ZemDateTimeToTicks(a) - ZemDateTimeToTicks(b);
}

ZemDateTime ZemToday() {
  ZemDateTime now = ZemLocalNow();
  now.hour = now.minute = 0;
  return now;
}

int ZemDaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An impossible month still gives 31, so the table is never indexed outside its twelve entries.
  if (month < 1 || month > 12) return 31;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

int ZemWeekdayOf(const ZemDateTime& t) {
  ZemDateTime d = t;
  d.hour = d.minute = 0;
  int64_t ticks = 0;
  // A date the system refuses is reported as Monday.
  if (!ZemSystemTimeToTicks(d, &ticks)) return 1;
  // 1601-01-01 was a Monday.
  return int((ticks / kZemTicksDay + 1) % 7);
}

// Counts in months since year 0 and clamps the day to the target month: 31 January plus 1 gives 28
// or 29 February. For January 2024 minus 1 the total is 24287, which is year 2023, remainder 11,
// so December. The clock time is kept.
ZemDateTime ZemAddMonths(const ZemDateTime& t, int months) {
  int64_t total = int64_t(t.year) * 12 + (t.month - 1) + months;
  int64_t y = total / 12, m = total % 12;
  // Division truncates toward zero, so a negative total needs its remainder lifted into 0..11 and
  // the year lowered by one.
  if (m < 0) {
    m += 12;
    y -= 1;
  }
  ZemDateTime out = t;
  out.year = int32_t(y);
  out.month = int32_t(m + 1);
  int dim = ZemDaysInMonth(out.year, out.month);
  if (out.day > dim) out.day = dim;
  return out;
}

// Accepts hours outside 0..23 and carries them into the neighbouring day: hour 25, minute 30 is
// 01:30 on the next day, and hour -1 is 23:00 on the day before. The date's own clock time is
// dropped first.
ZemDateTime ZemSetClock(const ZemDateTime& date, int hour, int minute) {
  ZemDateTime d = date;
  d.hour = 0;
  d.minute = 0;
  if (hour >= 0 && hour <= 23) {
    d.hour = hour;
    d.minute = minute;
    return d;
  }
  if (hour < 0)
    return ZemDateTimeAddTicks(d, -kZemTicksDay + int64_t(hour + 24) * kZemTicksHour + minute * kZemTicksMinute);
  return ZemDateTimeAddTicks(d, kZemTicksDay + int64_t(hour - 24) * kZemTicksHour + minute * kZemTicksMinute);
}

ZemDateTime ZemNthWeekdayOfMonth(int year, int month, int n, int weekday) {
  if (weekday == 7) weekday = 0;
  ZemDateTime first{year, month, 1, 0, 0};
  int w1 = ZemWeekdayOf(first);
  // The bracket is the distance from the 1st to the first such weekday. For the second Sunday of
  // May 2024 the 1st is a Wednesday (3), so (0 - 3 + 7) % 7 = 4, and 14 + 4 - 7 = 11 days leads to
  // 12 May. A large n can run into the next month.
  int64_t days = 7 * int64_t(n) + ((weekday - w1 + 7) % 7) - 7;
  return ZemDateTimeAddTicks(first, days * kZemTicksDay);
}

// The single quotes are part of the result, and seconds are written as 00.
std::string ZemFormatSqlTime(const ZemDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:00'", t.year, t.month, t.day, t.hour, t.minute);
  return buf;
}

int ZemSimpleDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  switch (c) {
    case L'〇': case L'零': return 0;
    case L'两': case L'俩': return 2;
    case L'一': return 1;
    case L'二': return 2;
    case L'三': return 3;
    case L'四': return 4;
    case L'五': return 5;
    case L'六': return 6;
    case L'七': return 7;
    case L'八': return 8;
    case L'九': return 9;
    default: return -1;
  }
}

namespace {
bool Earlier(const ZemDateTime& a, const ZemDateTime& b) { return ZemDateTimeDiff(a, b) < 0; }
}  // namespace

// Takes the earlier start and the later end. An end missing from either range is missing from the
// result, so an unbounded side stays unbounded.
ZemTimeRange ZemRangeHull(const ZemTimeRange& a, const ZemTimeRange& b) {
  ZemTimeRange r;
  r.start = Earlier(b.start, a.start) ? b.start : a.start;
  r.hasStart = a.hasStart && b.hasStart;
  r.end = Earlier(a.end, b.end) ? b.end : a.end;
  r.hasEnd = a.hasEnd && b.hasEnd;
  r.afterFromStart = false;
  return r;
}

void ZemMergeRanges(std::vector<ZemTimeRange>& ranges) {
  // Insertion sort: ranges without a start first, then by start.
  auto before = [](const ZemTimeRange& x, const ZemTimeRange& prev) {
    // A missing start means unbounded, so such ranges go to the front, where the merge pass needs
    // them.
    if (!x.hasStart) return prev.hasStart;
    if (!prev.hasStart) return false;
    return !Earlier(prev.start, x.start);  // equal or earlier moves forward
  };
  for (size_t i = 1; i < ranges.size(); ++i) {
    ZemTimeRange x = ranges[i];
    size_t j = i;
    while (j > 0 && before(x, ranges[j - 1])) {
      ranges[j] = ranges[j - 1];
      --j;
    }
    ranges[j] = x;
  }
  std::vector<ZemTimeRange> out;
  for (const ZemTimeRange& r : ranges) {
    if (out.empty()) {
      out.push_back(r);
      continue;
    }
    ZemTimeRange& last = out.back();
    // A new range opens only when there is a real gap. 1 May to 2 May and 2 May to 3 May touch, so
    // they become one; a last range without an end swallows all that follow.
    if (last.hasEnd && r.hasStart && Earlier(last.end, r.start)) out.push_back(r);
    else last = ZemRangeHull(last, r);
  }
  ranges = out;
}

bool ZemTimeCursor::PeekWord(const wchar_t* word) const {
  // Unsigned, so pos must not be beyond end.
  const uint64_t room = end - pos;
  for (uint64_t i = 0; word[i]; ++i)
    if (i >= room || !ZemCharEq(text[pos + i], word[i], true)) return false;
  return true;
}

bool ZemTimeCursor::MatchWord(const wchar_t* word) {
  if (!PeekWord(word)) return false;
  pos += ZemLen(word);
  return true;
}

// Reads ASCII digits or a Chinese numeral. It works on a copy of the position, so a refusal leaves
// the cursor where it was. value may be null when only the presence of a number matters.
bool ZemTimeCursor::ReadNumber(int64_t* value) {
  uint64_t p = pos;
  if (p < end && text[p] >= L'0' && text[p] <= L'9') {
    int64_t v = 0;
    int digits = 0;
    while (p < end && text[p] >= L'0' && text[p] <= L'9') {
      // A ninth digit refuses the whole number instead of splitting it; eight are enough for a
      // date such as 20240315.
      if (++digits > 8) return false;
      v = v * 10 + (text[p] - L'0');
      ++p;
    }
    pos = p;
    if (value) *value = v;
    return true;
  }
  std::wstring run;
  bool hasUnit = false;
  int plain = 0;
  while (p < end) {
    wchar_t c = text[p];
    if (c >= L'0' && c <= L'9') {
      run.push_back(c);
      ++p;
      ++plain;
      break;  // an ASCII digit ends the run
    }
    // 廿 and 卅 count neither as a unit nor as a plain digit, so 廿三 has one plain digit and passes
    // the check below.
    bool tens = c == L'廿' || c == L'卅';
    if (ZemDigitValue(c) < 0 && ZemNumeralUnitValue(c) <= 0 && !tens) break;
    if (std::wcschr(L"十百千万亿拾佰仟萬億", c)) hasUnit = true;
    else if (!tens) ++plain;
    run.push_back(c);
    ++p;
  }
  // Two or more plain digits without a unit are refused: 二三 is not read as 23, while 二十三 is.
  if (run.empty() || (!hasUnit && plain >= 2)) return false;
  int64_t v = 0;
  if (!ZemParseNumeral(run, &v) || v > 2000000000) return false;
  pos = p;
  if (value) *value = v;
  return true;
}

void ZemTimeCursor::SkipFillers() {
  while (pos < end && std::wcschr(L" \t\r\n,\u3000从份在的，", text[pos]) && text[pos] != 0) ++pos;
}

// Drops noise words in a row, together with the fillers before each. Fillers not followed by a
// noise word are given back, so the cursor ends right behind the last word taken.
void ZemTimeCursor::SkipNoiseWords() {
  static const wchar_t* const kNoise[] = {L"里",   L"中",   L"之内", L"以内", L"开始", L"起",   L"以来",
                                          L"春游", L"秋游", L"郊游", L"旅游", L"旅行", L"游玩", L"出去玩"};
  for (;;) {
    uint64_t mark = pos;
    SkipFillers();
    bool matched = false;
    for (const wchar_t* w : kNoise)
      if (MatchWord(w)) {
        matched = true;
        break;
      }
    if (!matched) {
      pos = mark;
      return;
    }
  }
}

bool ZemTimeCursor::ReadCountUnit(int64_t n, int64_t* days, int* months) {
  *days = 0;
  *months = 0;
  // 个 is not accepted here; a caller expecting 三个月 has to consume it first.
  if (MatchWord(L"天") || MatchWord(L"日")) *days = n;
  else if (MatchWord(L"星期") || MatchWord(L"礼拜") || MatchWord(L"周")) *days = 7 * n;
  else if (MatchWord(L"月")) *months = int(n);
  else if (MatchWord(L"年")) *months = int(12 * n);
  else return false;
  return true;
}
