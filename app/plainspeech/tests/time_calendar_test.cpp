/*
 * Tests the calendar arithmetic, the text cursor and the holiday tables that time phrases are
 * built on. Table rows are checked first, then the dates worked out from them, then whole phrases
 * read through a cursor. Ranges include their start and exclude their end, so a single day ends at
 * midnight of the next. The phrase tests run on a fixture with a pinned clock, since words such as
 * 下一个 depend on the current day.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/time_calendar.h"
#include "app/plainspeech/time_holidays.h"

namespace {

constexpr int64_t kHarvestMoon = 1790332200000LL;  // 2026-09-25 10:30 UTC

using TimeClock = ZemPinnedClock;

// Adding months keeps the clock time and cuts the day to the length of the target month, so 31
// January 2024 plus one month is 29 February. ZemSetClock carries hours outside the day: 24 is
// midnight of the next day, and -1 with 30 minutes is 23:30 of the day before.
TEST(TimeCalendar, Arithmetic) {
  EXPECT_EQ(ZemAddMonths(D(2024, 1, 31), 1), D(2024, 2, 29));
  EXPECT_EQ(ZemAddMonths(D(2023, 1, 31), 1), D(2023, 2, 28));
  EXPECT_EQ(ZemAddMonths(D(2026, 12, 15), 1), D(2027, 1, 15));
  EXPECT_EQ(ZemAddMonths(D(2026, 1, 15, 9, 5), -13), D(2024, 12, 15, 9, 5));
  EXPECT_EQ(ZemDaysInMonth(1900, 2), 28);
  EXPECT_EQ(ZemDaysInMonth(2000, 2), 29);
  EXPECT_EQ(ZemDaysInMonth(2024, 2), 29);
  // A month outside 1 to 12 gives 31 here instead of an error, so callers must check the month
  // themselves.
  EXPECT_EQ(ZemDaysInMonth(2026, 13), 31);
  EXPECT_EQ(ZemSetClock(D(2026, 3, 15), 24, 0), D(2026, 3, 16));
  EXPECT_EQ(ZemSetClock(D(2026, 3, 15), -1, 30), D(2026, 3, 14, 23, 30));
  EXPECT_EQ(ZemSetClock(D(2026, 3, 15), 15, 30), D(2026, 3, 15, 15, 30));
  // Weekday 0 and 7 both mean Sunday. May 2026 starts on a Friday, so its Sundays are the 3rd and
  // the 10th, and the second one is the 10th.
  EXPECT_EQ(ZemNthWeekdayOfMonth(2026, 5, 2, 0), D(2026, 5, 10));
  EXPECT_EQ(ZemNthWeekdayOfMonth(2026, 5, 2, 7), D(2026, 5, 10));
  EXPECT_EQ(ZemWeekdayOf(D(2026, 3, 12, 10, 30)), 4);
  EXPECT_EQ(ZemWeekdayOf(D(2026, 3, 15)), 0);
  EXPECT_EQ(ZemWeekdayOf(D(2026, 2, 30)), 1);  // no such date
  EXPECT_EQ(ZemDateTimeAddTicks(D(2026, 3, 12), kZemTicksDay), D(2026, 3, 13));
  // A result before 1601 comes back with year 0, which marks it as no valid time.
  EXPECT_EQ(ZemDateTimeAddTicks(D(1601, 1, 1), -kZemTicksDay).year, 0);
  EXPECT_EQ(ZemDateTimeDiff(D(2026, 3, 13), D(2026, 3, 12)), kZemTicksDay);
  EXPECT_EQ(ZemFormatSqlTime(D(2026, 3, 9)), "'2026-03-09 00:00:00'");
  EXPECT_EQ(ZemSimpleDigitValue(L'俩'), 2);
  EXPECT_EQ(ZemSimpleDigitValue(L'〇'), 0);
  // 十 is a multiplier and not a single digit, so it gives -1.
  EXPECT_EQ(ZemSimpleDigitValue(L'十'), -1);
}

TEST(TimeCalendar, Ranges) {
  auto R = [](ZemDateTime a, ZemDateTime b) {
    ZemTimeRange r;
    r.start = a;
    r.end = b;
    r.hasStart = r.hasEnd = true;
    return r;
  };
  // The ranges are given in reverse order and share just the midnight of 2 March. Merging must
  // sort them and join ranges that touch.
  std::vector<ZemTimeRange> v = {R(D(2026, 3, 2), D(2026, 3, 3)), R(D(2026, 3, 1), D(2026, 3, 2))};
  ZemMergeRanges(v);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].start, D(2026, 3, 1));
  EXPECT_EQ(v[0].end, D(2026, 3, 3));
  // A gap of one day, all of 2 March, keeps these two apart.
  v = {R(D(2026, 3, 1), D(2026, 3, 2)), R(D(2026, 3, 3), D(2026, 3, 4))};
  ZemMergeRanges(v);
  EXPECT_EQ(v.size(), 2u);
  // A range with neither flag set covers all time, so it swallows its neighbours and the one range
  // left has no ends.
  ZemTimeRange open;
  v = {R(D(2026, 3, 1), D(2026, 3, 2)), open, R(D(2026, 5, 1), D(2026, 5, 2))};
  ZemMergeRanges(v);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_FALSE(v[0].hasStart);
  EXPECT_FALSE(v[0].hasEnd);
}

// The number reader takes up to eight ASCII digits and refuses nine. Chinese numerals need a
// proper form: 二十三 is 23, while 二三 and the mixed 三5 are refused. The table expects a refused read
// to leave pos at 0.
TEST(TimeCalendar, CursorPrimitives) {
  struct Case {
    std::wstring text;
    bool ok;
    int64_t value;
    uint64_t pos;
  } cases[] = {
      {L"12345678", true, 12345678, 8}, {L"123456789", false, 0, 0}, {L"二十三", true, 23, 3},
      {L"两", true, 2, 1},              {L"二三", false, 0, 0},      {L"廿", true, 20, 1},
      {L"十五日", true, 15, 2},         {L"三5", false, 0, 0},       {L"x", false, 0, 0},
      {L"二十亿零一", false, 0, 0},
  };
  for (const Case& c : cases) {
    ZemTimeCursor cur = ZemTimeCursor::Over(c.text);
    int64_t v = -1;
    EXPECT_EQ(cur.ReadNumber(&v), c.ok) << U8(c.text);
    EXPECT_EQ(cur.pos, c.pos) << U8(c.text);
    if (c.ok) EXPECT_EQ(v, c.value) << U8(c.text);
  }
  // Blanks are skipped as part of a run with noise words. The next case has blanks and no noise
  // word, and there the cursor must not move at all.
  std::wstring s = L"  以内 旅游x";
  ZemTimeCursor cur = ZemTimeCursor::Over(s);
  cur.SkipNoiseWords();
  EXPECT_EQ(cur.Peek(), L'x');
  s = L"  x";
  cur = ZemTimeCursor::Over(s);
  cur.SkipNoiseWords();
  EXPECT_EQ(cur.pos, 0u);
  s = L"ABC";
  cur = ZemTimeCursor::Over(s);
  // Matching ignores ASCII case. PeekWord must leave the cursor in place, or MatchWord could not
  // take abc from the start right after it. At the end of the text the empty word still matches.
  EXPECT_TRUE(cur.PeekWord(L"ab"));
  EXPECT_TRUE(cur.MatchWord(L"abc"));
  EXPECT_FALSE(cur.MatchWord(L"d"));
  EXPECT_TRUE(cur.MatchWord(L""));
}

TEST(TimeHolidays, Tables) {
  EXPECT_EQ(kZemHolidaysFixed.size(), 45u);
  EXPECT_EQ(kZemHolidayStopWords.size(), 12u);
  EXPECT_EQ(kZemHolidaysNthWeekday.size(), 8u);
  EXPECT_EQ(kZemHolidaysSolarTerms.size(), 25u);
  EXPECT_EQ(kZemHolidaysLunar.size(), 36u);
  ASSERT_EQ(kZemLunarDates.size(), 22u);
  // Rows must follow each other without a gap from 2020 to 2041, because a row is found by its
  // index, year minus 2020.
  for (size_t i = 0; i < kZemLunarDates.size(); ++i) EXPECT_EQ(kZemLunarDates[i].year, int32_t(2020 + i));
  // The rows the calendar is checked against.
  struct Row {
    int year;
    uint16_t cells[12];
  } rows[] = {{2020, {124, 125, 208, 224, 625, 825, 1001, 1025, 102, 117, 326, 902}},
              {2023, {121, 122, 205, 221, 622, 822, 929, 1023, 0, 114, 422, 830}},
              {2026, {216, 217, 303, 320, 619, 819, 925, 1018, 126, 210, 419, 827}},
              {2041, {131, 201, 215, 303, 603, 803, 910, 1003, 110, 125, 403, 811}}};
  for (const Row& r : rows)
    for (int c = 0; c < 12; ++c) EXPECT_EQ(kZemLunarDates[r.year - 2020].cells[c], r.cells[c]) << r.year << " " << c;
  for (const ZemLunarYear& y : kZemLunarDates) {
    // Column 0 is the day before column 1; columns 8 and 9 lie in January or February.
    ZemDateTime eve{y.year, y.cells[0] / 100, y.cells[0] % 100, 0, 0};
    ZemDateTime first{y.year, y.cells[1] / 100, y.cells[1] % 100, 0, 0};
    EXPECT_EQ(ZemDateTimeDiff(first, eve), kZemTicksDay) << y.year;
    for (int c : {8, 9}) EXPECT_TRUE(y.cells[c] == 0 || y.cells[c] / 100 <= 2) << y.year;
    // Column 8 is the one column where 0 is allowed.
    for (int c = 0; c < 12; ++c)
      if (c != 8) EXPECT_NE(y.cells[c], 0) << y.year << " " << c;
  }
}

TEST(TimeHolidays, Dates) {
  struct Case {
    const wchar_t* name;
    int year, month, day;
  } terms[] = {{L"小寒", 2026, 1, 5}, {L"立春", 2026, 2, 4}, {L"春分", 2026, 3, 20}, {L"清明", 2026, 4, 5},
               {L"夏至", 2026, 6, 21}, {L"秋分", 2026, 9, 23}, {L"冬至", 2026, 12, 22}};
  // The row is looked up by name, so reordering the table does not break these cases. Month and
  // day are joined into one number, 405 for 5 April, so one comparison covers both.
  for (const Case& c : terms) {
    int row = -1;
    for (size_t i = 0; i < kZemHolidaysSolarTerms.size(); ++i)
      if (std::wstring(kZemHolidaysSolarTerms[i].name) == c.name) row = int(i);
    int m = 0, d = 0;
    ASSERT_TRUE(ZemHolidayDate(c.year, 2, row, &m, &d)) << U8(c.name);
    EXPECT_EQ(m * 100 + d, c.month * 100 + c.day) << U8(c.name);
  }
  int m = 0, d = 0;
  EXPECT_TRUE(ZemHolidayDate(2026, 5, 0, &m, &d));
  EXPECT_EQ(m * 100 + d, 404);
  EXPECT_TRUE(ZemHolidayDate(2026, 4, 0, &m, &d));
  EXPECT_EQ(m * 100 + d, 405);
  // The same holiday falls on 5 April in 2026 and 20 April in 2025, so its date is worked out for
  // the year and not fixed.
  EXPECT_TRUE(ZemHolidayDate(2025, 4, 0, &m, &d));
  EXPECT_EQ(m * 100 + d, 420);
  EXPECT_TRUE(ZemHolidayDate(2026, 1, 0, &m, &d));  // 母亲节
  EXPECT_EQ(m * 100 + d, 510);
  EXPECT_TRUE(ZemHolidayDate(2026, 1, 3, &m, &d));  // 黑色星期五
  EXPECT_EQ(m * 100 + d, 1127);
  // The lunar rows end with 2041, so a later year must report failure and not read past the table.
  EXPECT_FALSE(ZemHolidayDate(2042, 3, 21, &m, &d));  // 中秋 past the table
  EXPECT_FALSE(ZemHolidayDate(2023, 3, 27, &m, &d));  // 腊八 2023
  // The angle must be brought into one turn, with 0 included and 360 not.
  double lon = ZemSunLongitude(kThursdayMs);
  EXPECT_GE(lon, 0.0);
  EXPECT_LT(lon, 360.0);
}

struct Phrase {
  std::wstring text;
  bool ok;
  ZemDateTime start, end;
};

// A refused phrase must put the cursor back at 0, so that another reader can try the same text.
// For an accepted phrase the range is checked but not how much text was read.
void ExpectHolidays(const std::vector<Phrase>& cases) {
  for (const Phrase& p : cases) {
    ZemTimeCursor c = ZemTimeCursor::Over(p.text);
    ZemTimeRange r;
    bool ok = ZemParseHolidayPhrase(c, &r);
    EXPECT_EQ(ok, p.ok) << U8(p.text);
    if (!ok) {
      EXPECT_EQ(c.pos, 0u) << U8(p.text);
      continue;
    }
    EXPECT_EQ(r.start, p.start) << U8(p.text);
    EXPECT_EQ(r.end, p.end) << U8(p.text);
    EXPECT_TRUE(r.hasStart && r.hasEnd);
  }
}

// With the clock in March 2026 the next 春节 is that of 2027 and the last 中秋 that of 2025. 春节假期
// starts on the eve, 16 February, and lasts seven days, while 春节那三天 counts from the festival
// itself, the 17th. 十一月 and 618元 begin like holidays but must be refused because of what follows.
TEST_F(TimeClock, HolidayPhrases) {
  ExpectHolidays({
      {L"春节假期", true, D(2026, 2, 16), D(2026, 2, 23)},
      {L"除夕假期", true, D(2026, 2, 16), D(2026, 2, 23)},
      {L"国庆假期", true, D(2026, 10, 1), D(2026, 10, 8)},
      {L"十一黄金周", true, D(2026, 10, 1), D(2026, 10, 8)},
      {L"五一假期", true, D(2026, 5, 1), D(2026, 5, 6)},
      {L"中秋假期", true, D(2026, 9, 25), D(2026, 9, 26)},
      {L"国庆那七天", true, D(2026, 10, 1), D(2026, 10, 8)},
      {L"春节那三天", true, D(2026, 2, 17), D(2026, 2, 20)},
      {L"十一月", false, {}, {}},
      {L"双十一", true, D(2026, 11, 11), D(2026, 11, 12)},
      {L"过中秋", true, D(2026, 9, 25), D(2026, 9, 26)},
      {L"寒食", true, D(2026, 4, 4), D(2026, 4, 5)},
      {L"Christmas", true, D(2026, 12, 25), D(2026, 12, 26)},
      {L"下一个春节", true, D(2027, 2, 6), D(2027, 2, 7)},
      {L"上个中秋", true, D(2025, 10, 6), D(2025, 10, 7)},
      {L"618元", false, {}, {}},
      {L"平常", false, {}, {}},
  });
  std::wstring text = L"中秋";
  ZemTimeCursor c = ZemTimeCursor::Over(text);
  // The context year takes the place of the current one and lies past the lunar table, so the name
  // is known but has no date.
  c.contextYear = 2042;
  ZemTimeRange r;
  EXPECT_FALSE(ZemParseHoliday(c, &r));
}

TEST_F(TimeClock, HolidayDirectionsOnTheDayItself) {
  // Moves the clock onto the festival day itself. 下一个 then means today, while 上一个 goes back to the
  // year before, so the two never give the same day here.
  g_pinnedNow = kHarvestMoon;
  ExpectHolidays({
      {L"下一个中秋", true, D(2026, 9, 25), D(2026, 9, 26)},
      {L"上一个中秋", true, D(2025, 10, 6), D(2025, 10, 7)},
  });
  EXPECT_EQ(ZemToday(), D(2026, 9, 25));
  // Local time shows the same 10:30 as the UTC time of the pinned moment, so the expected dates
  // need no zone offset.
  EXPECT_EQ(ZemLocalNow(), D(2026, 9, 25, 10, 30));
}

}  // namespace
