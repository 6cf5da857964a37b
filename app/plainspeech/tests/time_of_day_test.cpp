/*
 * Narrows a given day to the hours a phrase names, with one table of phrases run through
 * ZemParseTimeOfDay. Each row starts from the whole of 12 March 2026, set by hand, so no pinned
 * clock is needed, and the reader overwrites that range. The closing check hands it a two-day
 * range, which it must refuse.
 */
#include "app/plainspeech/time_of_day.h"

#include <gtest/gtest.h>

#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// An hour alone lasts one hour and 15:30 a quarter of one. 左右 on 三点半 moves both ends of 3:30 to
// 3:45 out by half an hour, giving 3:00 to 4:15. A range takes in its last hour, so 23点到2点 ends at
// 3:00 on the 13th.
TEST(TimeOfDay, WithinTheAnchorDay) {
  struct Case {
    std::wstring text;
    bool ok;
    ZemDateTime start, end;
    // Set for a single clock time, but not for a period, a range or a whole day.
    bool afterFromStart;
    // Characters left after the match. 五点到三点 keeps 五点 and leaves three, so the separator is handed
    // back too.
    uint64_t unread;
  } cases[] = {
      {L"下午", true, D(2026, 3, 12, 12), D(2026, 3, 12, 18), false, 0},
      {L"三点", true, D(2026, 3, 12, 3), D(2026, 3, 12, 4), true, 0},
      {L"15:30", true, D(2026, 3, 12, 15, 30), D(2026, 3, 12, 15, 45), true, 0},
      {L"中午1点", true, D(2026, 3, 12, 13), D(2026, 3, 12, 14), true, 0},
      {L"晚上1点", true, D(2026, 3, 13, 1), D(2026, 3, 13, 2), true, 0},
      {L"晚上12点", true, D(2026, 3, 13, 0), D(2026, 3, 13, 1), true, 0},
      {L"晚上8点", true, D(2026, 3, 12, 20), D(2026, 3, 12, 21), true, 0},
      {L"下午三点", true, D(2026, 3, 12, 15), D(2026, 3, 12, 16), true, 0},
      {L"上午9点到下午5点", true, D(2026, 3, 12, 9), D(2026, 3, 12, 18), false, 0},
      {L"晚上10点到凌晨2点", true, D(2026, 3, 12, 22), D(2026, 3, 13, 3), false, 0},
      {L"23点到2点", true, D(2026, 3, 12, 23), D(2026, 3, 13, 3), false, 0},
      {L"23点到次日2点", true, D(2026, 3, 12, 23), D(2026, 3, 13, 3), false, 0},
      {L"三点到五点", true, D(2026, 3, 12, 3), D(2026, 3, 12, 6), false, 0},
      {L"下午三点到五点", true, D(2026, 3, 12, 15), D(2026, 3, 12, 18), false, 0},
      {L"上午10点到2点", true, D(2026, 3, 12, 10), D(2026, 3, 12, 15), false, 0},
      {L"三点左右", true, D(2026, 3, 12, 2), D(2026, 3, 12, 5), true, 0},
      {L"三点半左右", true, D(2026, 3, 12, 3), D(2026, 3, 12, 4, 15), true, 0},
      {L"差不多三点", true, D(2026, 3, 12, 3), D(2026, 3, 12, 4), true, 0},
      {L"三点多", true, D(2026, 3, 12, 3), D(2026, 3, 12, 4), true, 0},
      {L"五点到三点", true, D(2026, 3, 12, 5), D(2026, 3, 12, 6), true, 3},
      {L"全天", true, D(2026, 3, 12), D(2026, 3, 13), false, 0},
      {L"一整天", true, D(2026, 3, 12), D(2026, 3, 13), false, 0},
      {L"报告", false, {}, {}, false, 2},
  };
  for (const Case& k : cases) {
    ZemTimeCursor c = ZemTimeCursor::Over(k.text);
    ZemTimeRange r;
    r.start = D(2026, 3, 12);
    r.end = D(2026, 3, 13);
    r.hasStart = r.hasEnd = true;
    EXPECT_EQ(ZemParseTimeOfDay(c, &r), k.ok) << U8(k.text);
    EXPECT_EQ(c.end - c.pos, k.unread) << U8(k.text);
    if (!k.ok) continue;
    EXPECT_EQ(r.start, k.start) << U8(k.text);
    EXPECT_EQ(r.end, k.end) << U8(k.text);
    EXPECT_EQ(r.afterFromStart, k.afterFromStart) << U8(k.text);
  }
  // A clock time needs a single day to sit in, and 12 to 14 March is two.
  std::wstring t = L"三点";
  ZemTimeCursor c = ZemTimeCursor::Over(t);
  ZemTimeRange twoDays;
  twoDays.start = D(2026, 3, 12);
  twoDays.end = D(2026, 3, 14);
  twoDays.hasStart = twoDays.hasEnd = true;
  EXPECT_FALSE(ZemParseTimeOfDay(c, &twoDays));
}

}  // namespace
