// English time phrases: day before yesterday, tonight, in 3 days, 2 hours
// ago, next weekend, last monday, Q3 2026, March the 15th.
#include <cwchar>

#include "app/plainspeech/text.h"
#include "app/plainspeech/time_dates.h"

namespace {

// The day shifts the date from today and the hours belong to that shifted date, so last night is
// yesterday from 18 to 24 and leaves out the small hours of today.
struct DayPart {
  const wchar_t* phrase;
  int day, startHour, endHour;
};
const DayPart kDayParts[] = {{L"last night", -1, 18, 24},    {L"tonight", 0, 18, 24},
                             {L"this morning", 0, 6, 12},    {L"this afternoon", 0, 12, 18},
                             {L"this evening", 0, 18, 24}};
struct Named {
  const wchar_t* word;
  int value;
};
const Named kNumbers[] = {{L"twelve", 12}, {L"eleven", 11}, {L"ten", 10}, {L"nine", 9}, {L"eight", 8},
                          {L"seven", 7},   {L"six", 6},     {L"five", 5}, {L"four", 4}, {L"three", 3},
                          {L"two", 2},     {L"one", 1},     {L"an", 1},   {L"a", 1}};
const Named kRelWords[] = {{L"this", 0},      {L"last", -1},     {L"previous", -1}, {L"prior", -1},
                           {L"next", 1},      {L"following", 1}, {L"coming", 1}};
const Named kWeekdays[] = {{L"sunday", 0}, {L"monday", 1}, {L"tuesday", 2}, {L"wednesday", 3}, {L"thursday", 4},
                           {L"friday", 5}, {L"saturday", 6}, {L"sun", 0},   {L"mon", 1},       {L"tue", 2},
                           {L"tues", 2},   {L"wed", 3},    {L"thu", 4},     {L"thur", 4},      {L"thurs", 4},
                           {L"fri", 5},    {L"sat", 6}};
const Named kMonths[] = {{L"january", 1}, {L"jan", 1},  {L"february", 2}, {L"feb", 2},       {L"march", 3},
                         {L"mar", 3},     {L"april", 4}, {L"apr", 4},     {L"may", 5},       {L"june", 6},
                         {L"jun", 6},     {L"july", 7},  {L"jul", 7},     {L"august", 8},    {L"aug", 8},
                         {L"september", 9}, {L"sept", 9}, {L"sep", 9},    {L"october", 10},  {L"oct", 10},
                         {L"november", 11}, {L"nov", 11}, {L"december", 12}, {L"dec", 12}};

// Moves the cursor past the longest name that fits, or returns null without advancing it. Length
// matters because sept must beat sep; otherwise the t would stay behind and block the day number.
template <size_t N>
const Named* LongestNamed(ZemTimeCursor& c, const Named (&t)[N]) {
  int i = ZemLongestTableMatch(c, std::span<const Named>(t), &Named::word);
  if (i < 0) return nullptr;
  c.pos += ZemLen(t[i].word);
  return &t[i];
}

ZemDateTime AddEnglishDays(const ZemDateTime& d, int64_t n) { return ZemDateTimeAddTicks(d, n * kZemTicksDay); }


// Quarters ask for 1900 or later, while month dates accept years from 1000. A number outside the
// limits counts as no year, and the cursor goes back before it.
bool ReadYear(ZemTimeCursor& c, int lo, int64_t* y) {
  uint64_t mark = c.pos;
  if (c.ReadNumber(y) && *y >= lo && *y <= 2999) return true;
  c.pos = mark;
  return false;
}

bool ReadOrdinal(ZemTimeCursor& c, int64_t* day) {
  uint64_t mark = c.pos;
  if (!c.ReadNumber(day) || *day < 1 || *day > 31) {
    c.pos = mark;
    return false;
  }
  for (const wchar_t* s : {L"st", L"nd", L"rd", L"th"})
    if (c.MatchWord(s)) break;
  return true;
}

// Day 0 stands for the whole month, and year 0 falls back to contextYear and then to this year.
// The day limit depends on the year found: 29 February passes in 2028 and fails in 2026.
// contextYear is stored only on success, for later phrases to inherit.
bool MonthDay(ZemTimeCursor& c, int month, int64_t day, int64_t year, ZemTimeRange* range) {
  int y = year ? int(year) : (c.contextYear ? c.contextYear : ZemToday().year);
  ZemTimeRange r;
  if (day) {
    if (day > ZemDaysInMonth(y, month)) return false;
    ZemDateTime d{y, month, int32_t(day), 0, 0};
    r = ZemMakeRange(d, AddEnglishDays(d, 1));
  } else {
    ZemDateTime d{y, month, 1, 0, 0};
    r = ZemMakeRange(d, ZemAddMonths(d, 1));
  }
  c.contextYear = y;
  if (range) *range = r;
  return true;
}

bool Quarter(ZemTimeCursor& c, int year, int64_t n, ZemTimeRange* range) {
  // Quarter 3 gives 3 * 3 - 2 = 7, so 1 July up to 1 October. Callers must have checked that n is
  // 1 to 4.
  ZemDateTime d{year, int32_t(3 * n - 2), 1, 0, 0};
  if (range) *range = ZemMakeRange(d, ZemAddMonths(d, 3));
  return true;
}

}  // namespace

// Tries fixed phrases, counted spans, relative units and weekdays, quarters, then month-first and
// day-first dates; the first match wins. An attempt that fails rewinds, and total failure returns
// the cursor to entry, before any fillers. With a null range the phrase is still consumed.
bool ZemParseEnglishTime(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t entry = c.pos;
  c.SkipFillers();
  const ZemDateTime today = ZemToday();
  const ZemDateTime now = ZemLocalNow();
  const ZemDateTime monday = AddEnglishDays(today, -((ZemWeekdayOf(today) + 6) % 7));
  {
    uint64_t mark = c.pos;
    c.MatchWord(L"the ");
    if (c.MatchWord(L"day before yesterday")) {
      if (range) *range = ZemMakeRange(AddEnglishDays(today, -2), AddEnglishDays(today, -1));
      return true;
    }
    if (c.MatchWord(L"day after tomorrow")) {
      if (range) *range = ZemMakeRange(AddEnglishDays(today, 2), AddEnglishDays(today, 3));
      return true;
    }
    c.pos = mark;
  }
  for (const DayPart& p : kDayParts) {
    if (c.MatchWord(p.phrase)) {
      ZemDateTime d = AddEnglishDays(today, p.day);
      if (range) *range = ZemMakeRange(ZemSetClock(d, p.startHour, 0), ZemSetClock(d, p.endHour, 0));
      return true;
    }
  }
  // A direction word may belong to a phrase without a count, as in next week, so the later
  // attempts start again from here.
  const uint64_t step3 = c.pos;
  enum { kPlain, kForward, kBack, kAfter, kBefore } dir = kPlain;
  if (c.MatchWord(L"in ") || c.MatchWord(L"next ") || c.MatchWord(L"following ") || c.MatchWord(L"coming ")) dir = kForward;
  else if (c.MatchWord(L"last ") || c.MatchWord(L"past ")) dir = kBack;
  else if (c.MatchWord(L"after ")) dir = kAfter;
  else if (c.MatchWord(L"before ")) dir = kBefore;
  int64_t count = 0;
  bool haveCount = c.ReadNumber(&count);
  if (!haveCount) {
    for (const Named& n : kNumbers) {
      if (c.PeekWord(n.word)) {
        wchar_t after = c.Peek(ZemLen(n.word));
        // A number word must end at a blank or the end of the text; otherwise the a of april would
        // count as 1.
        if (after == 0 || after == L' ' || after == L'\t') {
          c.pos += ZemLen(n.word);
          count = n.value;
          haveCount = true;
          break;
        }
      }
    }
  }
  // Zero is not a span, and the cap keeps the int conversions below in range: 9999 years is 119988
  // months.
  if (haveCount && count >= 1 && count <= 9999) {
    c.MatchWord(L" ");
    enum { kNone, kDays, kWeeks, kMonthsUnit, kYears, kHours, kMinutes } unit = kNone;
    // Plurals are tried first so that no s is left over to hide ago or later.
    if (c.MatchWord(L"days") || c.MatchWord(L"day")) unit = kDays;
    else if (c.MatchWord(L"weeks") || c.MatchWord(L"week")) unit = kWeeks;
    else if (c.MatchWord(L"months") || c.MatchWord(L"month")) unit = kMonthsUnit;
    else if (c.MatchWord(L"years") || c.MatchWord(L"year")) unit = kYears;
    else if (c.MatchWord(L"hours") || c.MatchWord(L"hour")) unit = kHours;
    else if (c.MatchWord(L"minutes") || c.MatchWord(L"minute")) unit = kMinutes;
    if (unit != kNone) {
      bool clock = unit == kHours || unit == kMinutes;
      // Hours and minutes count from the current time, while longer units count from today's date.
      ZemDateTime ref = clock ? now : today;
      ZemDateTime fwd, back;
      switch (unit) {
        case kDays: fwd = AddEnglishDays(ref, count); back = AddEnglishDays(ref, -count); break;
        case kWeeks: fwd = AddEnglishDays(ref, 7 * count); back = AddEnglishDays(ref, -7 * count); break;
        case kMonthsUnit: fwd = ZemAddMonths(ref, int(count)); back = ZemAddMonths(ref, -int(count)); break;
        case kYears: fwd = ZemAddMonths(ref, int(12 * count)); back = ZemAddMonths(ref, -int(12 * count)); break;
        case kHours:
          fwd = ZemDateTimeAddTicks(ref, count * kZemTicksHour);
          back = ZemDateTimeAddTicks(ref, -count * kZemTicksHour);
          break;
        default:
          fwd = ZemDateTimeAddTicks(ref, count * kZemTicksMinute);
          back = ZemDateTimeAddTicks(ref, -count * kZemTicksMinute);
          break;
      }
      ZemTimeRange r;
      // With today the 10th and a count of 3 days, after starts on the 13th with no end, before
      // ends on the 7th with no start, and in or next covers the 10th up to the 13th.
      if (dir == kAfter) r = ZemMakeRange(fwd, fwd, true, false);
      else if (dir == kBefore) r = ZemMakeRange(back, back, false, true);
      else if (dir == kForward) r = ZemMakeRange(ref, fwd);
      else {
        uint64_t mark = c.pos;
        c.SkipFillers();
        auto slot = [&](const ZemDateTime& at) {
          // The slot's length depends on the unit: 2 weeks ago is the single day 14 days back, and
          // 2 months ago is one month starting at that date. For clock units it is the counted
          // length, so 2 hours ago at 15:00 is 13:00 to 15:00.
          if (unit == kDays || unit == kWeeks) return ZemMakeRange(at, AddEnglishDays(at, 1));
          if (unit == kMonthsUnit || unit == kYears) return ZemMakeRange(at, ZemAddMonths(at, 1));
          return ZemMakeRange(at, ZemDateTimeAddTicks(at, ZemDateTimeDiff(fwd, ref)));
        };
        if (c.MatchWord(L"from now") || c.MatchWord(L"later")) {
          r = slot(fwd);
        } else if (c.MatchWord(L"ago") || c.MatchWord(L"before") || c.MatchWord(L"earlier")) {
          r = slot(back);
        } else {
          c.pos = mark;
          // Without a suffix, 3 days and last 3 days mean the same: a start 3 days back and no
          // end.
          r = ZemMakeRange(back, back, true, false);
        }
      }
      if (range) *range = r;
      return true;
    }
  }
  c.pos = step3;
  {
    int offset = 0;
    if (const Named* rel = LongestNamed(c, kRelWords)) offset = rel->value;
    c.SkipFillers();
    // The offset moves whole weeks, and with no relative word it is 0. On Wednesday 11 March 2026,
    // last monday is therefore 2 March, not the 9th, and next friday is the 20th.
    ZemDateTime ws = AddEnglishDays(monday, 7LL * offset);
    if (c.MatchWord(L"weekends") || c.MatchWord(L"weekend")) {
      if (range) *range = ZemMakeRange(AddEnglishDays(ws, 5), AddEnglishDays(ws, 7));
      return true;
    }
    if (c.MatchWord(L"weeks") || c.MatchWord(L"week")) {
      uint64_t mark = c.pos;
      c.SkipFillers();
      if (const Named* w = LongestNamed(c, kWeekdays)) {
        ZemDateTime d = AddEnglishDays(ws, (w->value + 6) % 7);
        if (range) *range = ZemMakeRange(d, AddEnglishDays(d, 1));
        return true;
      }
      c.pos = mark;
      if (range) *range = ZemMakeRange(ws, AddEnglishDays(ws, 7));
      return true;
    }
    // Months must be tested before the weekday names further down, because that table holds mon,
    // the opening letters of month.
    if (c.MatchWord(L"months") || c.MatchWord(L"month")) {
      ZemDateTime first = ZemAddMonths(ZemDateTime{today.year, today.month, 1, 0, 0}, offset);
      if (range) *range = ZemMakeRange(first, ZemAddMonths(first, 1));
      return true;
    }
    if (c.MatchWord(L"years") || c.MatchWord(L"year")) {
      int y = today.year + offset;
      c.contextYear = y;
      if (range) *range = ZemMakeRange(ZemDateTime{y, 1, 1, 0, 0}, ZemDateTime{y + 1, 1, 1, 0, 0});
      return true;
    }
    if (const Named* w = LongestNamed(c, kWeekdays)) {
      ZemDateTime d = AddEnglishDays(ws, (w->value + 6) % 7);
      if (range) *range = ZemMakeRange(d, AddEnglishDays(d, 1));
      return true;
    }
  }
  c.pos = step3;
  int64_t n = 0, y = 0;
  {
    uint64_t mark = c.pos;
    if (c.MatchWord(L"Q") && c.ReadNumber(&n) && n >= 1 && n <= 4) {
      uint64_t afterQ = c.pos;
      c.SkipFillers();
      if (ReadYear(c, 1900, &y)) {
        c.contextYear = int32_t(y);
      } else {
        c.pos = afterQ;
        // A quarter without a year takes the one an earlier phrase left on the cursor, or else
        // this year.
        y = c.contextYear ? c.contextYear : today.year;
      }
      return Quarter(c, int(y), n, range);
    }
    c.pos = mark;
    if (ReadYear(c, 1900, &y)) {
      c.SkipFillers();
      if (c.MatchWord(L"Q") && c.ReadNumber(&n) && n >= 1 && n <= 4) {
        c.contextYear = int32_t(y);
        return Quarter(c, int(y), n, range);
      }
    }
    c.pos = mark;
  }
  {
    uint64_t mark = c.pos;
    c.MatchWord(L"the ");
    if (const Named* m = LongestNamed(c, kMonths)) {
      c.MatchWord(L".");
      c.SkipFillers();
      c.MatchWord(L"the ");
      c.SkipFillers();
      c.MatchWord(L",");
      c.SkipFillers();
      int64_t num = 0;
      uint64_t beforeNum = c.pos;
      if (c.ReadNumber(&num)) {
        // The number after a month name is a day from 1 to 31 or a year from 1000 to 2999: March
        // 15 is one day, March 2026 the whole month. Numbers that fit neither make the attempt
        // rewind.
        if (num >= 1 && num <= 31) {
          for (const wchar_t* s : {L"st", L"nd", L"rd", L"th"})
            if (c.MatchWord(s)) break;
          uint64_t afterDay = c.pos;
          c.SkipFillers();
          c.MatchWord(L",");
          c.SkipFillers();
          int64_t yy = 0;
          if (!ReadYear(c, 1000, &yy)) c.pos = afterDay;
          if (MonthDay(c, m->value, num, yy, range)) return true;
          // A day the month lacks, such as 31 April, ends the whole parse instead of widening to
          // the month.
          c.pos = entry;
          return false;
        }
        if (num >= 1000 && num <= 2999 && MonthDay(c, m->value, 0, num, range)) return true;
        c.pos = beforeNum;
      }
      // A month name with no usable number after it is not accepted, so a lone may or march is not
      // read as a date.
      c.pos = mark;
    } else {
      c.pos = mark;
    }
  }
  {
    uint64_t mark = c.pos;
    int64_t day = 0;
    // Reads day-first order, as in 15th of March or 3 Oct. A number with no month behind it is
    // given back unread.
    if (ReadOrdinal(c, &day)) {
      c.SkipFillers();
      c.MatchWord(L"of ");
      if (const Named* m = LongestNamed(c, kMonths)) {
        c.MatchWord(L".");
        uint64_t afterMonth = c.pos;
        c.MatchWord(L",");
        c.SkipFillers();
        int64_t yy = 0;
        if (!ReadYear(c, 1000, &yy)) c.pos = afterMonth;
        if (MonthDay(c, m->value, day, yy, range)) return true;
      }
    }
    c.pos = mark;
  }
  c.pos = entry;
  return false;
}
