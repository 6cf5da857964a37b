/*
 * Narrows a one-day range to the hours a phrase names. ZemParseTimeOfDay reads an optional day
 * period and clock time, then perhaps a right-hand side after a separator, and finally a word that
 * widens the result. The period read on the left also helps to interpret a bare hour on the right.
 * Bounds are built in locals and stored at the end, so a failed parse leaves the range as it was.
 */
#include "app/plainspeech/time_of_day.h"

#include "app/plainspeech/time_anchor.h"
#include "app/plainspeech/time_readers.h"

namespace {

const wchar_t* const kWholeDay[] = {L"一整天", L"全天", L"整天"};
// 约摸 must stay ahead of 约, since the first match wins.
const wchar_t* const kLeadingApprox[] = {L"差不多", L"将近", L"接近", L"大概", L"大约", L"约摸", L"约", L"快", L"近"};
const wchar_t* const kNextDay[] = {L"次日", L"第二天", L"明天", L"隔天", L"转天", L"翌日"};
const wchar_t* const kWidening[] = {L"左右", L"大约", L"大概", L"前后", L"约", L"上下", L"差不多", L"将近", L"快"};

struct Period {
  bool found = false;
  int start = 0, end = 0, flag = 0;
};

bool MatchAny(ZemTimeCursor& c, std::span<const wchar_t* const> words) {
  for (const wchar_t* w : words)
    if (c.MatchWord(w)) return true;
  return false;
}

Period ReadPeriod(ZemTimeCursor& c) {
  Period p;
  p.found = ZemMatchDayPeriod(c, &p.start, &p.end, &p.flag);
  return p;
}

// A clock hour read after a period, moved into that period's half of the day.
int AdjustHour(int h, const Period& p) {
  // 下午3点 becomes 15 and 中午11点 stays 11. 晚上12点 becomes 24 and 晚上2点 becomes 26, the small hours
  // after that evening.
  if (p.flag == 1) {
    if (h == 12) return p.end > 23 ? 24 : h;
    if (h >= 1 && h <= 3 && p.start > 17 && p.end > 23) return h + 24;
    if (h <= 11 && (h < p.start || h >= p.end)) return h + 12;
    return h;
  }
  if (h == 12 && p.start == 0) return 0;
  return h;
}

// A minute of -1 means none was spoken: 三点 covers an hour, 15:30 a quarter of one.
int64_t PointLength(int minute) { return minute < 0 ? kZemTicksHour : 15 * kZemTicksMinute; }

ZemDateTime At(const ZemDateTime& day, int hour, int minute) { return ZemSetClock(day, hour, minute < 0 ? 0 : minute); }

bool After(const ZemDateTime& a, const ZemDateTime& b) { return ZemDateTimeDiff(a, b) > 0; }

}  // namespace

bool ZemParseTimeOfDay(ZemTimeCursor& c, ZemTimeRange* range) {
  if (!range->hasStart || !range->hasEnd || ZemDateTimeDiff(range->end, range->start) != kZemTicksDay) return false;
  const uint64_t entry = c.pos;
  const ZemDateTime day = range->start;
  c.SkipFillers();
  if (MatchAny(c, kWholeDay)) return true;
  while (MatchAny(c, kLeadingApprox)) c.SkipFillers();
  Period p1 = ReadPeriod(c);
  if (p1.found) ZemSkipAnaphora(c);
  int h1 = 0, m1 = -1;
  bool clock = ZemParseClockTime(c, &h1, &m1);
  if (!clock && !p1.found) {
    c.pos = entry;
    return false;
  }
  ZemDateTime start, end;
  int64_t width = kZemTicksHour;
  if (clock) {
    if (p1.found) h1 = AdjustHour(h1, p1);
    start = At(day, h1, m1);
    end = ZemDateTimeAddTicks(start, PointLength(m1));
    if (m1 >= 0) width = 30 * kZemTicksMinute;
  } else {
    h1 = p1.start;
    start = ZemSetClock(day, p1.start, 0);
    end = ZemSetClock(day, p1.end, 0);
  }
  bool rangeTaken = false;
  {
    uint64_t mark = c.pos;
    c.SkipFillers();
    if (ZemMatchRangeSeparator(c)) {
      c.SkipFillers();
      bool nextDay = MatchAny(c, kNextDay);
      c.SkipFillers();
      Period p2 = ReadPeriod(c);
      if (p2.found) c.SkipFillers();
      int h2 = 0, m2 = -1;
      bool clock2 = ZemParseClockTime(c, &h2, &m2);
      ZemDateTime endDay = nextDay ? ZemDateTimeAddTicks(day, kZemTicksDay) : day;
      bool haveRight = false;
      ZemDateTime e2;
      if (clock2) {
        if (p2.found) {
          h2 = AdjustHour(h2, p2);
        } else if (p1.found && p1.flag == 1) {
          // A bare right-hand hour inherits the afternoon or evening. 晚上10点到11点 gives 23, but for
          // 晚上10点到2点 14 would lie before 22, so 2 stays and is rolled over later.
          if (p1.end == 24) {
            if (h2 >= 1 && h2 <= 11 && h2 + 12 >= h1) h2 += 12;
            else if (h2 == 12) h2 = 24;
          } else if (h2 >= 1 && h2 <= 11) {
            h2 += 12;
          }
        } else if (p1.found && p1.flag == 0 && p1.start <= 11 && p1.end <= 12 && h2 >= 1 && h2 <= 11 && h2 < h1) {
          // 上午9点到5点 means 17:00.
          h2 += 12;
        }
        e2 = At(endDay, h2, m2);
        // The closing hour is included, so 到下午5点 ends at 18:00. A closing 24 after a clock time
        // ends exactly at midnight.
        if (h2 != 24 || !clock) e2 = ZemDateTimeAddTicks(e2, PointLength(m2));
        if (!nextDay && !After(e2, start)) {
          // Moves the end to the next day only where crossing midnight is plausible: 23点到2点 rolls,
          // 9点到5点 does not. The latter fails the check below, the separator is given back and only
          // 9点 counts.
          bool roll = !clock || (p2.found ? p2.end <= 12
                                          : ((p1.found && p1.flag == 1 && p1.end == 24) || (!p1.found && h1 > 11)));
          if (roll) e2 = ZemDateTimeAddTicks(e2, kZemTicksDay);
        }
        haveRight = true;
      } else if (p2.found) {
        e2 = ZemSetClock(endDay, p2.end, 0);
        if (!nextDay && !After(e2, start)) e2 = ZemDateTimeAddTicks(e2, kZemTicksDay);
        haveRight = true;
      }
      if (haveRight && After(e2, start)) {
        end = e2;
        width = kZemTicksHour;
        rangeTaken = true;
      } else {
        c.pos = mark;
      }
    } else {
      c.pos = mark;
    }
  }
  // 15:30左右 becomes 15:00 to 16:15, 三点左右 becomes 2:00 to 5:00. 多 and 来钟 are consumed without
  // effect.
  if (MatchAny(c, kWidening)) {
    start = ZemDateTimeAddTicks(start, -width);
    end = ZemDateTimeAddTicks(end, width);
  } else if (!c.MatchWord(L"多")) {
    c.MatchWord(L"来钟");
  }
  range->start = start;
  range->end = end;
  range->hasStart = range->hasEnd = true;
  range->afterFromStart = clock && !rangeTaken;
  return true;
}
