/*
 * Tests the readers that turn date phrases, in Chinese, in digits and in English, into time
 * ranges. A shared helper runs a reader over a table and checks its success, the flags, the bounds
 * and how far the cursor moved. Relative words count from a pinned clock that stands at Thursday,
 * 12 March 2026, 10:30. The last part reads an anchor first and then widens the range by the words
 * that come after it, so the cursor must carry on from one call to the next.
 */
#include "app/plainspeech/time_dates.h"

#include <gtest/gtest.h>

#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"
#include "app/plainspeech/tests/pinned_clock.h"

namespace {

using TimeDates = ZemPinnedClock;

// Fills the place of a bound that is missing. It is not compared, because the matching flag in the
// case is false.
const ZemDateTime kOpen{};

struct Case {
  std::wstring text;
  bool ok;
  ZemDateTime start, end;
  // The flags default to true, so just the cases with an open side spell them out.
  bool hasStart = true, hasEnd = true;
};

// Takes the reader as a function pointer, so one loop serves readers with the same signature. A
// refused text must leave the cursor at 0. With whole set, an accepted text must be read to its
// end, which catches a reader that stops early yet returns the right range.
void Expect(bool (*read)(ZemTimeCursor&, ZemTimeRange*), const std::vector<Case>& cases, bool whole = true) {
  for (const Case& c : cases) {
    ZemTimeCursor cur = ZemTimeCursor::Over(c.text);
    ZemTimeRange r;
    bool ok = read(cur, &r);
    EXPECT_EQ(ok, c.ok) << U8(c.text);
    if (!ok) {
      EXPECT_EQ(cur.pos, 0u) << U8(c.text);
      continue;
    }
    if (whole) EXPECT_EQ(cur.pos, c.text.size()) << U8(c.text) << " left unread";
    EXPECT_EQ(r.hasStart, c.hasStart) << U8(c.text);
    EXPECT_EQ(r.hasEnd, c.hasEnd) << U8(c.text);
    if (c.hasStart) EXPECT_EQ(r.start, c.start) << U8(c.text);
    if (c.hasEnd) EXPECT_EQ(r.end, c.end) << U8(c.text);
  }
}

// 去年底 and 今年初 are the last and first quarter of their year, while 年中 is June to August. 前年 is two
// years back, but 前一年 is one. A winter belongs to the year it starts in: 冬天 gives December 2026 to
// the end of February 2027, although the clock stands in March 2026.
TEST_F(TimeDates, YearsQuartersSeasons) {
  EXPECT_EQ(kZemSeasonWords.size(), 26u);
  EXPECT_EQ(kZemDateUnitWords.size(), 12u);
  Expect(ZemParseDateTerm, {
                               {L"去年", true, D(2025, 1, 1), D(2026, 1, 1)},
                               {L"大后年", true, D(2029, 1, 1), D(2030, 1, 1)},
                               {L"上一年", true, D(2025, 1, 1), D(2026, 1, 1)},
                               {L"前年", true, D(2024, 1, 1), D(2025, 1, 1)},
                               {L"前一年", true, D(2025, 1, 1), D(2026, 1, 1)},
                               {L"去年底", true, D(2025, 10, 1), D(2026, 1, 1)},
                               {L"今年初", true, D(2026, 1, 1), D(2026, 4, 1)},
                               {L"年中", true, D(2026, 6, 1), D(2026, 9, 1)},
                               {L"今年中", true, D(2026, 6, 1), D(2026, 9, 1)},
                               {L"第三季度", true, D(2026, 7, 1), D(2026, 10, 1)},
                               {L"第三季度2025", true, D(2025, 7, 1), D(2025, 10, 1)},
                               {L"Q4", true, D(2026, 10, 1), D(2027, 1, 1)},
                               {L"4季度", true, D(2026, 10, 1), D(2027, 1, 1)},
                               {L"上个季度", true, D(2025, 10, 1), D(2026, 1, 1)},
                               {L"冬天", true, D(2026, 12, 1), D(2027, 3, 1)},
                               {L"去年冬天", true, D(2025, 12, 1), D(2026, 3, 1)},
                               {L"春分", true, D(2026, 3, 20), D(2026, 3, 21)},
                               {L"冬至", true, D(2026, 12, 22), D(2026, 12, 23)},
                               {L"去年中秋", true, D(2025, 10, 6), D(2025, 10, 7)},
                               {L"去年3月15日", true, D(2025, 3, 15), D(2025, 3, 16)},
                           });
  // Calls ZemParseSeason directly, because the shared helper does not compare afterFromStart, the
  // flag that 入秋 must set.
  std::wstring t = L"入秋";
  ZemTimeCursor c = ZemTimeCursor::Over(t);
  ZemTimeRange r;
  ASSERT_TRUE(ZemParseSeason(c, &r));
  EXPECT_TRUE(r.afterFromStart);
}

// With slashes the month comes first if both numbers could be one: 03/04/2026 is 4 March.
// 15/03/2026 is read the other way round, as there is no month 15. Of the two-digit decades, 90年代
// is the 1990s and 10年代 the 2010s. 九十月 is September and October together, and 3月底 starts on the
// 21st. Impossible dates such as 2月30日 are refused and not carried into the next month.
TEST_F(TimeDates, WrittenDates) {
  Expect(ZemParseDateTerm, {
                               {L"2026-03-15", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"03/15/2026", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"15/03/2026", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"15.03.2026", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"03/04/2026", true, D(2026, 3, 4), D(2026, 3, 5)},
                               {L"3/2026", true, D(2026, 3, 1), D(2026, 4, 1)},
                               {L"2026-03", true, D(2026, 3, 1), D(2026, 4, 1)},
                               {L"3月15日", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"15号", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"20260315", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"3-15", true, D(2026, 3, 15), D(2026, 3, 16)},
                               {L"90年代", true, D(1990, 1, 1), D(2000, 1, 1)},
                               {L"10年代", true, D(2010, 1, 1), D(2020, 1, 1)},
                               {L"2000年代", true, D(2000, 1, 1), D(2010, 1, 1)},
                               {L"九十月", true, D(2026, 9, 1), D(2026, 11, 1)},
                               {L"2026年底", true, D(2026, 10, 1), D(2027, 1, 1)},
                               {L"2026年3月底", true, D(2026, 3, 21), D(2026, 4, 1)},
                               {L"3月份", true, D(2026, 3, 1), D(2026, 4, 1)},
                               {L"3月2026", true, D(2026, 3, 1), D(2026, 4, 1)},
                               {L"2025年中秋", true, D(2025, 10, 6), D(2025, 10, 7)},
                               {L"2月30日", false, {}, {}},
                               {L"2026-13-01", false, {}, {}},
                           });
  // Neither text names a year, so both must mark it as implied. 15号 lacks the month as well, which
  // sets bareDay; the range alone would not show the difference.
  for (const wchar_t* text : {L"3月15日", L"15号"}) {
    std::wstring s = text;
    ZemTimeCursor c = ZemTimeCursor::Over(s);
    ZemTimeRange r;
    ASSERT_TRUE(ZemParseDateTerm(c, &r));
    EXPECT_TRUE(c.yearImplied) << U8(s);
    EXPECT_EQ(c.bareDay, std::wstring(text) == L"15号") << U8(s);
  }
  // 3-15 is a date in the table above, but here 天 follows, which makes 3-5 a count of days, so the
  // date reader must refuse it.
  std::wstring s = L"3-5天";
  ZemTimeCursor c = ZemTimeCursor::Over(s);
  ZemTimeRange r;
  EXPECT_FALSE(ZemParseCalendarDate(c, &r));
}

// Near phrases differ in shape. "last 3 days" starts on 9 March and has no end, "3 days ago" is
// that one day, and "in 3 days" runs from today up to 15 March. Hour counts give a window as long
// as the count: "2 hours ago" is 8:30 to 10:30. Weeks start on Monday, so "Monday" is 9 March and
// "last monday" is the 2nd, in the week before.
TEST_F(TimeDates, EnglishPhrases) {
  Expect(ZemParseEnglishTime, {
                                  {L"day before yesterday", true, D(2026, 3, 10), D(2026, 3, 11)},
                                  {L"the day before yesterday", true, D(2026, 3, 10), D(2026, 3, 11)},
                                  {L"last night", true, D(2026, 3, 11, 18), D(2026, 3, 12)},
                                  {L"in 3 days", true, D(2026, 3, 12), D(2026, 3, 15)},
                                  {L"next 2 weeks", true, D(2026, 3, 12), D(2026, 3, 26)},
                                  {L"last 3 days", true, D(2026, 3, 9), kOpen, true, false},
                                  {L"3 days ago", true, D(2026, 3, 9), D(2026, 3, 10)},
                                  {L"a week ago", true, D(2026, 3, 5), D(2026, 3, 6)},
                                  {L"2 hours ago", true, D(2026, 3, 12, 8, 30), D(2026, 3, 12, 10, 30)},
                                  {L"2 hours later", true, D(2026, 3, 12, 12, 30), D(2026, 3, 12, 14, 30)},
                                  {L"after 3 days", true, D(2026, 3, 15), kOpen, true, false},
                                  {L"before 2 months", true, kOpen, D(2026, 1, 12), false, true},
                                  {L"this week", true, D(2026, 3, 9), D(2026, 3, 16)},
                                  {L"next weekend", true, D(2026, 3, 21), D(2026, 3, 23)},
                                  {L"last monday", true, D(2026, 3, 2), D(2026, 3, 3)},
                                  {L"next week friday", true, D(2026, 3, 20), D(2026, 3, 21)},
                                  {L"Monday", true, D(2026, 3, 9), D(2026, 3, 10)},
                                  {L"last month", true, D(2026, 2, 1), D(2026, 3, 1)},
                                  {L"next year", true, D(2027, 1, 1), D(2028, 1, 1)},
                                  {L"Q3", true, D(2026, 7, 1), D(2026, 10, 1)},
                                  {L"Q3 2025", true, D(2025, 7, 1), D(2025, 10, 1)},
                                  {L"2025 Q3", true, D(2025, 7, 1), D(2025, 10, 1)},
                                  {L"Mar. 15", true, D(2026, 3, 15), D(2026, 3, 16)},
                                  {L"March the 15th", true, D(2026, 3, 15), D(2026, 3, 16)},
                                  {L"15th of March", true, D(2026, 3, 15), D(2026, 3, 16)},
                                  {L"March 15, 2026", true, D(2026, 3, 15), D(2026, 3, 16)},
                                  {L"March 2026", true, D(2026, 3, 1), D(2026, 4, 1)},
                                  {L"February 30", false, {}, {}},
                                  {L"3 apples", false, {}, {}},
                              });
}

}  // namespace

#include "app/plainspeech/time_anchor.h"

namespace {

// The unnamed namespace is closed for the include above and opened again, so the header's
// declarations stay outside it, while the fixture alias and the helper remain visible here.
TEST_F(TimeDates, AnchorsAndApproximation) {
  EXPECT_EQ(kZemApproachPrefixes.size(), 11u);
  EXPECT_EQ(kZemApproachSuffixes.size(), 4u);
  EXPECT_EQ(kZemTimeApproxWords.size(), 5u);
  EXPECT_EQ(kZemAnaphoraWords.size(), 10u);
  // 快过年 covers the three days before 春节: it ends at the start of 17 February, so the festival day
  // is not part of it. 春节 without a word for nearness must be refused.
  Expect(ZemParseApproaching, {{L"快过年了", true, D(2026, 2, 14), D(2026, 2, 17)},
                               {L"春节快到了", true, D(2026, 2, 14), D(2026, 2, 17)},
                               {L"快过年的时候", true, D(2026, 2, 14), D(2026, 2, 17)},
                               {L"春节", false, {}, {}}});
  // Widening moves both ends outward by one unit of the anchor: a day for 3月15日左右, a month for
  // 3月左右, a year for 2026年左右. A written length replaces that unit, so 中秋节前后三天 goes from 25 to 26
  // September out to 22 to 29. 半个月 is not taken as a length: the range grows by one day and its
  // three characters stay unread.
  struct Widen {
    std::wstring text;
    ZemDateTime start, end;
    uint64_t unread;  // characters left after the reading
  } cases[] = {
      {L"中秋节前后", D(2026, 9, 24), D(2026, 9, 27), 0},
      {L"中秋节前后三天", D(2026, 9, 22), D(2026, 9, 29), 0},
      {L"国庆前后一周", D(2026, 9, 24), D(2026, 10, 9), 0},
      {L"3月15日左右", D(2026, 3, 14), D(2026, 3, 17), 0},
      {L"3月左右", D(2026, 2, 1), D(2026, 5, 1), 0},
      {L"2026年左右", D(2025, 1, 1), D(2028, 1, 1), 0},
      {L"中秋前后半个月", D(2026, 9, 24), D(2026, 9, 27), 3},
  };
  for (const Widen& w : cases) {
    ZemTimeCursor c = ZemTimeCursor::Over(w.text);
    ZemTimeRange r;
    // The anchor must be read first: it fills the range and leaves the cursor at the words that
    // ask for widening.
    ASSERT_TRUE(ZemParseAnchor(c, &r)) << U8(w.text);
    ZemWidenApproximate(c, &r);
    EXPECT_EQ(r.start, w.start) << U8(w.text);
    EXPECT_EQ(r.end, w.end) << U8(w.text);
    EXPECT_EQ(c.end - c.pos, w.unread) << U8(w.text);
  }
  std::wstring t = L"大约";
  ZemTimeCursor c = ZemTimeCursor::Over(t);
  ZemTimeRange open;
  // With a start but no end the range cannot grow both ways, so the call must leave 大约 unread.
  open.hasStart = true;
  ZemWidenApproximate(c, &open);
  EXPECT_EQ(c.pos, 0u);
}

}  // namespace
