/*
 * Checks which phrases read as a month-day, as a count of items or as a counted subject, after
 * confirming the sizes of the counting word tables. One list of phrases goes through the first two
 * tests, and a few of those phrases go through the third. Near neighbours mark the borders: 3月5日
 * is a month-day, while 3月 and 3月5日下午 are not.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(CountShapes, TablesAreComplete) {
  EXPECT_TABLE(kZemVagueQuantityWords, 20);
  EXPECT_TABLE(kZemCountedComparatorWords, 28);
  EXPECT_TABLE(kZemSizeUnitMarks, 7);
  EXPECT_TABLE(kZemItemWords, 7);
  EXPECT_TABLE(kZemCountManyWords, 15);
  // The characters sit in one string, so its length is compared, without the terminating null.
  EXPECT_EQ(std::wstring(kZemCountChars).size(), 19u);
}

class CountShapeTests : public ZemPinnedClock {};

TEST_F(CountShapeTests, Shapes) {
  struct Case {
    const wchar_t* text;
    bool counted, monthDay, items;
  } cases[] = {
      {L"3个mp3文件", true, false, false}, {L"3mb以上", false, false, false}, {L"很多文件", false, false, false},
      {L"一个文件", false, false, false},  {L"3月5日", false, true, false},   {L"3月5号", false, true, false},
      {L"3月5", false, true, false},       {L"十二月廿五", false, true, false}, {L"3月5日的", false, true, false},
      {L"3月", false, false, false},       {L"3月5日下午", false, false, false}, {L"三个文件", true, false, true},
      {L"一堆文件", false, false, true},   {L"若干条目", false, false, true},  {L"所有三个文件夹", false, false, true},
      {L"每个文件", false, false, false},  {L"三个文件的大小", false, false, false},
      {L"一千二百五十个文件", true, false, false}, {L"", false, false, false},
  };
  // Two tests see the same phrase, so 三个文件 must be accepted as an item count and refused as a
  // month-day.
  for (const Case& c : cases) {
    EXPECT_EQ(ZemIsMonthDayText(c.text), c.monthDay) << U8(c.text);
    EXPECT_EQ(ZemIsItemCountPhrase(c.text), c.items) << U8(c.text);
  }
  // The digits inside mp3 do not disturb the leading count 3个, whereas the 3 of 3mb belongs to a
  // size.
  EXPECT_TRUE(ZemIsCountedSubjectPhrase(L"3个mp3文件"));
  EXPECT_FALSE(ZemIsCountedSubjectPhrase(L"3mb以上"));
  EXPECT_FALSE(ZemIsCountedSubjectPhrase(L"很多文件"));
  EXPECT_FALSE(ZemIsCountedSubjectPhrase(L"一个文件"));  // 一 alone does not qualify
  EXPECT_FALSE(ZemIsCountedSubjectPhrase(L""));
}

}  // namespace
