/*
 * Checks the table that maps fixed phrases to name patterns: its size and order, agreement between
 * repeated keys, and that its patterns compile under PCRE2. PatternOf fetches a pattern by its
 * key, and Matches runs it on a sample name. The remaining tests cover lookups, the anchor helpers
 * and phrases that end in a kind word.
 */
#include <gtest/gtest.h>
#include <pcre2.h>

#include <map>
#include <set>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// Compiles as the engine's regex mode does: 8-bit, UTF-8, PCRE2_UTF, with or
// without PCRE2_CASELESS. Empty when it compiles, else the error text.
std::string CompileError(const std::wstring& pattern, bool caseless) {
  const std::string p = U8(pattern);
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(),
                                 PCRE2_UTF | (caseless ? PCRE2_CASELESS : 0), &code, &offset, nullptr);
  if (re) {
    pcre2_code_free(re);
    return "";
  }
  PCRE2_UCHAR buffer[256];
  // Writes a zero-terminated message, cut to fit the buffer if need be.
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<char*>(buffer);
}

// Searches anywhere in the subject and respects case. A pattern that does not compile also yields
// false, so a negative expectation means something only for patterns known to compile.
bool Matches(const std::wstring& pattern, const std::wstring& subject) {
  const std::string p = U8(pattern), s = U8(subject);
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), PCRE2_UTF, &code, &offset, nullptr);
  if (!re) return false;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, md, nullptr);
  pcre2_match_data_free(md);
  pcre2_code_free(re);
  // PCRE2 reports both no match and errors as negative values.
  return rc >= 0;
}

// Null for an unknown key. Several tests dereference the result directly, so their keys must be in
// the table.
const std::wstring* PatternOf(const std::wstring& key) {
  const ZemNameShapeRule* r = ZemFindNameShapeRule(key);
  return r ? &r->pattern : nullptr;
}

TEST(NameShapes, TableCounts) {
  EXPECT_EQ(kZemShapeSourceCounts[0], 582u);
  EXPECT_EQ(kZemShapeSourceCounts[1], 36u);
  EXPECT_EQ(kZemShapeSourceCounts[2], 52u);
  EXPECT_EQ(kZemShapeSourceCounts[3], 70u);
  EXPECT_EQ(kZemShapeSourceCounts[4], 35u);
  EXPECT_TABLE(kZemShapePrefixWords, 12);
  EXPECT_TABLE(kZemShapeSuffixWords, 12);
  EXPECT_TABLE(kZemShapeOnlyWords, 35);
  EXPECT_TABLE(kZemNameSubjectWords, 25);
  EXPECT_TABLE(kZemShapeNegationWords, 7);
  const std::vector<ZemNameShapeRule>& rules = ZemNameShapeRules();
  // The parts are 582 + 36 + 2548 + 5810 + 1225 = 10201 rows. This has to stop the test on a
  // mismatch, because the fixed indexes below rely on the size.
  ASSERT_EQ(rules.size(), kZemNameShapeRuleCount);
  // Each step's share: A, B, 49 per C row, 83 per D row, 35 per E row.
  EXPECT_EQ(582u + 36u + 52u * 49u + 70u * 83u + 35u * 35u, rules.size());
  EXPECT_EQ(rules.front().key, L"八位数字日期");
  EXPECT_EQ(rules.front().pattern, L"^[0-9]{8}$");
  EXPECT_EQ(rules.back().key, L"只装全角字符");
  EXPECT_EQ(rules.back().pattern, L"^[\\x{FF01}-\\x{FF60}]+$");
  EXPECT_EQ(rules[581].key, L"数字");  // the last row of table A
  // Table A fills indexes 0 to 581 and the 36 rows of B fill 582 to 617, so C starts at 618.
  // Adding a row to A or B moves these indexes.
  EXPECT_EQ(rules[582].key, L"带副本");
  EXPECT_EQ(rules[582].pattern, L" - 副本");
  EXPECT_EQ(rules[618].key, L"日文");  // the first row of table C
  // A second call must return the same vector, not a rebuilt copy.
  EXPECT_EQ(&ZemNameShapeRules(), &rules);
}

// Keys may repeat as long as their patterns agree, so it does not matter which row a lookup hits.
// emplace keeps the first pattern, and later rows are compared with that one.
TEST(NameShapes, RepeatedKeysCarryOnePattern) {
  std::map<std::wstring, std::wstring> seen;
  for (const ZemNameShapeRule& r : ZemNameShapeRules()) {
    auto [it, fresh] = seen.emplace(r.key, r.pattern);
    if (!fresh) {
      EXPECT_EQ(it->second, r.pattern) << U8(r.key);
    }
  }
}

TEST(NameShapes, EveryPatternCompiles) {
  std::set<std::wstring> patterns;
  // The set drops repeated patterns, which saves compiling the same text again for many rows.
  for (const ZemNameShapeRule& r : ZemNameShapeRules()) patterns.insert(r.pattern);
  for (const std::wstring& p : patterns) {
    EXPECT_EQ(CompileError(p, false), "") << U8(p);
    EXPECT_EQ(CompileError(p, true), "") << U8(p);
  }
  EXPECT_TRUE(Matches(*PatternOf(L"纯中文"), L"报告"));
  EXPECT_FALSE(Matches(*PatternOf(L"纯中文"), L"报告1"));
  // This character lies outside the 16-bit range. Where wchar_t has 16 bits it is a surrogate
  // pair, which U8 must join into one UTF-8 sequence, since PCRE2_UTF rejects encoded surrogates.
  EXPECT_TRUE(Matches(*PatternOf(L"emoji"), L"a\U0001F600b"));
  EXPECT_TRUE(Matches(*PatternOf(L"带副本"), L"报告 - 副本.docx"));
  EXPECT_TRUE(Matches(*PatternOf(L"连续空格"), L"a  b"));
  EXPECT_FALSE(Matches(*PatternOf(L"连续空格"), L"a b"));
  EXPECT_TRUE(Matches(*PatternOf(L"双引号"), L"a\"b"));
  // The key 斜杠 has to find a backslash too.
  EXPECT_TRUE(Matches(*PatternOf(L"斜杠"), L"a\\b"));
}

TEST(NameShapes, Examples) {
  // The group lets the + in 纯日文 repeat over both scripts; without it the + would bind to Katakana
  // alone.
  const std::wstring jp = L"(?:\\p{sc:Hiragana}|\\p{sc:Katakana})";
  EXPECT_EQ(*PatternOf(L"开头是日文"), L"^" + jp);
  EXPECT_EQ(*PatternOf(L"日文开头是"), L"^" + jp);
  EXPECT_EQ(*PatternOf(L"纯日文"), L"^" + jp + L"+$");
  EXPECT_EQ(*PatternOf(L"日文"), jp);
  EXPECT_EQ(*PatternOf(L"开头是首字母大写"), L"^[A-Z]");
  // The pattern keeps its ^ and gains a $, so it fits just a name made of one capital letter.
  EXPECT_EQ(*PatternOf(L"结尾是首字母大写"), L"^[A-Z]$");
  EXPECT_EQ(*PatternOf(L"只有数字"), L"^[0-9]+$");
  // The count stays exact: {8} gets anchors but no further +.
  EXPECT_EQ(*PatternOf(L"只有8位数字"), L"^[0-9]{8}$");
  EXPECT_EQ(PatternOf(L""), nullptr);
  // This lookup ignores the case of Latin letters, unlike ZemStartsWithShapeKey below.
  EXPECT_TRUE(ZemIsNameShapeKey(L"uuid"));
  EXPECT_TRUE(ZemIsNameShapeKey(L"UUID"));
  EXPECT_TRUE(ZemIsNameShapeKey(L"Uuid"));
  EXPECT_FALSE(ZemIsNameShapeKey(L"报告"));
  EXPECT_TRUE(ZemStartsWithShapeKey(L"纯数字的文件"));
  EXPECT_FALSE(ZemStartsWithShapeKey(L""));
  EXPECT_FALSE(ZemStartsWithShapeKey(L"Uuid的"));  // exact comparison
  // An anchor already present is not doubled, and an empty pattern becomes a bare anchor.
  EXPECT_EQ(ZemAnchorStart(L"^a"), L"^a");
  EXPECT_EQ(ZemAnchorEnd(L"a$"), L"a$");
  EXPECT_EQ(ZemAnchorEnd(L""), L"$");
}

// A phrase for a missing extension is accepted with 文件 or 文件夹 behind it, or when it is a complete
// phrase like 文件名不带后缀, which reports no kind. A dangling 的 is declined.
TEST(NameShapes, KindQualified) {
  struct Case {
    const wchar_t* text;
    bool ok;
    const wchar_t* kinds;
  } cases[] = {{L"没有扩展名的文件", true, L"文件"},
               {L"文件名不带后缀", true, L""},
               {L"没有后缀的文件夹", true, L"文件夹"},
               // 文档 is no kind word, so 没有扩展名的文档 is no key either
               {L"没有扩展名的文档", false, L""},
               {L"纯数字的文档", false, L""},
               {L"没有后缀的", false, L""}};
  for (const Case& c : cases) {
    ZemChip chip;
    // Set beforehand to show that the call keeps the target whether it accepts or declines.
    chip.target = 3;
    std::wstring kinds = L"untouched";
    EXPECT_EQ(ZemKindQualifiedShape(c.text, chip, kinds), c.ok) << U8(c.text);
    if (!c.ok) {
      // On a decline both outputs stay as they were, so a caller can go on to try another reading
      // with them.
      EXPECT_EQ(chip, (ZemChip{0, L"", -1, 3, -2}));
      EXPECT_EQ(kinds, L"untouched");
      continue;
    }
    // A name without an extension is read as one or more characters with no dot among them.
    EXPECT_EQ(chip, (ZemChip{1, L"^[^.]+$", 1, 3, -2})) << U8(c.text);
    EXPECT_EQ(kinds, c.kinds) << U8(c.text);
  }
}

}  // namespace
