/*
 * Checks the word tables and the small readers that the larger time parsers can build on: day
 * periods, clock times, range separators and verb tails. Each reader takes a cursor or a text
 * position and reports its values through pointers or its return value. The tests also check where
 * the cursor stops, since whatever follows must be read from there.
 */
#include "app/plainspeech/time_readers.h"

#include <gtest/gtest.h>

#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

TEST(TimeReaders, Tables) {
  // The sizes are pinned, so adding or dropping a row in a table fails here until the number is
  // changed with it.
  EXPECT_EQ(kZemDayPeriods.size(), 83u);
  EXPECT_EQ(kZemTimeVerbs.size(), 143u);
  int tongbu = 0;
  for (const ZemTimeVerb& v : kZemTimeVerbs) tongbu += std::wstring(v.verb) == L"同步";
  EXPECT_EQ(tongbu, 2);  // listed twice
  EXPECT_EQ(kZemDeviceWords.size(), 13u);
  EXPECT_EQ(kZemVerbPrefixes.size(), 8u);
}

TEST(TimeReaders, DayPeriods) {
  struct Case {
    std::wstring text;
    // Hours count from midnight of the starting day, so 子时 ends at 25, which is 1:00 the next day,
    // and end stays above start. The pm flag cannot be worked out from the hours: 中午 and 午饭 both
    // cover 11 to 13 but differ in it.
    int start, end, pm;
    uint64_t length;
  } cases[] = {{L"凌晨", 0, 6, 0, 2},     {L"大半夜", 0, 6, 0, 3}, {L"子时", 23, 25, 1, 2}, {L"中午", 11, 13, 1, 2},
               {L"午饭", 11, 13, 0, 2},   {L"下班以后", 18, 24, 0, 4}, {L"Evening", 18, 24, 1, 7}};
  for (const Case& c : cases) {
    ZemTimeCursor cur = ZemTimeCursor::Over(c.text);
    int s = -1, e = -1, pm = -1;
    ASSERT_TRUE(ZemMatchDayPeriod(cur, &s, &e, &pm)) << U8(c.text);
    EXPECT_EQ(s, c.start) << U8(c.text);
    EXPECT_EQ(e, c.end) << U8(c.text);
    EXPECT_EQ(pm, c.pm) << U8(c.text);
    EXPECT_EQ(cur.pos, c.length) << U8(c.text);
  }
  std::wstring t = L"明天";
  ZemTimeCursor cur = ZemTimeCursor::Over(t);
  // On a miss the reader must return before it writes, as these pointers are null.
  EXPECT_FALSE(ZemMatchDayPeriod(cur, nullptr, nullptr, nullptr));
}

TEST(TimeReaders, ClockTimes) {
  struct Case {
    std::wstring text;
    bool ok;
    // A minute of -1 means none was spoken, unlike 0. The hour can be -1 as well: 差一刻零点 is 23:45
    // of the day before, given as hour -1 and minute 45.
    int hour, minute;
    // 8点3点 stops after 8点, because the 3 belongs to a second clock time and is not a minute.
    uint64_t pos;
  } cases[] = {
      {L"三点", true, 3, -1, 2},       {L"三点半", true, 3, 30, 3},     {L"三点一刻钟", true, 3, 15, 5},
      {L"差一刻三点", true, 2, 45, 5}, {L"三点差五分", true, 2, 55, 5}, {L"三点过五分", true, 3, 5, 5},
      {L"15:30:20", true, 15, 30, 8},  {L"8 pm", true, 20, -1, 4},      {L"12 am", true, 0, -1, 5},
      {L"十二点半", true, 12, 30, 4},  {L"三点二十", true, 3, 20, 4},   {L"8点3点", true, 8, -1, 2},
      {L"15", false, 0, 0, 0},         {L"差五三点", false, 0, 0, 0},   {L"25点", false, 0, 0, 0},
      {L"差一刻零点", true, -1, 45, 5}, {L"三点整理", true, 3, -1, 2},   {L"9点整", true, 9, -1, 3},
  };
  for (const Case& c : cases) {
    ZemTimeCursor cur = ZemTimeCursor::Over(c.text);
    int h = 99, m = 99;
    EXPECT_EQ(ZemParseClockTime(cur, &h, &m), c.ok) << U8(c.text);
    EXPECT_EQ(cur.pos, c.pos) << U8(c.text);
    if (c.ok) {
      EXPECT_EQ(h, c.hour) << U8(c.text);
      EXPECT_EQ(m, c.minute) << U8(c.text);
    }
  }
  for (const wchar_t* sep : {L"到", L"至", L"-", L"~", L"～", L"—", L"To ", L"until "}) {
    std::wstring s = sep;
    ZemTimeCursor cur = ZemTimeCursor::Over(s);
    EXPECT_TRUE(ZemMatchRangeSeparator(cur)) << U8(s);
  }
}

TEST(TimeReaders, Verbs) {
  // 下 counts as a verb before 了 or 的, but not in 下午. The return value is not a length: 打开的 returns
  // 3 while len is 2, and 0 means no verb.
  size_t len = 0;
  std::wstring t = L"下午";
  EXPECT_EQ(ZemMatchTimeVerb(t.data(), t.size(), 0, &len), 0);
  t = L"下了";
  EXPECT_EQ(ZemMatchTimeVerb(t.data(), t.size(), 0, &len), 1);
  t = L"下的";
  EXPECT_EQ(ZemMatchTimeVerb(t.data(), t.size(), 0, &len), 1);
  t = L"打开的";
  EXPECT_EQ(ZemMatchTimeVerb(t.data(), t.size(), 0, &len), 3);
  EXPECT_EQ(len, 2u);

  // A lone trailing 的 stays for the caller; it goes only before a noun.
  struct Case {
    std::wstring tail;
    // A result of 1 accepts the tail, 0 finds no tail, and -1 finds a verb that does not fit the
    // column; both 0 and -1 leave the text unread.
    int column, result;
    std::wstring rest;
  } cases[] = {
      {L"打开的", 1, -1, L"打开的"},
      {L"修改的", 1, 1, L"的"},
      {L"下载的", 3, -1, L"下载的"},
      {L"从相机里导出来的照片", 2, 1, L"的照片"},
      {L"我修改过的文件", 2, 1, L""},
      {L"在电脑上新建的", 1, 1, L"的"},
      {L"从网上下载的", 1, 1, L"的"},
      {L"重新编辑的", 2, 1, L"的"},
      {L"的文件", 2, 1, L""},
      {L"照片", 2, 0, L"照片"},
      {L"修改的", 0, 0, L"修改的"},
      {L"拦截的", 1, 0, L"拦截的"},
  };
  for (const Case& c : cases) {
    std::wstring text = L"昨天" + c.tail;
    ZemTimeCursor cur = ZemTimeCursor::Over(text);
    cur.pos = 2;
    // The cursor starts on 截, inside 拦截, to check that the second half of a longer word is not
    // taken for a verb.
    if (c.tail == L"拦截的") cur.pos = 3;
    int r = ZemParseVerbTail(cur, c.column);
    EXPECT_EQ(r, c.result) << U8(c.tail);
    // That row starts one character late, so the text left can't equal its tail and is not
    // compared.
    if (c.tail != L"拦截的") EXPECT_EQ(text.substr(size_t(cur.pos)), c.rest) << U8(c.tail);
  }
}

}  // namespace
