// The driver's clause operations (no-sort clauses, joined alternatives) and
// its fallbacks: group date units, the time-negation rewrite, the re-split at
// but-words and the name literal around document-kind words.
#include <gtest/gtest.h>

#include <set>

#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

TEST(SplitFallbackWords, Tables) {
  EXPECT_EQ(kZemNormPairs.size(), 6u);
  EXPECT_STREQ(kZemNormPairs[4].to, L",不是");  // an ASCII comma, so the clause splitter cuts there
  EXPECT_TABLE(kZemNoSortPhrases, 13);
  EXPECT_TABLE(kZemSortNegations, 8);
  EXPECT_TABLE(kZemNameDisqualifyingWords, 40);
  EXPECT_TABLE(kZemNameLeadingTimeWords, 39);
  EXPECT_TABLE(kZemTimeWordsBeforeNot, 15);
  EXPECT_TABLE(kZemNegationAdverbs, 8);
  // 255 as listed, five of them twice.
  EXPECT_EQ(kZemDocumentKindWords.size(), 255u);
  const std::set<std::wstring> twice = {L"模板", L"档案", L"报表", L"日志", L"脚本"};
  const std::vector<std::wstring> dups = ZemTestDuplicates(kZemDocumentKindWords);
  // Collected into a set, so the check does not depend on how often a duplicate is reported.
  const std::set<std::wstring> repeats(dups.begin(), dups.end());
  EXPECT_EQ(repeats, twice);
  EXPECT_STREQ(kZemDocumentKindWords.front(), L"合同");
  EXPECT_STREQ(kZemDocumentKindWords.back(), L"点检表");
}

TEST(SplitFallbacks, NoSortClausesAndJoinedAlternatives) {
  for (const wchar_t* yes : {L"不用排序", L"取消排序", L"请不用排序", L"不需要按时间排序"})
    EXPECT_TRUE(ZemIsNoSortClause(yes)) << U8(yes);
  // Negation and sorting are both needed: 不要 alone lacks the sorting, 按时间排序 lacks the negation.
  for (const wchar_t* no : {L"不要", L"不要照片", L"按时间排序"}) EXPECT_FALSE(ZemIsNoSortClause(no)) << U8(no);

  struct Case {
    int32_t dim, mode;
    const wchar_t* joined;  // nullptr: refused
  } cases[] = {
      {1, 1, L"(?:x|y)"}, {12, -1, L"x、y"}, {15, -1, L"x或y"}, {16, -1, L"x或y"},
      {11, -1, L"x|y"},   {4, -1, nullptr},  {4, 1, L"(?:x|y)"},
  };
  for (const Case& c : cases) {
    std::wstring out;
    const bool ok = ZemJoinAlternatives(c.dim, c.mode, {L"x", L"y"}, &out);
    EXPECT_EQ(ok, c.joined != nullptr) << c.dim;
    if (ok) EXPECT_EQ(out, c.joined) << c.dim;
  }
  std::wstring out;
  // One value is no alternative, so at least two are needed, as is a place for the result.
  EXPECT_FALSE(ZemJoinAlternatives(12, -1, {L"x"}, &out));
  EXPECT_FALSE(ZemJoinAlternatives(12, -1, {L"x", L"y"}, nullptr));
}

TEST(SplitFallbacks, GroupDateUnits) {
  // 年份 is taken with or without 按, but a bare 年 is refused and needs the 按 before it. 以 serves as
  // well as 按.
  const std::pair<const wchar_t*, const wchar_t*> units[] = {
      {L"按年份", L"年份"}, {L"年份", L"年份"}, {L"按年", L"年"}, {L"年", nullptr},
      {L"按季度", nullptr}, {L"按", nullptr},   {L"以小时", L"小时"},
  };
  for (const auto& [clause, unit] : units) {
    std::wstring got;
    const bool ok = ZemMatchGroupDateUnit(clause, got);
    EXPECT_EQ(ok, unit != nullptr) << U8(clause);
    if (ok) EXPECT_EQ(got, unit) << U8(clause);
  }

  // The group chip is found by its dimension, 17, though another chip stands before it. Its unit
  // is the part between the equals sign and the comma, so the modifier 前5组 has to survive.
  ZemChipList list{{12, L"pdf", -1, -1, -2}, {17, L"修改日期=天,前5组", -1, -1, -2}};
  ASSERT_TRUE(ZemApplyGroupDateUnit(list, L"月"));
  EXPECT_EQ(list[1].value, L"修改日期=月,前5组");  // only the unit changes
  // A unit the SQL refuses leaves the chip as it was.
  EXPECT_FALSE(ZemApplyGroupDateUnit(list, L"季度"));
  EXPECT_EQ(list[1].value, L"修改日期=月,前5组");
  // Without an equals sign and a unit there is nothing to replace, so the call fails and the value
  // stays.
  for (const wchar_t* value : {L"扩展名", L"修改日期", L""}) {
    ZemChipList other{{17, value, -1, -1, -2}};
    EXPECT_FALSE(ZemApplyGroupDateUnit(other, L"月")) << U8(value);
    EXPECT_EQ(other[0].value, value);
  }
  ZemChipList none{{12, L"pdf", -1, -1, -2}};
  EXPECT_FALSE(ZemApplyGroupDateUnit(none, L"月"));
}

TEST(SplitFallbacks, TimeNegationRewrite) {
  // 没 becomes 以前 in place when a time word stands somewhere before it and an action verb follows.
  // Each 没 is judged separately, so both halves of 今天没改，这周没改 change.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"这个月没修改", L"这个月以前修改"},
      {L"这个月一直没修改", L"这个月一直以前修改"},
      {L"本周都还没下载的", L"本周都还以前下载的"},
      {L"张三没修改", L"张三没修改"},   // no time word before 没
      {L"这个月没有人", L"这个月没有人"},  // no action verb after 没
      {L"今天没改，这周没改", L"今天以前改，这周以前改"},
  };
  for (const auto& [text, rewritten] : cases) EXPECT_EQ(ZemRewriteTimeNegation(text), rewritten) << U8(text);
  // The re-split drops the adverbs as well: no time reader knows 这个月一直以前.
  EXPECT_EQ(ZemRewriteTimeNegation(L"这个月一直没修改", true), L"这个月以前修改");
  EXPECT_EQ(ZemRewriteTimeNegation(L"本周都还没下载的", true), L"本周以前下载的");
}

// Words such as 这个月 and 昨天 are read against the current time, so these tests need the pinned
// clock.
class SplitFallbackClauses : public ZemPinnedClock {};

TEST_F(SplitFallbackClauses, ReSplitAtButWordsAndTimeNegation) {
  ZemSplitOptions options{true, false, false, nullptr};
  ZemSplitContext context;
  context.options = &options;
  // A clause with neither a but-word nor a rewritable 没 is refused at once.
  ZemChipList list{{12, L"pdf", -1, -1, -2}};
  // The last argument is the index at which this clause's chips start. Chip 0 belongs to an
  // earlier clause and must survive a refusal as well as a success.
  EXPECT_FALSE(ZemSplitAtAnd(L"昨天修改的报告", list, context, 1));
  EXPECT_EQ(list.size(), 1u);
  // The chips after the clause start are replaced on success.
  list.push_back({1, L"stale", 1, -1, -2});
  ASSERT_TRUE(ZemSplitAtAnd(L"这个月一直没修改的文件", list, context, 1));
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0].value, L"pdf");
  EXPECT_EQ(list[1].dim, 4);
  // rfind with position 0 tests for a prefix, so whatever the reader keeps after 修改 is left open.
  EXPECT_EQ(list[1].value.rfind(L"这个月以前修改", 0), 0u) << U8(list[1].value);
  for (const ZemChip& c : list) EXPECT_NE(c.value, L"stale");
}

TEST_F(SplitFallbackClauses, NameLiterals) {
  // A document-kind word after 的 is dropped, so 张三的合同 gives 张三, but without 的 it stays part of the
  // name. What stands before 的 must itself pass as a name, which 最近 and 大于 do not.
  const std::pair<const wchar_t*, const wchar_t*> names[] = {
      {L"合同", L"合同"},       {L"张三合同", L"张三合同"},   {L"张三的合同", L"张三"},
      {L"报告ABC", L"报告ABC"}, {L"pdf", nullptr},            {L"", nullptr},
      {L"最近的合同", nullptr}, {L"大于的合同", nullptr},
  };
  for (const auto& [text, name] : names) {
    std::wstring got;
    const bool ok = ZemSplitNameAndExt(text, got);
    EXPECT_EQ(ok, name != nullptr) << U8(text);
    if (ok) EXPECT_EQ(got, name) << U8(text);
  }
  // Sixteen characters are the longest plain name and a single one is too short. A closing 吧 or an
  // exclamation mark also rules a text out, while dot, hyphen and underscore are allowed.
  EXPECT_TRUE(ZemIsPlainNameLiteral(std::wstring(16, L'甲')));
  EXPECT_FALSE(ZemIsPlainNameLiteral(std::wstring(17, L'甲')));
  EXPECT_FALSE(ZemIsPlainNameLiteral(L"甲"));
  EXPECT_FALSE(ZemIsPlainNameLiteral(L"张三吧"));
  EXPECT_FALSE(ZemIsPlainNameLiteral(L"张三!"));
  EXPECT_TRUE(ZemIsPlainNameLiteral(L"a.b-c_d"));

  ZemChipList list;
  // The leading 找 is not part of the name. The failing call after this one must leave the list as
  // it is, so the size stays 1.
  ASSERT_TRUE(ZemNameShapeFallback(L"找张三的合同", list));
  EXPECT_EQ(list, (ZemChipList{{1, L"张三", 1, -1, -2}}));
  EXPECT_FALSE(ZemNameShapeFallback(L"随便看看", list));
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
