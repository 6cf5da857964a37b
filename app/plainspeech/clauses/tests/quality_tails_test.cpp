/*
 * Checks the cutting of quality and size words from the end of a clause. A quality word such as 高清
 * is dropped, while a size word such as 大文件 becomes a dim 6 chip. ZemQualityTailClause hands what
 * is left to the fragment stage, played here by ZemFrameFake, and accepts the clause only if that
 * part is understood. Clauses saying that size does not matter are tested at the end.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/testing/frame_fake.h"

namespace {

TEST(QualityTails, TablesAreComplete) {
  std::vector<const wchar_t*> words;
  int sized = 0;
  for (const ZemQualityTail& t : kZemQualityTails) {
    words.push_back(t.word);
    // A row with a sizeValue yields a size chip; the other rows are just dropped.
    sized += t.sizeValue != nullptr;
  }
  EXPECT_TABLE(ZemWordList(words), 23);
  EXPECT_EQ(sized, 4);
  EXPECT_TABLE(kZemUnlimitedSizeWords, 16);
}

// True means that something was cut, not that a tail word was found: 图片和 loses just its 和. The
// match respects case, since 4k stays here and 4K is cut further down. The remaining text may be
// empty, as after 杜比视界.
TEST(QualityTails, Strip) {
  struct Case {
    const wchar_t* in;
    bool ok;
    const wchar_t* out;
    bool size;
  } cases[] = {
      {L"电影高清的", true, L"电影", false},  // the 的 first, then the tail word
      {L"电影高清", true, L"电影", false},
      {L"图片和", true, L"图片", false},
      {L"文档4k", false, L"文档4k", false},
      {L"杜比视界", true, L"", false},
      {L"视频大文件", true, L"视频", true},
      {L"报告的", true, L"报告", false},
  };
  for (const Case& c : cases) {
    std::wstring t = c.in;
    ZemChip chip;
    bool size = false;
    EXPECT_EQ(ZemStripQualityTail(t, chip, size), c.ok) << ZemWStringToUtf8(c.in);
    EXPECT_EQ(t, c.out) << ZemWStringToUtf8(c.in);
    EXPECT_EQ(size, c.size) << ZemWStringToUtf8(c.in);
  }
}

class QualityTailClause : public ::testing::Test {
 protected:
  ZemFrameFake frame;
  ZemSplitContext context;
  // Starts with one chip, so the tests can tell appending from overwriting and see that refusals
  // leave earlier chips alone.
  ZemChipList list{ZemTestChip(1, L"before")};
};

TEST_F(QualityTailClause, SizeTailAfterTheRest) {
  frame.Answer(L"视频", true, {ZemTestChip(12, L"视频")});
  ASSERT_TRUE(ZemQualityTailClause(L"视频大文件", list, context));
  // The chips of the rest come first and the size chip last, although the tail is cut before the
  // rest is read.
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(1, L"before"), ZemTestChip(12, L"视频"), ZemTestChip(6, L"大文件")}));
  ASSERT_EQ(frame.Calls().size(), 1u);
  EXPECT_EQ(frame.Calls()[0].text, L"视频");
  EXPECT_EQ(frame.Calls()[0].depth, 1);
}

TEST_F(QualityTailClause, Refusals) {
  // The rest already gives a dim 6 chip, so a second size from the tail would clash with it.
  frame.Answer(L"大于1G", true, {ZemTestChip(6, L"大于1G")});
  EXPECT_FALSE(ZemQualityTailClause(L"大于1G的大文件", list, context));  // the size twice
  EXPECT_FALSE(ZemQualityTailClause(L"高清", list, context));            // nothing left, no size
  EXPECT_FALSE(ZemQualityTailClause(L"文档4k", list, context));          // 4k is no tail word
  EXPECT_FALSE(ZemQualityTailClause(L"合同高清", list, context));        // the rest is not understood
  // Holds also for the first clause, whose rest was split successfully before the refusal.
  EXPECT_EQ(list, ZemChipList{ZemTestChip(1, L"before")});
}

TEST_F(QualityTailClause, SizeAloneAndQualityDropped) {
  // The chip carries the full value 小文件, not the word as written. A size tail may stand alone,
  // unlike a quality tail.
  ASSERT_TRUE(ZemQualityTailClause(L"小", list, context));
  ASSERT_TRUE(ZemQualityTailClause(L"大文件", list, context));
  frame.Answer(L"电影", true, {ZemTestChip(12, L"电影")});
  ASSERT_TRUE(ZemQualityTailClause(L"电影高清", list, context));
  frame.Answer(L"报告", true, {});
  ASSERT_TRUE(ZemQualityTailClause(L"报告4K", list, context));  // a rest with no chips is kept
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(1, L"before"), ZemTestChip(6, L"小文件"), ZemTestChip(6, L"大文件"),
                               ZemTestChip(12, L"电影")}));
}

// The matched flag and the result answer different questions. 大小不限 matches but returns false, as
// it names no kind of file to make a chip from. 不限大小文件夹 lacks the 的 and does not match at all,
// which also sets the flag back to false.
TEST(UnlimitedSize, Clauses) {
  ZemChipList list;
  bool matched = false;
  ASSERT_TRUE(ZemUnlimitedSizeClause(L"不限大小的文件夹", list, &matched));
  EXPECT_TRUE(matched);
  EXPECT_EQ(list, ZemChipList{ZemTestChip(12, L"文件夹")});
  list.clear();
  EXPECT_FALSE(ZemUnlimitedSizeClause(L"大小不限", list, &matched));
  EXPECT_TRUE(matched);
  EXPECT_FALSE(ZemUnlimitedSizeClause(L"不限大小文件夹", list, &matched));
  EXPECT_FALSE(matched);
  // Request words go before the comparison.
  EXPECT_TRUE(ZemUnlimitedSizeClause(L"帮我找大小都行的文件", list, nullptr));
  EXPECT_EQ(list, ZemChipList{ZemTestChip(12, L"文件")});
}

}  // namespace
