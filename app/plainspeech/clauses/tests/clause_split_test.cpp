/*
 * Checks how a sentence is cut into clauses at punctuation and conjunctions, and where such a mark
 * must not cut. Extension lists and phrases about what a folder holds stay in one clause, with
 * their joining words rewritten. The word tables behind these choices and the small helper
 * questions are checked as well.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(ClauseSplit, TablesAreComplete) {
  EXPECT_TABLE(kZemClauseConjunctions, 10);
  EXPECT_TABLE(kZemExtListLabels, 4);
  EXPECT_TABLE(kZemAlsoHasWords, 2);
  EXPECT_TABLE(kZemContrastWords, 5);
  EXPECT_TABLE(kZemAlsoWords, 3);
  EXPECT_TABLE(kZemHowManyWords, 14);
  std::vector<const wchar_t*> sortWords;
  int flagged = 0;
  for (const ZemSortWordRow& r : kZemSortWords) {
    sortWords.push_back(r.word);
    flagged += r.flag;
  }
  EXPECT_TABLE(ZemWordList(sortWords), 42);
  // 33 of the 42 rows are flagged, which leaves the nine flag-0 rows that the loop below expects
  // in front.
  EXPECT_EQ(flagged, 33);
  // The flag-0 rows come first.
  for (size_t i = 0; i < kZemSortWords.size(); ++i) EXPECT_EQ(kZemSortWords[i].flag, i < 9 ? 0 : 1) << i;
}

// The comma inside 1,000KB stays while the one after 文件 cuts. Commas in an extension list become 、
// but 最近一周 after 后缀是jpg is split off. 还有 cuts between 图片 and 视频, yet shrinks to 有 in a folder
// phrase.
TEST(ClauseSplit, Sentences) {
  struct Case {
    const wchar_t* sentence;
    std::vector<std::wstring> clauses;
  } cases[] = {
      {L"大于1,000KB的文件,最近一周", {L"大于1,000KB的文件", L"最近一周"}},
      {L"大小!=0", {L"大小!=0"}},
      {L"大小！＝0", {L"大小！＝0"}},
      {L"后缀是jpg,png,gif", {L"后缀是jpg、png、gif"}},
      {L"后缀是jpg,最近一周", {L"后缀是jpg", L"最近一周"}},
      {L"类型是pdf，word的文件", {L"类型是pdf、word的文件"}},
      {L"图片并且很大", {L"图片", L"很大"}},
      {L"图片且很大", {L"图片", L"很大"}},
      {L"有文件还有子文件夹的文件夹", {L"有文件有子文件夹的文件夹"}},
      {L"包含文件以及文件夹的目录", {L"包含文件和文件夹的目录"}},
      {L"还有子文件夹的文件夹", {L"有子文件夹的文件夹"}},
      {L"图片还有视频", {L"图片", L"视频"}},
      {L"但是也是大文件", {L"大文件"}},
      {L"是不是图片", {L"是不是图片"}},
      {L"：图片。", {L"图片"}},
      {L"...", {}},
      {L"是", {L"是"}},
      {L"", {}},
      {L"图片；视频？音乐\n文档", {L"图片", L"视频", L"音乐", L"文档"}},
      {L"又有子文件夹的文件夹", {L"有子文件夹的文件夹"}},
      {L"又有图片", {L"图片"}},
  };
  for (const Case& c : cases) {
    // The old entry must be gone afterwards, even for a sentence such as ... that yields no
    // clause.
    std::vector<std::wstring> out = {L"stale"};
    ZemSplitClauses(c.sentence, out);
    EXPECT_EQ(out, c.clauses) << U8(c.sentence);
  }
}

// Long runs of conjunctions: each rest's kind words are looked for on the
// sentence itself, once per position, whatever the number of conjunctions.
TEST(ClauseSplit, LongConjunctionRuns) {
  auto repeat = [](const wchar_t* piece, int times) {
    std::wstring s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
  };
  // One vector serves all three calls, so each must replace what the last one left.
  std::vector<std::wstring> out;
  ZemSplitClauses(repeat(L"还有", 2000), out);
  EXPECT_TRUE(out.empty());
  ZemSplitClauses(repeat(L"文件还有", 1000), out);
  EXPECT_EQ(out, std::vector<std::wstring>(1000, L"文件"));
  // Every 还有 keeps the folder phrase together: one clause.
  ZemSplitClauses(L"有文件夹" + repeat(L"还有子文件夹", 300) + L"的文件夹", out);
  EXPECT_EQ(out, std::vector<std::wstring>{L"有文件夹" + repeat(L"有子文件夹", 300) + L"的文件夹"});
}

// The first argument is the clause before the comma and must carry a list label such as 后缀; the
// second must read as an extension, with a trailing 的文件 allowed.
TEST(ClauseSplit, JoinsExtList) {
  EXPECT_TRUE(ZemClauseJoinsExtList(L"后缀是jpg", L"png"));
  EXPECT_TRUE(ZemClauseJoinsExtList(L"格式是pdf", L"word的文件"));
  EXPECT_FALSE(ZemClauseJoinsExtList(L"后缀是jpg", L"最近一周"));
  EXPECT_FALSE(ZemClauseJoinsExtList(L"图片", L"png"));       // no list label
  EXPECT_FALSE(ZemClauseJoinsExtList(L"后缀是jpg", L"文件夹"));  // kind words
  EXPECT_FALSE(ZemClauseJoinsExtList(L"", L"png"));
  EXPECT_FALSE(ZemClauseJoinsExtList(L"后缀是jpg", L""));
}

TEST(ClauseSplit, HowManyAndSortWords) {
  EXPECT_TRUE(ZemHasHowManyWord(L"有多少个文件"));
  EXPECT_FALSE(ZemHasHowManyWord(L""));
  // 前面 at the end counts through a flagged row, whereas flag-0 words do not.
  EXPECT_TRUE(ZemEndsWithSortWord(L"大的排前面"));
  EXPECT_FALSE(ZemEndsWithSortWord(L"按大小排序"));  // 排序 has flag 0
  EXPECT_FALSE(ZemEndsWithSortWord(L""));
}

}  // namespace
