/*
 * Checks how rating phrases become SQL conditions on a score column and how sort phrases become a
 * field and a direction. Tables of examples fix the wanted answers, refusals included, and smaller
 * tests cover the number readers, field matching and null outputs. Long or random inputs then
 * check that parsing stays bounded: the rating memo must not grow with failed alternatives, and
 * the sort parser must return on any mix tried here.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/rating.h"
#include "app/plainspeech/sort_value.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(RatingValue, WordLists) {
  const auto& lists = ZemScoreWordLists();
  // ASSERT ends the test on a wrong list count, before the loop below indexes eight fixed
  // positions.
  ASSERT_EQ(lists.size(), 8u);
  const size_t counts[] = {31, 8, 11, 9, 27, 28, 5, 22};
  for (size_t i = 0; i < 8; ++i) EXPECT_TABLE(lists[i].words, counts[i]);
}

TEST(RatingValue, ExampleTable) {
  // Every value in a row must compile to that row's condition, and an empty condition means the
  // value is refused. 5星 gives >= 10 while a bare 5 gives >= 5. The ends of 5到3 are put in order,
  // and 扣 negates, so 扣3分以上5分以下 runs from -5 to -3.
  struct Case {
    std::vector<std::wstring> values;
    const char* condition;
  } cases[] = {
      {{L"高分", L"评分高", L"5颗星以上", L"5星", L"5星或以上", L"评分是高分"}, "Score >= 10"},
      {{L"中等评分"}, "Score >= 5 AND Score < 10"},
      {{L"满分"}, "Score >= 32767"},
      {{L"没评过的文件", L"0分", L"0"}, "Score = 0"},
      {{L"3颗星", L"4颗星", L"三四颗星", L"5"}, "Score >= 5"},
      {{L"2颗星"}, "Score >= 2"},
      {{L"3颗星以下"}, "Score <= 3"},
      {{L"1星"}, "Score < 5"},
      {{L"3到5", L"5到3", L"3分以上5分以下", L"评分3到5之间"}, "Score >= 3 AND Score <= 5"},
      {{L"扣3分", L"扣3分以上"}, "Score <= -3"},
      {{L"扣3分以上5分以下"}, "Score <= -3 AND Score >= -5"},
      {{L"5分左右"}, "Score >= 4 AND Score <= 6"},
      {{L"大于3小于8"}, "Score > 3 AND Score < 8"},
      {{L"高分或者低分"}, "((Score >= 10) OR (Score < 5))"},
      {{L"不低于3分"}, "Score >= 3"},
      {{L"-5"}, "Score >= -5"},
      {{L"3到很高", L"大于3并且小于8", L"40000", L"-40000", L"", L"  ", L"评分范围", L"很好"}, ""},
  };
  for (const Case& c : cases) {
    for (const std::wstring& v : c.values) {
      // P goes in front of each non-empty condition, so the rows leave that shared start out.
      std::string want = *c.condition ? P + c.condition : "";
      EXPECT_EQ(ZemCompileScoreValue("Score", v), want) << U8(v);
      std::string out;
      EXPECT_EQ(ZemScoreValueToSql(out, "Score", v), want) << U8(v);
    }
  }
  EXPECT_EQ(ZemCompileScoreValue(nullptr, L"高分"), "");
}

TEST(RatingValue, ManyFailingAlternativesStayCheap) {
  std::thread([] {
    std::wstring v;
    // 很好 is refused as a rating, so each left side fails. The text has 300 times three characters
    // plus two, 902 in all, which keeps one entry per prefix under the bound of 1000.
    for (int i = 0; i < 300; ++i) v += L"很好或";
    v += L"高分";
    std::string out;
    EXPECT_EQ(ZemScoreValueToSql(out, "Score", v), "");
    // The right side of a split is compiled only when the left side gave a
    // result, so the memo holds one entry per prefix at most.
    EXPECT_LT(ZemParseCacheSize(), 1000u);
    std::wstring good;
    for (int i = 0; i < 100; ++i) good += L"高分或";
    good += L"低分";
    // A hundred nested alternatives pass the nesting bound: not understood.
    std::string g = "x";
    EXPECT_EQ(ZemScoreValueToSql(g, "Score", good), "");
    std::wstring few = L"高分或低分或满分";
    // Alternatives nest to the right: the second and third are joined, and that result becomes the
    // right side of the outer OR.
    EXPECT_EQ(ZemScoreValueToSql(g, "Score", few), P + "((Score >= 10) OR (((Score < 5) OR (Score >= 32767))))");
  }).join();
}

TEST(RatingValue, NumbersAndTerms) {
  size_t p = 0;
  int64_t v = 0;
  EXPECT_TRUE(ZemReadRatingNumber(L"负3", &p, &v));
  EXPECT_EQ(v, -3);
  p = 0;
  // Four hundred nines do not fit in int64_t, so the read must fail and not wrap round.
  EXPECT_FALSE(ZemReadRatingNumber(std::wstring(400, L'9'), &p, &v));
  p = 0;
  EXPECT_FALSE(ZemReadRatingNumber(L"一二三", &p, &v));
  EXPECT_TRUE(ZemRatingTermValue(L"扣3分", &v));
  EXPECT_EQ(v, -3);
  EXPECT_FALSE(ZemRatingTermValue(L"3分x", &v));
  std::string frag;
  // With true the term is negated: 5分左右 is 4 to 6, and changing the sign swaps the ends to -6 and
  // -4.
  EXPECT_TRUE(ZemRatingBoundToSql(true, "Score", L"5分左右", &frag));
  EXPECT_EQ(frag, "Score >= -6 AND Score <= -4");
}

TEST(SortValue, Tables) {
  std::map<std::string, size_t> want = {{"leading", 19}, {"trailing", 27},      {"directions", 34},
                                        {"time sources", 6}, {"who", 17},       {"back", 16},
                                        {"front", 13},  {"ranking tails", 95}, {"reversing tails", 74},
                                        {"pairs", 10}};
  for (const ZemSortVocabulary& v : ZemSortVocabularies()) {
    // want[v.name] yields 0 for a name not in the map, so a new vocabulary with words in it fails
    // until it is listed.
    EXPECT_EQ(v.words.size(), want[v.name]) << v.name;
    EXPECT_TRUE(ZemTestDuplicates(v.words).empty()) << v.name;
  }
  EXPECT_EQ(ZemRankingPhraseCount(), 125u);
  EXPECT_EQ(ZemSortAliasCount(), 63u);
  EXPECT_EQ(ZemDefaultSortFields().size(), 11u);
}

TEST(SortValue, ExampleTable) {
  struct Case {
    std::wstring value;
    const wchar_t* field;  // null: not a sort value
    bool ascending;
  } cases[] = {
      {L"按大小排序", L"文件大小", false},     {L"按名称排序", L"文件名", true},
      {L"sort by size asc", L"文件大小", true}, {L"从大到小排大小", L"文件大小", false},
      {L"最大的来", L"文件大小", false},       {L"由新到旧", L"修改时间", false},
      {L"最新的排前面", L"修改时间", false},   {L"最新的排后面", L"修改时间", true},
      {L"谁最大谁排前面", L"文件大小", false}, {L"大的排前面小的排后面", L"文件大小", false},
      {L"评分最高", L"文件评分", false},       {L"文件大小最小", L"文件大小", true},
      {L"大", L"文件大小", false},             {L"大的排前面", L"文件大小", false},
      {L"按修改时间升序", L"修改时间", true},  {L"名字从Z到A", L"文件名", false},
      {L"", nullptr, false},                   {L"随便", nullptr, false},
      {L"时间", L"修改时间", false},
  };
  for (const Case& c : cases) {
    std::wstring f;
    // Starts as the opposite of the expected direction, so a parse that leaves asc unset fails.
    bool asc = !c.ascending;
    bool ok = ZemParseSortValue({}, c.value, &f, &asc);
    EXPECT_EQ(ok, c.field != nullptr) << U8(c.value);
    if (ok && c.field) {
      EXPECT_EQ(f, c.field) << U8(c.value);
      EXPECT_EQ(asc, c.ascending) << U8(c.value);
    }
  }
  std::wstring f;
  bool asc = false;
  EXPECT_FALSE(ZemParseSortValue({}, L"大", nullptr, &asc));
  // Time-source words pick 创建时间 when the candidates hold it, else 修改时间.
  EXPECT_TRUE(ZemParseSortValue({L"文件名", L"修改时间"}, L"下载时间", &f, &asc));
  EXPECT_EQ(f, L"修改时间");
  EXPECT_FALSE(ZemParseSortValue({L"文件名", L"文件大小"}, L"下载时间", &f, &asc));
  EXPECT_TRUE(ZemParseSortValue({}, L"下载时间", &f, &asc));
  EXPECT_EQ(f, L"创建时间");
  // Contained in two candidates and equal to none; in exactly one.
  EXPECT_FALSE(ZemMatchSortField({L"甲时间", L"乙时间"}, L"时间", &f, &asc));
  EXPECT_TRUE(ZemMatchSortField({L"甲时间", L"乙字段"}, L"时间", &f, &asc));
  EXPECT_EQ(f, L"甲时间");
  EXPECT_TRUE(ZemParseRankingPhrase(L"最大的来", &f, &asc));
  // 大 alone is a sort value in the table above but not a ranking phrase.
  EXPECT_FALSE(ZemParseRankingPhrase(L"大", &f, &asc));
  EXPECT_FALSE(ZemParseRankingPhrase(L"倒回来", &f, &asc));
}

TEST(SortValue, SortPhrases) {
  std::wstring f;
  bool asc = false;
  EXPECT_FALSE(ZemMatchSortPhrase(L"排序", &f, &asc));
  EXPECT_FALSE(ZemMatchSortPhrase(L"", &f, &asc));
  EXPECT_FALSE(ZemMatchSortPhrase(L"报告", &f, &asc));
  EXPECT_TRUE(ZemMatchSortPhrase(L"按大小排序", &f, &asc));
  EXPECT_EQ(f, L"文件大小");
  // Both outputs may be null here, while ZemParseSortValue refuses a null field.
  EXPECT_TRUE(ZemMatchSortPhrase(L"最新的排前面", nullptr, nullptr));
}

TEST(SortValue, GeneratedValuesNeverHang) {
  std::mt19937 rng(4);
  std::vector<std::wstring> parts;
  for (const ZemSortVocabulary& v : ZemSortVocabularies())
    for (const wchar_t* w : v.words) parts.push_back(w);
  parts.push_back(L"谁");
  parts.push_back(L"的");
  for (int i = 0; i < 20000; ++i) {
    std::wstring s;
    int n = 1 + int(rng() % 5);
    for (int k = 0; k < n; ++k) s += parts[rng() % parts.size()];
    std::wstring f;
    bool asc = false;
    // With no candidates given, a field that is found must be one of the default fields. The two
    // calls after this block only have to return.
    if (ZemParseSortValue({}, s, &f, &asc)) {
      bool known = false;
      for (const std::wstring& d : ZemDefaultSortFields()) known = known || d == f;
      EXPECT_TRUE(known) << U8(s) << " -> " << U8(f);
    }
    ZemMatchSortPhrase(s, &f, &asc);
    std::string out;
    ZemCompileScoreValue("Score", s);
  }
  std::wstring who;
  // Makes ten thousand characters of repeated 谁大; the answer is not checked, only that the call
  // ends.
  for (int i = 0; i < 5000; ++i) who += L"谁大";
  std::wstring f;
  bool asc = false;
  ZemParseSortValue({}, who, &f, &asc);
}

}  // namespace
