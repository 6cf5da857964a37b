/*
 * Checks the turning of name patterns into short Chinese phrases, and the helpers that take such
 * patterns apart. Known forms such as escaped literals, anchors, digit runs, alternations and
 * negations are rendered, while other patterns are refused with an empty output. Dictionary
 * entries and the shape-rule table supply phrases of their own, and episode patterns built by the
 * clause code are rendered back to check the round trip.
 */
#include "app/plainspeech/split/regex_plain.h"

#include <gtest/gtest.h>

#include "app/config/sentence_data.h"
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

TEST(RegexPlain, Renderings) {
  EXPECT_TABLE(kZemEdgeStartWords, 12);
  EXPECT_TABLE(kZemEdgeEndWords, 12);
  struct Case {
    const wchar_t* pattern;
    const wchar_t* text;  // null: not rendered
    bool plain;
  };
  // The groups around a digit run keep it from matching inside a longer one. Its bounds choose the
  // wording: {3,5} gives 3到5, {1,4} gives 最多4 because the lower bound is 1, {6,} gives 至少6, and
  // {5,3} is refused because the minimum exceeds the maximum. An unescaped dot is not a literal,
  // so a.b is refused while a\.b renders. A lone (?:a) is not an alternation.
  const Case cases[] = {
      {L"a\\.b", L"a.b", true},
      {L"a.b", nullptr, false},
      {L"^abc", L"开头是abc", false},
      {L"abc$", L"结尾是abc", false},
      {L"^abc$", nullptr, false},
      {L"^(?!(?:.*(?:报告)))", L"非报告", false},
      {L"(?:^|[^0-9])[0-9]{3,5}(?![0-9])", L"有3到5位数字", true},
      {L"(?:^|[^0-9])[0-9]{1,4}(?![0-9])", L"有最多4位数字", true},
      {L"(?:^|[^0-9])[0-9]{6,}(?![0-9])", L"至少6位数字", true},
      {L"(?:^|[^0-9])[0-9]{5,3}(?![0-9])", nullptr, false},
      {L"^[0-9]{0}$", nullptr, false},
      {L"^(?!(?:.*(?:(?:^|[^0-9])[0-9]{3}(?![0-9]))))", L"不含3位数字", false},
      {L"(?:a)|(?:b)", L"a或b", false},
      {L"(?:a)", nullptr, false},
      {L"(?:a)x|(?:b)", nullptr, false},
      {L"(?:a\\.b)|(?:c)|(?:d)", L"a.b或c或d", false},
      {L"", nullptr, false},
  };
  for (const Case& c : cases) {
    std::wstring out = L"stale";
    // Seeded with the opposite of the expected flag, so a successful call that forgets to write it
    // fails. The stale text does the same for the output, which a refusal must empty.
    bool plain = !c.plain;
    const bool ok = ZemRegexToPlainText(1, c.pattern, &out, nullptr, 0, &plain);
    EXPECT_EQ(ok, c.text != nullptr) << U8(c.pattern) << " -> " << U8(out);
    EXPECT_EQ(U8(out), U8(c.text ? c.text : L"")) << U8(c.pattern);
    if (ok) EXPECT_EQ(plain, c.plain) << U8(c.pattern);
  }
  // A digit run that is also a shape pattern shows the shape's phrase.
  std::wstring run;
  // Anchored at both ends, the run is the whole name, and the phrase has no leading 有.
  EXPECT_TRUE(ZemDescribeDigitRunPattern(L"^[0-9]{8}$", run));
  EXPECT_EQ(run, L"8位数字");
  // Other dimensions only look in the dictionary.
  std::wstring out;
  bool plain = false;
  EXPECT_FALSE(ZemRegexToPlainText(11, L"a\\.b", &out, nullptr, 0, &plain));
  // The search box's form.
  EXPECT_TRUE(ZemRegexToPlainText(1, L"^abc", &out));
  EXPECT_EQ(out, L"开头是abc");
  EXPECT_FALSE(ZemRegexToPlainText(1, L"a.b", &out));
  EXPECT_TRUE(out.empty());
}

TEST(RegexPlain, DictionaryEntriesAndShapes) {
  std::vector<ZemTriggerEntry> dict(2);
  dict[0].name = L"微信";
  // A single group is refused without a dictionary, as (?:a) is above, so the phrase can only come
  // from this entry.
  dict[0].regex = L"(?:WeChat)";
  dict[1].name = L"下载目录";
  dict[1].regex = L"D:\\Downloads";
  // Matches the dimension passed in the path lookup below; the first entry keeps its default and
  // is found under dimension 1.
  dict[1].dimension = 11;
  std::wstring out;
  bool plain = false;
  EXPECT_TRUE(ZemRegexToPlainText(1, L"(?:WeChat)", &out, &dict, 0, &plain));
  EXPECT_EQ(out, L"微信");
  EXPECT_TRUE(plain);
  EXPECT_TRUE(ZemRegexToPlainText(11, L"D:\\Downloads", &out, &dict, 0, &plain));  // a path entry
  EXPECT_EQ(out, L"下载目录");
  // Each shape pattern shows its shortest phrase; at equal length one that
  // does not begin with an edge word.
  const auto& texts = ZemShapeRuleTexts();
  size_t checked = 0;
  for (const ZemNameShapeRule& r : ZemNameShapeRules()) {
    auto it = texts.find(r.pattern);
    // Stops before the iterator is dereferenced.
    ASSERT_NE(it, texts.end());
    EXPECT_LE(it->second.size(), r.key.size()) << U8(r.key);
    // Several phrases may share one pattern. If this one ties with the chosen text in length and
    // has no edge word in front, the chosen text must not have one either.
    if (it->second.size() == r.key.size() && !ZemStartsWithEdgePhrase(r.key))
      EXPECT_FALSE(ZemStartsWithEdgePhrase(it->second)) << U8(r.key);
    ++checked;
  }
  // Without a floor, an empty rule table would pass the loop unchecked.
  EXPECT_GT(checked, 1000u);
  // Episode patterns show their episode, with the season when one was said,
  // also inside a negation.
  std::wstring episode, season;
  ASSERT_TRUE(ZemEpisodeRegex(L"第12集", episode));
  // The zero padding is lost on the way back: S02E05 comes out as 第2季第5集.
  ASSERT_TRUE(ZemEpisodeRegex(L"S02E05", season));
  EXPECT_TRUE(ZemRegexToPlainText(1, episode, &out, nullptr, 0, &plain));
  EXPECT_EQ(out, L"第12集");
  EXPECT_TRUE(plain);
  EXPECT_TRUE(ZemRegexToPlainText(1, season, &out, nullptr, 0, &plain));
  EXPECT_EQ(out, L"第2季第5集");
  EXPECT_TRUE(ZemRegexToPlainText(1, ZemNegateNameRegex(episode), &out, nullptr, 0, &plain));
  EXPECT_EQ(out, L"非第12集");
  EXPECT_TRUE(ZemStartsWithEdgePhrase(L"开头是中文"));
  // An edge word needs something after it, and counts only at the front of the text.
  EXPECT_FALSE(ZemStartsWithEdgePhrase(L"开头"));
  EXPECT_FALSE(ZemStartsWithEdgePhrase(L"中文开头"));
}

TEST(RegexPlain, Pieces) {
  std::wstring text;
  // A trailing backslash escapes nothing, and a backslash before a letter is no escaped literal,
  // so both are refused.
  EXPECT_FALSE(ZemUnescapeRegexLiteral(L"a\\", text));
  EXPECT_FALSE(ZemUnescapeRegexLiteral(L"\\a", text));
  EXPECT_TRUE(ZemUnescapeRegexLiteral(L"\\(x\\)", text));
  EXPECT_EQ(text, L"(x)");
  std::wstring inner;
  EXPECT_TRUE(ZemUnwrapNegatedRegex(L"^(?!(?:abc))", 2, inner));
  // The leading ^ stays with the body, because the lookahead is tested at the start of the name.
  EXPECT_EQ(inner, L"^abc");
  EXPECT_FALSE(ZemUnwrapNegatedRegex(L"^(?!(?:))", 2, inner));
  std::vector<std::wstring> alts;
  // The extra closing bracket leaves the groups unbalanced, so the split is refused.
  EXPECT_FALSE(ZemSplitAlternation(L"(?:a))|(?:b)", alts));
  EXPECT_TRUE(ZemSplitAlternation(L"(?:a\\|b)|(?:c)", alts));
  // An escaped bar does not separate branches, and the branches come back still escaped, so they
  // need unescaping before display.
  EXPECT_EQ(alts, (std::vector<std::wstring>{L"a\\|b", L"c"}));
}

}  // namespace
