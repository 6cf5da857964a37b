/*
 * Matches word tables against the cursor and turns the result into an offset from today, from this
 * week's Monday or from the first of a month; Days then builds the range. The public readers move
 * the cursor past what they accept and put it back when the phrase fails. A month phrase first
 * settles which month is meant, then lets ZemRefineMonth narrow it to a part. The cursor also
 * carries context between calls: a week offset that later phrases inherit, the month found, and a
 * contextYear in which numbered weeks are counted.
 */
#include "app/plainspeech/time_days.h"

#include <cwchar>

#include "app/plainspeech/text.h"

namespace {

const ZemDayOffsetWord kDayWords[] = {
    {L"大前天", -3}, {L"大前儿", -3}, {L"大前日", -3}, {L"前天", -2}, {L"前儿个", -2}, {L"前儿", -2}, {L"前日", -2},
    {L"头前儿", -2}, {L"昨天", -1}, {L"昨日", -1}, {L"昨个儿", -1}, {L"前一日", -1}, {L"前一天", -1}, {L"昨儿个", -1},
    {L"昨儿", -1}, {L"昨个", -1}, {L"头一天", -1}, {L"头天", -1}, {L"上一天", -1}, {L"yesterday", -1}, {L"今天", 0},
    {L"今日", 0}, {L"当天", 0}, {L"当日", 0}, {L"本日", 0}, {L"今儿个", 0}, {L"今儿", 0}, {L"今个儿", 0},
    {L"今个", 0}, {L"此刻", 0}, {L"目前", 0}, {L"现在", 0}, {L"today", 0}, {L"后一日", 1}, {L"后日", 1},
    {L"后一天", 1}, {L"下一天", 1}, {L"第二天", 1}, {L"明天", 1}, {L"明日", 1}, {L"翌日", 1}, {L"次日", 1},
    {L"隔天", 1}, {L"转天", 1}, {L"来日", 1}, {L"明儿个", 1}, {L"明儿", 1}, {L"明个", 1}, {L"tomorrow", 1},
    {L"后儿个", 2}, {L"后儿", 2}, {L"后天", 2}, {L"大后天", 3}, {L"大后儿", 3}, {L"大后日", 3}};

struct Selector {
  const wchar_t* word;
  int offset;
  bool monthsOnly;
};
const Selector kSelectors[] = {
    {L"当前", 0, false}, {L"这个", 0, false}, {L"这一", 0, false}, {L"这", 0, false}, {L"本", 0, false},
    {L"当", 0, true},    {L"上上上", -3, false}, {L"上上", -2, false}, {L"上一", -1, false}, {L"上", -1, false},
    {L"前一", -1, false}, {L"前", -1, false}, {L"去", -1, true}, {L"往", -1, true}, {L"下下下", 3, false},
    {L"下下", 2, false}, {L"下一", 1, false}, {L"下", 1, false}, {L"后", 1, false}, {L"来", 1, true}};

// The longest selector at the cursor; false when none.
bool ReadSelector(ZemTimeCursor& c, bool months, int* offset) {
  const Selector* best = nullptr;
  size_t bestLen = 0;
  for (const Selector& s : kSelectors) {
    if (s.monthsOnly && !months) continue;
    size_t n = ZemLen(s.word);
    // The strictly longer word wins, so 上上 beats 上 wherever each stands in the table, and 上上周
    // gives -2 with the cursor at 周.
    if (n > bestLen && c.PeekWord(s.word)) {
      best = &s;
      bestLen = n;
    }
  }
  if (!best) return false;
  c.pos += bestLen;
  *offset = best->offset;
  return true;
}

// 大 before a selector pushes it one step further; with none or zero it fails.
bool ReadBigSelector(ZemTimeCursor& c, bool months, int* offset, bool* had) {
  // 大 is consumed before the checks, so a failure leaves the cursor moved and the caller must
  // restore its copy. 大上 goes from -1 to -2 and 大下 from 1 to 2; zero has no direction to push in.
  bool big = c.MatchWord(L"大");
  int off = 0;
  bool sel = ReadSelector(c, months, &off);
  if (big && (!sel || off == 0)) return false;
  if (big) off += off > 0 ? 1 : -1;
  *offset = off;
  *had = sel;
  return true;
}

// The end is exclusive: one day from the 5th ends at the 6th. Zero days gives an empty range with
// both flags set, a base for callers that then set their own end.
ZemTimeRange Days(const ZemDateTime& from, int64_t days) {
  ZemTimeRange r;
  r.start = from;
  r.end = ZemDateTimeAddTicks(from, days * kZemTicksDay);
  r.hasStart = r.hasEnd = true;
  return r;
}

ZemDateTime AddDays(const ZemDateTime& d, int64_t days) { return ZemDateTimeAddTicks(d, days * kZemTicksDay); }

// ZemWeekdayOf counts from Sunday 0, so adding 6 modulo 7 gives the days since Monday: Wednesday
// 2, Sunday 6. Sunday thus closes the week begun six days earlier.
ZemDateTime ThisMonday() {
  ZemDateTime today = ZemToday();
  return AddDays(today, -((ZemWeekdayOf(today) + 6) % 7));
}

bool MatchWeekWord(ZemTimeCursor& c) { return c.MatchWord(L"星期") || c.MatchWord(L"礼拜") || c.MatchWord(L"周"); }

// Monday 0 .. Sunday 6, or -1.
int ListWeekday(ZemTimeCursor& c) {
  // The ch tests below keep a zero character away from wcschr, which would find it at the string's
  // terminator and report a weekday.
  wchar_t ch = c.Peek();
  int v = -1;
  if (ch >= L'1' && ch <= L'7') v = ch - L'1';
  else if (ch == L'0') v = 6;
  else if (ch && std::wcschr(L"一二三四五六", ch)) v = int(std::wcschr(L"一二三四五六", ch) - L"一二三四五六");
  else if (ch && std::wcschr(L"日天〇零", ch)) v = 6;
  if (v >= 0) ++c.pos;
  return v;
}

}  // namespace

const std::span<const ZemDayOffsetWord> kZemDayOffsetWords(kDayWords);

// Counts from Sunday, unlike ListWeekday: 日, 天 and 0 give 0, 一 gives 1, 六 gives 6. A typed 7 comes
// back as 7, so Sunday has two values here.
int ZemReadWeekdayChar(ZemTimeCursor& c) {
  wchar_t ch = c.Peek();
  int v = -1;
  if (ch == L'日' || ch == L'天' || ch == L'0') v = 0;
  else if (ch >= L'1' && ch <= L'7') v = ch - L'0';
  else if (ch && std::wcschr(L"一二三四五六", ch)) v = 1 + int(std::wcschr(L"一二三四五六", ch) - L"一二三四五六");
  if (v >= 0) ++c.pos;
  return v;
}

bool ZemParseDayWord(ZemTimeCursor& c, ZemTimeRange* range) {
  int i = ZemLongestTableMatch(c, kZemDayOffsetWords, &ZemDayOffsetWord::word);
  if (i < 0) return false;
  const ZemDayOffsetWord* best = &kDayWords[i];
  c.pos += ZemLen(best->word);
  c.dayWord = 1;
  if (range) *range = Days(AddDays(ZemToday(), best->offset), 1);
  return true;
}

bool ZemParseWeekPhrase(ZemTimeCursor& c, ZemTimeRange* range) {
  // Copies the whole cursor and not just its position, since a failure must also undo weekOffset
  // and weekOffsetSet.
  const ZemTimeCursor saved = c;
  auto fail = [&] {
    c = saved;
    return false;
  };
  ZemDateTime monday = ThisMonday();
  if (c.MatchWord(L"工作周") || c.MatchWord(L"工作日")) {
    if (range) *range = Days(monday, 5);
    return true;
  }
  if (c.MatchWord(L"整周") || c.MatchWord(L"全周")) {
    if (range) *range = Days(monday, 7);
    return true;
  }
  int offset = 0;
  bool had = false;
  if (!ReadBigSelector(c, false, &offset, &had)) return fail();
  // A week named outright is stored on the cursor, and a later phrase without a selector inherits
  // it: once 上周一 has stored -1, a 周三 read with the same cursor also falls in last week.
  if (had) {
    c.weekOffset = offset;
    c.weekOffsetSet = 1;
  } else {
    offset = c.weekOffsetSet ? c.weekOffset : 0;
  }
  c.MatchWord(L"个");
  c.MatchWord(L"一");
  ZemDateTime ws = AddDays(monday, 7LL * offset);
  ZemTimeRange r;
  if (c.MatchWord(L"工作周")) {
    r = Days(ws, 5);
  } else if (!MatchWeekWord(c)) {
    return fail();
  } else if (c.MatchWord(L"工作日")) {
    r = Days(ws, 5);
  } else if (c.MatchWord(L"末") || c.MatchWord(L"周末") || c.MatchWord(L"双休日")) {
    r = Days(AddDays(ws, 5), 2);
  } else if (c.MatchWord(L"最后1天") || c.MatchWord(L"最后一天") || c.MatchWord(L"最末一天")) {
    r = Days(AddDays(ws, 6), 1);
  } else if (c.MatchWord(L"第一天") || c.MatchWord(L"第1天")) {
    r = Days(ws, 1);
  } else {
    // Listed weekdays become one unbroken span from earliest to latest: 周一、周三 gives first 0 and
    // last 2, so three days from Monday. If last is still -1, no weekday followed and the whole
    // week is meant.
    int first = 7, last = -1;
    for (int items = 0; items < 7; ++items) {
      uint64_t mark = c.pos;
      if (items > 0) {
        c.MatchWord(L"星期");
        c.MatchWord(L"礼拜");
        c.MatchWord(L"周");
      }
      int w = ListWeekday(c);
      if (w < 0) {
        c.pos = mark;
        break;
      }
      if (w < first) first = w;
      if (w > last) last = w;
      c.MatchWord(L"、");
      for (const wchar_t* j : {L"和", L"与", L"及", L"或"}) c.MatchWord(j);
    }
    r = last >= 0 ? Days(AddDays(ws, first), last - first + 1) : Days(ws, 7);
  }
  if (range) *range = r;
  return true;
}

bool ZemParseWeekOfYear(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  c.MatchWord(L"第");
  int64_t n = 0;
  if (!c.ReadNumber(&n) || n < 1 || n > 53) {
    c.pos = start;
    return false;
  }
  c.MatchWord(L"个");
  if (!MatchWeekWord(c)) {
    c.pos = start;
    return false;
  }
  int year = c.contextYear ? c.contextYear : ZemToday().year;
  ZemDateTime jan1{year, 1, 1, 0, 0};
  // Week 1 is the Monday week that holds 1 January, so it may begin in the previous year. In 2026
  // that day is a Thursday (4), (4 + 6) % 7 is 3, and week 1 starts on 29 December 2025; week 3
  // starts on 12 January.
  ZemDateTime firstMonday = AddDays(jan1, -((ZemWeekdayOf(jan1) + 6) % 7));
  if (range) *range = Days(AddDays(firstMonday, 7 * (n - 1)), 7);
  return true;
}

// The range is both input and output: its start names the month, so it must not be null, and it is
// written only when a part matches.
bool ZemRefineMonth(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  const ZemDateTime first = range->start;
  const int dim = ZemDaysInMonth(first.year, first.month);
  const ZemDateTime lastDay{first.year, first.month, dim, 0, 0};
  const ZemDateTime nextFirst = ZemAddMonths(ZemDateTime{first.year, first.month, 1, 0, 0}, 1);
  c.MatchWord(L"的");
  auto one = [&](const ZemDateTime& d) {
    *range = Days(d, 1);
    return true;
  };
  auto span = [&](int from, int to) {
    ZemDateTime s{first.year, first.month, from, 0, 0};
    ZemTimeRange r = Days(s, to - from + 1);
    if (ZemDateTimeDiff(r.end, nextFirst) > 0) r.end = nextFirst;
    *range = r;
    return true;
  };
  if (c.MatchWord(L"最后1天") || c.MatchWord(L"最末1天") || c.MatchWord(L"最后一天") || c.MatchWord(L"末日"))
    return one(lastDay);
  if (c.MatchWord(L"第一天")) return one(ZemDateTime{first.year, first.month, 1, 0, 0});
  if (c.MatchWord(L"最后一个工作日") || c.MatchWord(L"最后的工作日")) {
    ZemDateTime d = lastDay;
    while (ZemWeekdayOf(d) == 0 || ZemWeekdayOf(d) == 6) d = AddDays(d, -1);
    return one(d);
  }
  if (c.MatchWord(L"第一个工作日")) {
    ZemDateTime d{first.year, first.month, 1, 0, 0};
    while (ZemWeekdayOf(d) == 0 || ZemWeekdayOf(d) == 6) d = AddDays(d, 1);
    return one(d);
  }
  {
    uint64_t mark = c.pos;
    // Longer forms come first: if 最后 matched ahead of 最后一个, the leftover 一个 would hide the week
    // word.
    if ((c.MatchWord(L"最后一个") || c.MatchWord(L"最后的") || c.MatchWord(L"最后")) && MatchWeekWord(c)) {
      int w = ZemReadWeekdayChar(c);
      if (w >= 0) {
        // Folds a typed 7 onto Sunday's 0. The step back then follows from the last day: if that
        // is a Monday (1) and Friday (5) is wanted, (1 - 5 + 7) % 7 is 3 days.
        w %= 7;
        return one(AddDays(lastDay, -((ZemWeekdayOf(lastDay) - w + 7) % 7)));
      }
    }
    c.pos = mark;
  }
  {
    uint64_t mark = c.pos;
    int64_t n = 0;
    if (c.MatchWord(L"第") && c.ReadNumber(&n) && n >= 1 && n <= 5) {
      c.MatchWord(L"个");
      if (MatchWeekWord(c)) {
        int w = ZemReadWeekdayChar(c);
        if (w >= 0) {
          ZemDateTime d = ZemNthWeekdayOfMonth(first.year, first.month, int(n), w);
          // Some months have no fifth Friday, say, so a date outside this month is refused and the
          // text is tried as other parts.
          if (d.month == first.month && d.year == first.year) return one(d);
        }
      }
    }
    c.pos = mark;
  }
  if (c.MatchWord(L"全月") || c.MatchWord(L"整月")) return true;
  if (c.MatchWord(L"上半月")) return span(1, 15);
  if (c.MatchWord(L"下半月")) return span(16, dim);
  for (const wchar_t* w : {L"月初", L"上旬", L"初"})
    if (c.MatchWord(w)) return span(1, 10);
  for (const wchar_t* w : {L"中旬", L"月中"})
    if (c.MatchWord(w)) return span(11, 20);
  for (const wchar_t* w : {L"下旬", L"月底", L"月末", L"底", L"末"})
    if (c.MatchWord(w)) return span(21, dim);
  {
    uint64_t mark = c.pos;
    int64_t n = 0;
    if (c.MatchWord(L"第") && c.ReadNumber(&n) && n >= 1 && n <= 6) {
      c.MatchWord(L"个");
      wchar_t after = c.PeekWord(L"周") ? c.Peek(1) : 0;
      // These weeks are blocks of seven counted from the 1st, not Monday weeks: week 2 is the 8th
      // to the 14th, and week 5 of a 30-day month is the 29th and 30th. In a 28-day February week
      // 5 would start on the 29th, so it fails.
      if (c.PeekWord(L"周") && !(after && std::wcschr(L"〇零一二三四五六日天0123456", after)) && 7 * n - 6 <= dim) {
        c.MatchWord(L"周");
        return span(int(7 * n - 6), int(7 * n < dim ? 7 * n : dim));
      }
    }
    c.pos = mark;
  }
  c.pos = start;
  return false;
}

bool ZemParseMonthPhrase(ZemTimeCursor& c, ZemTimeRange* range) {
  const ZemTimeCursor saved = c;
  ZemDateTime today = ZemToday();
  ZemDateTime thisFirst{today.year, today.month, 1, 0, 0};
  {
    ZemTimeRange r = Days(thisFirst, 0);
    r.end = ZemAddMonths(thisFirst, 1);
    if (ZemRefineMonth(c, &r)) {
      c.yearImplied = 1;
      c.contextMonth = today.month;
      if (range) *range = r;
      return true;
    }
  }
  int offset = 0;
  bool had = false;
  if (!ReadBigSelector(c, true, &offset, &had)) {
    c = saved;
    return false;
  }
  c.MatchWord(L"个");
  if (!c.MatchWord(L"个月") && !c.MatchWord(L"月")) {
    c = saved;
    return false;
  }
  ZemDateTime first = ZemAddMonths(thisFirst, offset);
  ZemTimeRange r = Days(first, 0);
  r.end = ZemAddMonths(first, 1);
  c.contextMonth = first.month;
  c.yearImplied = 1;
  uint64_t afterMonth = c.pos;
  c.SkipFillers();
  if (ZemRefineMonth(c, &r)) {
    if (range) *range = r;
    return true;
  }
  int64_t day = 0;
  // A day needs 日, 号 or the end of the text behind it. Otherwise, or when the month lacks that
  // day, the whole month stands and the number is left unread.
  if (c.ReadNumber(&day) && day >= 1 && day <= 31 && day <= ZemDaysInMonth(first.year, first.month) &&
      (c.MatchWord(L"日") || c.MatchWord(L"号") || c.AtEnd())) {
    r = Days(ZemDateTime{first.year, first.month, int32_t(day), 0, 0}, 1);
  } else {
    c.pos = afterMonth;
  }
  if (range) *range = r;
  return true;
}
