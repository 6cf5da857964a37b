#include "app/plainspeech/group/group_phrase.h"

#include <gtest/gtest.h>

#include "app/plainspeech/group/group_dimension.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

TEST(GroupDimension, Tables) {
  EXPECT_EQ(kZemGroupIntentPhrases.size(), 80u);
  EXPECT_TABLE(kZemGroupingWords, 38);
  EXPECT_TABLE(kZemNameWords, 25);
  EXPECT_TABLE(kZemDimensionLeadWords, 22);
  EXPECT_TABLE(kZemBareGroupingWords, 23);
  EXPECT_EQ(kZemGroupNoiseWords.size(), 171u);  // repeats as listed
  EXPECT_STREQ(kZemGroupNoiseWords[121], L"\"");
  EXPECT_STREQ(kZemGroupNoiseWords.back(), L"东西");
  EXPECT_TABLE(kZemResidueTails, 7);
  EXPECT_TABLE(kZemResidueFillerTexts, 29);
}

TEST(GroupDimension, Phrases) {
  struct Case {
    const wchar_t* clause;
    int32_t row;  // -1: none
    const wchar_t* phrase;
    int32_t orderKind = -1;
    bool ascending = false;
    const wchar_t* op = L"";
    const wchar_t* count = L"";
  };
  const Case cases[] = {
      {L"去重", 0, L"去重"},
      {L"每个文件夹多大", 10, L"每个文件夹多大"},
      {L"名字相同的文件", 1, L"名字相同"},
      {L"文件名副本", -1, L""},
      {L"名字叫重复", -1, L""},
      {L"带有副本的文件", -1, L""},
      {L"文件名包含重复", -1, L""},
      {L"按类型分组", 5, L"类型分组"},
      {L"按大小分布", 14, L"大小分布"},
      {L"哪种类型最少", 5, L"类型最少", 0, true},
      {L"类型最少", -1, L""},
      {L"文件类型分组", 5, L"文件类型分组"},
      {L"按类型分布从大到小", -1, L""},
      {L"都有哪些扩展名", 4, L"都有哪些扩展名"},
      {L"统计一下文件类型", 5, L"统计一下文件类型"},
      {L"有多少种扩展名", 4, L"有多少种扩展名"},
      {L"文件类型有几种的文件", 5, L"文件类型有几种的文件"},
      {L"分散在几个文件夹里", 10, L"分散在几个文件夹里"},
      {L"同一个文件在几个目录", 0, L"同一个文件在几个目录"},
      {L"出现3次以上的文件", 0, L"", -1, false, L">", L"3"},
      {L"打开过3次以上的文件", -1, L""},
      {L"文件夹里有3个以上的文件", -1, L""},
      {L"照片", -1, L""},
  };
  for (const Case& c : cases) {
    ZemGroupPhraseMatch m;
    const bool ok = ZemMatchGroupDimension(c.clause, m);
    EXPECT_EQ(ok ? m.row : -1, c.row) << U8(c.clause);
    if (!ok || c.row < 0) continue;
    EXPECT_EQ(U8(m.phrase), U8(c.phrase)) << U8(c.clause);
    EXPECT_EQ(m.orderKind, c.orderKind) << U8(c.clause);
    if (c.orderKind >= 0) EXPECT_EQ(m.ascending, c.ascending) << U8(c.clause);
    EXPECT_EQ(U8(m.thresholdOp), U8(c.op)) << U8(c.clause);
    EXPECT_EQ(U8(m.thresholdCount), U8(c.count)) << U8(c.clause);
  }
}

TEST(GroupDimension, BareGroupingWord) {
  ZemSplitOptions modified{true, false, false, nullptr};
  ZemSplitOptions created{false, true, false, nullptr};
  ZemSplitOptions none{false, false, false, nullptr};
  struct Case {
    const wchar_t* clause;
    const ZemSplitOptions* options;
    int32_t row;
    const wchar_t* unit;
  };
  const Case cases[] = {
      {L"分组", &modified, 15, L"天"}, {L"分组", nullptr, 15, L"天"},  {L"分组", &created, 16, L"天"},
      {L"分组", &none, 10, L""},       {L"分组吧", &modified, 15, L"天"}, {L"先分组", &modified, 15, L"天"},
      {L"搜索分组", &modified, -1, L""}, {L"名字分组", &modified, -1, L""}, {L"分组照片", &modified, -1, L""},
      {L"怎么分组", &modified, 15, L"天"}, {L"分组之后按大小", &modified, 15, L"天"},
  };
  for (const Case& c : cases) {
    ZemSplitContext context;
    context.options = c.options;
    ZemGroupPhraseMatch m;
    const bool ok = ZemMatchBareGroupWord(c.clause, context, m);
    EXPECT_EQ(ok ? m.row : -1, c.row) << U8(c.clause);
    if (ok) EXPECT_EQ(U8(m.unit), U8(c.unit)) << U8(c.clause);
  }
}

TEST(GroupPhraseValue, ChipValue) {
  ZemGroupPhraseMatch a;
  a.row = 0;
  a.thresholdOp = L">";
  a.thresholdCount = L"3";
  EXPECT_EQ(ZemGroupChipValue(a), L"重复,超过3份");
  ZemGroupPhraseMatch b;
  b.row = 15;
  b.topN = L"5";
  EXPECT_EQ(ZemGroupChipValue(b), L"修改日期=天,前5组");
  ZemGroupPhraseMatch c;
  c.row = 4;
  c.orderKind = 1;
  c.ascending = true;
  EXPECT_EQ(ZemGroupChipValue(c), L"扩展名,按总大小升序");
  ZemGroupPhraseMatch d;
  d.row = 1;
  d.thresholdOp = L"=";
  d.thresholdCount = L"1";
  EXPECT_EQ(ZemGroupChipValue(d), L"重名,只有一份");
  // Every value the recogniser writes compiles.
  for (const ZemGroupPhraseMatch& m : {a, b, c, d}) EXPECT_FALSE(ZemGroupValueToSql(ZemGroupChipValue(m)).empty());
}

class GroupPhrase : public ::testing::Test {
 protected:
  void SetUp() override { ZemClearFragmentMemo(); }
  void TearDown() override { ZemClearFragmentMemo(); }
  ZemSplitOptions options_{true, false, false, nullptr};
};

TEST_F(GroupPhrase, Recognise) {
  ZemSplitContext context;
  context.options = &options_;
  struct Case {
    const wchar_t* clause;
    const wchar_t* group;  // the group chip's value; null: not recognised
  };
  const Case cases[] = {
      {L"按扩展名分组", L"扩展名"},
      {L"按类型分组按大小降序", L"类型,按总大小"},
      {L"每个文件夹多大", L"父文件夹"},
      {L"出现3次以上的文件", L"重复,超过3份"},
      {L"重复文件前5组", L"重复,前5组"},
      {L"分组", L"修改日期=天"},
      {L"照片", nullptr},
  };
  for (const Case& c : cases) {
    ZemChipList list = {ZemChip{1, L"mine", -1, -1, -2}};
    const bool ok = ZemRecognizeGroupPhrase(c.clause, list, context);
    EXPECT_EQ(ok, c.group != nullptr) << U8(c.clause);
    if (!ok) {
      EXPECT_EQ(list.size(), 1u) << U8(c.clause);  // unchanged
      continue;
    }
    ASSERT_EQ(list.size(), 2u) << U8(c.clause);  // only the group chip
    EXPECT_EQ(list[1].dim, 17);
    EXPECT_EQ(U8(list[1].value), U8(c.group)) << U8(c.clause);
    EXPECT_EQ(list[1].mode, -1);
    EXPECT_EQ(list[1].target, -1);
    EXPECT_EQ(list[1].statSort, -2);
  }
  // Inside a nested fragment a bare 分组 is no group request.
  ZemSplitContext nested = ZemNestSplitContext(context);
  ZemChipList list;
  EXPECT_FALSE(ZemRecognizeGroupPhrase(L"分组", list, nested));
  EXPECT_TRUE(list.empty());
}

TEST_F(GroupPhrase, ResidueFolderMarks) {
  ZemSplitContext context;
  // Fillers and noise words carry no condition.
  ZemChipList chips = {ZemChip{1, L"stale", -1, -1, -2}};
  EXPECT_TRUE(ZemGroupResidueChips(L"的文件", false, context, chips, 2));
  EXPECT_TRUE(chips.empty());
  EXPECT_TRUE(ZemGroupResidueChips(L"，先", false, context, chips, 2));
  EXPECT_TRUE(chips.empty());
  // A rest that already holds a mark character is never protected: it would
  // come back as a folder word.
  EXPECT_FALSE(ZemGroupResidueChips(std::wstring(L"a\x0001"), true, context, chips, 2));
}

}  // namespace
