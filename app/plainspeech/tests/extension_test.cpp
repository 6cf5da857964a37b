/*
 * Checks how extension words turn into an SQL condition, from the bottom up: the family table, the
 * cleaning and splitting of tokens, then whole values through ZemExtValueToSql. The example table
 * compares condition text exactly, while the generated and very long values are mostly checked for
 * shape, through CheckExtSql. Parsed values are remembered per thread, so tests that need an empty
 * memo, or that would fill it, run their body in a new thread and join it before returning.
 */
#include "app/plainspeech/extension.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <thread>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// Conditions are compared as text, so the order has to be the family's own. The 22 names run from
// jpg to rw2, the same count and ends that Lookups expects for Images.
const std::string kPictures =
    "('jpg', 'jpeg', 'png', 'gif', 'bmp', 'webp', 'tiff', 'tif', 'svg', 'ico', 'heic', 'heif', 'psd', 'apng', "
    "'raw', 'cr2', 'cr3', 'nef', 'arw', 'dng', 'orf', 'rw2')";
// The 17 video extensions less mp4. A value that wants the family but not mp4 drops it from the IN
// list and still adds Ext != 'mp4' behind it.
const std::string kVideosButMp4 =
    "('mkv', 'avi', 'mov', 'wmv', 'flv', 'webm', 'm4v', 'mpg', 'mpeg', '3gp', 'ts', 'm2ts', 'rm', 'rmvb', 'vob', "
    "'ogv')";

// Pins the shape of the table so that an accidental edit shows up. An extension may sit in several
// families, hence 440 entries but 342 distinct ones; inside one row a repeat is an error, and a
// family word may belong to one row only.
TEST(ExtFamilies, Table) {
  const auto& f = ZemExtFamilies();
  ASSERT_EQ(f.size(), 63u);
  size_t entries = 0;
  std::set<std::wstring> distinct, words;
  for (const ZemExtFamily& row : f) {
    entries += row.extensions.size();
    distinct.insert(row.extensions.begin(), row.extensions.end());
    std::set<std::wstring> inRow;
    for (const std::wstring& e : row.extensions) EXPECT_TRUE(inRow.insert(e).second) << U8(e);
    for (const std::wstring& w : row.words) EXPECT_TRUE(words.insert(w).second) << "family word twice: " << U8(w);
  }
  EXPECT_EQ(entries, 440u);
  EXPECT_EQ(distinct.size(), 342u);
  // Words that are also extensions are ambiguous to a reader of the table, so their number is
  // pinned; Lookups shows ppt in both roles.
  std::vector<std::wstring> alsoExtensions;
  for (const std::wstring& w : words)
    if (distinct.count(w)) alsoExtensions.push_back(w);
  EXPECT_EQ(alsoExtensions.size(), 9u);
  size_t longest = 0;
  // Extensions are stored in lower case without a dot. The one name allowed a hyphen, db-journal,
  // has ten characters and so also reaches the longest length expected below.
  for (const std::wstring& e : distinct) {
    longest = std::max(longest, e.size());
    EXPECT_TRUE(std::regex_match(U8(e), std::regex("[a-z0-9]+")) || e == L"db-journal") << U8(e);
  }
  EXPECT_EQ(longest, 10u);
}

TEST(ExtFamilies, Lookups) {
  std::vector<std::wstring> list;
  EXPECT_TRUE(ZemExtFamilyExtensions(L"Images", &list));
  EXPECT_EQ(list.size(), 22u);
  EXPECT_EQ(list.front(), L"jpg");
  EXPECT_EQ(list.back(), L"rw2");
  // The list still holds the 22 names of the first call, so this shows that a lookup adds to the
  // list without repeating what is there.
  EXPECT_TRUE(ZemExtFamilyExtensions(L"Images", &list));
  EXPECT_EQ(list.size(), 22u);
  // Entries already present keep their place: gif and webp stay in front, and just apng and mng
  // are appended.
  list = {L"gif", L"webp"};
  EXPECT_TRUE(ZemExtFamilyExtensions(L"动图", &list));
  EXPECT_EQ(list, (std::vector<std::wstring>{L"gif", L"webp", L"apng", L"mng"}));
  EXPECT_FALSE(ZemExtFamilyExtensions(L"jpg", nullptr));
  EXPECT_TRUE(ZemIsFamilyExtension(L"JPG"));
  list.clear();
  EXPECT_TRUE(ZemExtFamilyExtensions(L"ppt", &list));
  EXPECT_EQ(list.size(), 7u);
  EXPECT_TRUE(ZemIsFamilyExtension(L"ppt"));
  EXPECT_TRUE(ZemIsFamilyExtension(L"db-journal"));
  // Case is ignored but a dot is not removed here, so callers have to strip it before asking.
  EXPECT_FALSE(ZemIsFamilyExtension(L".jpg"));
  EXPECT_FALSE(ZemIsFamilyExtension(L""));
  EXPECT_FALSE(ZemExtFamilyExtensions(L"图片文件夹", nullptr));
  EXPECT_TRUE(ZemIsFamilyWordOrExtension(L"mp4"));
}

TEST(ExtTokens, Cleaning) {
  // One call folds full-width letters, lowers the case and drops the trailing filler. Filler
  // standing alone, as in the 就行 case below, is kept, so cleaning does not leave that value empty.
  EXPECT_EQ(ZemExtNormalize(L"ＪＰＧ就行吧"), L"jpg");
  EXPECT_EQ(ZemExtNormalize(L"其他的"), L"其他");
  EXPECT_EQ(ZemExtNormalize(L"c++代码"), L"cplusplus代码");
  EXPECT_EQ(ZemExtNormalize(L"C#"), L"csharp");
  EXPECT_EQ(ZemExtNormalize(L"就行"), L"就行");
  // A copy mark goes only when it ends the text and something stands before it. 副本2 and (1) would
  // become empty and stay whole; 图片副本2a stays because a letter follows the number.
  struct Case {
    std::wstring in, out;
  } copies[] = {
      {L"报告 (1)", L"报告"}, {L"报告 - 副本 (2)", L"报告"}, {L"报告_副本3", L"报告"},
      {L"副本2", L"副本2"},   {L"图片副本2a", L"图片副本2a"}, {L"(1)", L"(1)"},
      {L"报告（3）", L"报告"},
  };
  for (const Case& c : copies) {
    std::wstring t = c.in;
    ZemStripCopySuffix(t);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
  // Two different pairs of quotes are nested here, and one call has to peel both.
  std::wstring q = L"「『pdf』」";
  ZemStripQuotes(q);
  EXPECT_EQ(q, L"pdf");
  std::wstring n = L"视频文件格式";
  EXPECT_TRUE(ZemStripExtNoun(n));
  EXPECT_EQ(n, L"视频");
  n = L"视频文件";
  EXPECT_FALSE(ZemStripExtNoun(n)) << "a family word stays";
  // The cases accept a family word, bare or followed by a noun such as 文件格式, while a plain
  // extension like jpg is refused.
  EXPECT_TRUE(ZemIsExtValue(L"图片"));
  EXPECT_TRUE(ZemIsExtValue(L"图片文件格式"));
  EXPECT_TRUE(ZemIsExtValue(L"视频类型"));
  EXPECT_FALSE(ZemIsExtValue(L"jpg"));
  EXPECT_FALSE(ZemIsExtValue(L""));
  EXPECT_TRUE(ZemIsExtJoinerWord(L"OR"));
  EXPECT_FALSE(ZemIsExtJoinerWord(L"orr"));
}

TEST(ExtTokens, ParseToken) {
  // Strict mode refuses a single bare letter and an underscore, which lenient mode accepts; a
  // leading dot makes one letter enough in strict mode too, so .x passes where x fails. Twelve
  // letters are the longest accepted, and the thirteen-letter case fails even when lenient. A
  // dotted token yields its parts in order: tar.gz gives tar, then gz.
  struct Case {
    std::wstring token;
    bool lenient;
    bool ok;
    std::vector<std::wstring> exts;
  } cases[] = {
      {L"*.JPG", false, true, {L"jpg"}},       {L".c", false, true, {L"c"}},
      {L"x", false, false, {}},                {L"x", true, true, {L"x"}},
      {L".x", false, true, {L"x"}},            {L"tar.gz", false, true, {L"tar", L"gz"}},
      {L"my_ext", true, true, {L"my_ext"}},    {L"my_ext", false, false, {}},
      {L"abcdefghijklm", true, false, {}},     {L"abcdefghijkl", false, true, {L"abcdefghijkl"}},
      {L"'pdf'", false, true, {L"pdf"}},       {L"「pdf」", false, true, {L"pdf"}},
      {L"pdf的", false, true, {L"pdf"}},       {L"...", false, false, {}},
      {L"a'b", true, false, {}},               {L"中文", true, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> out;
    bool fam = true;
    EXPECT_EQ(ZemParseExtToken(c.token, out, &fam, c.lenient), c.ok) << U8(c.token);
    if (c.ok) EXPECT_EQ(out, c.exts) << U8(c.token);
  }
  std::vector<std::wstring> out;
  bool fam = false;
  // Both families are expanded, 22 + 17 = 39 names, but the flag reads false because the token is
  // more than one family word. 图片 by itself sets it to true.
  EXPECT_TRUE(ZemParseExtToken(L"图片.视频", out, &fam, false));
  EXPECT_EQ(out.size(), 22u + 17u);
  EXPECT_FALSE(fam);
  EXPECT_TRUE(ZemParseExtToken(L"图片", out, &fam, false));
  EXPECT_TRUE(fam);
}

TEST(ExtTokens, Split) {
  // The comma and the semicolon differ: a comma marks the next token afterJoiner, a semicolon
  // marks it afterBreak. The later parser relies on this, since a break limits how far a trailing
  // negation reaches.
  auto t = ZemSplitExtTokens(L"jpg, png;mp4");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, L"jpg");
  EXPECT_FALSE(t[0].afterBreak || t[0].afterJoiner || t[0].afterBlanksOnly);
  EXPECT_EQ(t[1].text, L"png");
  EXPECT_TRUE(t[1].afterJoiner);
  EXPECT_FALSE(t[1].afterBlanksOnly);
  EXPECT_EQ(t[2].text, L"mp4");
  EXPECT_TRUE(t[2].afterBreak);
  t = ZemSplitExtTokens(L"jpg png");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_TRUE(t[1].afterBlanksOnly);
  EXPECT_FALSE(t[1].afterJoiner || t[1].afterBreak);
  t = ZemSplitExtTokens(L"jpg或者png");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_TRUE(t[1].afterJoiner);
  // The leading 同 is consumed even inside a word, which leaves 步 as the single token.
  t = ZemSplitExtTokens(L"同步");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, L"步");
  EXPECT_TRUE(ZemSplitExtTokens(L" ,; ").empty());
  // Single letters are joined only across blanks. With commas between them, as in m,p,4 below,
  // they stay three separate tokens.
  t = ZemSplitExtTokens(L"m p 4");
  ZemJoinSpelledExtTokens(t);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, L"mp4");
  t = ZemSplitExtTokens(L"m,p,4");
  ZemJoinSpelledExtTokens(t);
  EXPECT_EQ(t.size(), 3u);
  // Joining stops at a known extension: m k v becomes mkv and x is left as a second token.
  t = ZemSplitExtTokens(L"m k v x");
  ZemJoinSpelledExtTokens(t);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, L"mkv");
}

TEST(ExtValue, ExampleTable) {
  // The condition is the text expected after the SQL prefix, with three special marks: "-" for a
  // refused value, "+" for any non-empty result, and an empty string for a row whose expectation
  // is built from the value. Wanting an extension adds IsDir = 0, but excluding one does not, so
  // folders still match 不要exe. Refused values include sizes such as 1080p, contradictions such as
  // jpg 不要jpg, and a negation followed by 或者.
  struct Case {
    std::vector<std::wstring> values;
    std::string condition;
  } cases[] = {
      {{L"jpg", L".JPG", L"*.jpg", L"'jpg'", L"jpg的", L"jpg就行"}, "Ext = 'jpg' AND IsDir = 0"},
      {{L"jpg png", L"jpg、png", L"jpg or png", L"jpg或png"}, "Ext IN ('jpg', 'png') AND IsDir = 0"},
      {{L"m p 3"}, "Ext = 'mp3' AND IsDir = 0"},
      {{L"图片"}, "Ext IN " + kPictures + " AND IsDir = 0"},
      {{L"不要exe", L"过滤exe", L"exe不要", L"exe以外", L"exe以外都行"}, "Ext != 'exe'"},
      {{L"除了jpg和png", L"jpg png 不要", L"不要 jpg png", L"jpg、png不要"}, "Ext NOT IN ('jpg', 'png')"},
      {{L"除了jpg其他的都不要"}, "Ext = 'jpg' AND IsDir = 0"},
      {{L"视频 不要mp4"}, "Ext IN " + kVideosButMp4 + " AND IsDir = 0 AND Ext != 'mp4'"},
      {{L"jpg;png 不要"}, "Ext = 'jpg' AND IsDir = 0 AND Ext != 'png'"},
      {{L"不要视频 mp3"}, "Ext = 'mp3' AND IsDir = 0 AND Ext NOT IN ('mp4', 'mkv', 'avi', 'mov', 'wmv', 'flv', "
                          "'webm', 'm4v', 'mpg', 'mpeg', '3gp', 'ts', 'm2ts', 'rm', 'rmvb', 'vob', 'ogv')"},
      {{L"*", L"其他全部都要", L"全部都要"}, "1=1"},
      {{L"图片或者文件夹"}, "((Ext IN " + kPictures + " AND IsDir = 0) OR (IsDir = 1))"},
      {{L"文件"}, "IsDir = 0"},
      {{L"文件夹", L"不要文件"}, "IsDir = 1"},
      {{L"文件和文件夹"}, "1=1"},
      {{L"不要文件夹"}, "IsDir = 0"},
      {{L"不要文件和文件夹"}, "1=0"},
      {{L"x", L".x", L"abc"}, ""},
      {{L"1920x1080", L"1080p", L"720P", L"1920×", L"不要jpg或者png", L"abc文件", L"jpg 不要jpg", L"不要不要jpg", L"",
        L"   "},
       "-"},
      {{L"12x", L"3gp", L"7z", L"001"}, "+"},
  };
  for (const Case& c : cases) {
    for (const std::wstring& v : c.values) {
      std::string out;
      ZemExtValueToSql(out, "Ext", v, true);
      if (c.condition == "-") {
        EXPECT_EQ(out, "") << U8(v);
      } else if (c.condition == "+") {
        EXPECT_NE(out, "") << U8(v);
      } else if (c.condition.empty()) {
        // The row mixes x, .x and abc, so the expected name is chosen here: abc for itself, x for
        // the other two.
        EXPECT_EQ(out, P + "Ext = '" + ZemWStringToUtf8(v == L"abc" ? L"abc" : L"x") + "' AND IsDir = 0") << U8(v);
      } else {
        EXPECT_EQ(out, P + c.condition) << U8(v);
      }
    }
  }
  std::string out;
  // The same one-letter rule as in ParseToken holds for a whole value: bare x is refused in strict
  // mode and .x is accepted.
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L"x", false), "");
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L".x", false), P + "Ext = 'x' AND IsDir = 0");
  EXPECT_EQ(ZemExtValueToSql(out, nullptr, L"jpg", true), "");
  // A star next to a real extension adds nothing, although a star alone means everything and gives
  // 1=1.
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L"jpg *", true), P + "Ext = 'jpg' AND IsDir = 0");
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L"jpg不要png", true), P + "Ext = 'jpg' AND IsDir = 0 AND Ext != 'png'");
  // Separate exclusions are merged into one NOT IN list, in the order they were written.
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L"不要jpg不要png", true), P + "Ext NOT IN ('jpg', 'png')");
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L"包含扩展名jpg", true), P + "Ext = 'jpg' AND IsDir = 0");
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L"扩展名是：jpg", true), P + "Ext = 'jpg' AND IsDir = 0");
  EXPECT_EQ(ZemExtValueToSql(out, "Ext", L"里面有pdf", true), P + "Ext = 'pdf' AND IsDir = 0");
}

// Pins the number of words in each vocabulary by name, so a lost or added word is noticed even
// when no example uses it.
TEST(ExtValue, VocabularyLengths) {
  std::map<std::string, size_t> want = {
      {"scope", 12}, {"copulas", 4}, {"leading nouns", 8}, {"contains", 11}, {"value negations", 20},
      {"value restrictions", 14}, {"or-blocking", 17}, {"alternation separators", 11},
      {"alternation negations", 22}, {"bare negations", 55}, {"negation prefixes", 53}, {"filler prefixes", 4},
      {"connective prefixes", 11}, {"keep prefixes", 8}, {"only prefixes", 44}, {"request prefixes", 26},
      {"each prefixes", 13}, {"except tails", 20}, {"politeness tails", 10}, {"negation tails", 41},
      {"keep tails", 8}, {"mid exclusions", 16}, {"rest unwanted", 30}, {"all wanted", 30}, {"all excluded", 27},
      {"complement tails", 86}};
  for (const ZemExtVocabulary& v : ZemExtVocabularies()) {
    // Has to come before want[v.name], because operator[] on a map would quietly insert a zero for
    // an unknown name.
    ASSERT_TRUE(want.count(v.name)) << v.name;
    EXPECT_EQ(v.words.size(), want[v.name]) << v.name;
    std::vector<std::wstring> dups = ZemTestDuplicates(v.words);
    if (std::string(v.name) == "all excluded")
      EXPECT_EQ(dups, std::vector<std::wstring>{L"全都不要"});  // the list repeats this one
    else
      EXPECT_TRUE(dups.empty()) << v.name;
  }
  EXPECT_TABLE(kZemExtParticles, 16);
  EXPECT_TABLE(kZemExtFormatNouns, 26);
}

// Lenient and strict answers to the same text differ, so they are stored under separate tags, extL
// and ext. Without that, whichever mode ran first would answer for both.
TEST(ExtValue, MemoTagsAndLimit) {
  std::thread([] {
    std::string out;
    ZemExtValueToSql(out, "Ext", L"x", true);
    ZemExtValueToSql(out, "Ext", L"x", false);
    EXPECT_TRUE(ZemParseCacheGet("extL", "Ext", L"x", out));
    EXPECT_EQ(out, P + "Ext = 'x' AND IsDir = 0");
    EXPECT_TRUE(ZemParseCacheGet("ext", "Ext", L"x", out));
    // The strict refusal is found in the memo as an empty string: a hit with no condition, not a
    // miss.
    EXPECT_EQ(out, "");
    std::wstring v512, v513;
    // Builds e0 to e511 in one value and e0 to e512 in the other. 512 extensions compile; one more
    // makes the whole value refused instead of cut short.
    for (int i = 0; i < 513; ++i) {
      std::wstring e = L"e" + std::to_wstring(i);
      if (i < 512) v512 += e + L" ";
      v513 += e + L" ";
    }
    EXPECT_NE(ZemCompileExtValue("Ext", v512, true), "");
    EXPECT_EQ(ZemCompileExtValue("Ext", v513, true), "");
  }).join();
}

// Values over the parser's vocabularies, ASCII and full-width.
std::wstring RandomExtValue(std::mt19937& rng) {
  // Filled on the first call and reused. The vocabulary words are mixed with quotes, backslashes
  // and comment marks, so that odd characters land between words the parser knows.
  static std::vector<std::wstring> parts;
  if (parts.empty()) {
    for (const ZemExtVocabulary& v : ZemExtVocabularies())
      for (const wchar_t* w : v.words) parts.push_back(w);
    for (const wchar_t* w : {L"jpg", L"PNG", L"ｍｐ４", L"图片", L"视频", L"文件", L"文件夹", L" ", L",", L";", L"'",
                             L"\"", L"\\", L"'--", L"a'b", L"*", L".", L"x", L"c++", L"1080", L"副本", L"(1)", L"或"})
      parts.push_back(w);
    // Built by count and character, because a literal holding just a null would be read as an
    // empty string.
    parts.push_back(std::wstring(1, L'\0'));
    // Half of a surrogate pair on its own, which is not valid text.
    parts.push_back(std::wstring(1, wchar_t(0xDFFF)));
  }
  std::wstring s;
  int n = 1 + int(rng() % 6);
  for (int i = 0; i < n; ++i) s += parts[rng() % parts.size()];
  return s;
}

// An empty result is a refusal and passes. Otherwise the prefix must be exact, and the quotes in
// the condition must pair up around names of plain characters, so nothing from the value can close
// a literal early. An assertion that fails here leaves only this function; the caller's loop goes
// on.
void CheckExtSql(const std::string& sql, const std::wstring& value) {
  if (sql.empty()) return;
  ASSERT_EQ(sql.compare(0, kZemSqlPrefixLength, kZemSqlPrefix), 0) << U8(value);
  // Kept in a named object because the regex iterator holds a pointer to it while it runs.
  static const std::regex literal("'([^']*)'");
  std::string cond = sql.substr(kZemSqlPrefixLength);
  size_t quotes = 0;
  for (char c : cond) quotes += c == '\'';
  ASSERT_EQ(quotes % 2, 0u) << sql;
  for (auto it = std::sregex_iterator(cond.begin(), cond.end(), literal); it != std::sregex_iterator(); ++it)
    ASSERT_TRUE(std::regex_match((*it)[1].str(), std::regex("[a-z0-9_-]+"))) << sql << " from " << U8(value);
}

TEST(ExtValue, GeneratedValuesStayWellFormed) {
  std::thread([] {
    // A fixed seed makes a failing value come back on the next run.
    std::mt19937 rng(9);
    for (int i = 0; i < 20000; ++i) {
      std::wstring v = RandomExtValue(rng);
      bool lenient = i % 2;
      // Compiled directly first, then through the memo, and the two must agree. The parity of i
      // alternates strict and lenient mode.
      std::string cold = ZemCompileExtValue("Ext", v, lenient);
      CheckExtSql(cold, v);
      std::string memo;
      ASSERT_EQ(ZemExtValueToSql(memo, "Ext", v, lenient), cold) << U8(v);
    }
  }).join();
}

TEST(ExtValue, LongAndNestedValues) {
  std::thread([] {
    std::wstring filters;
    // 200 stacked negation words in front of one extension must end in a refusal, not in unbounded
    // nesting.
    for (int i = 0; i < 200; ++i) filters += L"过滤";
    std::string out;
    EXPECT_EQ(ZemExtValueToSql(out, "Ext", filters + L"exe", true), "");
    std::wstring alternatives;
    // For 500 alternatives and for the joined vocabularies the answer itself is left open; the
    // result only has to be empty or well formed.
    for (int i = 0; i < 500; ++i) alternatives += L"jpg或者";
    alternatives += L"文件夹";
    CheckExtSql(ZemExtValueToSql(out, "Ext", alternatives, true), alternatives);
    std::wstring joined;
    for (const ZemExtVocabulary& v : ZemExtVocabularies())
      for (const wchar_t* w : v.words) joined += w;
    CheckExtSql(ZemExtValueToSql(out, "Ext", joined, true), joined);
    // One token of 100000 letters, far over the twelve-letter bound, so the value is refused.
    std::wstring big(100000, L'a');
    EXPECT_EQ(ZemExtValueToSql(out, "Ext", big, true), "");
  }).join();
}

}  // namespace
