/*
 * Tests clauses that exclude something, from finding the exclusion words to writing the opposite
 * condition into chips. The usual path removes the exclusion word, has the frame read the rest,
 * and negates the chips that come back; a fake frame scripts those answers. Refusals must leave
 * the caller's list as it was. The last test replaces the interpreter with one that calls the
 * exclusion code again, to check the bound on nesting.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// Put before each condition of the table. The lower-case statement at the end of that test does
// not begin with this text and is refused.
constexpr char kWhere[] = "SELECT * FROM alltable WHERE ";

TEST(Exclusion, TablesAreComplete) {
  EXPECT_TABLE(kZemExclusionPrefixes, 24);
  EXPECT_TABLE(kZemExclusionSuffixes, 23);
  EXPECT_TABLE(kZemThingTails, 3);
  EXPECT_TABLE(kZemBareDimensionWords, 14);
  EXPECT_TABLE(kZemNegatedDrivePrefixes, 4);
  EXPECT_TABLE(kZemNegatedExtPrefixes, 9);
  EXPECT_TABLE(kZemNegationLeadWords, 11);
}

// The label replaces the column name and the operator turns into its opposite, so Size >= 100
// becomes 大小<100. Equality is the uneven pair: = is written 不等于, while != and <> both come back as
// =. Joined conditions, the operators !~ and ==, text values and a missing column or number are
// refused.
TEST(Exclusion, NegateSqlCondition) {
  struct Case {
    std::string condition;
    const wchar_t* label;
    const wchar_t* out;  // null: fails
  } cases[] = {
      {"Size >= 100", L"大小", L"大小<100"},     {"Size >= '100'", L"大小", L"大小<100"},
      {"Size > 1024", L"大小", L"大小<=1024"},   {"Score = 3", L"评分", L"评分不等于3"},
      {"Size < 5", L"大小", L"大小>=5"},         {"Score != 3", L"评分", L"评分=3"},
      {"Score <> 3", L"评分", L"评分=3"},        {"Size > 1 AND Size < 9", L"大小", nullptr},
      {"Ext !~ 'x'", L"大小", nullptr},          {"Ext = '报告'", L"大小", nullptr},
      {"= 3", L"大小", nullptr},                 {"Size >", L"大小", nullptr},
      {"Size == 3", L"大小", nullptr},           {"Size > 1 OR Size < 9", L"大小", nullptr},
  };
  for (const Case& c : cases) {
    // The preset text shows whether a refused condition wrote to the output; it must still read
    // kept afterwards.
    std::wstring out = L"kept";
    EXPECT_EQ(ZemNegateSqlCondition(kWhere + c.condition, c.label, out), c.out != nullptr) << c.condition;
    EXPECT_EQ(out, c.out ? c.out : L"kept") << c.condition;
  }
  std::wstring out = L"kept";
  EXPECT_FALSE(ZemNegateSqlCondition("select * from alltable where Size > 1", L"大小", out));
  EXPECT_EQ(out, L"kept");
}

TEST(Exclusion, ChipIsNegated) {
  EXPECT_TRUE(ZemChipIsNegated(ZemTestChip(12, L"不要jpg")));
  EXPECT_FALSE(ZemChipIsNegated(ZemTestChip(12, L"pdf")));
  EXPECT_TRUE(ZemChipIsNegated(ZemTestChip(11, L"排除C盘")));
  // The exclusion word alone is not a negated drive; 排除C盘 counts because a drive follows.
  EXPECT_FALSE(ZemChipIsNegated(ZemTestChip(11, L"排除")));
  EXPECT_TRUE(ZemChipIsNegated(ZemTestChip(1, L"^(?!(?:.*(?:tmp)))")));
  EXPECT_FALSE(ZemChipIsNegated(ZemTestChip(1, L"tmp")));
  EXPECT_FALSE(ZemChipIsNegated(ZemTestChip(1, L"排除tmp")));  // names only by look-ahead
  EXPECT_TRUE(ZemChipIsNegated(ZemTestChip(8, L"没有隐藏")));
}

TEST(Exclusion, Words) {
  size_t n = 0;
  // With 的 after it, 隐藏 describes the files; directly before 文件 it is read as an exclusion word.
  EXPECT_EQ(ZemFindExclusionPrefix(L"隐藏的文件", &n), nullptr);
  EXPECT_STREQ(ZemFindExclusionPrefix(L"隐藏文件", &n), L"隐藏");
  EXPECT_EQ(n, 2u);
  EXPECT_STREQ(ZemFindExclusionPrefix(L"过滤掉tmp", &n), L"过滤掉");
  // A prefix needs something left to exclude, so 去掉 by itself finds nothing.
  EXPECT_EQ(ZemFindExclusionPrefix(L"去掉", &n), nullptr);
  // The result is the length of the suffix, not its position: 就不要了 has 4 characters and starts at
  // index 3. When the suffix is the whole clause, the result is 0.
  EXPECT_EQ(ZemFindExclusionSuffix(L"mp3就不要了"), 4u);
  EXPECT_EQ(ZemFindExclusionSuffix(L"不要了"), 0u);
}

// The list starts with one chip, so the tests can see that a refusal leaves it alone and that a
// success appends after it.
class ExclusionClause : public ::testing::Test {
 protected:
  bool Run(const std::wstring& clause) { return ZemExclusionClauseToChips(clause, list, context); }
  ZemFrameFake frame;
  ZemSplitContext context;
  ZemChipList list{ZemTestChip(7, L"before")};
  const ZemChipList before{ZemTestChip(7, L"before")};
};

TEST_F(ExclusionClause, Refusals) {
  EXPECT_FALSE(Run(L"去掉"));
  EXPECT_FALSE(Run(L"去掉大小"));
  EXPECT_FALSE(Run(L"报告"));
  EXPECT_FALSE(Run(L"去掉报告"));  // the rest is not understood
  frame.Answer(L"昨天", true, {ZemTestChip(4, L"昨天")});
  EXPECT_FALSE(Run(L"去掉昨天的"));  // a time is not negated
  frame.Answer(L"D:\\data", true, {ZemTestChip(11, L"D:\\data")});
  EXPECT_FALSE(Run(L"去掉D:\\data"));
  // Three chips come back, and the clause is refused although the frame understood the rest.
  frame.Answer(L"三个", true, {ZemTestChip(1, L"a"), ZemTestChip(6, L"大"), ZemTestChip(12, L"pdf")});
  EXPECT_FALSE(Run(L"去掉三个"));
  EXPECT_EQ(list, before);
  // The rest is passed on with depth 1, one of the values the nesting bound depends on being
  // carried along correctly.
  EXPECT_EQ(frame.Calls().back().depth, 1);
}

TEST_F(ExclusionClause, NameChips) {
  // The negation depends on the pattern. A single class becomes a pattern in which no character
  // may be of that class; two classes merge into one, with the hyphen escaped so that it stays a
  // literal; the plain word tmp becomes a negative look-ahead. In the last clause 的东西 is dropped
  // before the frame is asked for tmp.
  frame.Answer(L"中文", true, {ZemTestChip(1, L"\\p{sc:Han}", 1)});
  ASSERT_TRUE(Run(L"去掉中文"));
  frame.Answer(L"空格和横杠", true, {ZemTestChip(1, L"[ ]", 1), ZemTestChip(1, L"-", 1)});
  ASSERT_TRUE(Run(L"不要空格和横杠"));
  frame.Answer(L"tmp", true, {ZemTestChip(1, L"tmp", 1)});
  ASSERT_TRUE(Run(L"排除tmp的东西"));
  EXPECT_EQ(list, (ZemChipList{before[0], ZemTestChip(1, L"^[^\\p{sc:Han}]*$", 1), ZemTestChip(1, L"^[^ \\-]*$", 1),
                               ZemTestChip(1, L"^(?!(?:.*(?:tmp)))", 1)}));
}

TEST_F(ExclusionClause, WithoutTriesHas) {
  // Only 有空格 has an answer. 不带 first asks for 空格, gets nothing, and tries again with 有 in front;
  // 不要 has no such second try and fails.
  frame.Answer(L"有空格", true, {ZemTestChip(1, L"[ ]", 1)});
  ASSERT_TRUE(Run(L"不带空格"));
  EXPECT_TRUE(frame.Called(L"空格"));
  EXPECT_TRUE(frame.Called(L"有空格"));
  // Without this the call recorded for the first clause would make the last check fail.
  frame.ClearCalls();
  EXPECT_FALSE(Run(L"不要空格"));
  EXPECT_FALSE(frame.Called(L"有空格"));
}

TEST_F(ExclusionClause, SingleChips) {
  // Each row scripts the frame's answer for the rest and gives the value after negation. An answer
  // that is already negative turns positive, so 不在C盘 becomes C盘. Two attributes in one chip and a
  // sort order have no single opposite here and are refused.
  struct Case {
    const wchar_t* clause;
    const wchar_t* rest;
    ZemChip chip;
    const wchar_t* negated;  // null: fails
  } cases[] = {
      {L"排除大于1K的", L"大于1K", ZemTestChip(6, L"大于1K"), L"大小<=1KB"},
      {L"去掉C盘", L"C盘", ZemTestChip(11, L"C盘"), L"排除C盘"},
      {L"去掉不在C盘", L"不在C盘", ZemTestChip(11, L"不在C盘"), L"C盘"},
      // 去掉mp3 is itself an extension value (a negation): the clause is the value
      {L"去掉mp3", L"mp3", ZemTestChip(12, L"mp3"), L"去掉mp3"},
      {L"去掉不含mp3", L"不含mp3", ZemTestChip(12, L"不含mp3"), L"mp3"},
      {L"去掉隐藏", L"隐藏", ZemTestChip(8, L"隐藏"), L"非隐藏"},
      {L"去掉没有隐藏", L"没有隐藏", ZemTestChip(8, L"没有隐藏"), L"隐藏"},
      {L"去掉隐藏 只读", L"隐藏 只读", ZemTestChip(8, L"隐藏 只读"), nullptr},
      {L"去掉评分大于3", L"评分大于3", ZemTestChip(9, L"评分大于3"), L"评分<=3"},
      {L"去掉按大小排序", L"按大小排序", ZemTestChip(10, L"大小 降序"), nullptr},
  };
  for (const Case& c : cases) {
    frame.Answer(c.rest, true, {c.chip});
    ZemChipList out;
    EXPECT_EQ(ZemExclusionClauseToChips(c.clause, out, context), c.negated != nullptr) << U8(c.clause);
    if (!c.negated) {
      EXPECT_TRUE(out.empty()) << U8(c.clause);
      continue;
    }
    // Copying the chip and changing its value alone means that its kind and its other fields must
    // survive the negation.
    ZemChip expected = c.chip;
    expected.value = c.negated;
    EXPECT_EQ(out, ZemChipList{expected}) << U8(c.clause);
  }
}

TEST_F(ExclusionClause, PairsOfChips) {
  // With two chips the first is negated and the extension stays as a limit: the hidden attribute
  // is reversed but mp3 is kept. A name with an extension works the same way, while a name with a
  // size is refused and adds nothing.
  frame.Answer(L"隐藏的mp3", true, {ZemTestChip(8, L"隐藏"), ZemTestChip(12, L"mp3")});
  ZemChipList out;
  ASSERT_TRUE(ZemExclusionClauseToChips(L"不要隐藏的mp3", out, context));
  EXPECT_EQ(out, (ZemChipList{ZemTestChip(8, L"非隐藏"), ZemTestChip(12, L"mp3")}));
  frame.Answer(L"报告pdf", true, {ZemTestChip(1, L"报告", 1), ZemTestChip(12, L"pdf")});
  out.clear();
  ASSERT_TRUE(ZemExclusionClauseToChips(L"去掉报告pdf", out, context));
  EXPECT_EQ(out, (ZemChipList{ZemTestChip(1, L"^(?!(?:.*(?:报告)))", 1), ZemTestChip(12, L"pdf")}));
  frame.Answer(L"报告大", true, {ZemTestChip(1, L"报告", 1), ZemTestChip(6, L"大")});
  out.clear();
  EXPECT_FALSE(ZemExclusionClauseToChips(L"去掉报告大", out, context));
  EXPECT_TRUE(out.empty());
}

// A fake that reads every "去掉…" rest as an exclusion again, as the
// fragment stage does.
bool NestingInterpreter(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  // The one text answered directly. Everything else goes back to the exclusion code, which takes
  // off another 去掉 before it comes here again.
  if (text == L"中文") {
    ZemChipAddUnique(list, ZemTestChip(1, L"\\p{sc:Han}", 1));
    return true;
  }
  return ZemExclusionClauseToChips(text, list, context);
}

TEST(ExclusionNesting, BoundedAtSixtyFour) {
  std::wstring clause;
  // One hundred prefixes, so the nesting passes the limit before 中文 is reached.
  for (int i = 0; i < 100; ++i) clause += L"去掉";
  clause += L"中文";
  // The thread is joined in the same statement, so its reference to clause cannot outlive the
  // string.
  std::thread([&] {
    // The previous interpreter is kept and put back at the end. The memo and the depth record are
    // cleared first so that earlier work cannot affect the measured depth.
    const ZemClauseInterpreter previous = ZemSetClauseInterpreter(&NestingInterpreter);
    ZemClearFragmentMemo();
    ZemResetDeepestFragmentNesting();
    ZemChipList list;
    EXPECT_FALSE(ZemExclusionClauseToChips(clause, list, ZemSplitContext{}));
    EXPECT_EQ(ZemDeepestFragmentNesting(), kZemFragmentNestingLimit);
    // Below the bound nothing changes: the inner exclusion's class is negated again.
    list.clear();
    // Drops whatever the deep run stored, so the short clause is worked out afresh.
    ZemClearFragmentMemo();
    EXPECT_TRUE(ZemExclusionClauseToChips(L"去掉去掉中文", list, ZemSplitContext{}));
    // The inner 去掉 gives ^[^\p{sc:Han}]*$. The outer one moves the ^ in front of the look-ahead
    // and adds no .*, because the inner pattern was already anchored at the start.
    EXPECT_EQ(list, ZemChipList{ZemTestChip(1, L"^(?!(?:[^\\p{sc:Han}]*$))", 1)});
    ZemSetClauseInterpreter(previous);
  }).join();
}

}  // namespace
