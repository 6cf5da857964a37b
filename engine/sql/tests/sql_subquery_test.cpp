// Subqueries (precompute order, cancellation, CASE outputs), candidate
// narrowing (the case file run with and without narrowing, limits of the
// folder walks), content snippets (cutting, UTF-8 repair, code pages, the
// report rules) and the streaming content scan.
#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/database/content/file_content.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_narrowing.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/run/sql_snippets.h"
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/sql/tests/sql_fixture.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_SQL;
using rg_Zemlok_SQLShuJuLeiXing::SqlNodeKind;
using zem::FileId;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

// ASSERT_EQ returns from this helper only, not from the test that called it. After a failed
// compile the test therefore goes on with whatever the plan holds, and later failures in the same
// test may just follow from the first.
void Compile(const std::string& sql, rg_SQLPGChaXunJiHua& plan) {
  std::string error;
  int32_t position = -1;
  ASSERT_EQ(CompileSqlText(sql, plan, SqlCompileOptions{}, &error, &position), 1) << sql << ": " << error;
}

// Lists every slot from 0 to RowCount() - 1 in ascending order, without asking IsIdValid. The
// expected id lists in the tests that use it are ascending for the same reason, so results can be
// compared without sorting.
rg_DaYeShuZu_int AllSlots(const rg_WenJianShuJuKu& db) {
  rg_DaYeShuZu_int ids;
  for (FileId id = 0; id < db.RowCount(); ++id) ids.Push(id);
  return ids;
}

std::vector<int32_t> Ids(const rg_DaYeShuZu_int& list) { return std::vector<int32_t>(list.begin(), list.end()); }

// Runs a plan and returns the ids found. Without an error pointer a failed run fails the test;
// with one, the caller gets the message, or an empty string on success, and has to check it. The
// rows come back even when the run failed, which lets tests check that a failed run leaves none.
std::vector<int32_t> RunIds(const SqlRunHost* host, const rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& plan,
                         const rg_DaYeShuZu_int& input, std::string* error = nullptr) {
  rg_DaYeShuZu_int rows;
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
  std::string message;
  const bool ok = RunSqlQuery(host, db, plan, input, rows, output, &message);
  if (error) *error = ok ? std::string() : message;
  else EXPECT_TRUE(ok) << message;
  return Ids(rows);
}

// Counts cancel tests and scope tests; cancels after a number of tests.
class CountingHost : public sqltest::FakeHost {
 public:
  // The count goes up before the comparison, so cancelAfter = 0 cancels at the very first poll,
  // cancelAfter = 1 lets one poll pass, and the default -1 never cancels here. Polls that report a
  // cancellation are counted as well.
  int IsCancelled() const override {
    const int n = ++cancelTests;
    if (cancelAfter >= 0 && n > cancelAfter) return 1;
    return FakeHost::IsCancelled();
  }
  bool HasScope() const override { return countScope; }
  // Accepts every row, so switching the scope on leaves the result unchanged and scopeTests shows
  // how many rows got as far as the scope test.
  int IsInScope(const rg_WenJianShuJuKu&, int32_t) const override {
    ++scopeTests;
    return 1;
  }
  mutable std::atomic<int> cancelTests{0};
  mutable std::atomic<int> scopeTests{0};
  int cancelAfter = -1;
  bool countScope = false;
};

// ---------------------------------------------------------------- subqueries

TEST(SqlSubquery, NestedListsAreFilledOnceInnermostFirst) {
  const auto& f = sqltest::SharedFixture();
  std::string sql = "Ext = 'txt'";
  const int kLevels = 50;
  // Each round wraps the previous condition, so the Ext filter ends up innermost. Selecting ID for
  // an ID test passes the same set through unchanged, which is why all 50 lists must hold the same
  // five ids.
  for (int i = 0; i < kLevels; ++i) sql = "ID IN (SELECT ID FROM alltable WHERE " + sql + ")";
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE " + sql, plan);
  CountingHost host;
  // Called directly, ahead of the run, so that the polls spent on filling the lists can be counted
  // apart from those of the scan below.
  PrecomputeSqlSubqueries(f.db, plan.whereNodes, &host);
  std::vector<int32_t> ready;
  for (int32_t i = 0; i < plan.whereNodes.count(); ++i) {
    const auto& n = plan.whereNodes[i];
    if (n.kind != rg_Zemlok_SQLShuJuLeiXing::kNodeInSubquery) continue;
    EXPECT_EQ(n.subqueryReady, 1);
    EXPECT_EQ(Ids(n.subqueryRows), (std::vector<int32_t>{8, 11, 13, 15, 24}));
    ready.push_back(i);
  }
  // The nodes of all nesting levels lie in the one whereNodes array of the outer plan, so a flat
  // loop meets every list.
  EXPECT_EQ(int(ready.size()), kLevels);
  // Two cancel tests per list (rows, values): an outer list never rescans
  // the table through a list that was not ready.
  EXPECT_LE(host.cancelTests.load(), 2 * kLevels);
  // The host keeps counting across calls, so the second bound needs the difference from this
  // value.
  const int before = host.cancelTests.load();
  EXPECT_EQ(RunIds(&host, f.db, plan, AllSlots(f.db)), (std::vector<int32_t>{8, 11, 13, 15, 24}));
  EXPECT_LE(host.cancelTests.load() - before, 4);  // ready lists are not filled again
}

TEST(SqlSubquery, CancelledPrecomputeLeavesTheNodeNotReadyAndStillCorrect) {
  const auto& f = sqltest::SharedFixture();
  const char* queries[] = {
      "SELECT * FROM alltable WHERE Size > ANY (SELECT Size FROM alltable WHERE Ext = 'txt')",
      "SELECT * FROM alltable WHERE Size <= ALL (SELECT Size FROM alltable WHERE Ext = 'bin')",
      "SELECT * FROM alltable WHERE FName NOT IN (SELECT FName FROM alltable WHERE Ext = 'txt')",
      "SELECT * FROM alltable WHERE Ext <> ANY (SELECT Ext FROM alltable WHERE ParentPath = 'D:\\Backup\\docs')",
      "SELECT * FROM alltable WHERE FName LIKE ANY (SELECT FName FROM alltable WHERE IsDir = 1)",
      "SELECT * FROM alltable WHERE AnyParent IN (SELECT FName FROM alltable WHERE FName = 'docs')",
      "SELECT * FROM alltable WHERE EXISTS (SELECT 1 FROM alltable WHERE Size > '1M')",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    // Two plans are compiled from the same text because a run fills the lists inside the plan it
    // is given, even through a const reference. The first supplies the expected rows; the second
    // must stay unfilled for the checks below.
    rg_SQLPGChaXunJiHua ready, cancelled;
    Compile(sql, ready);
    Compile(sql, cancelled);
    const std::vector<int32_t> want = RunIds(nullptr, f.db, ready, AllSlots(f.db));
    CountingHost host;
    // The first poll already cancels, so the list cannot be completed and subqueryReady has to
    // stay 0.
    host.cancelAfter = 0;
    PrecomputeSqlSubqueries(f.db, cancelled.whereNodes, &host);
    // The root is the last node of the array, so the search goes backwards from there, past any
    // node above the subquery, to the last subquery node.
    int32_t sub = cancelled.whereNodes.count() - 1;
    while (sub >= 0 && !IsSqlSubqueryNode(cancelled.whereNodes[sub])) --sub;
    ASSERT_GE(sub, 0);
    EXPECT_EQ(cancelled.whereNodes[sub].subqueryReady, 0);
    // Evaluated without the list: a table walk per row, same answers.
    std::vector<int32_t> got;
    // Calls the evaluator row by row from the root instead of going through RunSqlQuery, since
    // this test needs the lists to stay unfilled. Invalid slots have to be skipped by hand here.
    for (FileId id = 0; id < f.db.RowCount(); ++id)
      if (f.db.IsIdValid(id) && EvaluateSqlNode(f.db, id, cancelled.whereNodes, cancelled.whereNodes.count() - 1, 0, nullptr))
        got.push_back(id);
    EXPECT_EQ(got, want);
    // A cancellation during the walk makes the node false, whatever its form.
    for (FileId id = 0; id < f.db.RowCount(); ++id) {
      CountingHost stop;
      stop.cancelAfter = 0;
      // Evaluates the subquery node and not the root: an operator above it could turn its false
      // into true and hide what the node returned.
      EXPECT_FALSE(EvaluateSqlNode(f.db, id, cancelled.whereNodes, sub, 0, &stop)) << id;
    }
  }
}

// A cancellation while the list is being filled must surface as kSqlCancelled with no rows. The
// bound of 4 polls shows that the scan over the table does not carry on afterwards.
TEST(SqlSubquery, CancellationDuringThePrecomputeEndsTheSearch) {
  const auto& f = sqltest::SharedFixture();
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE ID IN (SELECT ID FROM alltable WHERE Ext = 'txt')", plan);
  CountingHost host;
  host.cancelAfter = 0;
  std::string error;
  EXPECT_TRUE(RunIds(&host, f.db, plan, AllSlots(f.db), &error).empty());
  EXPECT_EQ(error, kSqlCancelled);
  EXPECT_LE(host.cancelTests.load(), 4);
}

TEST(SqlSubquery, ListsInACaseColumnWithoutWhereArePrecomputed) {
  const auto& f = sqltest::SharedFixture();
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT CASE WHEN ID IN (SELECT ID FROM alltable WHERE Ext = 'bin') THEN 'b' ELSE 'n' END FROM alltable", plan);
  // hasWhere is 0 here, yet whereNodes is not empty: the condition of the CASE column is stored in
  // the same array. Precomputing must therefore not depend on there being a WHERE.
  ASSERT_EQ(plan.hasWhere, 0);
  rg_DaYeShuZu_int rows;
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
  std::string error;
  ASSERT_TRUE(RunSqlQuery(nullptr, f.db, plan, AllSlots(f.db), rows, output, &error)) << error;
  bool found = false;
  for (int32_t i = 0; i < plan.whereNodes.count(); ++i)
    if (plan.whereNodes[i].kind == rg_Zemlok_SQLShuJuLeiXing::kNodeInSubquery) {
      found = true;
      EXPECT_EQ(plan.whereNodes[i].subqueryReady, 1);
    }
  EXPECT_TRUE(found);
  ASSERT_EQ(output.GetRowCount(), rows.count());
  // Output row r belongs to rows[r], so the text cell can be checked against the id. The two
  // fixture rows named here are the ones with the extension 'bin'.
  for (int32_t r = 0; r < rows.count(); ++r)
    EXPECT_EQ(*output.TextCell(0, r), rows[r] == f.compressed || rows[r] == f.noTimes ? "b" : "n") << rows[r];
}

TEST(SqlSubquery, CompileErrorPositions) {
  // Positions are byte offsets into the SQL text. The expected one is the first occurrence of
  // blamed, so that text has to occur in the statement and its first occurrence has to be the one
  // meant. The leading blank in the WITH cases moves the keyword to offset 1.
  struct Case {
    const char* sql;
    const char* blamed;  // the text at the reported position
  } cases[] = {
      // (a node at offset 0 has no location in the parse tree)
      {" WITH a AS (SELECT * FROM alltable), b AS (SELECT * FROM alltable) SELECT * FROM a", "WITH"},
      {" WITH c AS (SELECT COUNT(*) OVER () FROM alltable) SELECT * FROM c", "() FROM"},  // the window
      {"SELECT * FROM alltable WHERE FName IN (SELECT Size FROM alltable)", "FName IN"},
      {"SELECT * FROM alltable WHERE Ext = ANY (ARRAY['a'])", "Ext = ANY"},
  };
  for (const auto& c : cases) {
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t position = -1;
    EXPECT_EQ(CompileSqlText(c.sql, plan, SqlCompileOptions{}, &error, &position), 0) << c.sql;
    const std::string sql = c.sql;
    EXPECT_EQ(position, int32_t(sql.find(c.blamed))) << c.sql << ": " << error;
  }
}

// ---------------------------------------------------------------- narrowing

TEST(SqlNarrowing, CaseFileGivesTheSameIdsWithAndWithout) {
  const auto& f = sqltest::SharedFixture();
  // The path is relative, so the test depends on the directory it is started from. Each non-empty
  // line of the file is one JSON object with the keys name, sql and narrow.
  std::ifstream in("sql_cases/narrowing.jsonl", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  const rg_DaYeShuZu_int input = AllSlots(f.db);
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    picojson::value v;
    // picojson::parse returns its error text, so an empty string means that the line was read
    // successfully.
    ASSERT_TRUE(picojson::parse(v, line).empty());
    const auto& o = v.get<picojson::object>();
    const std::string sql = o.at("sql").to_str();
    SCOPED_TRACE(o.at("name").to_str());
    rg_SQLPGChaXunJiHua plan;
    Compile(sql, plan);
    rg_DaYeShuZu_int candidates;
    const int result = NarrowSqlCandidates(f.db, nullptr, plan, input, candidates);
    // The key holds either a string, meaning that no narrowing is expected, or an array with the
    // exact candidate ids in their expected order. Candidates may include rows that the WHERE then
    // rejects; the final rows are compared separately below.
    const picojson::value& want = o.at("narrow");
    if (want.is<std::string>()) {
      EXPECT_EQ(result, kNoNarrowing);
    } else {
      ASSERT_EQ(result, kNarrowed);
      std::vector<int32_t> ids;
      for (const auto& x : want.get<picojson::array>()) ids.push_back(int32_t(x.get<int64_t>()));
      EXPECT_EQ(Ids(candidates), ids);
    }
    const std::vector<int32_t> narrowed = RunIds(nullptr, f.db, plan, input);
    // The switch is global to the process. It must be turned on again after the plain run, or the
    // following cases and tests would run without narrowing; no ASSERT stands between the two
    // calls, so a failed check cannot skip the second.
    SetSqlNarrowingEnabled(false);
    const std::vector<int32_t> plain = RunIds(nullptr, f.db, plan, input);
    SetSqlNarrowingEnabled(true);
    EXPECT_EQ(narrowed, plain);
    ++cases;
  }
  // Guards against a case file that opens but is empty or cut short, with which the loop would
  // pass without testing much.
  EXPECT_GT(cases, 20);
}

TEST(SqlNarrowing, WalksGiveUpWhenTheyCannotHelp) {
  const auto& f = sqltest::SharedFixture();
  struct Case {
    const char* where;
    // The length of the input decides whether a walk pays off: with three rows the ten children of
    // Work are not worth visiting, with twelve rows they are. Ids that are negative, past the
    // table or repeated are allowed.
    std::vector<int32_t> input;
    int result;
    // Candidates keep the order and the repeats of the input and are not sorted by id. For ID = 5,
    // the input 7, -1, 5, 99, 5 gives 5, 5. For the path prefix, row 2 drops out because the
    // folder itself does not lie below its own path.
    std::vector<int32_t> candidates;
  } cases[] = {
      // Work has 10 children, below it 11 rows.
      {"ParentID = 2", {3, 5, 7}, kNoNarrowing, {}},
      {"ParentID = 2", {20, 3, 8, 1, 5, 6, 7, 14, 15, 18, 19, 4}, kNarrowed, {20, 3, 5, 6, 7, 14, 15, 18, 19, 4}},
      {"Path LIKE 'C:\\\\Work\\\\%'", {3, 5, 7}, kNoNarrowing, {}},
      {"Path LIKE 'C:\\\\Work\\\\%'", {8, 2, 1, 3, 4, 5, 6, 7, 14, 15, 18, 19, 20, 9}, kNarrowed,
       {8, 3, 4, 5, 6, 7, 14, 15, 18, 19, 20}},
      {"ID = 5", {7, -1, 5, 99, 5}, kNarrowed, {5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    rg_SQLPGChaXunJiHua plan;
    Compile(std::string("SELECT * FROM alltable WHERE ") + c.where, plan);
    rg_DaYeShuZu_int input, candidates;
    for (int32_t id : c.input) input.Push(id);
    EXPECT_EQ(NarrowSqlCandidates(f.db, nullptr, plan, input, candidates), c.result);
    if (c.result == kNarrowed) EXPECT_EQ(Ids(candidates), c.candidates);
  }
}

// Two contradicting ids narrow to an empty list, which is a valid result and must not be mistaken
// for "no narrowing"; otherwise the whole table would be scanned and scopeTests would rise above
// 0.
TEST(SqlNarrowing, EmptyCandidateListEvaluatesNoRow) {
  const auto& f = sqltest::SharedFixture();
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE ID = 5 AND ID = 6", plan);
  CountingHost host;
  host.countScope = true;
  EXPECT_TRUE(RunIds(&host, f.db, plan, AllSlots(f.db)).empty());
  EXPECT_EQ(host.scopeTests.load(), 0);
  Compile("SELECT * FROM alltable WHERE ID = 5", plan);
  EXPECT_EQ(RunIds(&host, f.db, plan, AllSlots(f.db)), std::vector<int32_t>{5});
  // The counter was still 0 after the first query, so 1 means that a single row was evaluated for
  // the second.
  EXPECT_EQ(host.scopeTests.load(), 1);
}

TEST(SqlNarrowing, LiteralPrefixOfLikePatterns) {
  struct Case {
    const char* pattern;
    const char* prefix;
    bool exact;
  } cases[] = {
      {"", "", false},          {"D:\\\\Work\\\\%", "D:\\Work\\", false}, {"D:\\\\Wo%", "D:\\Wo", false},
      {"D:\\\\Work", "D:\\Work", true}, {"D:\\Work\\%", "D:Work%", true}, {"a_b", "a", false},
      {"abc\\", "", false},     {"%x", "", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that does not write the flag fails
    // the check.
    bool exact = !c.exact;
    EXPECT_EQ(SqlLikeLiteralPrefix(c.pattern, &exact), c.prefix) << c.pattern;
    EXPECT_EQ(exact, c.exact) << c.pattern;
  }
}

// ---------------------------------------------------------------- snippets

TEST(SqlSnippets, Utf8SequenceLengths) {
  // A length of 0 means that no well-formed sequence starts at the first byte. The refused cases
  // include overlong forms (E0 9F 80 would be U+07C0, which fits in two bytes), surrogates (ED A0
  // 80), values above U+10FFFF (F4 90 80 80), a sequence cut short and a stray continuation byte.
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t length;
  } cases[] = {
      {{0x41}, 1}, {{0xC2, 0x80}, 2}, {{0xC1, 0x80}, 0}, {{0xC2, 0x41}, 0}, {{0xE0, 0x9F, 0x80}, 0},
      {{0xE0, 0xA0, 0x80}, 3}, {{0xED, 0x9F, 0xBF}, 3}, {{0xED, 0xA0, 0x80}, 0}, {{0xF0, 0x8F, 0x80, 0x80}, 0},
      {{0xF0, 0x90, 0x80, 0x80}, 4}, {{0xF4, 0x8F, 0xBF, 0xBF}, 4}, {{0xF4, 0x90, 0x80, 0x80}, 0},
      {{0xF5, 0x80, 0x80, 0x80}, 0}, {{0xE4, 0xBD}, 0}, {{0x80}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8SequenceLength(c.bytes.data(), int64_t(c.bytes.size())), c.length)
        << ::testing::PrintToString(c.bytes);
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const int32_t m = Utf8SequenceLength(reinterpret_cast<const uint8_t*>(s.data()) + i, int64_t(s.size() - i));
    // A length of 0 must end the loop here, because i would not advance and the loop would never
    // finish.
    if (m == 0) return false;
    i += size_t(m);
  }
  return true;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(SqlSnippets, WindowsAroundTheFirstMatch) {
  const std::string longChinese = Repeat("报", 40);
  struct Case {
    const char* name;
    std::string text;
    // With a pattern, its longest literal piece is what gets searched, not the whole pattern.
    // "%a_b%" splits into a and b of equal length, so the first one wins: in "xxbxa" that is the a
    // at offset 4, although the full pattern would not match there.
    const char* pattern;  // null: the range below
    // Byte range of the keyword, end exclusive; -1 for both when a pattern is given. In the long
    // Chinese case 1 to 121 covers 40 characters of 3 bytes. With a limit of 64 just 21 of them
    // fit (63 bytes, a 22nd would need 66), so the keyword itself is shortened and starts at
    // offset 0.
    int64_t start, end;
    // In bytes, with a lower bound of 64. The last case asks for 10 and still gets 15 + 3 + 46 =
    // 64 bytes.
    int32_t limit;
    bool reported;
    std::string snippet;
    int32_t offset, length, line;
  } cases[] = {
      {"whole line", "预算 2026 year plan", "%year%", -1, -1, 1024, true, "预算 2026 year plan", 12, 4, 1},
      {"third line", "first line here\nsecond line\nthe needle sits here\nafter", "%needle%", -1, -1, 1024, true,
       "the needle sits here\nafter", 4, 6, 3},
      {"longer than the limit", "x" + longChinese + "y", nullptr, 1, 121, 64, true, Repeat("报", 21), 0, 63, 1},
      {"longest piece, first of equal ones", "xxbxa", "%a_b%", -1, -1, 1024, true, "xxbxa", 4, 1, 1},
      {"ignore case", "The Needle", "%needle%", -1, -1, 1024, true, "The Needle", 4, 6, 1},
      {"zero byte", std::string("ab\0needle", 9), "%needle%", -1, -1, 1024, false, "", 0, 0, 0},
      {"not found", "haystack", "%needle%", -1, -1, 1024, false, "", 0, 0, 0},
      {"piece longer than the text", "nee", "%needle%", -1, -1, 1024, false, "", 0, 0, 0},
      {"only wildcards", "abc", "%_%", -1, -1, 1024, false, "", 0, 0, 0},
      {"range outside the text", "abc", nullptr, 2, 9, 1024, false, "", 0, 0, 0},
      {"limit below 64 counts as 64", Repeat("a", 100) + "KEY" + Repeat("b", 100), "%KEY%", -1, -1, 10, true,
       Repeat("a", 15) + "KEY" + Repeat("b", 46), 15, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SqlSnippet s;
    // The flag hangs on the name of the case, so renaming that entry would turn its search
    // case-sensitive and make it fail.
    const bool ignoreCase = std::string(c.name) == "ignore case";
    const bool ok = CutSqlSnippet(c.text, c.start, c.end, c.pattern, c.pattern ? int32_t(std::strlen(c.pattern)) : 0,
                                  ignoreCase, c.limit, s);
    EXPECT_EQ(ok, c.reported);
    // When nothing is reported, the contents of s are not looked at. The empty text and zeros in
    // those table entries are fillers.
    if (!ok) continue;
    EXPECT_EQ(s.text, c.snippet);
    EXPECT_EQ(s.keywordOffset, c.offset);
    EXPECT_EQ(s.keywordLength, c.length);
    EXPECT_EQ(s.line, c.line);
  }
}

TEST(SqlSnippets, CutsStayOnCharacterBoundaries) {
  // Long Chinese text both sides; every limit gives valid UTF-8 with the keyword whole.
  const std::string text = Repeat("中文", 200) + "KEY" + Repeat("文字", 200);
  // 64, 65 and 66 leave the three possible remainders when divided by the 3 bytes of a character,
  // so a cut at a fixed byte count would split one for at least some of them. The text has 2403
  // bytes, so 8192 also covers a limit that exceeds it.
  for (int32_t limit : {64, 65, 66, 100, 1024, 8192}) {
    SqlSnippet s;
    ASSERT_TRUE(CutSqlSnippet(text, -1, -1, "%KEY%", 5, false, limit, s));
    EXPECT_LE(int32_t(s.text.size()), limit);
    EXPECT_TRUE(ValidUtf8(s.text)) << limit;
    EXPECT_EQ(s.text.substr(size_t(s.keywordOffset), size_t(s.keywordLength)), "KEY") << limit;
  }
}

TEST(SqlSnippets, LegacyCodePageText) {
  // The setting stays in force after the call; the last statement of the test puts it back to 0
  // for the tests that follow.
  SetSqlSnippetCodePageForTests(936);
  // 中文 = D6 D0 CE C4 in code page 936: no byte pair of it reads as UTF-8.
  const std::string gbkBefore = Repeat("\xD6\xD0\xCE\xC4", 50), gbkAfter = Repeat("\xCE\xC4\xD6\xD0", 50);
  SqlSnippet s;
  ASSERT_TRUE(CutSqlSnippet(gbkBefore + "ab" + gbkAfter, -1, -1, "%ab%", 4, false, 64, s));
  EXPECT_TRUE(ValidUtf8(s.text));
  // The limit holds for the converted text. These characters take two bytes in the code page and
  // three in UTF-8, so a window measured before conversion could grow past 64.
  EXPECT_LE(s.text.size(), 64u);
  ASSERT_EQ(s.text.substr(size_t(s.keywordOffset), 2), "ab");
  const std::string before = s.text.substr(0, size_t(s.keywordOffset)), after = s.text.substr(size_t(s.keywordOffset) + 2);
  EXPECT_FALSE(before.empty());
  EXPECT_FALSE(after.empty());
  // The left part may begin with either character, so it may be found anywhere in the repeated
  // text. The right part follows the keyword directly and must begin with 文, hence position 0. A
  // cut in the middle of a byte pair would pair up the wrong bytes, produce other characters and
  // fail one of the two searches.
  EXPECT_NE(Repeat("中文", 30).find(before), std::string::npos) << before;
  EXPECT_EQ(Repeat("文中", 30).find(after), 0u) << after;
  // Mostly UTF-8 with one legacy pair: the pair is converted in place.
  ASSERT_TRUE(CutSqlSnippet("正文 \xD6\xD0 needle 结束", -1, -1, "%needle%", 8, false, 1024, s));
  EXPECT_EQ(s.text, "正文 中 needle 结束");
  EXPECT_EQ(s.text.substr(size_t(s.keywordOffset), size_t(s.keywordLength)), "needle");
  SetSqlSnippetCodePageForTests(0);
}

// ---------------------------------------------------------------- content scans

using sqltest::MemoryFiles;

struct Batch {
  std::vector<int32_t> ids;
  // Both count input rows and not hits: done is the number of input rows handled up to the end of
  // this chunk.
  int32_t done, total;
};

struct Reported {
  int32_t id;
  // A copy, because ReportSnippet receives a view whose buffer need not outlive the call.
  std::string text;
  int32_t offset, length, line;
};

class ContentHost : public sqltest::FakeHost {
 public:
  rg_Zemlok_ShuJuKu::ContentFileSystem& ContentFiles() const override { return *files; }
  bool ProgressiveOutput() const override { return progressive; }
  // Records the batch before giving its answer, so a refused batch is counted too. Unlike
  // ReportSnippet it takes no lock, so calls to it must not overlap.
  int AppendFound(const int32_t* ids, int32_t count, int32_t done, int32_t total) const override {
    batches.push_back({std::vector<int32_t>(ids, ids + count), done, total});
    return acceptBatches;
  }
  bool WantsSnippets() const override { return snippets; }
  bool SnippetSearchCurrent() const override { return current; }
  void ReportSnippet(int32_t id, std::string_view text, int32_t offset, int32_t length, int32_t line) const override {
    // Serialises the appends, so reports may come from several threads. Their order is then not
    // fixed, and the tests check each entry by itself.
    std::lock_guard<std::mutex> lock(mutex);
    reported.push_back({id, std::string(text), offset, length, line});
  }
  // Not owned. It has to be set before a run, because ContentFiles() dereferences it.
  MemoryFiles* files = nullptr;
  bool progressive = false, snippets = false, current = true;
  int acceptBatches = 1;
  mutable std::vector<Batch> batches;
  mutable std::mutex mutex;
  mutable std::vector<Reported> reported;
};

// T:\docs with 600 text files; every third holds "needle" on its second line.
struct ContentTable {
  // Row 0 is the drive and row 1 the folder, so file i gets id i + 2 and the table has 602 rows.
  // The 200 hits are collected in ascending id order, ready to be compared with a result.
  ContentTable() {
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"创建时间", L"访问时间", L"文件属性"})
      db.AddField(f, L"");
    db.ResetFieldTable();
    uint64_t number = 1;
    const FileId root = sqltest::AddFixtureRow(db, {"T:", -1, true}, number++);
    const FileId docs = sqltest::AddFixtureRow(db, {"docs", root, true}, number++);
    for (int i = 0; i < 600; ++i) {
      const std::string name = "f" + std::to_string(1000 + i) + ".txt";
      const std::string content = i % 3 == 0 ? "head line\nxx needle " + std::to_string(i) + "\n" : "nothing here\n";
      // The contents are keyed by full path, so this string has to agree with the path that the
      // parent rows give the file.
      files.files["T:\\docs\\" + name] = content;
      const FileId id = sqltest::AddFixtureRow(db, {name, docs, false, int64_t(content.size()), sqltest::kA}, number++);
      if (i % 3 == 0) hits.push_back(id);
    }
  }
  rg_WenJianShuJuKu db;
  MemoryFiles files;
  std::vector<int32_t> hits;
};

ContentTable& SharedContent() {
  // Built on first use and never freed. All tests that call this share the one table, so none of
  // them may change its rows or files.
  static ContentTable* table = new ContentTable();
  return *table;
}

TEST(SqlStreaming, ContentScanHandsOverEveryChunk) {
  ContentTable& t = SharedContent();
  const rg_DaYeShuZu_int input = AllSlots(t.db);
  ASSERT_EQ(input.count(), 602);
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE FileContent LIKE '%needle%'", plan);
  ContentHost plain;
  plain.files = &t.files;
  const std::vector<int32_t> once = RunIds(&plain, t.db, plan, input);
  EXPECT_EQ(once, t.hits);
  EXPECT_TRUE(plain.batches.empty());

  ContentHost streaming;
  streaming.files = &t.files;
  streaming.progressive = true;
  EXPECT_EQ(RunIds(&streaming, t.db, plan, input), once);
  // Has to be an ASSERT: the loop below indexes three batches, and a shorter vector would be read
  // past its end.
  ASSERT_EQ(streaming.batches.size(), 3u);
  std::vector<int32_t> joined;
  // Chunks are 256 input rows long, and the last one holds the remaining 602 - 512 = 90.
  const int32_t done[] = {256, 512, 602};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(streaming.batches[i].done, done[i]);
    EXPECT_EQ(streaming.batches[i].total, 602);
    joined.insert(joined.end(), streaming.batches[i].ids.begin(), streaming.batches[i].ids.end());
  }
  EXPECT_EQ(joined, once);

  // One call per chunk also when a chunk found nothing.
  rg_SQLPGChaXunJiHua none;
  Compile("SELECT * FROM alltable WHERE FileContent LIKE '%absent%'", none);
  streaming.batches.clear();
  EXPECT_TRUE(RunIds(&streaming, t.db, none, input).empty());
  ASSERT_EQ(streaming.batches.size(), 3u);
  for (const Batch& b : streaming.batches) EXPECT_TRUE(b.ids.empty());
}

TEST(SqlStreaming, OneChunkWithPostProcessingOrWithoutContent) {
  ContentTable& t = SharedContent();
  ContentHost host;
  host.files = &t.files;
  host.progressive = true;
  // ORDER BY and LIMIT work on the complete result, so no chunk may be handed over early, not even
  // when the limit of 1000 lies above the 200 hits. The third query reads no content and does not
  // stream either.
  for (const char* sql : {"SELECT * FROM alltable WHERE FileContent LIKE '%needle%' ORDER BY Size",
                          "SELECT * FROM alltable WHERE FileContent LIKE '%needle%' LIMIT 1000",
                          "SELECT * FROM alltable WHERE FName LIKE 'f1%'"}) {
    rg_SQLPGChaXunJiHua plan;
    Compile(sql, plan);
    EXPECT_FALSE(SqlScanStreams(plan, &host)) << sql;
    host.batches.clear();
    // Makes sure that the query really found rows, so an empty batch list means "not streamed" and
    // not "nothing to hand over".
    EXPECT_FALSE(RunIds(&host, t.db, plan, AllSlots(t.db)).empty());
    EXPECT_TRUE(host.batches.empty()) << sql;
  }
}

TEST(SqlStreaming, RefusedBatchFailsTheScan) {
  ContentTable& t = SharedContent();
  ContentHost host;
  host.files = &t.files;
  host.progressive = true;
  host.acceptBatches = 0;
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE FileContent LIKE '%needle%'", plan);
  std::string error;
  // The first chunk contains hits, but after its refusal the run returns no rows at all, and no
  // second batch is offered.
  EXPECT_TRUE(RunIds(&host, t.db, plan, AllSlots(t.db), &error).empty());
  EXPECT_EQ(error, kSqlRunFailed);
  EXPECT_EQ(host.batches.size(), 1u);
}

TEST(SqlSnippets, ReportedForContentMatchesOnly) {
  ContentTable& t = SharedContent();
  struct Case {
    const char* where;
    bool snippets, current;
    const char* keyword;  // null: nothing reported
  } cases[] = {
      {"FileContent LIKE '%needle%'", true, true, "needle"},
      {"FileContent ILIKE '%NEEDLE%'", true, true, "needle"},
      {"FileContent ~ 'ne+dle [0-9]+'", true, true, "needle "},
      {"FileContent LIKE '%needle%' OR FileContent LIKE '%nothing%'", true, true, nullptr},
      {"LOWER(FileContent) LIKE '%NEEDLE%'", true, true, "needle"},
      {"FileContent LIKE '%needle%'", false, true, nullptr},
      {"FileContent LIKE '%needle%'", true, false, nullptr},
      {"FileContent NOT LIKE '%nothing%'", true, true, nullptr},
      {"FileContent !~ 'nothing'", true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ContentHost host;
    host.files = &t.files;
    host.snippets = c.snippets;
    host.current = c.current;
    rg_SQLPGChaXunJiHua plan;
    Compile(std::string("SELECT * FROM alltable WHERE ") + c.where, plan);
    // Every case must find rows, including those without snippets; an empty report then comes from
    // the reporting rules and not from an empty result. A negated match is such a case: the row
    // matches, but there is no keyword to show.
    EXPECT_EQ(RunIds(&host, t.db, plan, AllSlots(t.db)).empty(), false);
    // Null covers two outcomes. The OR case expects one report for each file, 200 with "needle"
    // and 400 with "nothing"; the other null cases expect none.
    if (!c.keyword) {
      if (std::string(c.where).find(" OR ") != std::string::npos) {
        // The merged list reports the item that held, for every matching file.
        EXPECT_EQ(host.reported.size(), 600u);
      } else {
        EXPECT_TRUE(host.reported.empty());
      }
      continue;
    }
    ASSERT_EQ(host.reported.size(), t.hits.size());
    for (const Reported& r : host.reported) {
      EXPECT_EQ(r.line, 2);
      // rfind with position 0 tests for a prefix. The regex also matches the number behind the
      // word, which differs per file, so just the start of the reported keyword can be compared.
      EXPECT_EQ(r.text.substr(size_t(r.offset), size_t(r.length)).rfind(c.keyword, 0), 0u) << r.text;
      EXPECT_EQ(r.text.rfind("xx needle", 0), 0u) << "starts at its line: " << r.text;
    }
  }
}

TEST(SqlSubquery, FileContentInListComparesDigests) {
  ContentTable& t = SharedContent();
  ContentHost host;
  host.files = &t.files;
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE FileContent IN (SELECT FileContent FROM alltable WHERE FName = 'f1001.txt')",
          plan);
  // Every file without the needle holds the same text as f1001.txt.
  const std::vector<int32_t> got = RunIds(&host, t.db, plan, AllSlots(t.db));
  // 600 files less the 200 with the needle. f1001.txt itself is among the 400, since it equals its
  // own content.
  EXPECT_EQ(got.size(), 400u);
  for (int32_t id : got) EXPECT_EQ(std::find(t.hits.begin(), t.hits.end(), id), t.hits.end());
}

}  // namespace

namespace {

TEST(SqlCompileOptions, ContentColumnsRefusedWhenNotAllowed) {
  struct Case {
    const char* sql;
    // The column must be caught in any spelling (qualified, quoted, in lower case, by its Chinese
    // name) and in any place, including function arguments, subqueries and ORDER BY. As a string
    // literal the same word is accepted.
    const char* blamed;  // null: accepted either way
  } cases[] = {
      {"SELECT * FROM alltable WHERE FileContent LIKE '%a%'", "FileContent LIKE"},
      {"SELECT MD5(FileContent) FROM alltable", "FileContent)"},
      {"SELECT * FROM alltable WHERE 文件内容 = 'x'", "文件内容"},
      {"SELECT * FROM alltable WHERE FName IN (SELECT FName FROM alltable WHERE alltable.filecontent = 'x')", "alltable.filecontent"},
      {"SELECT * FROM alltable ORDER BY LENGTH(\"FileContent\")", "\"FileContent\""},
      {"SELECT * FROM alltable WHERE FName = 'FileContent'", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    SqlCompileOptions options;
    options.allowContentColumns = false;
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t position = -1;
    const int ok = CompileSqlText(c.sql, plan, options, &error, &position);
    if (!c.blamed) {
      EXPECT_EQ(ok, 1) << error;
      continue;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(error, kSqlContentColumnRefused);
    EXPECT_EQ(position, int32_t(std::string(c.sql).find(c.blamed)));
    // Compiling the same text again with the option on shows that the refusal came from the option
    // and not from some other error in the statement.
    options.allowContentColumns = true;
    EXPECT_EQ(CompileSqlText(c.sql, plan, options, &error, &position), 1) << error;
  }
}

// LIKE over one large content: a pattern of many "_" before a letter that
// never comes costs text x pattern steps; the step budget ends it within the
// row (every form that uses the matcher), and a cancel raised during the
// match ends the search.
TEST(SqlScan, LikeOverItsStepBudgetFailsTheRun) {
  rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件大小"}) db.AddField(f, L"");
  db.ResetFieldTable();
  const FileId root = sqltest::AddFixtureRow(db, {"R:", -1, true}, 1);
  MemoryFiles files;
  files.files["R:\\big.txt"] = std::string(1 << 20, 'a');
  const FileId big = sqltest::AddFixtureRow(db, {"big.txt", root, false, 1 << 20, sqltest::kA}, 2);
  // The Z never occurs in the text, so no attempt can succeed early. One megabyte times about 8000
  // pattern steps is over 8 billion steps.
  const std::string slow = "%" + std::string(8000, '_') + "Z%";
  const std::string limit = std::string(kSqlRunFailed) + ": LIKE匹配超出步数上限: " + slow;
  // An overrun must fail the run and not count as "no match": under NOT LIKE it would otherwise
  // turn into a hit, and in the OR case the second item would quietly drop out.
  const struct {
    std::string where;
    std::string error;  // empty: the run succeeds
    std::vector<int32_t> ids;
  } cases[] = {
      {"FileContent LIKE '" + slow + "'", limit, {}},
      {"FileContent NOT LIKE '" + slow + "'", limit, {}},
      {"FileContent ILIKE '" + slow + "'", limit, {}},
      {"FileContent LIKE 'x%' OR FileContent LIKE '" + slow + "'", limit, {}},
      // Ordinary patterns over the same megabyte stay within the budget.
      {"FileContent LIKE '%aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab%'", "", {}},
      {"FileContent LIKE '%a_a_a_a_a_a%'", "", {big}},
      {"IsDir = 0 AND FileContent NOT LIKE '%b%'", "", {big}},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters because the slow patterns are over 8000 long and would flood the
    // failure output.
    SCOPED_TRACE(c.where.substr(0, 80));
    rg_SQLPGChaXunJiHua plan;
    Compile("SELECT * FROM alltable WHERE " + c.where, plan);
    ContentHost host;
    host.files = &files;
    std::string error;
    EXPECT_EQ(RunIds(&host, db, plan, AllSlots(db), &error), c.ids);
    EXPECT_EQ(error, c.error);
  }
  // The same match cancelled on the way: the search ends as cancelled, not
  // over its budget.
  class CancellingHost : public ContentHost {
   public:
    // The first 40 polls return 0 and the 41st cancels, so the run gets well into the match before
    // it is stopped.
    int IsCancelled() const override { return ++tests > 40 ? 1 : 0; }
    mutable std::atomic<int> tests{0};
  };
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE FileContent LIKE '" + slow + "'", plan);
  CancellingHost host;
  host.files = &files;
  std::string error;
  EXPECT_TRUE(RunIds(&host, db, plan, AllSlots(db), &error).empty());
  EXPECT_EQ(error, kSqlCancelled);
  EXPECT_EQ(host.damage.Kinds(), 0u);
  // Each poll is 64K steps: far below the budget of one megabyte.
  EXPECT_LT(host.tests.load(), 60);
}

TEST(SqlScan, RegexOverItsLimitFailsTheRunAndStopsThePass) {
  rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件大小"}) db.AddField(f, L"");
  db.ResetFieldTable();
  const FileId root = sqltest::AddFixtureRow(db, {"R:", -1, true}, 1);
  // For each name the nested quantifier can split the 40 letters in an exponential number of ways,
  // and the "!" after them makes all of them fail, so a single row is enough to reach the
  // backtracking limit.
  for (int i = 0; i < 400; ++i) sqltest::AddFixtureRow(db, {std::string(40, 'a') + "!" + std::to_string(i), root, false}, 2 + i);
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE FName ~ '^(a+)+$'", plan);
  CountingHost host;
  // Switches on the scope test purely as a counter of the rows that were started, out of the 401
  // in the table.
  host.countScope = true;
  std::string error;
  EXPECT_TRUE(RunIds(&host, db, plan, AllSlots(db), &error).empty());
  EXPECT_EQ(error, std::string(kSqlRunFailed) + ": 正则匹配超出回溯上限: ^(a+)+$");
  // Rows already running finish; the others are skipped.
  EXPECT_LT(host.scopeTests.load(), 100);
}

}  // namespace

namespace {

TEST(SqlNarrowing, SubtreeWalkStopsAtTheDepthLimit) {
  // A chain of 600 folders: the walk gives up at 500 levels instead of
  // recursing on; the WHERE program alone then decides.
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  FileId parent = sqltest::AddFixtureRow(db, {"Z:", -1, true}, 1);
  const FileId top = sqltest::AddFixtureRow(db, {"a", parent, true}, 2);
  parent = top;
  // Each new folder becomes the parent of the next, which gives one chain 600 levels deep below
  // "a" and no siblings.
  for (int i = 0; i < 600; ++i) parent = sqltest::AddFixtureRow(db, {"d", parent, true}, 3 + i);
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE Path LIKE 'Z:\\\\a\\\\%' AND IsDir = 1", plan);
  const rg_DaYeShuZu_int input = AllSlots(db);
  rg_DaYeShuZu_int candidates;
  // Giving up must discard the walk entirely: a partial candidate list would silently lose the
  // deeper folders.
  EXPECT_EQ(NarrowSqlCandidates(db, nullptr, plan, input, candidates), kNoNarrowing);
  // Paths past the table's depth limit are cut by the reader; the count is
  // the same either way.
  const std::vector<int32_t> narrowed = RunIds(nullptr, db, plan, input);
  SetSqlNarrowingEnabled(false);
  EXPECT_EQ(RunIds(nullptr, db, plan, input), narrowed);
  SetSqlNarrowingEnabled(true);
}

}  // namespace

namespace {

// 5,000 files of which every 500th has content: streamed chunks and narrowed
// candidates are then short ranges of the table.
struct WideTable {
  // The drive is row 0, so file i has id i + 1. The ten hits are the ids 1, 501, 1001 and so on up
  // to 4501, and the table has 5001 rows.
  WideTable() {
    for (const wchar_t* f : {L"文件大小"}) db.AddField(f, L"");
    db.ResetFieldTable();
    const FileId root = sqltest::AddFixtureRow(db, {"W:", -1, true}, 1);
    for (int i = 0; i < 5000; ++i) {
      const std::string name = "w" + std::to_string(i) + ".txt";
      const FileId id = sqltest::AddFixtureRow(db, {name, root, false, 12}, 2 + i);
      if (i % 500 == 0) {
        files.files["W:\\" + name] = "a needle b\n";
        hits.push_back(id);
      }
    }
  }
  rg_WenJianShuJuKu db;
  MemoryFiles files;
  std::vector<int32_t> hits;
};

TEST(SqlScan, ShortRangesGiveWhatTheWholeScanGives) {
  static WideTable t;
  const rg_DaYeShuZu_int input = AllSlots(t.db);
  ContentHost host;
  host.files = &t.files;
  rg_SQLPGChaXunJiHua plan;
  Compile("SELECT * FROM alltable WHERE FileContent LIKE '%needle%'", plan);
  EXPECT_EQ(RunIds(&host, t.db, plan, input), t.hits);
  host.progressive = true;
  EXPECT_EQ(RunIds(&host, t.db, plan, input), t.hits);
  // Rounds up: 5001 rows in chunks of 256 make 19 full chunks and one of 137 rows, 20 in all. The
  // final done value is therefore 5001 and not a multiple of 256.
  EXPECT_EQ(host.batches.size(), size_t((5001 + 255) / 256));
  EXPECT_EQ(host.batches.back().done, 5001);
  // Narrowed to a few rows, with and without narrowing.
  for (const char* where : {"ID = 501", "ID = 501 AND FileContent LIKE '%needle%'", "Path = 'W:\\w1000.txt'",
                            "ID = 502 AND FileContent LIKE '%needle%'", "ParentID = 0 AND ID = 3"}) {
    SCOPED_TRACE(where);
    // Id 501 is w500.txt, which has content, while 502 has none, so its combined condition finds
    // nothing. Both kinds must give the same rows with and without narrowing.
    Compile(std::string("SELECT * FROM alltable WHERE ") + where, plan);
    const std::vector<int32_t> narrowed = RunIds(&host, t.db, plan, input);
    SetSqlNarrowingEnabled(false);
    EXPECT_EQ(RunIds(&host, t.db, plan, input), narrowed);
    SetSqlNarrowingEnabled(true);
  }
  // A cancellation in a short range fails the scan.
  CountingHost stop;
  // Lets the first poll pass and cancels at the second, so the cancellation arrives after the run
  // has begun. Even with a single candidate row it must be noticed and reported as an error.
  stop.cancelAfter = 1;
  Compile("SELECT * FROM alltable WHERE ID = 501", plan);
  std::string error;
  EXPECT_TRUE(RunIds(&stop, t.db, plan, input, &error).empty());
  EXPECT_EQ(error, kSqlCancelled);
}

}  // namespace
