/*
 * Checks the builders that turn phrases about starts, ends, lengths, digit runs, first letters,
 * wildcards and episodes into regular expressions. They share one contract: true with the pattern
 * written, or false with the output left alone, which the tests prove by presetting it to kept.
 * Further tests cover negating and merging patterns, and reading an episode pattern back as text.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// The first flag picks the anchor, ^ for true and $ for false. The second is true when the
// position word stands before the literal, as in 开头是abc, and false when it stands after it.
TEST(ShapeBuilders, AnchoredLiterals) {
  std::wstring p;
  bool explicitFlag = false;
  ASSERT_TRUE(ZemAnchoredLiteralRegex(L"开头是abc", kZemShapePrefixWords, true, true, p, &explicitFlag));
  EXPECT_EQ(p, L"^abc");
  EXPECT_TRUE(explicitFlag);
  // The dot is escaped, so it stands for itself. A bare 结尾 without 是 or 以 is not reported as
  // explicit.
  ASSERT_TRUE(ZemAnchoredLiteralRegex(L"abc.txt结尾", kZemShapeSuffixWords, false, false, p, &explicitFlag));
  EXPECT_EQ(p, L"abc\\.txt$");
  EXPECT_FALSE(explicitFlag);
  ASSERT_TRUE(ZemAnchoredLiteralRegex(L"以abc开头", kZemShapePrefixWords, true, false, p, &explicitFlag));
  EXPECT_EQ(p, L"^abc");
  EXPECT_TRUE(explicitFlag);
  p = L"kept";
  // The literal may not hold another position word, nor may it be missing.
  EXPECT_FALSE(ZemAnchoredLiteralRegex(L"开头是abc结尾", kZemShapePrefixWords, true, true, p, nullptr));
  EXPECT_FALSE(ZemAnchoredLiteralRegex(L"开头", kZemShapePrefixWords, true, true, p, nullptr));
  EXPECT_EQ(p, L"kept");
  EXPECT_EQ(ZemCleanCalledValue(L"叫做报告的的"), L"报告");
  EXPECT_EQ(ZemCleanCalledValue(L"叫"), L"叫");
  EXPECT_EQ(ZemStripByWord(L"按照abc"), L"abc");
}

// Strict comparisons move the bound by one: 大于10 becomes {11,} and 少于3 becomes {0,2}. 少于0 stops at
// {0,0} and does not go negative. Reversed ranges, bare numbers and lengths like 5000 are
// declined, while 4096 still passes.
TEST(ShapeBuilders, NameLengths) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;  // null: declined
  } cases[] = {
      {L"文件名长度大于10", L"^.{11,}$"}, {L"文件名长度在5到8之间", L"^.{5,8}$"}, {L"少于3个字", L"^.{0,2}$"},
      {L"少于0个字", L"^.{0,0}$"},       {L"至多5个字符", L"^.{0,5}$"},         {L"至少3个字", L"^.{3,}$"},
      {L"名字长度是六", L"^.{6}$"},      {L"10", nullptr},                      {L"8到5个字", nullptr},
      {L"长度大于5000", nullptr},         {L"长度5到", nullptr},                 {L"", nullptr},
      {L"长度4096", L"^.{4096}$"},
  };
  for (const Case& c : cases) {
    std::wstring p = L"kept";
    EXPECT_EQ(ZemNameLengthRegex(c.text, p), c.pattern != nullptr) << U8(c.text);
    EXPECT_EQ(p, c.pattern ? c.pattern : L"kept") << U8(c.text);
  }
  std::wstring p = L"kept";
  EXPECT_FALSE(ZemNameLengthRegex(std::wstring(41, L'字'), p));  // over 40 characters
}

// A contained run must not be part of a longer one: a name with nine digits in a row does not
// match 8位数字. With an upper bound, as in 少于3位数字, the pattern covers the whole name even when
// contained is true. 少于1位 is declined because no positive count is left.
TEST(ShapeBuilders, DigitRuns) {
  struct Case {
    const wchar_t* text;
    bool contained;
    const wchar_t* pattern;
  } cases[] = {
      {L"8位数字", false, L"^[0-9]{8}$"},
      {L"8位数字", true, L"(?:^|[^0-9])[0-9]{8}(?![0-9])"},
      {L"至少6位数", false, L"^[0-9]{6,}$"},
      {L"少于3位数字", true, L"^[0-9]{1,2}$"},
      {L"6到8位数字", false, L"^[0-9]{6,8}$"},
      {L"超过6位数", true, L"(?:^|[^0-9])[0-9]{7,}(?![0-9])"},
      {L"少于1位数字", false, nullptr},
      {L"65位数字", false, nullptr},
      {L"8到6位数字", false, nullptr},
      {L"8位", false, nullptr},
  };
  for (const Case& c : cases) {
    std::wstring p = L"kept";
    EXPECT_EQ(ZemDigitRunRegex(c.text, c.contained, p), c.pattern != nullptr) << U8(c.text);
    EXPECT_EQ(p, c.pattern ? c.pattern : L"kept") << U8(c.text);
  }
  size_t start = 0, length = 0;
  ASSERT_TRUE(ZemFindDigitRunPhrase(L"名字里有十二位数", start, length));
  // The number starts at 十 after four characters, and the length covers 十二位数 including the unit.
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(length, 4u);
  ASSERT_TRUE(ZemFindDigitRunPhrase(L"ab8位数字", start, length));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(length, 4u);
  ASSERT_TRUE(ZemFindDigitRunPhrase(L"3个和5位数", start, length));  // the first run is skipped
  EXPECT_EQ(start, 3u);
  EXPECT_FALSE(ZemFindDigitRunPhrase(L"八个", start, length));
}

TEST(ShapeBuilders, LettersAndWildcards) {
  size_t start = 9, length = 9;
  std::wstring p = L"kept";
  // Both cases are accepted, with the letter as written first. The range covers 首字母是A, so a caller
  // can cut it out; a trailing 的 is not part of it.
  ASSERT_TRUE(ZemFirstLetterRegex(L"首字母是A", start, length, p));
  EXPECT_EQ(p, L"^[Aa]");
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(length, 5u);
  ASSERT_TRUE(ZemFirstLetterRegex(L"名字首字母为b的", start, length, p));
  EXPECT_EQ(p, L"^[bB]");
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(length, 5u);
  p = L"kept";
  EXPECT_FALSE(ZemFirstLetterRegex(L"首字母是中", start, length, p));
  EXPECT_EQ(p, L"kept");
  // * becomes .* and ? becomes a dot, other special characters are escaped, and the result has to
  // fit the whole name. Text without a wildcard is declined.
  ASSERT_TRUE(ZemWildcardToRegex(L"报告*.docx", p));
  EXPECT_EQ(p, L"^报告.*\\.docx$");
  ASSERT_TRUE(ZemWildcardToRegex(L"a?(1)", p));
  EXPECT_EQ(p, L"^a.\\(1\\)$");
  EXPECT_FALSE(ZemWildcardToRegex(L"报告", p));
  EXPECT_FALSE(ZemWildcardToRegex(std::wstring(201, L'*'), p));
}

TEST(ShapeBuilders, PatternOperations) {
  // The leading ^ is dropped, since the lookahead already sits at the start. An unanchored pattern
  // gets .* in front so that a match anywhere excludes the name. A bare ^ has nothing left to
  // negate and is treated as unanchored.
  EXPECT_EQ(ZemNegateNameRegex(L"^[0-9]+$"), L"^(?!(?:[0-9]+$))");
  EXPECT_EQ(ZemNegateNameRegex(L"[0-9]"), L"^(?!(?:.*(?:[0-9])))");
  EXPECT_EQ(ZemNegateNameRegex(L"^"), L"^(?!(?:.*(?:^)))");
  struct Body {
    const wchar_t* pattern;
    const wchar_t* body;
  } bodies[] = {{L"[A-Za-z]", L"A-Za-z"}, {L"-", L"\\-"},         {L"[^0-9]", nullptr}, {L"(?:a|b)", nullptr},
                {L"\\p{sc:Han}", L"\\p{sc:Han}"}, {L"a", L"a"},   {L".", nullptr},      {L"", nullptr},
                {L"[a[b]", nullptr},     {L"[]", nullptr}};
  // Returns the inside of a character class so that several can be joined in one pair of brackets.
  // A lone - is escaped, or it could form a range there. Negated classes, groups and the dot
  // cannot be joined this way and are declined.
  for (const Body& b : bodies) {
    std::wstring out = L"kept";
    EXPECT_EQ(ZemRegexClassBody(b.pattern, out), b.body != nullptr) << U8(b.pattern);
    EXPECT_EQ(out, b.body ? b.body : L"kept") << U8(b.pattern);
  }
  // The repeated 0-9 and the empty entry drop out, and the order of the others is kept.
  EXPECT_EQ(ZemExcludeClassesRegex({L"0-9", L"A-Za-z", L"0-9", L""}), L"^[^0-9A-Za-z]*$");
}

// The lookarounds stop 5 from matching inside 15 or next to a letter, and 0* accepts padded
// numbers such as E05.
TEST(Episodes, Patterns) {
  std::wstring p;
  ASSERT_TRUE(ZemEpisodeRegex(L"第5集", p));
  EXPECT_EQ(p,
            L"(?<![A-Za-z0-9])(?:[Ss][0-9]{1,2}[ ._-]*[Ee]0*5|[Ee][Pp]?[ ._-]*0*5|[0-9]{1,2}[ ._-]*[xX×][ ._-]*0*5|"
            L"第[ ]*0*(?:5)[ ]*[集话話回期夜]|0*(?:5)[ ]*[集话話回期夜])(?![A-Za-z0-9])");
  ASSERT_TRUE(ZemEpisodeRegex(L"第五集", p));
  // The written form joins the digits, so names with either 第5集 or 第五集 are found.
  EXPECT_NE(p.find(L"第[ ]*0*(?:5|五)[ ]*[集话話回期夜]"), std::wstring::npos);
  ASSERT_TRUE(ZemEpisodeRegex(L"第05集", p));
  EXPECT_NE(p.find(L"(?:5|05)"), std::wstring::npos);
  ASSERT_TRUE(ZemEpisodeRegex(L"S02E05", p));
  // A given season replaces the open [0-9]{1,2}, so S03E05 does not match here.
  EXPECT_NE(p.find(L"[Ss]0*2[ ._-]*[Ee]0*5|"), std::wstring::npos);
  EXPECT_NE(p.find(L"(?:5|05)"), std::wstring::npos);
  std::wstring text;
  ASSERT_TRUE(ZemEpisodeRegexToText(p, text));
  EXPECT_EQ(text, L"第2季第5集");
  // Spellings such as 2x05, ep.12 and 第 12 话 all read back in one form with 季 and 集. Episode 0 and
  // 10000 are declined, as are phrases that lack an episode mark, like 第5 and S02.
  struct Case {
    const wchar_t* phrase;
    const wchar_t* reads;  // null: declined
  } cases[] = {{L"2x05", L"第2季第5集"}, {L"2×5", L"第2季第5集"}, {L"EP12", L"第12集"},  {L"ep.12", L"第12集"},
               {L"E 12", L"第12集"},     {L"12集", L"第12集"},   {L"第 12 话", L"第12集"}, {L"S05E05", L"第5集"},
               {L"S02E05 的", L"第2季第5集"}, {L"S02E05abc", L"第2季第5集"}, {L"s2 - e5", L"第2季第5集"},
               {L"第0集", nullptr},      {L"第10000集", nullptr}, {L"第5", nullptr},       {L"S02", nullptr},
               {L"第5集abcdefghijklmnopqr", nullptr},  {L"", nullptr}};
  for (const Case& c : cases) {
    std::wstring q = L"kept";
    EXPECT_EQ(ZemEpisodeRegex(c.phrase, q), c.reads != nullptr) << U8(c.phrase);
    if (!c.reads) {
      EXPECT_EQ(q, L"kept");
      continue;
    }
    std::wstring t;
    ASSERT_TRUE(ZemEpisodeRegexToText(q, t)) << U8(c.phrase);
    EXPECT_EQ(t, c.reads) << U8(c.phrase);
  }
  std::wstring t = L"kept";
  // Contains 0*5 but was not built as an episode pattern, so it must not be read as episode 5.
  EXPECT_FALSE(ZemEpisodeRegexToText(L"^[0-9]{8}$0*5", t));
  EXPECT_EQ(t, L"kept");
  int64_t v = 0;
  size_t len = 0;
  std::wstring written;
  // Reading starts at index 1, behind 第. The length counts the characters read, 2 for 十二, not the
  // value 12.
  ASSERT_TRUE(ZemEpisodeNumberAt(L"第十二集", 1, v, len, written));
  EXPECT_EQ(v, 12);
  EXPECT_EQ(len, 2u);
  EXPECT_EQ(written, L"十二");
  EXPECT_FALSE(ZemEpisodeNumberAt(L"0", 0, v, len, written));
}

}  // namespace
