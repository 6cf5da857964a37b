/*
 * Runs the day-word, week and month readers over short phrases and compares the date ranges they
 * return, with the clock pinned to Thursday 12 March 2026. Expect gives each phrase a fresh cursor
 * and calls the reader through a function pointer, so one helper serves several readers. Ranges
 * are half-open: the end is the first midnight after the last day meant. The fixture's pinned time
 * is shared through g_pinnedNow, which the Sunday test moves before it reads anything.
 */
#include "app/plainspeech/time_days.h"

#include <gtest/gtest.h>

#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

using TimeDays = ZemPinnedClock;

using Reader = bool (*)(ZemTimeCursor&, ZemTimeRange*);
struct Case {
  std::wstring text;
  bool ok;
  ZemDateTime start, end;
};

// contextYear is copied into the cursor for phrases such as 第1周 that name no year themselves. A
// success does not check how much text was read, so a case here proves the range but not that the
// whole phrase was used.
void Expect(Reader read, const std::vector<Case>& cases, int contextYear = 0) {
  for (const Case& c : cases) {
    ZemTimeCursor cur = ZemTimeCursor::Over(c.text);
    cur.contextYear = contextYear;
    ZemTimeRange r;
    bool ok = read(cur, &r);
    EXPECT_EQ(ok, c.ok) << U8(c.text);
    if (!ok) {
      // A reader that refuses must put the cursor back at the start, and its range is then not
      // looked at.
      EXPECT_EQ(cur.pos, 0u) << U8(c.text);
      continue;
    }
    EXPECT_EQ(r.start, c.start) << U8(c.text);
    EXPECT_EQ(r.end, c.end) << U8(c.text);
  }
}

TEST_F(TimeDays, DayWords) {
  EXPECT_EQ(kZemDayOffsetWords.size(), 55u);
  Expect(ZemParseDayWord, {{L"今天", true, D(2026, 3, 12), D(2026, 3, 13)},
                           {L"大前天", true, D(2026, 3, 9), D(2026, 3, 10)},
                           {L"Tomorrow", true, D(2026, 3, 13), D(2026, 3, 14)},
                           {L"现在", true, D(2026, 3, 12), D(2026, 3, 13)},
                           {L"大后天", true, D(2026, 3, 15), D(2026, 3, 16)},
                           {L"周三", false, {}, {}}});
}

TEST_F(TimeDays, Weeks) {
  // Weeks run Monday to Monday, so 本周 is 9 to 16 March. 下下周末 goes two weeks on to Monday the 23rd
  // and takes Saturday the 28th up to Monday the 30th.
  Expect(ZemParseWeekPhrase, {{L"本周", true, D(2026, 3, 9), D(2026, 3, 16)},
                              {L"上周", true, D(2026, 3, 2), D(2026, 3, 9)},
                              {L"大上周", true, D(2026, 2, 23), D(2026, 3, 2)},
                              {L"下下周末", true, D(2026, 3, 28), D(2026, 3, 30)},
                              {L"工作日", true, D(2026, 3, 9), D(2026, 3, 14)},
                              {L"周一、周三", true, D(2026, 3, 9), D(2026, 3, 12)},
                              {L"周7", true, D(2026, 3, 15), D(2026, 3, 16)},
                              {L"周日", true, D(2026, 3, 15), D(2026, 3, 16)},
                              {L"上个星期的最后一天", true, D(2026, 3, 2), D(2026, 3, 9)},
                              {L"大这周", false, {}, {}},
                              {L"本", false, {}, {}}});
  // Both ends are read with one cursor because the second inherits the week of the first: 周五 after
  // 上周三 is 6 March, not the 13th of the current week.
  std::wstring text = L"上周三到周五";
  ZemTimeCursor cur = ZemTimeCursor::Over(text);
  ZemTimeRange r;
  ASSERT_TRUE(ZemParseWeekPhrase(cur, &r));
  EXPECT_EQ(r.start, D(2026, 3, 4));
  EXPECT_EQ(r.end, D(2026, 3, 5));
  ASSERT_TRUE(cur.MatchWord(L"到"));
  ASSERT_TRUE(ZemParseWeekPhrase(cur, &r));
  EXPECT_EQ(r.start, D(2026, 3, 6));
  EXPECT_EQ(r.end, D(2026, 3, 7));
  // 1 January 2026 is a Thursday, so week 1 starts on Monday 29 December 2025 and week 3 two weeks
  // later, on 12 January.
  Expect(ZemParseWeekOfYear, {{L"第1周", true, D(2025, 12, 29), D(2026, 1, 5)},
                              {L"第54周", false, {}, {}},
                              {L"3个星期", true, D(2026, 1, 12), D(2026, 1, 19)}},
         2026);
}

TEST_F(TimeDays, WeeksOnASunday) {
  // Sunday 15 March still closes the week that began on the 9th, so 下周一 is the very next day.
  g_pinnedNow = kSundayMs;
  Expect(ZemParseWeekPhrase, {{L"本周", true, D(2026, 3, 9), D(2026, 3, 16)},
                              {L"下周一", true, D(2026, 3, 16), D(2026, 3, 17)}});
}

TEST_F(TimeDays, Months) {
  // A day that cannot exist does not spoil the month before it: 下个月32号 still gives the whole of
  // April.
  Expect(ZemParseMonthPhrase, {{L"下个月", true, D(2026, 4, 1), D(2026, 5, 1)},
                               {L"下个月15号", true, D(2026, 4, 15), D(2026, 4, 16)},
                               {L"上个月底", true, D(2026, 2, 21), D(2026, 3, 1)},
                               {L"月初", true, D(2026, 3, 1), D(2026, 3, 11)},
                               {L"第2个周三", true, D(2026, 3, 11), D(2026, 3, 12)},
                               {L"最后一个周五", true, D(2026, 3, 27), D(2026, 3, 28)},
                               {L"大下个月", true, D(2026, 5, 1), D(2026, 6, 1)},
                               {L"去月", true, D(2026, 2, 1), D(2026, 3, 1)},
                               {L"上上上个月", true, D(2025, 12, 1), D(2026, 1, 1)},
                               {L"下个月32号", true, D(2026, 4, 1), D(2026, 5, 1)},
                               {L"大本月", false, {}, {}},
                               {L"个", false, {}, {}}});
  // ZemRefineMonth takes the whole month in r and narrows it in place, so r is both input and
  // result and must be filled first.
  auto refine = [](int y, int m, const std::wstring& text, bool ok, ZemDateTime s, ZemDateTime e) {
    ZemTimeCursor cur = ZemTimeCursor::Over(text);
    ZemTimeRange r;
    r.start = D(y, m, 1);
    r.end = ZemAddMonths(r.start, 1);
    r.hasStart = r.hasEnd = true;
    EXPECT_EQ(ZemRefineMonth(cur, &r), ok) << U8(text);
    if (ok) {
      EXPECT_EQ(r.start, s) << U8(text);
      EXPECT_EQ(r.end, e) << U8(text);
    }
  };
  refine(2026, 2, L"下半月", true, D(2026, 2, 16), D(2026, 3, 1));
  // February 2026 has 28 days, so weeks counted from the 1st end with the fourth, days 22 to 28,
  // and its Mondays end with the fourth, on the 23rd.
  refine(2026, 2, L"第5周", false, {}, {});
  refine(2026, 2, L"第5个周一", false, {}, {});
  refine(2026, 2, L"第4周", true, D(2026, 2, 22), D(2026, 3, 1));
  // 31 May 2026 is a Sunday, so the last working day falls back to Friday the 29th.
  refine(2026, 5, L"最后一个工作日", true, D(2026, 5, 29), D(2026, 5, 30));
  refine(2026, 5, L"第一个工作日", true, D(2026, 5, 1), D(2026, 5, 2));
  refine(2026, 3, L"的中旬", true, D(2026, 3, 11), D(2026, 3, 21));
  refine(2026, 3, L"全月", true, D(2026, 3, 1), D(2026, 4, 1));
}

}  // namespace
