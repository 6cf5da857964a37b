/*
 * Pins the sizes of the phrase word tables and the behaviour of the functions that match text
 * against them. The functions under test cut words off either end, measure a word at a position,
 * or report a meaning through output pointers. Several tests preset those outputs to values no
 * match can give, so an answer that was never written shows up. The last test compares the suffix
 * search object with a plain scan over random texts.
 */
#include "app/plainspeech/phrases.h"

#include <gtest/gtest.h>

#include <random>

#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(Phrases, TableLengths) {
  EXPECT_TABLE(kZemEmphasisWords, 32);
  EXPECT_TABLE(kZemSubjectWords, 9);
  EXPECT_TABLE(kZemPersonNouns, 92);
  EXPECT_TABLE(kZemRequestPhrases, 193);
  EXPECT_TABLE(kZemLocationWords, 40);
  EXPECT_TABLE(kZemHedgeWords, 14);
  EXPECT_TABLE(kZemSentenceTails1, 45);
  EXPECT_TABLE(kZemSentenceTails2, 48);
  EXPECT_EQ(kZemLeadingComparators.size(), 53u);
  EXPECT_EQ(kZemTrailingComparators.size(), 22u);
  EXPECT_TABLE(kZemRangeSeparators, 9);
  EXPECT_TABLE(kZemKindQuantifiers, 10);
  EXPECT_TABLE(kZemMeasureWords, 24);
  EXPECT_TABLE(kZemEachWords, 13);
  EXPECT_TABLE(kZemNegationWords, 22);
  EXPECT_EQ(kZemAttributeWords.size(), 20u);
  std::set<std::wstring> lead;
  // insert().second is false for a phrase already in the set, so a repeated phrase fails even when
  // its symbol differs.
  for (const ZemComparatorPair& p : kZemLeadingComparators) EXPECT_TRUE(lead.insert(p.phrase).second) << U8(p.phrase);
  EXPECT_FALSE(lead.count(L"＞"));
  std::set<std::wstring> trail;
  for (const ZemComparatorPair& p : kZemTrailingComparators) EXPECT_TRUE(trail.insert(p.phrase).second);
}

TEST(Phrases, StripFunctions) {
  EXPECT_EQ(ZemStripEmphasisPrefix(L"只要是"), L"是");
  EXPECT_EQ(ZemStripEmphasisPrefix(L"只要是只看PDF"), L"PDF");
  EXPECT_EQ(ZemStripEmphasisPrefix(L" 只看 pdf "), L"pdf");
  EXPECT_EQ(ZemStripRequestPrefix(L"麻烦你帮我找出我老婆的照片"), L"的照片");
  EXPECT_EQ(ZemStripRequestPrefix(L"请帮我找出PDF"), L"PDF");
  EXPECT_EQ(ZemStripRequestPrefix(L"帮我"), L"我");
  EXPECT_EQ(ZemStripRequestPrefix(L""), L"");
  // 什么 and a lone 吗 come back whole, while 吧谢谢 and 吗谢谢 go in one call.
  EXPECT_EQ(ZemStripSentenceTail(L"什么"), L"什么");
  EXPECT_EQ(ZemStripSentenceTail(L"有没有呢"), L"有没有");
  EXPECT_EQ(ZemStripSentenceTail(L"照片吧谢谢"), L"照片");
  EXPECT_EQ(ZemStripSentenceTail(L"有PDF吗谢谢"), L"有PDF");
  EXPECT_EQ(ZemStripSentenceTail(L"吗"), L"吗");
  EXPECT_EQ(ZemStripHedgePrefix(L"修改时间应该是：昨天", &kZemTimeLeadIns), L"昨天");
  // 是 goes when a lead-in such as 评分 or 修改时间 stands before it, but stays when the text begins with
  // it. A null list is accepted, and here only the outer blanks are cut.
  EXPECT_EQ(ZemStripHedgePrefix(L"是昨天", &kZemTimeLeadIns), L"是昨天");
  EXPECT_EQ(ZemStripHedgePrefix(L" 是昨天 ", nullptr), L"是昨天");
  EXPECT_EQ(ZemStripHedgePrefix(L"评分是5以上", &kZemRatingLeadIns), L"5以上");
}

TEST(Phrases, SubjectPrefix) {
  // The length counts from start, and 0 means no subject there. 我老婆的照片 gives 3, without 的, while
  // 我的文件 gives 2, with it. A lone 我 gives 0, and so does a start of 5 in a text of two characters.
  struct Case {
    std::wstring text;
    size_t start, length;
  } cases[] = {
      {L"我老婆的照片", 0, 3}, {L"我的文件", 0, 2}, {L"自己的老公", 0, 5},
      {L"我", 0, 0},           {L"x我的文件", 1, 2}, {L"文件", 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZemSubjectPrefixLength(c.text.data(), c.text.size(), c.start), c.length) << U8(c.text);
  EXPECT_EQ(ZemSubjectPrefixLength(nullptr, 3, 0), 0u);
}

TEST(Phrases, LocationWords) {
  auto len = [](const std::wstring& s, size_t pos) {
    return ZemLocationSuffixLength(s.data(), s.size(), pos, true, false);
  };
  EXPECT_EQ(len(L"上周", 0), 0u);
  EXPECT_EQ(len(L"下载", 0), 0u);
  EXPECT_EQ(len(L"上传", 0), 0u);
  EXPECT_EQ(len(L"桌面上", 2), 1u);
  EXPECT_EQ(len(L"里面", 0), 2u);
  EXPECT_EQ(ZemLocationSuffixLength(L"内x", 2, 0, true, true), 0u);
  EXPECT_EQ(ZemLocationSuffixLength(L"内x", 2, 0, false, false), 0u);
  std::wstring t = L"C盘里面的";
  // The text is edited in place and the result says whether it changed. This call cuts 里面的 from
  // the end; the last one, with true, cuts it from the front.
  EXPECT_TRUE(ZemStripLocationWords(t, false));
  EXPECT_EQ(t, L"C盘");
  t = L"里面";
  EXPECT_FALSE(ZemStripLocationWords(t, false));
  EXPECT_EQ(t, L"里面");
  t = L"里面的照片";
  EXPECT_TRUE(ZemStripLocationWords(t, true));
  EXPECT_EQ(t, L"照片");
}

TEST(Phrases, Comparators) {
  size_t n = 99;
  // The longest comparator must win: stopping at 小于 would give a length of 2 and leave 等于5 behind.
  EXPECT_STREQ(ZemMatchLeadingComparator(L"小于等于5", 0, &n), "<=");
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(ZemMatchLeadingComparator(L"不是5", 0, &n), "!=");
  EXPECT_EQ(n, 2u);
  n = 99;
  EXPECT_EQ(ZemMatchLeadingComparator(L"＞5", 0, &n), nullptr);
  EXPECT_EQ(n, 99u);
  EXPECT_STREQ(ZemMatchLeadingComparator(L"x>=5", 1, &n), ">=");
  EXPECT_EQ(n, 2u);
  EXPECT_STREQ(ZemMatchTrailingComparator(L"100及以上", &n), ">=");
  EXPECT_EQ(n, 3u);
  EXPECT_STREQ(ZemMatchTrailingComparator(L"3以内", &n), "<=");
  EXPECT_EQ(n, 2u);
  EXPECT_STREQ(ZemMatchTrailingComparator(L"开外", &n), ">");
  EXPECT_EQ(ZemMatchTrailingComparator(L"3", &n), nullptr);
}

TEST(Phrases, RangeSeparator) {
  size_t n = 0;
  EXPECT_EQ(ZemFindRangeSeparator(L"1-5", &n), 1);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(ZemFindRangeSeparator(L"-5", &n), -1);
  // The .. at index 7 wins over the hyphen at 4, which belongs to the date; a split there would
  // give 2020 and 01..2020-03.
  EXPECT_EQ(ZemFindRangeSeparator(L"2020-01..2020-03", &n), 7);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(ZemFindRangeSeparator(L"5到10", &n), 1);
  EXPECT_EQ(ZemFindRangeSeparator(L"到10", &n), -1);
}

TEST(Phrases, KindWords) {
  // isDir is 1 for folders, 0 for files and -1 when the text names both. A quantifier alone, such
  // as 全部, is refused, but a connector left at the end, as in 文件、, is allowed.
  struct Case {
    std::wstring text;
    bool ok;
    int isDir;
  } cases[] = {
      {L"文件和文件夹", true, -1}, {L"文件或文件夹", true, -1}, {L"所有子目录", true, 1},
      {L"全部", false, 0},         {L"文件、", true, 0},         {L"目录", true, 1},
      {L"文件夹们", false, 0},     {L"", false, 0},              {L" 资料 与 东西 ", true, 0},
      {L"文件 以及 目录", true, -1},
  };
  for (const Case& c : cases) {
    int dir = 7;
    EXPECT_EQ(ZemParseKindWords(c.text, &dir), c.ok) << U8(c.text);
    if (c.ok) EXPECT_EQ(dir, c.isDir) << U8(c.text);
  }
  int dir = 0;
  EXPECT_FALSE(ZemParseKindWordsNonEmpty(L"", &dir));
  EXPECT_FALSE(ZemParseKindWordsNonEmpty(L"文件", nullptr));
  size_t pos = 0;
  EXPECT_TRUE(ZemFindKindSuffix(L"照片文件夹", &pos, &dir));
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(dir, 1);
  EXPECT_FALSE(ZemFindKindSuffix(L"照片", &pos, &dir));
}

TEST(Phrases, QuantifierPrefix) {
  // offset is where the counted noun starts: 每两个文件 gives 3, past 每, 两 and 个. 三个 is refused because
  // no noun follows.
  struct Case {
    std::wstring text;
    bool ok;
    size_t offset;
  } cases[] = {
      {L"三个文件", true, 2}, {L"每两个文件", true, 3}, {L"几首歌", true, 2},
      {L"若干文件", true, 2}, {L"三个", false, 0},       {L"每个文件", true, 2},
      {L"若干个文件", true, 3}, {L"", false, 0},
  };
  for (const Case& c : cases) {
    size_t off = 99;
    EXPECT_EQ(ZemMatchQuantifierPrefix(c.text, &off), c.ok) << U8(c.text);
    if (c.ok) EXPECT_EQ(off, c.offset) << U8(c.text);
  }
}

TEST(Phrases, AttributeValues) {
  // The whole value must be used up: 不是隐藏 gives H with excluded set, 是隐藏 gives H without it, and
  // 隐藏文件 is refused for the 文件 left over.
  struct Case {
    std::wstring text;
    bool ok, excluded;
    wchar_t letter;
  } cases[] = {
      {L"不是隐藏", true, true, L'H'}, {L"只读", true, false, L'R'}, {L"h", true, false, L'H'},
      {L"非系统", true, true, L'S'},   {L"不要只读", true, true, L'R'}, {L"是隐藏", true, false, L'H'},
      {L"隐藏文件", false, false, 0},  {L"x", false, false, 0},       {L"", false, false, 0},
      {L"不", false, false, 0},
  };
  for (const Case& c : cases) {
    bool ex = false;
    wchar_t letter = 0;
    std::wstring rest;
    EXPECT_EQ(ZemParseAttributeValue(c.text, &ex, &letter, &rest), c.ok) << U8(c.text);
    if (c.ok) {
      EXPECT_EQ(ex, c.excluded) << U8(c.text);
      EXPECT_EQ(letter, c.letter) << U8(c.text);
    }
  }
  EXPECT_TRUE(ZemParseAttributeValue(L"隐藏", nullptr, nullptr, nullptr));
  EXPECT_TRUE(ZemStartsWithNegation(L" 不要jpg"));
  EXPECT_TRUE(ZemStartsWithNegation(L"NOT"));
  EXPECT_FALSE(ZemStartsWithNegation(L"jpg"));
}

// The suffix search over one text answers, from every start, as the search
// on the text cut there would: texts of kind words, connectors, quantifiers,
// 的 and other words in any mix, the starts in order as the clause cut asks
// and then out of order.
TEST(Phrases, KindSuffixesAnswerAsEachRest) {
  const wchar_t* const pieces[] = {L"文件", L"文件夹", L"子目录", L"的", L"和", L"、", L" ",  L"所有",
                                   L"图片", L"还有", L"报告", L"有",  L"夹", L"或", L"资料", L"全部"};
  std::mt19937 rng(108u);
  for (int n = 0; n < 400; ++n) {
    std::wstring s;
    for (uint32_t k = rng() % 12; k > 0; --k) s += pieces[rng() % std::size(pieces)];
    std::vector<size_t> starts;
    for (size_t f = 0; f <= s.size(); ++f) starts.push_back(f);
    starts.push_back(0);
    starts.push_back(s.size() / 2);
    // One object serves all the starts, so a search that could only move forward would fail on the
    // last two, 0 and the middle.
    ZemKindSuffixes suffixes(s);
    for (size_t from : starts) {
      // The expected answer is the first position from which the whole rest parses as kind words.
      // From s.size() the loop does not run, so Find must report nothing.
      size_t want = std::wstring::npos;
      int wantDir = 0;
      for (size_t p = from; p < s.size() && want == std::wstring::npos; ++p)
        if (ZemParseKindWords(s.substr(p), &wantDir)) want = p;
      // A text has at most 11 pieces of up to three characters, 33 in all, so 77 cannot be a real
      // position; 9 is no real direction either.
      size_t got = 77;
      int gotDir = 9;
      ASSERT_EQ(suffixes.Find(from, &got, &gotDir), want != std::wstring::npos) << U8(s) << " from " << from;
      if (want == std::wstring::npos) continue;
      EXPECT_EQ(got, want) << U8(s) << " from " << from;
      EXPECT_EQ(gotDir, wantDir) << U8(s) << " from " << from;
    }
  }
}

}  // namespace
