/*
 * Checks how size, score, sort and action-time phrases become chips. The first tests call the
 * single-chip matchers directly, while those on the Combinations fixture call recognisers that cut
 * a clause into a front and a tail and append the chips of both to a list. A nested split reads
 * the front; ZemFrameFake scripts its outcome through Answer and logs the requests in Calls. The
 * steps of a test share one list, so it is cleared after a success, while a refusal has to leave
 * it as it was.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

ZemChip Size(const std::wstring& v) { return ZemTestChip(6, v); }

TEST(SizeScore, TablesAreComplete) {
  EXPECT_TABLE(kZemSizeCompareWords, 8);
  EXPECT_TABLE(kZemDegreeWords, 9);
  EXPECT_TABLE(kZemSizeApproximationWords, 12);
  // The character sets are plain strings, so their length in characters is pinned here instead of
  // an entry count.
  EXPECT_EQ(std::wstring(kZemCutQuantityChars).size(), 27u);
  EXPECT_EQ(std::wstring(kZemTimeStartChars).size(), 105u);
  EXPECT_TABLE(kZemTimeFieldWords, 16);
}

TEST(SizeScore, Chips) {
  // The value is the normal form of the comparison: 比10MB大 becomes 大于10MB and 比2G小 becomes 小于2G. A
  // subject such as 文件大小 and a tail such as 得多的 fall away, while 10M以上的 loses only its 的. A clause
  // that starts with 的 is declined.
  struct Case {
    const wchar_t* clause;
    int dim;  // 0: declined
    const wchar_t* value;
  } cases[] = {
      {L"文件大小比10MB大", 6, L"大于10MB"}, {L"体积比2G还小一点的", 6, L"小于2G"}, {L"比10MB大得多的", 6, L"大于10MB"},
      {L"比5M大", 6, L"大于5M"},            {L"大于10MB", 6, L"大于10MB"},         {L"10M以上的", 6, L"10M以上"},
      {L"的大于10MB", 0, L""},              {L"评分4以上", 9, L"评分4以上"},        {L"1080p", 0, L""},
      {L"合同", 0, L""},
  };
  for (const Case& c : cases) {
    ZemChip chip;
    // The caller owns the target. It is set before the call, and the comparison of the whole chip
    // below shows that the matcher keeps the 2 and fills in only the dim and the value.
    chip.target = 2;
    EXPECT_EQ(ZemSizeScoreChip(c.clause, chip), c.dim != 0) << U8(c.clause);
    if (c.dim) {
      EXPECT_EQ(chip, (ZemChip{c.dim, c.value, -1, 2, -2})) << U8(c.clause);
    }
  }
  // 比10MB大很多 is no comparison: only the plain candidates are tried.
  ZemChip chip;
  // Either answer is accepted here; only the value 大于10MB is ruled out.
  if (ZemSizeScoreChip(L"比10MB大很多", chip)) {
    EXPECT_NE(chip.value, L"大于10MB");
  }
}

TEST(SizeScore, SortChips) {
  ZemChip chip;
  chip.target = 4;
  ASSERT_TRUE(ZemMatchSortChip(L"按大小从小到大排序", chip));
  EXPECT_EQ(chip.dim, 10);
  // The direction is checked as a suffix with its leading space, so the field name in front of it
  // stays free: 从小到大 gives 升序, 从大到小 gives 降序.
  EXPECT_TRUE(ZemEndsWith(chip.value, L" 升序")) << U8(chip.value);
  EXPECT_EQ(chip.target, 4);
  ASSERT_TRUE(ZemMatchSortChip(L"按大小从大到小排序", chip));
  EXPECT_TRUE(ZemEndsWith(chip.value, L" 降序")) << U8(chip.value);
  ZemChip untouched;
  EXPECT_FALSE(ZemMatchSortChip(L"合同", untouched));
  EXPECT_EQ(untouched, ZemChip{});
}

// Keeps the fake alive strictly inside the life of the pinned clock: it is made after the base
// set-up and dropped before the base tear-down. No recogniser receives the fake as an argument, so
// it has to exist before one is called.
class Combinations : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    frame = std::make_unique<ZemFrameFake>();
  }
  void TearDown() override {
    frame.reset();
    ZemPinnedClock::TearDown();
  }
  std::unique_ptr<ZemFrameFake> frame;
  ZemSplitContext context;
  ZemChipList list;
};

TEST_F(Combinations, TrailingSort) {
  // The front chips come first in the list and the sort chip, dim 10, is appended after them.
  frame->Answer(L"pdf文件", true, {ZemTestChip(12, L"pdf文件")});
  ASSERT_TRUE(ZemRecognizeTrailingSort(L"pdf文件按大小排序", list, context));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], ZemTestChip(12, L"pdf文件"));
  EXPECT_EQ(list[1].dim, 10);
  // Every front the recogniser tried must have been asked for one level down, at depth 1.
  for (const ZemFrameFake::Call& c : frame->Calls()) {
    EXPECT_EQ(c.depth, 1);
    EXPECT_FALSE(ZemEndsWith(c.text, L"的"));  // the linking 的 moved the cut
  }
  // Success with no chips differs from an unreadable front: the clause is still accepted.
  frame->Answer(L"报告", true, {});
  list.clear();
  ASSERT_TRUE(ZemRecognizeTrailingSort(L"报告的按大小排序", list, context));
  EXPECT_EQ(list.size(), 1u);  // a front with no chips gives the sort chip alone
  list.clear();
  // 合同 has no scripted answer at this point. A trailing sort refuses such a front, whereas the
  // range and score recognisers further down turn the same kind of bare keyword into a name chip.
  EXPECT_FALSE(ZemRecognizeTrailingSort(L"合同按大小排序", list, context));
  EXPECT_TRUE(list.empty());
}

TEST_F(Combinations, ComparedExtAndRanges) {
  ASSERT_TRUE(ZemRecognizeComparedExt(L"大于10M的pdf", list));
  EXPECT_EQ(list, (ZemChipList{Size(L"大于10M"), ZemTestChip(12, L"pdf")}));
  list.clear();
  // The linking 和 breaks the pattern of a comparison followed directly by a kind. The list is not
  // cleared before the next success, so the comparison after that also shows that this refusal
  // added nothing.
  EXPECT_FALSE(ZemRecognizeComparedExt(L"大于10M的和pdf", list));
  // The 大 before 视频 is dropped: the kind chip holds 视频 alone.
  ASSERT_TRUE(ZemRecognizeComparedExt(L"大于10M的大视频", list));
  EXPECT_EQ(list, (ZemChipList{Size(L"大于10M"), ZemTestChip(12, L"视频")}));
  list.clear();
  // The second comparator marks the cut, so one clause gives two size chips in reading order.
  ASSERT_TRUE(ZemSplitSizeRange(L"大于1M小于10M", list));
  EXPECT_EQ(list, (ZemChipList{Size(L"大于1M"), Size(L"小于10M")}));
  list.clear();
  // The front is readable but yields a sort chip, which this recogniser does not accept ahead of a
  // range.
  frame->Answer(L"按大小排序", true, {ZemTestChip(10, L"大小 降序")});
  EXPECT_FALSE(ZemRecognizeSizeRangeOfExt(L"按大小排序大于1M小于10M的文档", list, context));
  EXPECT_TRUE(list.empty());  // the range chips were cut back
  frame->Answer(L"合同", true, {ZemTestChip(1, L"合同", 1)});
  // The order of the chips is not the reading order: both range chips come first, then the front,
  // then the kind. A trailing score, by contrast, follows its front.
  ASSERT_TRUE(ZemRecognizeSizeRangeOfExt(L"合同大于1M小于10M的文件夹", list, context));
  EXPECT_EQ(list, (ZemChipList{Size(L"大于1M"), Size(L"小于10M"), ZemTestChip(1, L"合同", 1),
                               ZemTestChip(12, L"文件夹")}));
}

// A front that no nested split reads is still taken when it is a bare
// keyword: it becomes an exact name chip.
TEST_F(Combinations, BareKeywordFrontsOfRangesAndScores) {
  ASSERT_TRUE(ZemRecognizeSizeRangeOfExt(L"合同大于1M小于10M的文档", list, context));
  EXPECT_EQ(list, (ZemChipList{Size(L"大于1M"), Size(L"小于10M"), ZemTestChip(1, L"合同", 1),
                               ZemTestChip(12, L"文档")}));
  list.clear();
  ASSERT_TRUE(ZemRecognizeTrailingScore(L"报告评分4以上", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(1, L"报告", 1), ZemTestChip(9, L"评分4以上")}));
  list.clear();
  // Not bare keywords: a question particle, a kind word.
  EXPECT_FALSE(ZemRecognizeTrailingScore(L"报告吗评分4以上", list, context));
  EXPECT_FALSE(ZemRecognizeSizeRangeOfExt(L"图片大于1M小于10M的文档", list, context));
  EXPECT_TRUE(list.empty());
}

TEST_F(Combinations, ScoresAndSizesAroundConditions) {
  frame->Answer(L"报告", true, {ZemTestChip(1, L"报告", 1)});
  ASSERT_TRUE(ZemRecognizeTrailingScore(L"报告评分4以上", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(1, L"报告", 1), ZemTestChip(9, L"评分4以上")}));
  list.clear();
  // The front 4 is given an answer, yet 4是最低 is still refused: 是最低 does not make a score.
  frame->Answer(L"4", true, {ZemTestChip(1, L"4", 1)});
  EXPECT_FALSE(ZemRecognizeTrailingScore(L"4是最低", list, context));
  // A score has to close the clause, so the trailing abc spoils it.
  EXPECT_FALSE(ZemRecognizeTrailingScore(L"报告4分以上abc", list, context));
  frame->Answer(L"合同", true, {ZemTestChip(1, L"合同", 1)});
  ASSERT_TRUE(ZemRecognizeLeadingSize(L"10M以上的合同", list, context));
  EXPECT_EQ(list, (ZemChipList{Size(L"10M以上"), ZemTestChip(1, L"合同", 1)}));
  for (const ZemFrameFake::Call& c : frame->Calls()) EXPECT_NE(c.text, L"左右的合同");
  list.clear();
  // A front may bring several chips; they keep their order and the size goes last.
  frame->Answer(L"去年的照片", true, {ZemTestChip(4, L"去年的"), ZemTestChip(12, L"照片")});
  ASSERT_TRUE(ZemRecognizeTrailingSize(L"去年的照片大于5M", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(4, L"去年的"), ZemTestChip(12, L"照片"), Size(L"大于5M")}));
  list.clear();
  // The front reads as a date, but 10 has neither a unit nor a comparator, so it is no size.
  frame->Answer(L"2023年", true, {ZemTestChip(4, L"2023年")});
  EXPECT_FALSE(ZemRecognizeTrailingSize(L"2023年10", list, context));
  frame->Answer(L"在", true, {});
  EXPECT_FALSE(ZemRecognizeTrailingSize(L"在下3", list, context));
  // The front already holds a size chip, and a second size after it is refused.
  frame->Answer(L"大文件", true, {Size(L"大文件")});
  EXPECT_FALSE(ZemRecognizeTrailingSize(L"大文件大于5M", list, context));
  EXPECT_TRUE(list.empty());
}

TEST_F(Combinations, ActionTimes) {
  // The action time chip keeps its closing 的, and the word after it becomes the kind chip.
  ASSERT_TRUE(ZemRecognizeActionTimeTarget(L"昨天下载的pdf", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(3, L"昨天下载的"), ZemTestChip(12, L"pdf")}));
  list.clear();
  EXPECT_FALSE(ZemRecognizeActionTimeTarget(L"2023年10", list, context));
  EXPECT_FALSE(ZemRecognizeActionTimeTarget(L"昨天和pdf", list, context));
  EXPECT_TRUE(list.empty());
  frame->Answer(L"合同", true, {ZemTestChip(1, L"合同", 1)});
  ASSERT_TRUE(ZemRecognizeTrailingActionTime(L"合同昨天下载的", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(1, L"合同", 1), ZemTestChip(3, L"昨天下载的")}));
  list.clear();
  // The clause accepted just above is refused at depth 1, so this recogniser does not take it
  // inside a nested split.
  ZemSplitContext nested;
  nested.depth = 1;
  EXPECT_FALSE(ZemRecognizeTrailingActionTime(L"合同昨天下载的", list, nested));
  // A front that is itself a time, 上周, may not precede an action time.
  frame->Answer(L"上周", true, {ZemTestChip(4, L"上周")});
  EXPECT_FALSE(ZemRecognizeTrailingActionTime(L"上周昨天下载的", list, context));
  EXPECT_TRUE(list.empty());
}

}  // namespace
