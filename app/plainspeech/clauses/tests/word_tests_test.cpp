/*
 * Checks the small word tests that decide whether a piece of text is a number, a quantity, a
 * comparison or a usable condition, and the helpers for extension words. Most cases ask a yes or
 * no question about a literal. Only the condition values run on the pinned clock; the other tests
 * need no fixture. The chip cases also check that a refusal writes nothing.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(WordTests, TablesAreComplete) {
  EXPECT_TABLE(kZemNumberLeadWords, 37);
  EXPECT_TABLE(kZemCutComparatorWords, 28);
  EXPECT_TABLE(kZemApproximationWords, 6);
  EXPECT_TABLE(kZemSizeMentionWords, 16);
  EXPECT_TABLE(kZemWeekdayWords, 3);
  EXPECT_TABLE(kZemExtLabels, 9);
  EXPECT_TABLE(kZemQualityListWords, 5);
  EXPECT_EQ(std::wstring(kZemQuantityChars).size(), 26u);
  // These sets are compared in full, so a changed order fails as well as a changed character.
  EXPECT_EQ(std::wstring(kZemDateUnitChars), L"月日号年点时秒周季");
  EXPECT_EQ(std::wstring(kZemTrailingSeparators), L"、，,；;");
}

TEST(WordTests, Positions) {
  // The 的 between the comparator and the number is skipped: position 3 is the 1, and 大于 is still
  // found before it.
  EXPECT_TRUE(ZemNumberFollowsComparator(L"大于的10M", 3));
  EXPECT_FALSE(ZemNumberFollowsComparator(L"文件10M", 2));
  EXPECT_FALSE(ZemNumberFollowsComparator(L"大于M", 2));  // no number at the position
  EXPECT_FALSE(ZemNumberFollowsComparator(L"大于10", 0));
  // The position is that of the unit, not of the number: 1 points at 月, while 0 points at the 3
  // and fails.
  EXPECT_TRUE(ZemDateUnitFollowsNumber(L"3月", 1));
  EXPECT_FALSE(ZemDateUnitFollowsNumber(L"3月", 0));
  EXPECT_TRUE(ZemDateUnitFollowsNumber(L"三号", 1));
  // Here the position is that of the digit, just behind 周 or 礼拜.
  EXPECT_TRUE(ZemIsWeekdayNumberAt(L"周3", 1));
  EXPECT_TRUE(ZemIsWeekdayNumberAt(L"礼拜5", 2));
  EXPECT_FALSE(ZemIsWeekdayNumberAt(L"月3", 1));
}

TEST(WordTests, Quantities) {
  // An approximation may stand in front, as in 大约三个, but not behind, as in 十份左右. The measure word
  // can be missing, the number cannot.
  struct Case {
    const wchar_t* text;
    bool bare;
  } cases[] = {{L"两三个", true},  {L"大约三个", true}, {L"十来份", true},    {L"差不多二十个", true},
               {L"5", true},       {L"十份左右", false}, {L"差不多", false},   {L"个", false},
               {L"三个文件", false}, {L"", false}};
  for (const Case& c : cases) EXPECT_EQ(ZemIsBareQuantity(c.text), c.bare) << U8(c.text);
  EXPECT_TRUE(ZemHasComparatorWord(L"文件大于"));
  EXPECT_TRUE(ZemHasComparatorWord(L"a>b"));
  EXPECT_FALSE(ZemHasComparatorWord(L"文件"));
  EXPECT_TRUE(ZemHasNumberOrSizeWord(L"MB"));
  EXPECT_TRUE(ZemHasNumberOrSizeWord(L"十兆"));
  EXPECT_TRUE(ZemHasNumberOrSizeWord(L"a1"));
  // A Chinese numeral with an ordinary measure word does not count; 十兆 passes through its size
  // word.
  EXPECT_FALSE(ZemHasNumberOrSizeWord(L"十个"));
}

// The cases include the relative day 昨天, which can only be read against a clock.
class ConditionValues : public ZemPinnedClock {};

TEST_F(ConditionValues, Values) {
  struct Case {
    const wchar_t* text;
    bool value;
  } cases[] = {{L"周3", false},  {L"月5", false},     {L"pdf", true},    {L"大于10M", true}, {L"昨天", true},
               {L"文件夹", true}, {L"评分大于3", true}, {L"合同", false}, {L"", false}};
  for (const Case& c : cases) EXPECT_EQ(ZemIsConditionValue(c.text), c.value) << U8(c.text);
}

TEST(WordTests, QualityWordsOnly) {
  EXPECT_TRUE(ZemIsQualityWordsOnly(L"高清的"));
  EXPECT_TRUE(ZemIsQualityWordsOnly(L"无损高清"));
  // The whole text must consist of quality words; 大文件 or a linking 和 after one spoils it.
  EXPECT_FALSE(ZemIsQualityWordsOnly(L"高清大文件"));
  EXPECT_FALSE(ZemIsQualityWordsOnly(L"高清和4K"));
  EXPECT_FALSE(ZemIsQualityWordsOnly(L"视频"));
  EXPECT_FALSE(ZemIsQualityWordsOnly(L""));
}

TEST(WordTests, ExtensionUtilities) {
  EXPECT_FALSE(ZemExtSqlIsVacuous(L"", "ab"));
  // 1=1 holds for every row, so it filters nothing. The folder word is exempt from the test, while
  // 图片 and the empty word are not.
  EXPECT_FALSE(ZemExtSqlIsVacuous(L"文件夹", "SELECT 1=1"));
  EXPECT_TRUE(ZemExtSqlIsVacuous(L"", "SELECT 1=1"));
  EXPECT_TRUE(ZemExtSqlIsVacuous(L"图片", "SELECT 1=1"));
  // A label is cut only when 是 or a colon follows it, and repeated colons go together. 格式工厂 merely
  // begins with a label word, and 扩展名 has nothing after it, so both stay.
  struct Label {
    const wchar_t* in;
    const wchar_t* out;
  } labels[] = {{L"文件格式是pdf", L"pdf"},
                {L"扩展名：：pdf", L"pdf"},
                {L"后缀：docx", L"docx"},
                {L"格式工厂", L"格式工厂"},
                {L"扩展名", L"扩展名"}};
  for (const Label& c : labels) EXPECT_EQ(ZemStripExtLabel(c.in), c.out) << U8(c.in);
  EXPECT_EQ(ZemTrimTrailingSeparators(L"10M，、"), L"10M");
  EXPECT_EQ(ZemTrimTrailingSeparators(L"，"), L"");
  ZemChip chip;
  // The target set by the caller must survive the match.
  chip.target = 3;
  ASSERT_TRUE(ZemExtWordToChip(L"pdf", chip));
  EXPECT_EQ(chip.dim, 12);
  EXPECT_EQ(chip.value, L"pdf");
  EXPECT_EQ(chip.target, 3);
  // One chip goes through all three refusals, so a write by any of them would show in the final
  // comparison.
  ZemChip untouched;
  EXPECT_FALSE(ZemExtWordToChip(L"", untouched));
  EXPECT_FALSE(ZemExtWordToChip(L"每个", untouched));
  EXPECT_FALSE(ZemExtWordToChip(L"合同", untouched));
  EXPECT_EQ(untouched, ZemChip{});
}

}  // namespace
