/*
 * Checks how chip lists are built and ordered, and how request wording is rewritten before it is
 * split. The list tests add chips one after another to the same list, so each expected size
 * depends on the additions before it. The wording tests pin the contents of the tail table and
 * compare rewritten sentences with their exact results, including texts that must come back
 * unchanged.
 */
#include "app/plainspeech/split/chips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

ZemChip Chip(int dim, const std::wstring& value, int mode = -1, int target = -1, int statSort = -2) {
  ZemChip c;
  c.dim = dim;
  c.value = value;
  c.mode = mode;
  c.target = target;
  c.statSort = statSort;
  return c;
}

TEST(SplitChips, AddUnique) {
  ZemChipList list;
  ZemChipAddUnique(list, Chip(1, L"报告"));
  ZemChipAddUnique(list, Chip(1, L"报告"));
  EXPECT_EQ(list.size(), 1u);
  // Mode and target count towards equality along with dimension and value, so a chip that differs
  // in just one of them is added.
  ZemChipAddUnique(list, Chip(1, L"报告", 1));
  EXPECT_EQ(list.size(), 2u);
  ZemChipAddUnique(list, Chip(1, L"报告", -1, 2));
  EXPECT_EQ(list.size(), 3u);
  ZemChipAddUnique(list, Chip(1, L"报告 "));
  EXPECT_EQ(list.size(), 4u);  // no trimming

  ZemChipList stats;
  ZemChipAddUnique(stats, Chip(16, L"PDF", -1, -1, 0));
  // For dimension 16 the sort does not make a new chip: the later value 1 replaces 0 in the
  // existing one, while -2 further down leaves it as it is.
  ZemChipAddUnique(stats, Chip(16, L"PDF", -1, -1, 1));
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].statSort, 1);
  ZemChipAddUnique(stats, Chip(16, L"PDF", -1, -1, -2));
  EXPECT_EQ(stats[0].statSort, 1);

  ZemChipList contains;
  ZemChipAddUnique(contains, Chip(15, L" PDF "));  // no filler character: never stripped
  EXPECT_EQ(contains[0].value, L" PDF ");
  // Stripping stops before the value is empty: 吧 goes, but 了 stays although it is a filler too.
  ZemChipAddUnique(contains, Chip(15, L"了吧"));
  EXPECT_EQ(contains[1].value, L"了");
  ZemChipAddUnique(contains, Chip(15, L"合同都给我找出来"));
  EXPECT_EQ(contains.back().value, L"合同");
  ZemChipAddUnique(contains, Chip(15, L"合同在哪里"));
  EXPECT_EQ(contains.size(), 3u);  // the stripped value equals the one there
  ZemChipAddUnique(contains, Chip(1, L"合同在哪里"));
  EXPECT_EQ(contains.back().value, L"合同在哪里");  // other dimensions untouched
}

TEST(SplitChips, MoveTailChipsLast) {
  ZemChipList list = {Chip(10, L"sort"), Chip(1, L"name"), Chip(17, L"group"), Chip(6, L"size"), Chip(14, L"sql")};
  ZemMoveTailChipsLast(list);
  std::vector<int> dims;
  for (const ZemChip& c : list) dims.push_back(c.dim);
  // Dimensions 10, 17 and 14 go behind 1 and 6, and both groups keep the order they came in.
  EXPECT_EQ(dims, (std::vector<int>{1, 6, 10, 17, 14}));
}

TEST(SplitWording, Tables) {
  EXPECT_EQ(kZemRequestTails.size(), 181u);
  std::set<std::wstring> seen;
  std::vector<std::wstring> twice;
  // Each repeat is recorded, so a third copy of a word would appear twice in the list and fail the
  // comparison. New tails also need the count above raised.
  for (const wchar_t* t : kZemRequestTails)
    if (!seen.insert(t).second) twice.push_back(t);
  std::sort(twice.begin(), twice.end());
  std::vector<std::wstring> want = {L"都拽出来", L"拽出来", L"都拎出来", L"拎出来", L"都拣出来", L"拣出来",
                                              L"都拾掇出来", L"拾掇出来"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(twice, want);
  EXPECT_EQ(ZemLen(kZemChipFillerChars), 45u);
}

TEST(SplitWording, Rewriters) {
  EXPECT_EQ(ZemNormalizeEdgeWords(L"名字前面是abc"), L"名字开头是abc");
  // 前面 followed by a count means the first few files, not the start of a name, so it must not turn
  // into 开头.
  EXPECT_EQ(ZemNormalizeEdgeWords(L"前面3个文件"), L"前面3个文件");
  EXPECT_EQ(ZemNormalizeEdgeWords(L"最后一个"), L"最后一个");
  EXPECT_EQ(ZemNormalizeEdgeWords(L"最后面的"), L"结尾的");
  EXPECT_EQ(ZemNormalizeEdgeWords(L"名字后面"), L"名字结尾");
  EXPECT_EQ(ZemMoveEdgeNegation(L"开头不是abc"), L"不是abc开头");
  EXPECT_EQ(ZemMoveEdgeNegation(L"名字结尾没有数字"), L"名字没有数字结尾");
  EXPECT_EQ(ZemMoveEdgeNegation(L"开始非数字"), L"非数字开始");
  // With nothing after the negation there is nothing to move, and even the outer spaces are kept.
  EXPECT_EQ(ZemMoveEdgeNegation(L" 开头不是 "), L" 开头不是 ");
  struct Case {
    std::wstring in, out;
  } cases[] = {{L"报告都找出来", L"报告"}, {L"报告找出来", L"报告"}, {L"合同都给我找出来", L"合同"},
               {L"给我", L"给我"},         {L"合同在哪里", L"合同"}, {L"X也找出来", L"X"},
               {L" 找出来 ", L"找出来"}};
  for (const Case& c : cases) EXPECT_EQ(ZemStripFillerParticles(c.in), c.out) << U8(c.in);
  // Only returning matters here, so no result is compared. The explicit length 2 keeps the NUL
  // character, which would otherwise end the string at once.
  for (const std::wstring& bad : {std::wstring(10000, L'找'), std::wstring(L"\0\x01", 2), std::wstring(1, wchar_t(0xD800))}) {
    ZemStripFillerParticles(bad);
    ZemMoveEdgeNegation(bad);
    ZemNormalizeEdgeWords(bad);
  }
}

}  // namespace
