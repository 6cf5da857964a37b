/*
 * Checks phrases that measure time from now or from another date: relative spans, files left
 * untouched, offsets from a holiday and one period repeated over several days. The clock is pinned
 * to Thursday 12 March 2026, 10:30. The first two go through Expect, which wants the whole phrase
 * read on success and nothing read on refusal. The others first read a date with ZemParseDateTerm
 * and hand its range on to the reader under test.
 */
#include "app/plainspeech/time_spans.h"

#include <gtest/gtest.h>

#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"
#include "app/plainspeech/time_dates.h"

namespace {

using TimeSpans = ZemPinnedClock;

struct Case {
  std::wstring text;
  bool ok;
  ZemDateTime start, end;
  // Both ends are present by default. A row with an open side says so, and its empty date there is
  // a filler that is not compared.
  bool hasStart = true, hasEnd = true;
};

void Expect(bool (*read)(ZemTimeCursor&, ZemTimeRange*), const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    ZemTimeCursor c = ZemTimeCursor::Over(k.text);
    ZemTimeRange r;
    bool ok = read(c, &r);
    EXPECT_EQ(ok, k.ok) << U8(k.text);
    if (!ok) {
      EXPECT_EQ(c.pos, 0u) << U8(k.text);
      continue;
    }
    EXPECT_EQ(c.pos, k.text.size()) << U8(k.text) << " left unread";
    EXPECT_EQ(r.hasStart, k.hasStart) << U8(k.text);
    EXPECT_EQ(r.hasEnd, k.hasEnd) << U8(k.text);
    if (k.hasStart) EXPECT_EQ(r.start, k.start) << U8(k.text);
    if (k.hasEnd) EXPECT_EQ(r.end, k.end) << U8(k.text);
  }
}

TEST_F(TimeSpans, RelativeSpans) {
  // Days count from midnight and hours from the present minute: 最近3天 starts on the 9th, while
  // 一个半小时 starts at 9:00, ninety minutes before 10:30. A spread takes its larger number, so 三五天
  // goes back five days to the 7th. Calendar forms such as 3月 and 2026年 are refused, as they name
  // a date and not a length.
  Expect(ZemParseRelativeSpan, {
                                   {L"最近", true, D(2026, 3, 5), {}, true, false},
                                   {L"最近3天", true, D(2026, 3, 9), {}, true, false},
                                   {L"前几天", true, D(2026, 3, 9), {}, true, false},
                                   {L"前一段时间", true, D(2026, 3, 9), {}, true, false},
                                   {L"3天前", true, D(2026, 3, 9), D(2026, 3, 10)},
                                   {L"1天前", true, D(2026, 3, 11), D(2026, 3, 12)},
                                   {L"2小时前", true, D(2026, 3, 12, 8, 30), D(2026, 3, 12, 9, 30)},
                                   {L"1小时前", true, D(2026, 3, 12, 8, 30), D(2026, 3, 12, 9, 30)},
                                   {L"3个月", true, D(2025, 12, 12), {}, true, false},
                                   {L"一年半", true, D(2024, 9, 12), {}, true, false},
                                   {L"一个半小时", true, D(2026, 3, 12, 9, 0), {}, true, false},
                                   {L"三五天", true, D(2026, 3, 7), {}, true, false},
                                   {L"3到5天", true, D(2026, 3, 7), {}, true, false},
                                   {L"未来3天", true, D(2026, 3, 12), D(2026, 3, 15)},
                                   {L"超过3天", true, {}, D(2026, 3, 9), false, true},
                                   {L"3天以内", true, D(2026, 3, 9), {}, true, false},
                                   {L"3天后", true, D(2026, 3, 15), {}, true, false},
                                   {L"1年前", true, D(2025, 3, 12), D(2026, 3, 12)},
                                   {L"3月", false, {}, {}},
                                   {L"2026年", false, {}, {}},
                                   {L"90年代", false, {}, {}},
                                   {L"第三季度", false, {}, {}},
                               });
}

TEST_F(TimeSpans, Dormancy) {
  // The range has an end but no start, because the file was last touched before the cutoff: 半年没改过
  // means before 12 September 2025. 放了三年 is refused, as it has neither a negation nor 以上.
  Expect(ZemParseDormancy, {
                               {L"三年没动过", true, {}, D(2023, 3, 12), false, true},
                               {L"半年没改过", true, {}, D(2025, 9, 12), false, true},
                               {L"存了五年以上", true, {}, D(2021, 3, 12), false, true},
                               {L"放了三年", false, {}, {}},
                               {L"半周没动过", false, {}, {}},
                               {L"3天都没打开过", true, {}, D(2026, 3, 9), false, true},
                           });
}

// The offset is counted from outside the anchor. Spring Festival is 17 February 2026, so 前三天
// covers the 14th to the 16th and 后的第3天 is the 20th. National Day itself is left out of 国庆后一周,
// which starts on 2 October.
TEST_F(TimeSpans, AnchorOffsets) {
  struct Offset {
    std::wstring text;
    // Characters the date reader must take before it stops, so that the offset words are still
    // there for the second call.
    size_t anchorLength;
    bool ok;
    ZemDateTime start, end;
  } cases[] = {
      {L"中秋节的前一天", 3, true, D(2026, 9, 24), D(2026, 9, 25)},
      {L"春节前三天", 2, true, D(2026, 2, 14), D(2026, 2, 17)},
      {L"国庆后一周", 2, true, D(2026, 10, 2), D(2026, 10, 9)},
      {L"今天明天", 2, false, {}, {}},
      {L"春节后的第3天", 2, true, D(2026, 2, 20), D(2026, 2, 21)},
  };
  for (const Offset& o : cases) {
    ZemTimeCursor c = ZemTimeCursor::Over(o.text);
    ZemTimeRange anchor;
    ASSERT_TRUE(ZemParseDateTerm(c, &anchor)) << U8(o.text);
    ASSERT_EQ(c.pos, o.anchorLength) << U8(o.text);
    ZemTimeRange r;
    // The date must be read first, on this same cursor: the call needs its range, its dayWord and
    // the position it stopped at.
    EXPECT_EQ(ZemParseAnchorOffset(c, anchor, c.dayWord, &r), o.ok) << U8(o.text);
    if (!o.ok) {
      // A refused offset goes back to the end of the anchor, not to the start of the text, so the
      // anchor stays read.
      EXPECT_EQ(c.pos, o.anchorLength);
      continue;
    }
    EXPECT_EQ(r.start, o.start) << U8(o.text);
    EXPECT_EQ(r.end, o.end) << U8(o.text);
    EXPECT_EQ(c.pos, o.text.size()) << U8(o.text);
  }
}

TEST_F(TimeSpans, PerDaySegments) {
  std::wstring t = L"周末下午";
  ZemTimeCursor c = ZemTimeCursor::Over(t);
  ZemTimeRange weekend;
  ASSERT_TRUE(ZemParseDateTerm(c, &weekend));
  std::vector<ZemTimeRange> segs;
  // 下午 applies to each day by itself, giving 12:00 to 18:00 on the 14th and again on the 15th, not
  // one stretch across the weekend.
  ASSERT_TRUE(ZemSplitDaysByPeriod(c, weekend, segs));
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].start, D(2026, 3, 14, 12));
  EXPECT_EQ(segs[1].end, D(2026, 3, 15, 18));
  // A clock time keeps its after-from-start mark on every day.
  t = L"下午三点";
  c = ZemTimeCursor::Over(t);
  ASSERT_TRUE(ZemSplitDaysByPeriod(c, weekend, segs));
  EXPECT_TRUE(segs[0].afterFromStart);
  // Sixty-three days are too many to split. The period splitter then returns false with the cursor
  // back at 0, and ZemDailySegments leaves the list empty; neither gives a shortened list.
  ZemTimeRange long63;
  long63.start = D(2026, 1, 1);
  long63.end = ZemDateTimeAddTicks(long63.start, 63 * kZemTicksDay);
  long63.hasStart = long63.hasEnd = true;
  t = L"下午";
  c = ZemTimeCursor::Over(t);
  EXPECT_FALSE(ZemSplitDaysByPeriod(c, long63, segs));
  EXPECT_EQ(c.pos, 0u);
  // The two offsets are ticks after each day's midnight, so the second segment starts at 1:00 on
  // the 15th. segs is reused, and the count must be this call's two days alone.
  ZemDailySegments(weekend, kZemTicksHour, 2 * kZemTicksHour, segs);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[1].start, D(2026, 3, 15, 1));
  ZemDailySegments(long63, 0, kZemTicksHour, segs);
  EXPECT_TRUE(segs.empty());
}

}  // namespace
