// WHERE pieces that case files cannot show: the LIKE matcher and the ESCAPE
// rewrite as tables, regular expressions on invalid UTF-8 and with runaway
// backtracking, the nesting limit, and match blocks per worker.
#include <gtest/gtest.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/run/sql_run_host.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/sql/conditions/sql_where_lists.h"
#include "engine/sql/tests/sql_fixture.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_SQL;
using namespace rg_Zemlok_SQLShuJuLeiXing;

TEST(SqlWhere, LikeMatcher) {
  const struct {
    const char* text;
    const char* pattern;
    bool ignoreCase;
    bool want;
  } cases[] = {
      {"a%b", "a\\%b", false, true},   {"axb", "a\\%b", false, false}, {"ab\\", "ab\\", false, false},
      {"a", "_", false, true},         {"报", "_", false, true},        {"报告", "_", false, false},
      {"xaybz", "%a%b%", false, true}, {"apple", "A%", true, true},     {"apple", "A%", false, false},
      {"été", "É%", true, false},      {"", "", false, true},           {"", "%%", false, true},
      {"", "_", false, false},         {"abc", "abc", false, true},     {"abc", "ab", false, false},
      {"abcabd", "%abd", false, true}, {"a_b", "a\\_b", false, true},   {"aXb", "a\\_b", false, false},
      {"C:\\Work\\x", "C:\\\\Work\\\\%", false, true}, {"README", "read%", true, true},
      {"[x]", "[_]", false, true},     {"a1", "A_", true, true},        {"Ab", "aB", true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SqlLikeMatch(c.text, c.pattern, c.ignoreCase), c.want) << c.text << " LIKE " << c.pattern;
}

TEST(SqlWhere, EscapeRewrite) {
  const struct {
    const wchar_t* pattern;
    const wchar_t* escape;
    const wchar_t* want;
  } cases[] = {
      {L"a!%b", L"!", L"a\\%b"}, {L"100!_%", L"!", L"100\\_%"}, {L"x!!y", L"!", L"x!y"}, {L"!a", L"!", L"a"},
      {L"a\\b", L"!", L"a\\\\b"}, {L"C:\\Work\\%", L"", L"C:\\\\Work\\\\%"}, {L"\\%", L"\\", L"\\%"},
      {L"\\a", L"\\", L"a"}, {L"\\\\", L"\\", L"\\\\"}, {L"abc!", L"!", L""}, {L"a", L"ab", L""},
      {L"报!%告", L"!", L"报\\%告"}, {L"a报b", L"报", L"ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateLikeEscape(c.pattern, c.escape), c.want) << c.pattern;
}

// The root leaf of a compiled WHERE.
struct Compiled {
  explicit Compiled(const std::string& where) {
    ok = CompileSqlText("SELECT * FROM alltable WHERE " + where, plan, {}, &error, &position);
  }
  const rg_SQLBianYiBiaoDaShi& root() const { return plan.whereNodes.back(); }
  rg_SQLPGChaXunJiHua plan;
  std::string error;
  int32_t position = 0;
  int ok = 0;
};

TEST(SqlWhere, RegexOnInvalidUtf8) {
  Compiled needle("FileContent ~ 'needle'");
  ASSERT_EQ(needle.ok, 1) << needle.error;
  const std::string bytes = std::string("\xff\xfe" "ab needle \xc3", 13);
  EXPECT_TRUE(ApplySqlTextOperator(kOpRegex, bytes, needle.root(), 0));
  Compiled dot("FileContent ~ '^.needle'");
  ASSERT_EQ(dot.ok, 1);
  EXPECT_FALSE(ApplySqlTextOperator(kOpRegex, std::string("\xffneedle"), dot.root(), 0));
  EXPECT_TRUE(ApplySqlTextOperator(kOpRegex, std::string("xneedle"), dot.root(), 0));
  EXPECT_TRUE(ApplySqlTextOperator(kOpRegex, std::string("报needle"), dot.root(), 0));
  Compiled caseless("FName ~* 'README'");
  // The last slot: one every machine has.
  const int32_t last = SqlRegexWorkerSlots() - 1;
  EXPECT_TRUE(ApplySqlTextOperator(kOpRegexNoCase, "my readme.md", caseless.root(), last));
  EXPECT_FALSE(ApplySqlTextOperator(kOpNotRegexNoCase, "my readme.md", caseless.root(), last));
}

TEST(SqlWhere, RegexTextsTurnAwayOnlyWhatCannotMatch) {
  const struct {
    const char* where;
    int32_t op;
    const char* text;
    bool expected;
  } cases[] = {
      {"FName ~ '\\.so\\.[0-9]+$'", kOpRegex, "libz.so.1", true},
      {"FName ~ '\\.so\\.[0-9]+$'", kOpRegex, "libz.so", false},
      {"FName ~ '\\.so\\.[0-9]+$'", kOpNotRegex, "libz.so", true},
      {"FName ~ '\\.so\\.[0-9]+$'", kOpNotRegex, "libz.so.2", false},
      {"FName ~* '^so\\.txt$'", kOpRegexNoCase, "\xC5\xBFo.TXT", true},  // long s
      {"FName ~* '^so\\.txt$'", kOpNotRegexNoCase, "\xC5\xBFo.txt", false},
      {"FName ~* 'key'", kOpRegexNoCase, "\xE2\x84\xAA" "EY", true},  // Kelvin sign
      {"FName ~* 'report'", kOpRegexNoCase, "REPORT.doc", true},
      {"FName ~* 'report'", kOpNotRegexNoCase, "notes.doc", true},
  };
  for (const auto& c : cases) {
    Compiled w(c.where);
    ASSERT_EQ(w.ok, 1) << w.error;
    EXPECT_FALSE(w.root().regexTexts.Empty()) << c.where;
    EXPECT_EQ(ApplySqlTextOperator(c.op, c.text, w.root(), 0), c.expected) << c.where << " on " << c.text;
  }
}

class LimitHost : public sqltest::FakeHost {};

TEST(SqlWhere, RunawayRegexStopsAtTheLimit) {
  Compiled runaway("FName ~ '^(a+)+$'");
  ASSERT_EQ(runaway.ok, 1);
  LimitHost host;
  const std::string name = std::string(40, 'a') + "!";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ApplySqlTextOperator(kOpRegex, name, runaway.root(), 0, &host));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(host.damage.Kinds(), uint32_t(kRegexLimitReached));
  EXPECT_EQ(SqlReadDamageMessage(host.damage), L"正则匹配超出回溯上限: ^(a+)+$");
  // A plain mismatch notes nothing.
  LimitHost quiet;
  EXPECT_FALSE(ApplySqlTextOperator(kOpRegex, "bbb", runaway.root(), 0, &quiet));
  EXPECT_EQ(quiet.damage.Kinds(), 0u);
}

// The LIKE step budget: linear in text and pattern, noted with the
// pattern; a match that fits notes nothing.
TEST(SqlWhere, LikeStopsAtItsStepBudget) {
  const std::string text(1 << 18, 'a');
  const std::string slow = "%" + std::string(2000, '_') + "Z%";
  LimitHost host;
  EXPECT_FALSE(SqlLikeMatch(text, slow, false, &host));
  EXPECT_EQ(host.damage.Kinds(), uint32_t(kRegexLimitReached | kLikeLimitReached));
  EXPECT_EQ(SqlReadDamageMessage(host.damage), L"LIKE匹配超出步数上限: " + zem::Utf8ToUtf16(slow));
  host.damage.Clear();
  EXPECT_EQ(host.damage.Kinds(), 0u);
  // The same pattern over a text it can finish within the budget.
  EXPECT_FALSE(SqlLikeMatch(std::string(4000, 'a'), slow, false, &host));
  EXPECT_TRUE(SqlLikeMatch(std::string(4000, 'a') + "Z", slow, false, &host));
  EXPECT_TRUE(SqlLikeMatch(text, "%a_a%", false, &host));
  EXPECT_EQ(host.damage.Kinds(), 0u);
}

// Lists of 16 or more all-"=" (IN) or all-"<>" (NOT IN) items probe a hash
// set once per row: the same rows as the same items walked in lists too
// short for a set.
TEST(SqlWhere, LongItemListsProbeASet) {
  auto items = [](const std::vector<std::string>& real, int junk, bool quoted) {
    std::vector<std::string> out;
    for (const std::string& r : real) out.push_back(quoted ? "'" + r + "'" : r);
    for (int i = 0; i < junk; ++i) out.push_back(quoted ? "'x" + std::to_string(i) + "'" : std::to_string(100000 + i));
    std::rotate(out.begin(), out.begin() + long(out.size() / 2), out.end());
    return out;
  };
  // The whole list in one IN, and the same items as an OR of lists of 10.
  auto forms = [](const std::string& column, bool negated, const std::vector<std::string>& list) {
    std::string one = column + (negated ? " NOT IN (" : " IN ("), split;
    for (size_t i = 0; i < list.size(); ++i) one += (i ? ", " : "") + list[i];
    one += ")";
    for (size_t i = 0; i < list.size(); i += 10) {
      std::string part = column + (negated ? " NOT IN (" : " IN (");
      for (size_t j = i; j < std::min(list.size(), i + 10); ++j) part += (j > i ? ", " : "") + list[j];
      split += (i ? (negated ? " AND " : " OR ") : "") + part + ")";
    }
    return std::make_pair(one, split);
  };
  const struct {
    std::string column;
    bool negated;
    std::vector<std::string> list;
    std::vector<int32_t> ids;
  } cases[] = {
      {"Ext", false, items({"txt", "docx"}, 198, true), {3, 8, 11, 13, 15, 24}},
      // An empty Ext is a text: NOT IN holds for it unless the list has it.
      {"Ext", true, items({"txt", "docx"}, 198, true), {0, 1, 2, 4, 5, 6, 7, 9, 10, 12, 14, 16, 17, 18, 19, 20, 21, 23}},
      {"Ext", true, items({"txt", ""}, 30, true), {3, 4, 6, 14, 16, 18, 19}},
      {"Ext", false, items({"txt", ""}, 30, true), {0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 15, 17, 20, 21, 23, 24}},
      {"FName", false, items({"README", "报告.txt", "a.txt"}, 30, true), {5, 8, 11, 13}},
      {"Size", false, items({"1", "257", "900"}, 197, false), {8, 11, 14}},
      {"ID", true, items({"0", "1", "2"}, 40, false),
       {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24}},
  };
  const sqltest::Fixture& f = sqltest::SharedFixture();
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int input;
  for (zem::FileId id = 0; id < f.db.RowCount(); ++id) input.Push(id);
  auto run = [&](const std::string& where, bool* set) {
    const rg_SQLPGChaXunJiHua plan = sqltest::Compiled("SELECT * FROM alltable WHERE " + where);
    if (set) {
      *set = false;
      for (int32_t i = 0; i < plan.whereNodes.count(); ++i) *set = *set || plan.whereNodes[i].itemSet != nullptr;
    }
    zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    EXPECT_TRUE(RunSqlQuery(nullptr, f.db, plan, input, rows, output, &error)) << error;
    return std::vector<int32_t>(rows.begin(), rows.end());
  };
  for (const auto& c : cases) {
    const auto [one, split] = forms(c.column, c.negated, c.list);
    SCOPED_TRACE(one.substr(0, 60));
    bool set = false, splitSet = true;
    const std::vector<int32_t> probed = run(one, &set), walked = run(split, &splitSet);
    EXPECT_TRUE(set);
    EXPECT_FALSE(splitSet);
    EXPECT_EQ(probed, walked);
    EXPECT_EQ(probed, c.ids);
  }
  // The OR of 16 equalities is merged into one list with a set; 15 walk.
  bool set = false;
  std::string ors = "Ext = 'txt'";
  for (int i = 0; i < 14; ++i) ors += " OR Ext = 'y" + std::to_string(i) + "'";
  run(ors, &set);
  EXPECT_FALSE(set);
  EXPECT_EQ(run(ors + " OR Ext = 'docx'", &set), (std::vector<int32_t>{3, 8, 11, 13, 15, 24}));
  EXPECT_TRUE(set);
}

TEST(SqlWhere, MatchBlocksPerWorker) {
  Compiled c("FName ~ 'x'");
  ASSERT_EQ(c.ok, 1);
  EXPECT_EQ(int32_t(c.root().regexMatchData.size()), SqlRegexWorkerSlots());
  EXPECT_GE(SqlRegexWorkerSlots(), 1);
  // A slot outside the blocks never matches.
  EXPECT_FALSE(ApplySqlTextOperator(kOpRegex, "x", c.root(), SqlRegexWorkerSlots()));
  // Nor answers "no match": both senses are false and the run fails with its message.
  for (const int32_t slot : {SqlRegexWorkerSlots(), -2}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(MatchSqlRegex(c.root(), "x", slot), kSqlRegexNoSlot);
    sqltest::FakeHost host;
    EXPECT_FALSE(ApplySqlTextOperator(kOpRegex, "x", c.root(), slot, &host));
    EXPECT_FALSE(ApplySqlTextOperator(kOpNotRegex, "y", c.root(), slot, &host));
    EXPECT_EQ(host.damage.Kinds(), uint32_t(kRegexLimitReached | kRegexSlotMissing));
    EXPECT_EQ(SqlReadDamageMessage(host.damage), L"正则匹配缺少工作线程的匹配块: x");
  }
  // Every slot a thread holds in an arena of the machine's size has its block
  // (the engine's arena reserves no slot for outside threads; the default does).
  for (const unsigned reserved : {0u, 1u}) {
    SCOPED_TRACE(reserved);
    tbb::task_arena arena(tbb::task_arena::automatic, reserved);
    std::atomic<int> matched{0}, outside{0};
    arena.execute([&] {
      tbb::parallel_for(0, 4096, [&](int) {
        const int32_t slot = tbb::this_task_arena::current_thread_index();
        if (slot < 0 || slot >= SqlRegexWorkerSlots()) outside.fetch_add(1);
        if (MatchSqlRegex(c.root(), "x", slot) == 1) matched.fetch_add(1);
      });
    });
    EXPECT_EQ(outside.load(), 0);
    EXPECT_EQ(matched.load(), 4096);
  }
}

TEST(SqlWhere, NestingLimit) {
  auto nested = [](int levels) {
    std::string where = "Size > 1";
    for (int i = 0; i < levels; ++i) where = "NOT (" + where + ")";
    return where;
  };
  // Through SQL text the tree's JSON depth is refused first.
  Compiled deep(nested(300));
  EXPECT_EQ(deep.ok, 0);
  EXPECT_EQ(deep.error, "SQL嵌套过深, 已拒绝解析");
  Compiled fine(nested(150));
  EXPECT_EQ(fine.ok, 1) << fine.error;
  EXPECT_EQ(fine.plan.whereNodes.count(), 151);
  // The compiler's own limit, reached from a caller already deep in a tree.
  PgQueryParseResult result{};
  rg_HaXiBiao7 tree;
  ASSERT_EQ(ParsePgSqlToJson(result, "SELECT * FROM alltable WHERE " + nested(5), tree), 1);
  rg_SQLPGChaXunJiHua plan;
  std::string error;
  EXPECT_FALSE(CompileWhereExpr(plan, tree, L"stmts[0].stmt.SelectStmt.whereClause", plan.whereNodes, &error, 197));
  EXPECT_EQ(error.rfind("表达式嵌套过深(超过 200 层)，节点路径: stmts[0].stmt.SelectStmt.whereClause", 0), 0u) << error;
  error.clear();
  EXPECT_TRUE(CompileWhereExpr(plan, tree, L"stmts[0].stmt.SelectStmt.whereClause", plan.whereNodes, &error, 190));
  pg_query_free_parse_result(result);
}

TEST(SqlWhere, UnsupportedNodeContentIsCut) {
  // A long IN list under a bare boolean test gives node content over 300
  // characters.
  std::string items;
  for (int i = 0; i < 40; ++i) items += (i ? ", " : "") + std::to_string(i);
  Compiled c("(Size IN (" + items + ")) IS TRUE");
  ASSERT_EQ(c.ok, 0);
  const std::string tail = "...(内容过长已截断)";
  ASSERT_GE(c.error.size(), tail.size());
  EXPECT_EQ(c.error.substr(c.error.size() - tail.size()), tail);
  const std::string head = "WHERE表达式编译失败: 不支持的表达式类型，节点路径: stmts[0].stmt.SelectStmt.whereClause，节点内容: ";
  EXPECT_EQ(c.error.size(), head.size() + 300 + tail.size());
}

}  // namespace
