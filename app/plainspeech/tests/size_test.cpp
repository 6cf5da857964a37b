/*
 * Checks how Chinese and mixed size text becomes an SQL condition, from the single readers up to
 * the whole compile step. Most tests keep a table of texts with their expected outcome and loop
 * over it. Whole values go through ZemCompileSizeValue and again through ZemSizeValueToSql, and
 * the two must agree. Units are binary (1k is 1024), and an unreadable value gives an empty string
 * without the SQL prefix. Random joins of vocabulary words, drawn from fixed seeds, then test
 * properties of the result where no expected text is written down.
 */
#include "app/plainspeech/size_value.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/size_terms.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// Pins the table lengths, so a word dropped or added by mistake fails here even if no phrase below
// uses it. EXPECT_TABLE refuses repeats as well; the vague-count and qualitative lists have their
// length checked alone.
TEST(SizeValue, TableLengths) {
  EXPECT_EQ(kZemSizeUnits.size(), 75u);
  EXPECT_TABLE(kZemApproxWords, 18);
  EXPECT_EQ(kZemVagueCountWords.size(), 34u);
  EXPECT_EQ(kZemSizeQualitativeWords.size(), 7u);
  EXPECT_TABLE(kZemSizeKindBoth, 60);
  EXPECT_TABLE(kZemSizeKindFolders, 17);
  EXPECT_TABLE(kZemSizeKindFiles, 10);
  EXPECT_TABLE(kZemSizeKindAny, 33);
  EXPECT_TABLE(kZemNoLimitWords, 28);
  EXPECT_TABLE(kZemSizeNouns, 16);
  EXPECT_TABLE(kZemSizeLeadingFillers, 26);
  // Unit rows are structs, so their words are gathered by hand: insert().second is false for a
  // word already in the set. std::set comes in through table_check.h.
  std::set<std::wstring> units;
  for (const ZemSizeUnit& u : kZemSizeUnits) EXPECT_TRUE(units.insert(u.word).second) << U8(u.word);
}

// Bounds are worked out in bytes and printed in the largest unit that divides them evenly, else as
// a plain count: 1.5G is 1610612736 bytes, so '1536MB'. An approximate 1G runs from 0.9 to 1.1 of
// it, cut to whole bytes, so 966367641.6 becomes 966367641. 大 and 小 before 1G add or take a
// quarter (1280MB and 768MB), while 半G spans 0.4 to 0.6 of 1GB.
TEST(SizeValue, ExampleTable) {
  // A comparison word takes the number as it stands: 半G is a range, but 大于半G is over '512MB'.
  // Range ends in the wrong order are swapped, as in 2G到1G. A kind word adds an IsDir test and,
  // standing alone, is the entire condition; naming both kinds without a size gives 1=1.
  struct Case {
    const wchar_t* value;
    const char* condition;  // "" for the empty result
  } cases[] = {
      {L"100MB", "Size >= '100MB'"},
      {L"1.5G", "Size >= '1536MB'"},
      {L"大于1.5G", "Size > '1536MB'"},
      {L"不超过500k", "Size <= '500KB'"},
      {L"1G以上", "Size >= '1GB'"},
      {L"0", "Size = 0"},
      {L"0字节", "Size >= 0 AND Size < 1"},
      {L"1G到2G", "Size >= '1GB' AND Size <= '2GB'"},
      {L"2G到1G", "Size >= '1GB' AND Size <= '2GB'"},
      // A bare first number takes the second's unit; one with a unit keeps it.
      {L"1-2G", "Size >= '1GB' AND Size <= '2GB'"},
      {L"500-800K", "Size >= '500KB' AND Size <= '800KB'"},
      {L"1.5-2GB", "Size >= '1536MB' AND Size <= '2GB'"},
      {L"1B-2G", "Size >= 1 AND Size <= '2GB'"},
      {L"1-2", "Size >= 1 AND Size <= 2"},
      {L"1G以上2G以下", "Size >= '1GB' AND Size <= '2GB'"},
      {L"大于1G小于2G", ""},
      {L"1G左右", "Size >= 966367641 AND Size < 1181116006"},
      {L"大约1G", "Size >= 966367641 AND Size < 1181116006"},
      {L"大概1G", "Size >= 966367641 AND Size < 1181116006"},
      {L"大1G", "Size >= '1GB' AND Size < '1280MB'"},
      {L"小1G", "Size >= '768MB' AND Size < '1GB'"},
      {L"30多MB", "Size >= 31457281 AND Size < '40MB'"},
      {L"3个多G", "Size >= 3221225473 AND Size < '4GB'"},
      {L"3G来", "Size >= 2899102924 AND Size < 3543348019"},
      {L"两三百MB", "Size >= '200MB' AND Size < 314572801"},
      {L"几十MB", "Size >= '10MB' AND Size < '100MB'"},
      {L"上百MB", "Size >= '100MB' AND Size < '200MB'"},
      {L"半G", "Size >= 429496729 AND Size < 644245094"},
      {L"半个多G", "Size >= '512MB' AND Size < '768MB'"},
      {L"大于半G", "Size > '512MB'"},
      {L"1个半G", "Size >= 1449551462 AND Size < 1771674009"},
      {L"大于1个半G", "Size > '1536MB'"},
      {L"比1G大", "Size > '1GB'"},
      {L"比500MB小一点", "Size < '500MB'"},
      {L"上G", "Size >= '1GB'"},
      {L"稍微大于1G", "Size > '1GB'"},
      {L"超大", "Size >= '1GB'"},
      {L"大文件", "Size >= '100MB'"},
      {L"小文件夹", "Size < '1MB' AND IsDir = 1"},
      {L"空文件", "Size >= 0 AND Size < 1"},
      {L"1G以上的文件", "Size >= '1GB' AND IsDir = 0"},
      {L"1G-2G的文件夹", "Size >= '1GB' AND Size <= '2GB' AND IsDir = 1"},
      {L"文件夹", "IsDir = 1"},
      {L"文件或文件夹", "1=1"},
      {L"不限大小", "1=1"},
      {L"不限大小的文件", "IsDir = 0"},
      {L"1G或2G", "(Size = '1GB' OR Size = '2GB')"},
      {L"大于1G或小于1M", "(Size > '1GB' OR Size < '1MB')"},
      {L"hello", ""},
      {L"", ""},
      {L"   ", ""},
      {L"。！？", ""},
      {L"１００ ＭＢ", "Size >= '100MB'"},
      {L"文件大小为3G以上", "Size >= '3GB'"},
      {L"大2", "Size >= 2 AND Size < 3"},
  };
  for (const Case& c : cases) {
    std::string out = ZemCompileSizeValue("Size", c.value);
    // The table leaves the prefix out, so it is added here, except for a refused value, whose
    // result must be empty and not the bare prefix.
    std::string want = *c.condition ? P + c.condition : "";
    EXPECT_EQ(out, want) << U8(c.value);
    std::string viaMemo;
    // viaMemo is new for each case, so text left from the case before cannot pass as the result.
    EXPECT_EQ(ZemSizeValueToSql(viaMemo, "Size", c.value), want) << U8(c.value);
  }
}

TEST(SizeValue, ColumnAndMemo) {
  // join() must run before the std::thread object goes away, or its destructor calls
  // std::terminate. It also keeps the test open until the checks in the lambda are done.
  std::thread([] {
    std::string out;
    // A null column gives an empty result even though the value itself can be read.
    EXPECT_EQ(ZemSizeValueToSql(out, nullptr, L"100MB"), "");
    EXPECT_EQ(ZemSizeValueToSql(out, "Size", L"100MB"), P + "Size >= '100MB'");
    // The size is taken after the first parse and the later checks are relative to it, so entries
    // already there do not matter. Repeating the same column and value must add nothing, while a
    // second column for the same value must add one entry.
    size_t n = ZemParseCacheSize();
    EXPECT_EQ(ZemSizeValueToSql(out, "Size", L"100MB"), P + "Size >= '100MB'");
    EXPECT_EQ(ZemParseCacheSize(), n);
    EXPECT_EQ(ZemSizeValueToSql(out, "AllocSize", L"100MB"), P + "AllocSize >= '100MB'");
    EXPECT_EQ(ZemParseCacheSize(), n + 1);
  }).join();
}

// Compaction folds full-width characters, lowers case and drops blanks and closing punctuation. A
// final point is kept after a digit: "1g." becomes "1g", but "3." stays, and ReadNumber below
// expects that text to be refused. In the dash case the escape takes four hex digits, so the text
// is 2, U+2013, 3, G.
TEST(SizeTerms, Compaction) {
  EXPECT_EQ(ZemCompactSizeText(L"\u3000１００ ＭＢ！"), L"100mb");
  EXPECT_EQ(ZemCompactSizeText(L"2\u20133G"), L"2-3g");
  EXPECT_EQ(ZemCompactSizeText(L"3GB。"), L"3gb");
  EXPECT_EQ(ZemCompactSizeText(L"1g."), L"1g");
  EXPECT_EQ(ZemCompactSizeText(L"3."), L"3.");
  // An empty unit means bytes, factor 1, whereas 0 is the answer for text that is not a unit as a
  // whole, such as gb以上. The factor can be fractional because a bit is an eighth of a byte.
  EXPECT_EQ(ZemSizeUnitFactor(L""), 1);
  EXPECT_EQ(ZemSizeUnitFactor(L"MB"), 1048576);
  EXPECT_EQ(ZemSizeUnitFactor(L"Mb"), 1048576);
  EXPECT_EQ(ZemSizeUnitFactor(L"kib"), 1024);
  EXPECT_EQ(ZemSizeUnitFactor(L"兆字节"), 1048576);
  EXPECT_EQ(ZemSizeUnitFactor(L"bit"), 0.125);
  EXPECT_EQ(ZemSizeUnitFactor(L"gb以上"), 0);
}

TEST(SizeTerms, ReadNumber) {
  // end is the index of the first unread character, commas counted: 1,024k reads 1024 and stops at
  // 5. 千 multiplies in 3千m, giving 3000, but is left unread at the end of the text or before 字节.
  // Of the two digits in 两三g the second is the value; three in a row are refused.
  struct Case {
    const wchar_t* text;
    bool ok;
    double value;
    size_t end;
  } cases[] = {
      {L"1,024k", true, 1024, 5},  {L"1.5.3", true, 1.5, 3},  {L"3.", false, 0, 0},
      {L"3百m", true, 300, 2},     {L"3千", true, 3, 1},      {L"3千字节", true, 3, 1},
      {L"3千m", true, 3000, 2},    {L"两三g", true, 3, 2},    {L"一二三", false, 0, 0},
      {L"三点五g", true, 3.5, 3},  {L"三点g", true, 3, 1},    {L"1万亿", true, 1e12, 3},
      {L".5g", true, 0.5, 2},      {L"", false, 0, 0},        {L"x", false, 0, 0},
  };
  for (const Case& c : cases) {
    // pos is input and output: reading starts at 0 and must end just past the number. After a
    // refusal neither pos nor v is checked, so these cases promise nothing about them.
    size_t pos = 0;
    double v = -1;
    EXPECT_EQ(ZemReadSizeNumber(c.text, &pos, &v), c.ok) << U8(c.text);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << U8(c.text);
      EXPECT_EQ(pos, c.end) << U8(c.text);
    }
  }
}

// Without a comparison word op falls back to >=, but a plain 0 gives =. explicitOp tells a written
// operator from that fallback. A fraction of a byte counts as one: 1bit is 0.125 and gives 1. 7eb,
// 7 times 2 to the 60th, still fits a signed 64-bit count; 10eb does not and is refused.
TEST(SizeTerms, Terms) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int64_t bytes;
    const char* op;
    bool explicitOp;
  } cases[] = {
      {L"100mb", true, 104857600, ">=", false}, {L"大于1.5g", true, 1610612736, ">", true},
      {L"1g以上", true, 1073741824, ">=", true}, {L"3个g", true, 3221225472LL, ">=", false},
      {L"0", true, 0, "=", false},               {L"1bit", true, 1, ">=", false},
      {L"一拍", false, 0, "", false},            {L"1拍", true, int64_t(1) << 50, ">=", false},
      {L"10eb", false, 0, "", false},            {L"5 apples", false, 0, "", false},
      {L"7eb", true, int64_t(7) << 60, ">=", false},
  };
  for (const Case& c : cases) {
    ZemSizeTerm t;
    EXPECT_EQ(ZemParseSizeTerm(c.text, &t), c.ok) << U8(c.text);
    if (c.ok) {
      EXPECT_EQ(t.bytes, c.bytes) << U8(c.text);
      EXPECT_STREQ(t.op, c.op) << U8(c.text);
      EXPECT_EQ(t.explicitOp, c.explicitOp) << U8(c.text);
    }
  }
}

// ZemParseSizeBytes accepts the single quotes that ZemSizeLiteral puts round a number with a unit;
// the round-trip test below depends on that. Empty text, bare quotes, a null output pointer and a
// count that is too large are refused.
TEST(SizeTerms, BytesAndPhrases) {
  int64_t b = 0;
  EXPECT_TRUE(ZemParseSizeBytes(L"1024", &b));
  EXPECT_EQ(b, 1024);
  EXPECT_TRUE(ZemParseSizeBytes(L"'512MB'", &b));
  EXPECT_EQ(b, 536870912);
  EXPECT_TRUE(ZemParseSizeBytes(L"三百", &b));
  EXPECT_EQ(b, 300);
  EXPECT_TRUE(ZemParseSizeBytes(L"2G", &b));
  EXPECT_EQ(b, 2147483648LL);
  EXPECT_FALSE(ZemParseSizeBytes(L"", &b));
  EXPECT_FALSE(ZemParseSizeBytes(L"''", &b));
  EXPECT_FALSE(ZemParseSizeBytes(L"1", nullptr));
  EXPECT_FALSE(ZemParseSizeBytes(L"9000000000000000001", &b));
  // The whole text must be one exact size: 左右 after it, or a counted noun as in 100个文件, makes the
  // answer false.
  EXPECT_TRUE(ZemIsSizePhrase(L"100MB"));
  EXPECT_TRUE(ZemIsSizePhrase(L"3个G"));
  EXPECT_FALSE(ZemIsSizePhrase(L"100MB左右"));
  EXPECT_FALSE(ZemIsSizePhrase(L"100个文件"));
  EXPECT_FALSE(ZemIsSizePhrase(L"一拍"));
  EXPECT_FALSE(ZemIsSizePhrase(L""));
}

// Ranges are half open, lower included and upper not, with -1 for no upper end. So 空 is 0 to 1,
// and a top value that belongs to the range puts the bound one byte higher: 两三百mb runs to
// 314572801, which is 300MB plus 1.
TEST(SizeTerms, Ranges) {
  struct Case {
    const char* kind;
    const wchar_t* text;
    bool ok;
    int64_t lower, upper;
  } cases[] = {
      {"qual", L"超大的", true, 1073741824, -1},     {"qual", L"超大文件", true, 1073741824, -1},
      {"qual", L"空", true, 0, 1},                   {"qual", L"中小", true, 102400, 10485760},
      {"qual", L"大文件夹", false, 0, 0},
      {"vague", L"几十mb", true, 10485760, 104857600}, {"vague", L"上百g左右", true, 100LL << 30, 200LL << 30},
      {"vague", L"几十万", true, 100000, 1000000},   {"vague", L"几十个", false, 0, 0},
      {"vague", L"几", false, 0, 0},
      {"over", L"30多mb", true, 31457281, 41943040}, {"over", L"3g来", true, 2899102924LL, 3543348019LL},
      {"over", L"100个来m", true, 94371840, 115343360}, {"over", L"3个多g", false, 0, 0},
      {"over", L"3g多", true, 3221225473LL, 4LL << 30}, {"over", L"三百多k", true, 307201, 409600},
      {"over", L"100多g", true, (100LL << 30) + 1, 200LL << 30},
      {"two", L"两三百mb", true, 209715200, 314572801}, {"two", L"两三个g", true, 2147483648LL, 3221225473LL},
      {"two", L"三二百mb", false, 0, 0},             {"two", L"三四十万", true, 300000, 400001},
      {"half", L"g", true, 429496729, 644245094},    {"half", L"个t", true, int64_t((1LL << 40) * 0.4), int64_t((1LL << 40) * 0.6)},
  };
  // 多 starts one byte above the number and ends at the next step of its last non-zero digit: 30多mb
  // runs from 30MB plus 1 to 40MB, 100多g up to 200GB. 来 takes a tenth each way, so 100个来m is 90MB
  // to 110MB.
  for (const Case& c : cases) {
    ZemByteRange r;
    std::string k = c.kind;
    // A kind other than the first four reaches ZemSizeHalfRange, so a new one needs a branch
    // before it. The half cases leave 半 out of the text: "g" alone stands for half a GB.
    bool ok = k == "qual"    ? ZemSizeQualitativeRange(c.text, &r)
              : k == "vague" ? ZemSizeVagueRange(c.text, &r)
              : k == "over"  ? ZemSizeOverRange(c.text, &r)
              : k == "two"   ? ZemSizeTwoDigitRange(c.text, &r)
                             : ZemSizeHalfRange(c.text, &r);
    EXPECT_EQ(ok, c.ok) << k << " " << U8(c.text);
    if (ok && c.ok) {
      EXPECT_EQ(r.lower, c.lower) << k << " " << U8(c.text);
      EXPECT_EQ(r.upper, c.upper) << k << " " << U8(c.text);
    }
  }
  ZemSizeTerm side;
  // One side of a range is a single inclusive value. Here 几十mb gives its top: the range ends
  // before 104857600, so the side is 104857599. op is null in this case, so code that reads it as
  // a string must check first.
  EXPECT_TRUE(ZemParseRangeSide(L"几十mb", true, &side));
  EXPECT_EQ(side.bytes, 104857599);
  EXPECT_EQ(side.op, nullptr);
}

// A count must survive being written as a literal and read back, or the SQL would mean another
// size. The fixed seed repeats the same values in each run.
TEST(SizeTerms, LiteralRoundTrip) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    int64_t b;
    // Three sorts of input take turns: the full range up to and including kZemMaxBytes, multiples
    // of 1024 to the power 1 to 4, which lead to quoted unit literals, and counts below 5000. The
    // largest multiple, 99999 shifted by 40, is well inside 64 bits.
    switch (i % 3) {
      case 0: b = int64_t(rng() % uint64_t(kZemMaxBytes + 1)); break;
      case 1: b = int64_t(rng() % 100000) << (10 * (1 + rng() % 4)); break;
      default: b = int64_t(rng() % 5000); break;
    }
    int64_t back = -1;
    std::string lit = ZemSizeLiteral(b);
    ASSERT_TRUE(ZemParseSizeBytes(ZemUtf8ToWideForTest(lit), &back)) << lit;
    ASSERT_EQ(back, b) << lit;
  }
  // A negative count is written as 0. 1536 is one and a half KB, not a whole number of them, so it
  // stays plain. Units stop at TB here, so 2 to the 50th becomes 1024TB.
  EXPECT_EQ(ZemSizeLiteral(-5), "0");
  EXPECT_EQ(ZemSizeLiteral(0), "0");
  EXPECT_EQ(ZemSizeLiteral(1536), "1536");
  EXPECT_EQ(ZemSizeLiteral(1LL << 50), "'1024TB'");
}

// Values from the size vocabularies, ASCII and full-width, joined at random.
std::wstring RandomSizeValue(std::mt19937& rng) {
  // Besides vocabulary, the parts hold a quote, a backslash, a NUL and a lone surrogate,
  // characters that could break the SQL text. The NUL is built with a count, since a plain literal
  // would end at it and add nothing.
  static const std::vector<std::wstring> parts = {
      L"1", L"2", L"30", L"1.5", L"三", L"两", L"几", L"十", L"百", L"万", L"G", L"MB", L"k", L"ＧＢ", L"字节",
      L"拍", L"个", L"多", L"半", L"来", L"左右", L"大约", L"以上", L"以下", L"到", L"-", L"或", L"和", L"比",
      L"大", L"小", L"大于", L"不超过", L"文件", L"文件夹", L"的", L"'", L"\\", L"不限大小", L"上", L"好",
      L"约", L"及以上", L"\u3000", L" ", L"。", L"x", std::wstring(1, L'\0'), std::wstring(1, wchar_t(0xD800)), L"一半", L"个半", L"超大"};
  std::wstring s;
  int n = 1 + int(rng() % 6);
  for (int i = 0; i < n; ++i) s += parts[rng() % parts.size()];
  return s;
}

// An empty result passes, as it means the value was refused. The function returns void because the
// ASSERT macros need that; a failed one leaves just this helper, and the caller carries on.
void CheckWellFormed(const std::string& sql, const std::wstring& value) {
  if (sql.empty()) return;
  ASSERT_EQ(sql.compare(0, kZemSqlPrefixLength, kZemSqlPrefix), 0) << U8(value);
  std::string cond = sql.substr(kZemSqlPrefixLength);
  ASSERT_FALSE(cond.empty()) << U8(value);
  size_t quotes = 0;
  for (char c : cond) quotes += c == '\'';
  ASSERT_EQ(quotes % 2, 0u) << sql;
  ASSERT_EQ(cond.find('\\'), std::string::npos) << sql;
}

TEST(SizeValue, GeneratedValuesGiveWellFormedResults) {
  std::thread([] {
    std::mt19937 rng(3);
    for (int i = 0; i < 30000; ++i) {
      std::wstring v = RandomSizeValue(rng);
      std::string cold = ZemCompileSizeValue("Size", v);
      CheckWellFormed(cold, v);
      std::string memo;
      ASSERT_EQ(ZemSizeValueToSql(memo, "Size", v), cold) << U8(v);
      // Every range keeps its lower bound below the upper one.
      size_t ge = cold.find("Size >= "), lt = cold.find(" AND Size < ");
      if (ge != std::string::npos && lt != std::string::npos && cold.find(" OR ") == std::string::npos) {
        int64_t lo = -1, hi = -1;
        size_t loEnd = cold.find(" AND", ge + 8);
        ASSERT_TRUE(ZemParseSizeBytes(ZemUtf8ToWideForTest(cold.substr(ge + 8, loEnd - ge - 8)), &lo)) << cold;
        std::string hiText = cold.substr(lt + 12);
        hiText = hiText.substr(0, hiText.find(' '));
        // An exclusive upper bound may stand one above the largest count.
        if (!ZemParseSizeBytes(ZemUtf8ToWideForTest(hiText), &hi)) hi = std::stoll(hiText);
        // Equal bounds fail too, because a half-open range from lo to lo matches no size.
        ASSERT_LT(lo, hi) << cold << " from " << U8(v);
      }
    }
  }).join();
}

TEST(SizeValue, LongAndHostileValues) {
  std::wstring longValue(100000, L'1');
  EXPECT_EQ(ZemCompileSizeValue("Size", longValue), "");
  std::wstring joined;
  // Joins the words without separators. No particular outcome is expected, just a well-formed one.
  for (const wchar_t* w : kZemSizeKindBoth) joined += w;
  for (const wchar_t* w : kZemNoLimitWords) joined += w;
  CheckWellFormed(ZemCompileSizeValue("Size", joined), joined);
  // 400 nines are about 1e400, past the largest double (about 1.8e308), so the value must be
  // refused and not turned into a size.
  std::wstring digits(400, L'9');
  EXPECT_EQ(ZemCompileSizeValue("Size", digits + L"GB"), "");
  // The explicit length 4 keeps the NUL; built from the pointer alone, the string would stop after
  // the 1.
  std::wstring ctrl = std::wstring(L"1\0G\x01", 4);
  CheckWellFormed(ZemCompileSizeValue("Size", ctrl), ctrl);
}

}  // namespace
