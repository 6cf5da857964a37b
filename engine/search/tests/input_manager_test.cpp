// The search input manager: storing queries and the highlight pieces.
#include <gtest/gtest.h>

#include "engine/search/testing/engine_fixture.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuo::testing {
namespace {

using namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun;
using zem::Text;
using zem::TextArray;

// An accepted query returns the new fingerprint, counting from 1, so 0 is free to mean that the
// query was refused.
TEST(InputManager, FingerprintsRiseAndADestroyedResultChangesNothing) {
  LoggingResult r;
  auto& in = r.input;
  EXPECT_EQ(in.SetQuery(L"a", 0, nullptr), 1);
  EXPECT_TRUE(r.cancelContext.is_group_execution_cancelled()) << "the running search is cancelled";
  EXPECT_EQ(in.SetQuery(L"b", 1, nullptr), 2);
  EXPECT_EQ(in.GetKeyword(), L"b");
  EXPECT_EQ(in.searchType.load(), 1);
  // Clearing effective stands for the destroyed result. The refused query must leave the keyword,
  // type and fingerprint of query 2 in place, since a half-applied one would pair the old
  // fingerprint with new text.
  r.effective.store(0);
  EXPECT_EQ(in.SetQuery(L"c", 2, nullptr), 0);
  EXPECT_EQ(in.GetKeyword(), L"b");
  EXPECT_EQ(in.fingerprint.load(), 2);
  EXPECT_EQ(in.searchType.load(), 1);
}

TEST(InputManager, QueryWakesTheEngineAfterTheFingerprint) {
  // Declared before r so that it is destroyed after it: r is bound to this engine by pointer.
  rg_WenJianSouSuoLei engine;
  LoggingResult r;
  engine.lock.ReadLock();
  r.BindEngine(&engine);
  engine.lock.ReadUnlock();
  EXPECT_EQ(r.input.SetQuery(L"x", 0, nullptr), 1);
  EXPECT_EQ(engine.pendingSearchCount.load(), 1);
  // A refused query must not wake the engine either, so the count stays at the 1 left by the
  // accepted query.
  r.effective.store(0);
  EXPECT_EQ(r.input.SetQuery(L"y", 0, nullptr), 0);
  EXPECT_EQ(engine.pendingSearchCount.load(), 1);
}

TEST(InputManager, FilterCopyOutlivesTheNextQuery) {
  LoggingResult r;
  // Two layers of escaping: the C++ literal yields the JSON text C:\\a, which parses to the path
  // C:\a. ToText writes JSON again, so the search at the end of the test looks for the doubled
  // backslash.
  const Text first = L"{\"搜索范围\": [{\"路径\": \"C:\\\\a\"}], \"Lua时间预算毫秒\": 7}";
  r.input.SetQuery(L"k", 0, &first);
  rg_TolvarMoKuai_json::rg_HaXiBiao7 copy;
  r.input.CopyFilter(copy);
  const Text before = copy.ToText();
  const Text second = L"{\"Lua时间预算毫秒\": 9}";
  r.input.SetQuery(L"k", 0, &second);  // frees the first filter
  r.input.SetQuery(L"k", 0, nullptr);
  EXPECT_EQ(copy.ToText(), before);
  // Guards the comparison above, which two empty texts would also pass.
  EXPECT_NE(before.find(L"C:\\\\a"), Text::npos) << zem::Utf16ToUtf8(before);
}

// A budget that is negative or absent reads as 0 while the filter itself is kept. Text that is not
// a JSON object, including valid JSON such as an array, leaves no filter at all.
TEST(InputManager, FilterJson) {
  LoggingResult r;
  const struct {
    const wchar_t* filter;
    int32_t budget;
    bool hasFilter;
  } cases[] = {
      {L"{\"Lua时间预算毫秒\": 250}", 250, true},
      {L"{\"Lua时间预算毫秒\": -5}", 0, true},
      {L"{\"范围\": [\"C:\\\\\"]}", 0, true},
      {L"not json", 0, false},
      {L"[1,2]", 0, false},
      {L"", 0, false},
  };
  // All rows share one result, so each query must also replace what the row before it stored: "not
  // json" follows a row with a filter and still has to end with none.
  for (const auto& c : cases) {
    const Text text = c.filter;
    r.input.SetQuery(L"k", 0, &text);
    EXPECT_EQ(r.input.GetLuaBudget(), c.budget) << c.filter;
    rg_TolvarMoKuai_json::rg_HaXiBiao7 copy;
    r.input.CopyFilter(copy);
    EXPECT_EQ(copy.Count() > 0, c.hasFilter) << c.filter;
  }
  r.input.SetQuery(L"k", 0, nullptr);
  EXPECT_EQ(r.input.GetLuaBudget(), 0);
  EXPECT_EQ(r.input.IsKeywordEmpty(), 0);
  r.input.SetQuery(L"", 0, nullptr);
  EXPECT_EQ(r.input.IsKeywordEmpty(), 1);
}

// A wildcard keyword is split at *, / and \, and a LIKE pattern at % and _, so '%季度_报表%' gives 季度
// and 报表 while the "a" between them stays unmarked. A doubled quote in SQL counts as one. The
// regex x* also matches the empty string, but only the real "x" is returned, and an invalid regex
// such as "(" gives nothing. In a stage list the Lua stage adds no pieces.
TEST(InputManager, HighlightsOfEachQueryKind) {
  const struct {
    int32_t type;
    const wchar_t* keyword;
    const wchar_t* text;
    // Pieces are spelled as in the text, not as in the keyword: REPORT finds "Report".
    TextArray expected;
  } cases[] = {
      {0, L"报告*2024", L"年度报告2024.docx", {L"报告", L"2024"}},
      {0, L"doc\\report", L"mydoc-report.txt", {L"doc", L"report"}},
      {0, L"doc/report", L"mydoc-report.txt", {L"doc", L"report"}},
      {0, L"REPORT", L"Report.txt", {L"Report"}},
      {0, L"zzz", L"Report.txt", {}},
      {2, L"SELECT * FROM alltable WHERE FName LIKE '%季度_报表%'", L"2024季度a报表.xlsx", {L"季度", L"报表"}},
      {2, L"select * from alltable where FName ~* 'q[0-9]'", L"q1-Q2-q", {L"q1", L"Q2"}},
      {2, L"select * from alltable where FName = 'abc'", L"xabcx", {L"abc"}},
      {2, L"select * from alltable where FName = 'it''s' -- 'zz'\n", L"it's", {L"it's"}},
      {2, L"select /* 'zz' */ * from alltable where FName ~~ 'a%b'", L"zazb", {L"a", L"b"}},
      {1, L"q[0-9]", L"q1q2", {L"q1", L"q2"}},
      {1, L"(", L"((", {}},
      {1, L"x*", L"axb", {L"x"}},
      // Stage lists: each wildcard, regex and SQL stage with its keyword and match target.
      {-2, L"[{\"搜索模式\":\"通配符\",\"搜索词\":\"报告\"},{\"搜索模式\":\"正则\",\"搜索词\":\"20\\\\d\\\\d\"}]",
       L"年度报告2024.docx", {L"报告", L"2024"}},
      {-2, L"[{\"搜索模式\":\"SQL\",\"搜索词\":\"SELECT * FROM alltable WHERE FName LIKE '%季度%'\"},"
           L"{\"搜索模式\":\"Lua过滤\",\"搜索词\":\"return true\"},"
           L"{\"搜索模式\":\"通配符\",\"搜索词\":\"xlsx\",\"匹配目标\":\"扩展名\"}]",
       L"季度xlsx报表.xlsx", {L"季度", L"xlsx"}},
      // A faulty list highlights the stages before its fault.
      {-2, L"[{\"搜索模式\":\"通配符\",\"搜索词\":\"报告\"},{\"搜索模式\":\"未知\",\"搜索词\":\"x\"}]",
       L"年度报告.docx", {L"报告"}},
      {-2, L"not a list", L"not a list", {}},
      {-3, L"return true", L"abc", {}},
      {-4, L"return {}", L"abc", {}},
  };
  for (const auto& c : cases) {
    // A fresh result for each row, so no keyword or type carries over.
    LoggingResult r;
    r.input.SetQuery(c.keyword, c.type, nullptr);
    EXPECT_EQ(r.input.GetMatchKeywords(c.text), c.expected) << c.type << " " << zem::Text(c.keyword).size();
  }
}

TEST(InputManager, RegexHighlightCaseFollowsTheSettings) {
  LoggingResult r;
  // Bit 0x4 makes regex highlighting case-sensitive, so "AB" is passed over. It is OR-ed in to
  // keep the default flags.
  r.settings.matchFlags.store(r.settings.matchFlags.load() | 0x4);
  r.input.SetQuery(L"ab", 1, nullptr);
  EXPECT_EQ(r.input.GetMatchKeywords(L"AB ab"), (TextArray{L"ab"}));
}

TEST(InputManager, AbbreviationOnlyForProgramLikeNames) {
  rg_SouSuoSheZhi4 settings;
  settings.matchFlags.store(settings.matchFlags.load() | 0x100);
  EXPECT_EQ(HighlightFlagsForText(settings, L"abc.txt") & 0x100, 0u);
  EXPECT_EQ(HighlightFlagsForText(settings, L"工具箱.exe") & 0x100, 0x100u);
  EXPECT_EQ(HighlightFlagsForText(settings, L"a.exe") & 0x100, 0u) << "shorter than 6 units";
}

// The split is at the last dot, after the folders are removed: name.tar.gz gives name.tar and gz.
// A name without a dot is all stem, with an empty extension.
TEST(InputManager, NamePartForTarget) {
  const struct {
    const wchar_t* text;
    int32_t target;
    const wchar_t* part;
  } cases[] = {
      {L"C:\\dir\\name.tar.gz", kTargetStem, L"name.tar"}, {L"C:\\dir\\name.tar.gz", kTargetExtension, L"gz"},
      {L"C:\\dir\\Makefile", kTargetStem, L"Makefile"},    {L"C:\\dir\\Makefile", kTargetExtension, L""},
      {L"plain.txt", kTargetAuto, L"plain.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(NamePartForTarget(c.text, c.target), c.part) << c.text;
  rg_SouSuoSheZhi4 settings;
  TextArray out;
  HighlightWildcard(settings, L"report.doc", L"doc", kTargetStem, out);
  EXPECT_TRUE(out.empty()) << "target 3 looks at the stem only";
  // out is still empty here, so it can be reused. The stem "report" holds an "o" too, but only
  // "doc" is searched.
  HighlightRegex(settings, L"report.doc", L"o", kTargetExtension, out);
  EXPECT_EQ(out, (TextArray{L"o"}));
}

}  // namespace
}  // namespace rg_Zemlok_WenJianSouSuo::testing
