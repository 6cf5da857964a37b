#include "app/plainspeech/group/group_modifiers.h"

#include <gtest/gtest.h>

#include "app/plainspeech/group/filler.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

ZemChip Group(const std::wstring& value) { return ZemChip{17, value, -1, -1, -2}; }

TEST(GroupModifiers, Tables) {
  EXPECT_EQ(kZemGroupComparatorWords.size(), 22u);
  EXPECT_TABLE(kZemGroupOrderLeadWords, 5);
  EXPECT_TABLE(kZemGroupExtractLeadWords, 5);
  EXPECT_TABLE(kZemGroupSortWords, 7);
  EXPECT_TABLE(kZemGroupOrderEndWords, 20);
  EXPECT_TABLE(kZemGroupTopNLeadWords, 12);
  EXPECT_TABLE(kZemDuplicateQuestions, 4);
  EXPECT_TABLE(kZemSingleCopyPhrases, 8);
  EXPECT_TABLE(kZemUrgingWords, 19);
  EXPECT_TABLE(kZemListWords, 10);
  EXPECT_EQ(std::wstring(kZemTrailingParticles).size(), 9u);
}

TEST(GroupModifiers, WholeClauseOrders) {
  struct Case {
    const wchar_t* clause;
    bool ok;
    int32_t kind;
    bool ascending;
  };
  const Case cases[] = {
      {L"按总大小降序排列", true, 1, false}, {L"总大小降序", true, 1, false},   {L"按名称", true, 4, true},
      {L"按时间的从新到旧", true, 3, false}, {L"降序", true, 0, false},         {L"按大小排序", true, 1, false},
      {L"大小超过1G", false, 0, false},      {L"按总大小从小到大排", true, 1, true}, {L"按名称降序吧", true, 4, false},
      {L"", false, 0, false},                {L"按", false, 0, false},          {L"按平均大小升", true, 2, true},
  };
  for (const Case& c : cases) {
    int32_t kind = -9;
    bool asc = !c.ascending;
    EXPECT_EQ(ZemMatchGroupOrder(c.clause, kind, asc), c.ok) << U8(c.clause);
    if (c.ok) {
      EXPECT_EQ(kind, c.kind) << U8(c.clause);
      EXPECT_EQ(asc, c.ascending) << U8(c.clause);
    }
  }
}

TEST(GroupModifiers, ApplyOrder) {
  struct Case {
    int32_t kind;
    bool ascending;
    const wchar_t* appended;
  };
  const Case cases[] = {{1, false, L",按总大小"}, {1, true, L",按总大小升序"}, {4, true, L",按名称"}, {4, false, L",按名称降序"}};
  for (const Case& c : cases) {
    ZemChipList list = {ZemChip{1, L"x", -1, -1, -2}, Group(L"扩展名")};
    ASSERT_TRUE(ZemApplyGroupOrder(list, c.kind, c.ascending));
    EXPECT_EQ(U8(list[1].value), U8(std::wstring(L"扩展名") + c.appended));
  }
  ZemChipList none = {ZemChip{1, L"x", -1, -1, -2}};
  EXPECT_FALSE(ZemApplyGroupOrder(none, 1, false));
  EXPECT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].value, L"x");
  // One order only: the same order again changes nothing, another is refused.
  ZemChipList ordered = {Group(L"扩展名,前5组,按总大小")};
  EXPECT_TRUE(ZemApplyGroupOrder(ordered, 1, false));
  EXPECT_EQ(ordered[0].value, L"扩展名,前5组,按总大小");
  EXPECT_FALSE(ZemApplyGroupOrder(ordered, 4, false));
  EXPECT_FALSE(ZemApplyGroupOrder(ordered, 1, true));
  EXPECT_EQ(ordered[0].value, L"扩展名,前5组,按总大小");
}

TEST(GroupModifiers, TopN) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"只要前10组", L"10"}, {L"前十个", L"10"},     {L"取前5名", L"5"},  {L"排前3", L"3"},
      {L"前10页", nullptr},   {L"最近3天", nullptr},  {L"最前面的10组", nullptr}, {L"前10组", L"10"},
      {L"前10组吧", L"10"},   {L"头两个", L"2"},      {L"前", nullptr},    {L"", nullptr},
  };
  for (const auto& [clause, count] : cases) {
    std::wstring out = L"?";
    EXPECT_EQ(ZemMatchGroupTopN(clause, out), count != nullptr) << U8(clause);
    if (count) EXPECT_EQ(out, count) << U8(clause);
  }
}

TEST(GroupModifiers, ApplyModifier) {
  ZemChipList list = {Group(L"重复,至少3份")};
  EXPECT_TRUE(ZemApplyGroupModifier(list, L"至少3份"));
  EXPECT_EQ(list[0].value, L"重复,至少3份");
  EXPECT_FALSE(ZemApplyGroupModifier(list, L"至少5份"));
  EXPECT_EQ(list[0].value, L"重复,至少3份");
  EXPECT_TRUE(ZemApplyGroupModifier(list, L"前10组"));
  EXPECT_EQ(list[0].value, L"重复,至少3份,前10组");
  EXPECT_FALSE(ZemApplyGroupModifier(list, L"前5组"));
  EXPECT_FALSE(ZemApplyGroupModifier(list, L"按名称"));  // neither kind
  ZemChipList none;
  EXPECT_FALSE(ZemApplyGroupModifier(none, L"前5组"));
  EXPECT_TRUE(none.empty());
}

TEST(GroupModifiers, ExtractOrder) {
  struct Case {
    const wchar_t* clause;
    const wchar_t* left;  // null: nothing found, clause unchanged
    int32_t kind;
    bool ascending;
  };
  const Case cases[] = {
      {L"按扩展名分组按大小降序", L"按扩展名分组", 1, false},
      {L"按大小降序排列的重复文件", L"的重复文件", 1, false},
      {L"按扩展名分组按路径排序", nullptr, 0, false},
      {L"重复文件", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    std::wstring clause = c.clause;
    int32_t kind = -9;
    bool asc = false;
    EXPECT_EQ(ZemExtractGroupOrder(clause, kind, asc), c.left != nullptr) << U8(c.clause);
    EXPECT_EQ(U8(clause), U8(c.left ? c.left : c.clause));
    if (c.left) {
      EXPECT_EQ(kind, c.kind) << U8(c.clause);
      EXPECT_EQ(asc, c.ascending) << U8(c.clause);
    }
  }
}

TEST(GroupModifiers, ExtractModifiers) {
  struct Case {
    const wchar_t* clause;
    const wchar_t* left;
    const wchar_t* op;
    const wchar_t* count;
    bool copies;
    const wchar_t* topN;
  };
  const Case cases[] = {
      {L"出现3次以上的文件", L"出现的文件", L">", L"3", false, L""},
      {L"超过2份的重复文件", L"的重复文件", L">", L"2", true, L""},
      {L"有没有重复的照片", L"的照片", L"", L"", false, L""},
      {L"不重复的文档", L"的文档", L"=", L"1", false, L""},
      {L"前5组重复文件", L"重复文件", L"", L"", false, L"5"},
      {L"至少出现3次", L"至少出现", L"=", L"3", false, L""},
      {L"出现3次", L"出现", L"=", L"3", false, L""},
      {L"3次以上", L"", L">", L"3", false, L""},
      {L"独一份", L"", L"=", L"1", false, L""},
      {L"3个以上的副本", L"的副本", L">", L"3", false, L""},  // a copy count needs its comparator
      {L"3个副本", L"3个副本", L"", L"", false, L""},
      {L"重复文件至少3份前10组", L"重复文件", L">=", L"3", true, L"10"},
  };
  for (const Case& c : cases) {
    std::wstring clause = c.clause;
    ZemGroupPhraseMatch m;
    ZemExtractGroupModifiers(clause, m);
    EXPECT_EQ(U8(clause), U8(c.left)) << U8(c.clause);
    EXPECT_EQ(U8(m.thresholdOp), U8(c.op)) << U8(c.clause);
    EXPECT_EQ(U8(m.thresholdCount), U8(c.count)) << U8(c.clause);
    EXPECT_EQ(m.countsCopies, c.copies) << U8(c.clause);
    EXPECT_EQ(U8(m.topN), U8(c.topN)) << U8(c.clause);
  }
  // A limit already in the match is kept.
  std::wstring clause = L"前5组重复";
  ZemGroupPhraseMatch m;
  m.topN = L"9";
  ZemExtractGroupModifiers(clause, m);
  EXPECT_EQ(m.topN, L"9");
  EXPECT_EQ(clause, L"前5组重复");
}

TEST(GroupFiller, FillerOnlyClauses) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"", true},        {L"  ", true},       {L"马上", true},   {L"统计一下", true}, {L"数一数", true},
      {L"一览表", true},  {L"清单", true},     {L"的了", true},   {L"快", true},       {L"赶快给我列表", false},
      // The request prefixes of the value parsers hold 列出来 whole, so the
      // request step takes it all (in 给我列表 they take 给我列 and leave 表).
      {L"列出来", true},  {L"照片", false},    {L"文件的", false}, {L"马上找照片", false},
  };
  for (const auto& [clause, filler] : cases) EXPECT_EQ(ZemIsFillerOnlyClause(clause), filler) << U8(clause);
  std::wstring text = L"照片";
  EXPECT_FALSE(ZemStripFillerStep(text));
  EXPECT_EQ(text, L"照片");
  text = L"照片的了";
  EXPECT_TRUE(ZemStripFillerStep(text));
  EXPECT_EQ(text, L"照片");
  text = L"外面里";
  ZemTrimTrailingParticles(text);
  EXPECT_EQ(text, L"外面");
}

}  // namespace
