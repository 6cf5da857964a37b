/*
 * Checks how a "contains" value is read into terms, each a subject with a comparison and a count,
 * and the smaller predicates and strippers that work on the same wording. Most cases go to the
 * uncached parser through ExpectTerms, which compares field by field. Separate tests cover the
 * per-thread cache in front of that parser and random input built from its own vocabulary.
 */
#include "app/plainspeech/contains.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// An expected term; the zero defaults let a row spell out only what differs. As the rows below
// show, op 0 is plain presence, 1 at least, 2 more than, 3 none and 5 at most. A range has no op
// of its own and becomes two terms with the same subject.
struct T {
  std::wstring subject;
  int op;
  int64_t count;
  int orGroup = 0;
  int each = 0;
  int asks = 0;
  int stat = 0;
};

void ExpectTerms(const std::wstring& value, const std::vector<T>& want) {
  std::vector<ZemContainsTerm> got;
  bool ok = ZemParseContainsTerms(value, got);
  ASSERT_TRUE(ok) << U8(value);
  // The sizes must agree before the loop indexes got by want's length. A failed ASSERT leaves only
  // this helper, so the caller goes on to its next value.
  ASSERT_EQ(got.size(), want.size()) << U8(value);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].subject, want[i].subject) << U8(value) << " #" << i;
    EXPECT_EQ(got[i].op, want[i].op) << U8(value) << " #" << i;
    EXPECT_EQ(got[i].count, want[i].count) << U8(value) << " #" << i;
    EXPECT_EQ(got[i].orGroup, want[i].orGroup) << U8(value) << " #" << i;
    EXPECT_EQ(got[i].each, want[i].each) << U8(value) << " #" << i;
    EXPECT_EQ(got[i].asksCount, want[i].asks) << U8(value) << " #" << i;
    EXPECT_EQ(got[i].statKind, want[i].stat) << U8(value) << " #" << i;
  }
}

TEST(ContainsValue, Tables) {
  std::map<std::string, size_t> want = {
      {"each", 9},        {"stat suffixes", 26}, {"how-many", 16},   {"how-many tails", 13}, {"total words", 5},
      {"measure", 10},    {"approx lead", 14},   {"size units", 13}, {"comparisons", 45},    {"thresholds", 8},
      {"vague", 58},      {"count nouns", 8},    {"zero links", 3},  {"range words", 3},     {"duration units", 11},
      {"none tails", 5},  {"none words", 13},    {"or words", 4},    {"and words", 22},      {"kept thresholds", 3},
      {"having", 9}};
  for (const ZemContainsVocabulary& v : ZemContainsVocabularies()) {
    // Stops on an unknown vocabulary name before the lookup below would insert it with a count of
    // zero.
    ASSERT_TRUE(want.count(v.name)) << v.name;
    EXPECT_TABLE(v.words, want[v.name]);
  }
}

TEST(ContainsValue, Terms) {
  ExpectTerms(L"PDF", {{L"PDF", 0, 1}});
  // 两三个 is a range from 2 to 3, so the second subject takes two terms and the value gives three in
  // all.
  ExpectTerms(L"至少3个PDF和两三个DOC", {{L"PDF", 1, 3}, {L"DOC", 1, 2}, {L"DOC", 5, 3}});
  // The second alternative gets a new orGroup, whereas terms joined by 和 share one.
  ExpectTerms(L"PDF或DOC", {{L"PDF", 0, 1, 0}, {L"DOC", 0, 1, 1}});
  ExpectTerms(L"每个PDF", {{L"PDF", 0, 1, 0, 1}});
  ExpectTerms(L"有多少个JPG", {{L"JPG", 0, 1, 0, 0, 1}});
  // 左右 widens by a tenth here: 10 gives 9 to 11 and 50 gives 45 to 55. For 1 the lower bound stays
  // at 1 and the upper one is 3.
  ExpectTerms(L"10个左右的PDF", {{L"PDF", 1, 9}, {L"PDF", 5, 11}});
  ExpectTerms(L"50个左右的PDF", {{L"PDF", 1, 45}, {L"PDF", 5, 55}});
  ExpectTerms(L"1个左右的PDF", {{L"PDF", 1, 1}, {L"PDF", 5, 3}});
  for (const wchar_t* v : {L"2到5个PDF", L"PDF2到5个", L"PDF在2到5个之间"}) ExpectTerms(v, {{L"PDF", 1, 2}, {L"PDF", 5, 5}});
  ExpectTerms(L"三四十个PDF", {{L"PDF", 1, 30}, {L"PDF", 5, 40}});
  ExpectTerms(L"两三个DOC", {{L"DOC", 1, 2}, {L"DOC", 5, 3}});
  ExpectTerms(L"3个以上5个以下的PDF", {{L"PDF", 1, 3}, {L"PDF", 5, 5}});
  // 多 after the number means strictly more, hence op 2 with 10 and not op 1 with 11.
  ExpectTerms(L"10多个PDF", {{L"PDF", 2, 10}});
  // The negation carries over 和 to the second subject, as the total size does a few rows down.
  ExpectTerms(L"不含PDF和DOC", {{L"PDF", 3, 0}, {L"DOC", 3, 0}});
  ExpectTerms(L"连TMP都没有", {{L"TMP", 3, 0}});
  ExpectTerms(L"PDF和DOC的总大小", {{L"PDF", 0, 1, 0, 0, 0, 1}, {L"DOC", 0, 1, 0, 0, 0, 1}});
  ExpectTerms(L"PDF的数量", {{L"PDF", 0, 1, 0, 0, 0, 0}});
  ExpectTerms(L"好几十个PDF", {{L"PDF", 1, 20}});
  // With no subject after the count, the measure word itself is taken as the subject.
  ExpectTerms(L"好几十个", {{L"个", 1, 20}});
  // A number with a size unit is not a count, so the whole text stays a subject.
  ExpectTerms(L"3MB", {{L"3MB", 0, 1}});
  // A count of zero is turned into the "none" op, whichever side of the subject it stands on.
  ExpectTerms(L"PDF数量为0", {{L"PDF", 3, 0}});
  ExpectTerms(L"0个PDF", {{L"PDF", 3, 0}});
  ExpectTerms(L"PDF有3个", {{L"PDF", 1, 3}});
  ExpectTerms(L"PDF至少3个", {{L"PDF", 1, 3}});
  ExpectTerms(L"PDF但是没有DOC", {{L"PDF", 0, 1}, {L"DOC", 3, 0}});
  for (const wchar_t* bad : {L"左右PDF", L"不含3个PDF", L"有没有PDF", L"3天", L"", L"  ", L"和", L"半年"}) {
    std::vector<ZemContainsTerm> got;
    EXPECT_FALSE(ZemParseContainsTerms(bad, got)) << U8(bad);
  }
}

TEST(ContainsValue, Predicates) {
  EXPECT_TRUE(ZemIsBareVagueCount(L"好几十个"));
  EXPECT_TRUE(ZemIsBareVagueCount(L"有多少个"));
  EXPECT_FALSE(ZemIsBareVagueCount(L"好几十个PDF"));
  EXPECT_EQ(ZemStatColumnLabel(L"PDF", 1), L"PDF总大小");
  EXPECT_EQ(ZemStatColumnLabel(L" PDF ", 0), L"PDF数量");
  EXPECT_EQ(ZemStatColumnLabel(L"", 1), L"");
  for (const wchar_t* yes : {L"至少3个", L"3个以上", L"5个"}) EXPECT_TRUE(ZemIsCountThreshold(yes)) << U8(yes);
  for (const wchar_t* no : {L"5", L"3个PDF", L""}) EXPECT_FALSE(ZemIsCountThreshold(no)) << U8(no);
  EXPECT_TRUE(ZemIsCountRange(L"2到5个PDF"));
  EXPECT_FALSE(ZemIsCountRange(L"PDF"));
  EXPECT_TRUE(ZemStartsWithEach(L"每个文件"));
  EXPECT_TRUE(ZemStartsWithVagueCount(L"很多PDF"));
  // A vague count needs a subject after it; alone it does not qualify.
  EXPECT_FALSE(ZemStartsWithVagueCount(L"很多"));
  std::wstring t = L"PDF很多";
  EXPECT_TRUE(ZemStripTrailingVagueCount(t));
  EXPECT_EQ(t, L"PDF");
  t = L"PDF总共有多少个";
  EXPECT_TRUE(ZemStripHowManyTail(t));
  EXPECT_EQ(t, L"PDF");
  // The how-many wording is the whole text, so stripping it would leave no subject and the call
  // refuses.
  t = L"一共有多少个";
  EXPECT_FALSE(ZemStripHowManyTail(t));
  std::wstring s;
  EXPECT_TRUE(ZemInfixCountSubject(L"PDF至少3个", &s));
  EXPECT_EQ(s, L"PDF");
  for (const wchar_t* d : {L"3天", L"半年", L"两个小时", L"10分钟"}) EXPECT_TRUE(ZemIsDurationText(d)) << U8(d);
  EXPECT_FALSE(ZemIsDurationText(L"3个PDF"));
  EXPECT_TRUE(ZemEndsWithNonePhrase(L"连PDF都没有"));
  EXPECT_FALSE(ZemEndsWithNonePhrase(L"都没有"));
  int kind = -1;
  t = L"总大小";
  // The last argument decides whether the suffix may be the entire text. With false 总大小 is
  // refused; with true it is removed, leaving an empty string and kind 1.
  EXPECT_FALSE(ZemStripStatSuffix(t, &kind, false));
  EXPECT_TRUE(ZemStripStatSuffix(t, &kind, true));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(t, L"");
}

TEST(ContainsValue, CountSubjectAndCountExpression) {
  struct Case {
    const wchar_t* text;
    bool expression;
    const wchar_t* subject;  // null: no count phrase
  };
  // The two functions differ on counts without a subject: 至少3个 is a count expression but yields no
  // subject. The measure word matters too, since 三个 counts and 两三 does not.
  const Case cases[] = {
      {L"3个PDF", true, L"PDF"},
      {L"至少3个PDF", true, L"PDF"},
      {L"PDF有3个", true, L"PDF"},
      {L"PDF3个", true, L"PDF"},
      {L"10多个PDF", true, L"PDF"},
      {L"很多个PDF", true, L"PDF"},
      {L"文件数量为0", true, L"文件"},
      {L"2到5个PDF", true, L"PDF"},
      {L"两三个PDF", true, L"PDF"},
      {L"至少3个", true, nullptr},
      {L"3个以上", true, nullptr},
      {L"两三个", true, nullptr},
      {L"PDF", false, nullptr},
      {L"不含PDF", false, nullptr},
      {L"有多少个PDF", false, nullptr},
      {L"3MB", false, nullptr},
      {L"三个", true, nullptr},
      {L"两三", false, nullptr},
      {L"", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZemIsCountExpression(c.text), c.expression) << U8(c.text);
    std::wstring subject = L"unchanged";
    EXPECT_EQ(ZemCountSubject(c.text, &subject), c.subject != nullptr) << U8(c.text);
    if (c.subject) EXPECT_EQ(subject, c.subject) << U8(c.text);
  }
  // A null output is refused even though this text has a subject.
  EXPECT_FALSE(ZemCountSubject(L"3个PDF", nullptr));
}

TEST(ContainsValue, CacheIsPerThreadAndBounded) {
  // A new thread starts with an empty cache, so the exact sizes below do not depend on what other
  // tests parsed.
  std::thread([] {
    std::vector<ZemContainsTerm> a, b;
    EXPECT_TRUE(ZemParseContainsValue(L"至少3个PDF", a));
    EXPECT_TRUE(ZemParseContainsValue(L"至少3个PDF", b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(ZemParseContainsValue(L"3天", b));
    // The refused value is cached as well, and the repeated one is stored once.
    EXPECT_EQ(ZemContainsCacheSize(), 2u);
    // 8191 distinct values on top of the 2 already stored make 8193.
    for (int i = 0; i < 8191; ++i) ZemParseContainsValue(L"PDF" + std::to_wstring(i), b);
    EXPECT_EQ(ZemContainsCacheSize(), 8193u);  // more than 8192: the next call empties it first
    ZemParseContainsValue(L"new", b);
    EXPECT_EQ(ZemContainsCacheSize(), 1u);
  }).join();
}

TEST(ContainsValue, GeneratedAndHostileValues) {
  std::vector<std::wstring> parts;
  for (const ZemContainsVocabulary& v : ZemContainsVocabularies())
    for (const wchar_t* w : v.words) parts.push_back(w);
  for (const wchar_t* w : {L"PDF", L"3", L"10", L"两", L"三", L"十", L"万", L"个", L"左右", L"到", L"-", L"的", L"ＰＤＦ"})
    parts.push_back(w);
  // Built by length because a literal holding only a NUL would convert to an empty string.
  parts.push_back(std::wstring(1, L'\0'));
  // Half of a surrogate pair, which is not a character by itself.
  parts.push_back(std::wstring(1, wchar_t(0xD83D)));
  // The fixed seed makes every run produce the same values, so a failure can be repeated.
  std::mt19937 rng(8);
  for (int i = 0; i < 30000; ++i) {
    std::wstring v;
    int n = 1 + int(rng() % 6);
    for (int k = 0; k < n; ++k) v += parts[rng() % parts.size()];
    std::vector<ZemContainsTerm> terms;
    // Refusal is fine for any mixture; what is checked is that an accepted value has terms, each
    // with a subject and known codes.
    if (ZemParseContainsTerms(v, terms)) {
      ASSERT_FALSE(terms.empty());
      for (const ZemContainsTerm& t : terms) {
        ASSERT_FALSE(t.subject.empty()) << U8(v);
        ASSERT_TRUE(t.statKind == 0 || t.statKind == 1) << U8(v);
        ASSERT_TRUE(t.op >= 0 && t.op <= 5) << U8(v);
      }
    }
  }
  std::wstring joined;
  for (const std::wstring& p : parts) joined += p;
  std::vector<ZemContainsTerm> terms;
  // The last three calls check no result: they only have to return on very long text and on a
  // number of 400 digits, far beyond a 64-bit count.
  ZemParseContainsTerms(joined, terms);
  ZemParseContainsTerms(std::wstring(100000, L'P'), terms);
  ZemParseContainsTerms(std::wstring(400, L'9') + L"个PDF", terms);
}

}  // namespace
