/*
 * Checks the counting phrases: which clauses ask for a number of files, how an order such as 最多 is
 * attached to the count, and how a place in front is split off. In the expected chips dim 16 holds
 * what is counted, dim 11 the place and dim 12 the folder kind. The fixture pins the clock and the
 * drives and supplies a context at its default depth.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/fixed_drives.h"
#include "app/plainspeech/tests/table_check.h"

namespace {

// The default of -2 stands for a chip without an order; 0 puts the most first and 1 the fewest
// first.
ZemChip C(int32_t dim, const std::wstring& v, int32_t statSort = -2) { return ZemChip{dim, v, -1, -1, statSort}; }

class Statistics : public ZemPinnedClockAndDrives {
 protected:
  ZemSplitContext context;
};

TEST_F(Statistics, Tables) {
  EXPECT_TABLE(kZemStatVerbs, 12);
  EXPECT_TABLE(kZemBareOrderWords, 8);
  EXPECT_TABLE(kZemStatSortWords, 6);
  EXPECT_TABLE(kZemSortPrepositions, 16);
  EXPECT_TABLE(kZemTrailingSortWords, 18);
}

TEST_F(Statistics, StatPhrases) {
  // A place chip comes before the counted chip, but the 文件夹 chip comes after it, wherever the word
  // stood in the clause. In 数量最多10个的文件夹 a number follows 最多, which makes it an upper bound and not
  // an order, so the clause is refused.
  struct Case {
    const wchar_t* clause;
    ZemChipList chips;  // empty: refused
  } cases[] = {
      {L"文件数", {C(16, L"文件")}},
      {L"下载里面的文件数", {C(11, L"下载"), C(16, L"文件")}},
      {L"文件夹的文件数", {C(16, L"文件"), C(12, L"文件夹")}},
      {L"文件夹里图片最多", {C(16, L"图片", 0), C(12, L"文件夹")}},
      {L"图片数量最多的文件夹", {C(16, L"图片", 0), C(12, L"文件夹")}},
      {L"数量最多10个的文件夹", {}},
  };
  for (const Case& c : cases) {
    ZemChipList list;
    EXPECT_EQ(ZemMatchStatPhrase(c.clause, list, context, nullptr), !c.chips.empty()) << ZemWStringToUtf8(c.clause);
    EXPECT_EQ(list, c.chips) << ZemWStringToUtf8(c.clause);
  }
  ZemSplitContext nested;
  // The same 文件数 that passes in the table is refused one level down.
  nested.depth = 1;
  ZemChipList list;
  EXPECT_FALSE(ZemMatchStatPhrase(L"文件数", list, nested, nullptr));
}

TEST_F(Statistics, OrdersAndSorts) {
  EXPECT_TRUE(ZemIsBareOrderRequest(L"统计数量最多"));
  EXPECT_TRUE(ZemIsBareOrderRequest(L"最少的文件夹"));
  // Naming a subject, 图片, means the request is no longer bare; a verb in front or 文件夹 behind does
  // no harm.
  EXPECT_FALSE(ZemIsBareOrderRequest(L"图片数量最多"));
  EXPECT_FALSE(ZemIsBareOrderRequest(L""));
  // The outputs start with values that no expected result has, so a match that forgot to write one
  // would show.
  int32_t order = 5, kind = 5;
  std::wstring field = L"x";
  ASSERT_TRUE(ZemMatchSortField(L"从多到少排序", order, field, kind));
  EXPECT_EQ(order, 0);
  EXPECT_EQ(field, L"");
  ASSERT_TRUE(ZemMatchSortField(L"按图片数量升序", order, field, kind));
  EXPECT_EQ(order, 1);
  EXPECT_EQ(field, L"图片");
  EXPECT_EQ(kind, 0);
  // 排序 alone gives neither field nor direction, and 不要 negates the request.
  EXPECT_FALSE(ZemMatchSortField(L"排序", order, field, kind));
  EXPECT_FALSE(ZemMatchSortField(L"不要排序的", order, field, kind));
  EXPECT_FALSE(ZemMatchSortField(L"Sort", order, field, kind));
  // With an empty field the order goes to the counted chip.
  ZemChipList list{C(16, L"图片"), C(1, L"x")};
  ASSERT_TRUE(ZemApplySortField(list, 0, L"", -1));
  EXPECT_EQ(list[0].statSort, 0);
  // A dim 15 chip is turned into a dim 16 chip that carries the order, but only if its value holds
  // no count: 超过10个pdf is refused and keeps its dim.
  ZemChipList contains{C(15, L"图片")};
  ASSERT_TRUE(ZemApplySortField(contains, 0, L"", -1));
  EXPECT_EQ(contains[0], C(16, L"图片", 0));
  ZemChipList counted{C(15, L"超过10个pdf")};
  EXPECT_FALSE(ZemApplySortField(counted, 0, L"", -1));
  EXPECT_EQ(counted[0].dim, 15);
}

TEST_F(Statistics, HowManyInPlace) {
  ZemChipList list;
  ASSERT_TRUE(ZemMatchHowManyInPlace(L"D盘里有多少个图片", list, context));
  EXPECT_EQ(list, (ZemChipList{C(11, L"D盘"), C(16, L"图片")}));
  list.clear();
  // Without a place in front there is nothing to split off, so the phrase is left to others.
  EXPECT_FALSE(ZemMatchHowManyInPlace(L"有多少个图片", list, context));
  EXPECT_TRUE(list.empty());
}

}  // namespace
