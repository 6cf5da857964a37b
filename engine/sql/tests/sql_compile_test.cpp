// Compile driver: the case files (sql_cases/*.jsonl, copied beside the test
// program), node locations, constant reading, the parse entry's bounds, and
// parsing on many threads.
#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/tests/sql_fixture.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_SQL;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

// One line of a case file, kept as its parsed JSON object. The file name and line number go into
// name(), so a failure message leads back to the line even when the case has no "name" member.
struct Case {
  std::string file;
  int line = 0;
  picojson::object o;
  std::string name() const {
    auto it = o.find("name");
    return file + ":" + std::to_string(line) + " " + (it != o.end() ? it->second.to_str() : "");
  }
};

// The directory is relative, so the tests must run from the folder that holds sql_cases; the
// iterator throws if it is missing.
std::vector<Case> LoadCases() {
  std::vector<Case> cases;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator("sql_cases"))
    if (e.path().extension() == ".jsonl") files.push_back(e.path());
  // Directory iteration has no set order. Sorting fixes the order of the cases, on which the
  // seeded picks of the mutation test also depend.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      // Counted before blank lines are skipped, so the number matches the line an editor shows.
      ++line;
      // The file is opened in binary mode, so a CRLF ending leaves its '\r' here. Without this a
      // blank line would not look empty and would go to the JSON parser.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.empty()) continue;
      picojson::value v;
      const std::string err = picojson::parse(v, text);
      // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
      // returns a value. A line that is no object is reported and skipped, and the lines after it
      // still load.
      EXPECT_TRUE(err.empty() && v.is<picojson::object>()) << f.string() << ":" << line << " " << err;
      if (!v.is<picojson::object>()) continue;
      cases.push_back({f.filename().string(), line, v.get<picojson::object>()});
    }
  }
  return cases;
}

// A plan member by name, as the case files write it.
bool PlanMember(const rg_SQLPGChaXunJiHua& p, const std::string& name, picojson::value* out) {
  // Flags, counts and column ids are all widened to int64_t, so they serialise as JSON integers,
  // the form in which the case files write them.
  const struct {
    const char* name;
    int64_t value;
  } ints[] = {
      {"errorPosition", p.errorPosition}, {"statementCount", p.statementCount}, {"compiled", p.compiled},
      {"selectStar", p.selectStar}, {"hasWhere", p.hasWhere}, {"needsPostProcessing", p.needsPostProcessing},
      {"isAggregate", p.isAggregate}, {"compileOk", p.compileOk}, {"hasError", p.hasError}, {"limit", p.limit},
      {"offset", p.offset}, {"distinct", p.distinct}, {"cteInlined", p.cteInlined},
      {"cteWhereRoot", p.cteWhereRoot}, {"havingOp", p.havingOp}, {"havingAggregate", p.havingAggregate},
      {"firstSortColumn", p.firstSortColumn}, {"firstSortDescending", p.firstSortDescending},
      {"outputColumns", int64_t(p.outputColumnCode.size())}, {"havingValue", p.havingValue},
      {"sortUsesAggregate", p.sortUsesAggregate}, {"aggregateSortDescending", p.aggregateSortDescending},
      {"firstAggregateKind", p.firstAggregateKind}, {"firstAggregateColumn", p.firstAggregateColumn},
      {"firstGroupKeyColumn", p.firstGroupKeyColumn}, {"firstGroupKeyFunction", p.firstGroupKeyFunction},
      {"firstGroupKeyUnit", p.firstGroupKeyUnit},
  };
  for (const auto& m : ints)
    if (name == m.name) {
      *out = picojson::value(m.value);
      return true;
    }
  if (name == "tableName") {
    *out = picojson::value(p.tableName);
    return true;
  }
  // Returns true so that each branch below can fill *out and report the name as known in one
  // statement.
  auto list = [&](const std::vector<int32_t>& v) {
    picojson::array a;
    for (int32_t x : v) a.emplace_back(int64_t(x));
    *out = picojson::value(a);
    return true;
  };
  if (name == "outputColumnCode") return list(p.outputColumnCode);
  if (name == "outputValueType") return list(p.outputValueType);
  if (name == "outputGroupKeyIndex") return list(p.outputGroupKeyIndex);
  if (name == "outputAggregateIndex") return list(p.outputAggregateIndex);
  if (name == "sortColumns") return list(p.sortColumns);
  if (name == "sortDescending") return list(p.sortDescending);
  if (name == "sortFunctions") return list(p.sortFunctions);
  if (name == "groupKeyColumns") return list(p.groupKeyColumns);
  if (name == "groupKeyFunctions") return list(p.groupKeyFunctions);
  if (name == "groupKeyUnits") return list(p.groupKeyUnits);
  if (name == "aggregateKinds") return list(p.aggregateKinds);
  if (name == "aggregateColumns") return list(p.aggregateColumns);
  if (name == "aggregateDistinct") return list(p.aggregateDistinct);
  if (name == "sortGroupKeys") return list(p.sortGroupKeys);
  if (name == "sortAggregates") return list(p.sortAggregates);
  auto texts = [&](const std::vector<std::string>& v) {
    picojson::array a;
    for (const std::string& x : v) a.emplace_back(x);
    *out = picojson::value(a);
    return true;
  };
  if (name == "groupKeyNames") return texts(p.groupKeyNames);
  if (name == "aggregateNames") return texts(p.aggregateNames);
  if (name == "firstAggregateName") {
    *out = picojson::value(p.firstAggregateName);
    return true;
  }
  if (name == "outputNames") {
    picojson::array a;
    for (const std::string& x : p.outputNames) a.emplace_back(x);
    *out = picojson::value(a);
    return true;
  }
  // The plan holds no such list; it is gathered here from the output nodes, one kind for each node
  // in their order.
  if (name == "outputExprKinds") {
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < p.outputNodes.count(); ++i) kinds.push_back(p.outputNodes[i].exprKind);
    return list(kinds);
  }
  // An unknown name leaves *out untouched and returns false, which the caller turns into a
  // failure. A misspelt member in a case file therefore can't pass unnoticed.
  return false;
}

// The clock of every case: 2026-11-15 (a Sunday) 10:30:00 local.
SqlCompileOptions CaseClock() {
  SqlCompileOptions clock;
  clock.today = SqlLocalTimeToFileTime40(2026, 11, 15, 0, 0, 0);
  // The time unit is one second: 10 * 3600 + 30 * 60 = 37800 after local midnight. Cases with
  // relative dates depend on this fixed moment, so changing it changes their expected rows.
  clock.now = clock.today + 10 * 3600 + 30 * 60;
  return clock;
}

// Compiles a case: from its SQL text, or from a hand-made tree.
int CompileCase(const Case& c, rg_SQLPGChaXunJiHua& plan, std::string* error, int32_t* position) {
  auto tree = c.o.find("tree");
  // A case without "tree" must have "sql", since at() throws when the member is missing.
  if (tree == c.o.end()) return CompileSqlText(c.o.at("sql").to_str(), plan, CaseClock(), error, position);
  rg_HaXiBiao7 json;
  EXPECT_TRUE(json.Parse(zem::Utf8ToUtf16(tree->second.serialize()), 0, nullptr)) << c.name();
  // A hand-made tree skips the parser, so the message and position are read from the plan and put
  // in the form CompileSqlText gives them, with -1 for success.
  const int ok = plan.Compile(json);
  *error = ok ? "" : plan.errorText;
  *position = ok ? -1 : plan.errorPosition;
  return ok;
}

TEST(SqlCompile, CaseFiles) {
  const std::vector<Case> cases = LoadCases();
  ASSERT_GT(cases.size(), 20u);
  // Only the growth of this counter is checked at the end, so what ran earlier in the process
  // doesn't matter.
  const int64_t placedBefore = SqlTopRowsPlacedInDefaultOrder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name());
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    // -2 is neither a byte offset nor the "no position" value -1, so a refusal that leaves the
    // position unset fails wherever the case gives "pos".
    int32_t position = -2;
    const int ok = CompileCase(c, plan, &error, &position);
    auto prefix = c.o.find("errorPrefix");
    // Tested before "error" and ends the case, so a case that has both members is judged by the
    // prefix alone.
    if (prefix != c.o.end()) {
      EXPECT_EQ(ok, 0);
      // rfind with start 0 can match only at the beginning, which makes this a starts-with test.
      EXPECT_EQ(error.rfind(prefix->second.to_str(), 0), 0u) << error;
      if (c.o.count("pos")) EXPECT_EQ(position, c.o.at("pos").get<int64_t>());
      continue;
    }
    auto want = c.o.find("error");
    if (want != c.o.end()) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(error, want->second.to_str());
      auto pos = c.o.find("pos");
      if (pos != c.o.end()) EXPECT_EQ(position, pos->second.get<int64_t>());
      if (c.o.count("tree")) EXPECT_EQ(plan.hasError, 1);
      continue;
    }
    // A fatal failure leaves the whole test, so the cases after this one are not run.
    ASSERT_EQ(ok, 1) << error;
    EXPECT_EQ(plan.compileOk, 1);
    EXPECT_EQ(plan.hasError, 0);
    auto members = c.o.find("plan");
    if (members != c.o.end()) {
      for (const auto& [name, value] : members->second.get<picojson::object>()) {
        picojson::value got;
        ASSERT_TRUE(PlanMember(plan, name, &got)) << "unknown plan member " << name;
        // Both sides are compared as serialised JSON, so one check covers numbers, texts and
        // lists. The type counts too: 5 and "5" differ.
        EXPECT_EQ(got.serialize(), value.serialize()) << name;
      }
    }
    auto root = c.o.find("root");
    if (root != c.o.end()) {
      ASSERT_GT(plan.whereNodes.count(), 0);
      // The last stored node is taken as the root of the WHERE tree. The count check above keeps
      // back() from being called on an empty list.
      const auto& n = plan.whereNodes.back();
      for (const auto& [name, value] : root->second.get<picojson::object>()) {
        picojson::value got;
        auto list = [](const auto& v) {
          picojson::array a;
          for (const auto& x : v) a.emplace_back(x);
          return picojson::value(a);
        };
        if (name == "kind") got = picojson::value(int64_t(n.kind));
        else if (name == "columnId") got = picojson::value(int64_t(n.columnId));
        else if (name == "rightColumnId") got = picojson::value(int64_t(n.rightColumnId));
        else if (name == "subColumnId") got = picojson::value(int64_t(n.subColumnId));
        else if (name == "op") got = picojson::value(int64_t(n.op));
        else if (name == "intValue") got = picojson::value(n.intValue);
        else if (name == "boolValue") got = picojson::value(int64_t(n.boolValue));
        else if (name == "textValue") got = picojson::value(n.textValue);
        else if (name == "textList") got = list(n.textList);
        else if (name == "itemOps") {
          // Copied into int64_t elements first, so that list() builds JSON integers from them.
          std::vector<int64_t> ops(n.itemOps.begin(), n.itemOps.end());
          got = list(ops);
        } else if (name == "children") {
          std::vector<int64_t> ch(n.children.begin(), n.children.end());
          got = list(ch);
        } else if (name == "matchBlocks") got = picojson::value(int64_t(n.regexMatchData.size()));
        else FAIL() << "unknown root member " << name;
        EXPECT_EQ(got.serialize(), value.serialize()) << "root." << name;
      }
    }
    auto ids = c.o.find("ids");
    auto cells = c.o.find("cells");
    // A case with neither member ends after the checks of its plan; nothing is run for it.
    if (ids != c.o.end() || cells != c.o.end()) {
      // The whole query over every fixture row slot (ascending ids), then
      // over the default order, where the storage-order paths run: there
      // the order is exact only under an ORDER BY, a set otherwise.
      auto order = c.o.find("order");
      // Row order is compared only if the case has an "order" member other than "set". Without
      // one, the rows are compared as a set.
      const bool sequence = order != c.o.end() && order->second.to_str() != "set";
      const std::string sql = c.o.count("sql") ? c.o.at("sql").to_str() : std::string();
      // These are plain, case-sensitive searches of the text, so case files must spell the
      // keywords in upper case. A lower-case "limit" would count as unlimited and let the
      // default-order run go ahead. A case made from a tree has no text and counts as neither
      // sorted nor limited.
      const bool sorted = sql.find("ORDER BY") != std::string::npos;
      const bool limited = sql.find("LIMIT") != std::string::npos || sql.find("OFFSET") != std::string::npos;
      // A group's or a DISTINCT row's id is its first row in input order: over
      // the default order only the cells are compared.
      const bool representatives = plan.isAggregate || plan.distinct;
      // Runs the one compiled plan over the given input and compares ids, cells or both. With
      // exact false both sides are sorted first, so order is ignored but duplicates still count.
      auto check = [&](const rg_WenJianShuJuKu& db, const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& input,
                       bool exact, bool compareIds, const char* over) {
        SCOPED_TRACE(over);
        zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int rows;
        rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
        std::string runError;
        // Inside the lambda a fatal failure returns only from the lambda; the caller goes on to
        // its next check.
        ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, input, rows, output, &runError)) << runError;
        if (ids != c.o.end() && compareIds) {
          std::vector<int64_t> got(rows.begin(), rows.end());
          std::vector<int64_t> want;
          for (const auto& v : ids->second.get<picojson::array>()) want.push_back(v.get<int64_t>());
          if (!exact) {
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
          }
          EXPECT_EQ(::testing::PrintToString(got), ::testing::PrintToString(want));
        }
        if (cells != c.o.end()) {
          std::vector<std::string> table, want;
          for (int32_t r = 0; r < output.GetRowCount(); ++r) {
            picojson::array row;
            for (int32_t k = 0; k < output.ColumnCount(); ++k) {
              // Column type 1 is read through the text cell, the others through the integer cell.
              // Expected cells must therefore use JSON strings and numbers to match.
              if (output.GetColumnType(k) == 1) row.emplace_back(*output.TextCell(k, r));
              else row.emplace_back(output.IntCell(k, r));
            }
            table.push_back(picojson::value(row).serialize());
          }
          for (const auto& row : cells->second.get<picojson::array>()) want.push_back(row.serialize());
          if (!exact) {
            std::sort(table.begin(), table.end());
            std::sort(want.begin(), want.end());
          }
          EXPECT_EQ(::testing::PrintToString(table), ::testing::PrintToString(want));
        }
      };
      // The input is every slot from 0 to RowCount() - 1. Ids are compared here even for groups
      // and DISTINCT, because with ascending input the first row of a group is its lowest id.
      check(sqltest::SharedFixture().db, [] {
        zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int input;
        for (zem::FileId id = 0; id < sqltest::SharedFixture().db.RowCount(); ++id) input.Append(&id, 1);
        return input;
      }(), sequence, true, "ascending ids");
      // Without ORDER BY a LIMIT keeps whichever rows come first.
      if (!limited || sorted) {
        const sqltest::Fixture& o = sqltest::OrderedFixture();
        // A case that gives an order but has no ORDER BY falls back to a set comparison here,
        // because its rows follow the input, which is now arranged differently.
        check(o.db, o.db.defaultOrderIds, sequence && sorted, !representatives, "default order");
      }
    }
    auto nodes = c.o.find("nodes");
    if (nodes != c.o.end()) {
      picojson::array kinds;
      // Kinds are listed in storage order, so this fixes the order in which the compiler lays out
      // the WHERE nodes as well as their kinds.
      for (int32_t i = 0; i < plan.whereNodes.count(); ++i) kinds.emplace_back(int64_t(plan.whereNodes[i].kind));
      EXPECT_EQ(picojson::value(kinds).serialize(), nodes->second.serialize());
    }
  }
  // The default-order runs placed top rows by searches of the order.
  EXPECT_GT(SqlTopRowsPlacedInDefaultOrder(), placedBefore);
}

// Every example of the SQL guide agents read (sql_guide.md, copied beside
// the test program) compiles and finds rows in a table made for them.
TEST(SqlGuide, EveryExampleFindsRows) {
  std::ifstream in("sql_guide.md", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::vector<std::string> examples;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("```", 0) == 0) {
      // Only a line that is exactly ```sql opens an example. Any other fence, whether a closing
      // one or one for another language, turns collecting off.
      inside = line == "```sql";
      if (inside) examples.emplace_back();
      continue;
    }
    // Lines are joined by single spaces, so an example in the guide must not hold a "--" comment:
    // with the line breaks gone, it would swallow the rest of the query.
    if (inside) examples.back() += (examples.back().empty() ? "" : " ") + line;
  }
  // Without a minimum, a guide whose fences are no longer recognised would pass with nothing
  // tested.
  ASSERT_GE(examples.size(), 5u);

  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"创建时间", L"访问时间", L"文件属性"})
    db.AddField(f, L"");
  db.ResetFieldTable();
  // The row times are set one hour, two hours and one minute before this moment, and the examples
  // compile with the same clock, so filters on recent times find rows whenever the test runs.
  const int64_t now = SqlClockNow().now;
  uint64_t number = 1;
  auto add = [&](const std::string& name, zem::FileId parent, bool dir, int64_t size) {
    return sqltest::AddFixtureRow(db, {name, parent, dir, size, 0, 0, now - 3600, now - 7200, now - 60}, number++);
  };
  // Parents must be added first, because the id returned for a folder is the parent passed for its
  // children. The two drives have no parent and pass -1.
  const zem::FileId c = add("C:", -1, true, 0), d = add("D:", -1, true, 0);
  const zem::FileId docs = add("Docs", c, true, 0), photos = add("Photos", d, true, 0);
  // 300 << 20 is 314572800 bytes, which still fits in an int before it is widened. The sizes run
  // from 900 bytes to 300 MiB so that size filters in the guide have something to find.
  for (const auto& [name, size] : std::vector<std::pair<std::string, int64_t>>{
           {"manual.pdf", 50000}, {"disk.iso", 300 << 20}, {"report-2026.txt", 900}, {"合同草稿.docx", 4096}})
    add(name, docs, false, size);
  for (const char* name : {"img_2026.jpg", "IMG_1234.JPEG", "logo.png"}) add(name, photos, false, 20000);

  rg_DaYeShuZu_int input;
  for (zem::FileId id = 0; id < db.RowCount(); ++id) input.Push(id);
  for (const std::string& sql : examples) {
    SCOPED_TRACE(sql);
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t position = -1;
    ASSERT_EQ(CompileSqlText(sql, plan, SqlClockNow(), &error, &position), 1) << error;
    rg_DaYeShuZu_int rows;
    rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
    ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, input, rows, output, &error)) << error;
    EXPECT_GT(rows.count(), 0);
  }
}

// Parses SQL into a tree (asserting success).
struct Parsed {
  // Only records the outcome in ok; each test checks it, which lets tests of failing input use the
  // same type.
  explicit Parsed(const std::string& sql) {
    ok = ParsePgSqlToJson(result, sql, tree, &refusal);
  }
  // The object owns the parser's result and frees it here. Don't copy one: both copies would free
  // the same memory.
  ~Parsed() { pg_query_free_parse_result(result); }
  // Zeroed at the start, so the destructor has a valid result to free even when the text is
  // refused before the parser fills it.
  PgQueryParseResult result{};
  rg_HaXiBiao7 tree;
  std::string refusal;
  int ok = 0;
};

// "SELECT * FROM alltable WHERE " is 29 bytes long, so 29 is the first byte of the condition.
// "lower(" adds 6 and gives 35; in "Size > 1" the operator stands at 34. The table name starts at
// 14, and a path that leads nowhere gives -1.
TEST(SqlCompile, NodeLocationLooksThroughWrappers) {
  const struct {
    const char* sql;
    const wchar_t* path;
    int32_t want;
  } cases[] = {
      // The left operand of the comparison, not the operator.
      {"SELECT * FROM alltable WHERE t.Size > 5", L"stmts[0].stmt.SelectStmt.whereClause", 29},
      {"SELECT * FROM alltable WHERE Size > 5", L"stmts[0].stmt.SelectStmt.whereClause.A_Expr", 29},
      // The tested argument.
      {"SELECT * FROM alltable WHERE Ext IS NULL", L"stmts[0].stmt.SelectStmt.whereClause", 29},
      // A function's first argument.
      {"SELECT * FROM alltable WHERE lower(FName) = 'a'", L"stmts[0].stmt.SelectStmt.whereClause.A_Expr.lexpr",
       35},
      // A sub-link's tested expression.
      {"SELECT * FROM alltable WHERE Path IN (SELECT Path FROM alltable)", L"stmts[0].stmt.SelectStmt.whereClause",
       29},
      // Boolean expressions have no lexpr: their own location.
      // Boolean expressions: the first argument (an A_Expr: its operator).
      {"SELECT * FROM alltable WHERE Size > 1 AND Size < 9", L"stmts[0].stmt.SelectStmt.whereClause", 34},
      {"SELECT * FROM alltable a JOIN alltable b ON a.ID = b.ParentID",
       L"stmts[0].stmt.SelectStmt.fromClause[0].JoinExpr", -1},
      {"SELECT * FROM alltable", L"stmts[0].stmt.SelectStmt.fromClause[0]", 14},
      {"SELECT * FROM alltable", L"stmts[0].stmt.SelectStmt.nosuch", -1},
  };
  for (const auto& c : cases) {
    Parsed p(c.sql);
    ASSERT_EQ(p.ok, 1) << c.sql;
    EXPECT_EQ(SqlNodeLocation(p.tree, c.path), c.want) << c.sql;
  }
}

// The message goes to the caller's string and the position to the plan. The plan's own errorText
// stays empty, so a caller must not look for the message there.
TEST(SqlCompile, ReportCompileErrorSetsTextAndPosition) {
  Parsed p("SELECT * FROM alltable WHERE 文件名 = 'x'");
  ASSERT_EQ(p.ok, 1);
  rg_SQLPGChaXunJiHua plan;
  std::string err;
  ReportCompileError(plan, p.tree, L"stmts[0].stmt.SelectStmt.whereClause", &err, "m，节点路径: w");
  EXPECT_EQ(err, "m，节点路径: w");
  EXPECT_EQ(plan.errorPosition, 29);
  EXPECT_TRUE(plan.errorText.empty());
}

TEST(SqlCompile, ParserTreeShapes) {
  // Plain DISTINCT is a one-element list holding an empty object; DISTINCT
  // ON lists its expressions.
  Parsed plain("SELECT DISTINCT * FROM alltable");
  ASSERT_EQ(plain.ok, 1);
  EXPECT_EQ(plain.tree.CountAtPath(L"stmts[0].stmt.SelectStmt.distinctClause"), 1);
  // An empty object counts 0 members although its path exists. Code that asks whether an element
  // is there must use HasPath, and a member below it tells DISTINCT ON from plain DISTINCT.
  EXPECT_EQ(plain.tree.CountAtPath(L"stmts[0].stmt.SelectStmt.distinctClause[0]"), 0);
  EXPECT_EQ(plain.tree.HasPath(L"stmts[0].stmt.SelectStmt.distinctClause[0]"), 1);
  Parsed on("SELECT DISTINCT ON (Ext, Size) * FROM alltable");
  ASSERT_EQ(on.ok, 1);
  EXPECT_EQ(on.tree.CountAtPath(L"stmts[0].stmt.SelectStmt.distinctClause"), 2);
  EXPECT_EQ(on.tree.HasPath(L"stmts[0].stmt.SelectStmt.distinctClause[0].ColumnRef"), 1);
  // Unquoted names arrive lower-cased; zero values are left out.
  Parsed names("SELECT Path FROM alltable LIMIT 0");
  ASSERT_EQ(names.ok, 1);
  EXPECT_EQ(names.tree.GetTextByPath(L"stmts[0].stmt.SelectStmt.targetList[0].ResTarget.val.ColumnRef.fields[0]."
                                     L"String.sval"),
            L"path");
  EXPECT_EQ(names.tree.HasPath(L"stmts[0].stmt.SelectStmt.limitCount.A_Const.ival"), 1);
  // For LIMIT 0 the outer ival object is present but the number inside it is not. A reader must
  // take that as 0, not as a missing LIMIT.
  EXPECT_EQ(names.tree.HasPath(L"stmts[0].stmt.SelectStmt.limitCount.A_Const.ival.ival"), 0);
  // FETCH ... WITH TIES needs ORDER BY in the grammar.
  Parsed ties("SELECT * FROM alltable ORDER BY Size FETCH FIRST 3 ROWS WITH TIES");
  ASSERT_EQ(ties.ok, 1);
  EXPECT_EQ(ties.tree.GetTextByPath(L"stmts[0].stmt.SelectStmt.limitOption"), L"LIMIT_OPTION_WITH_TIES");
}

// Texts without a statement fail with no error record, while lexical and grammar errors fill one.
// The refusal text stays empty in both cases, so a caller has to handle a failure that brings no
// message of its own.
TEST(SqlCompile, ParseEntryFailures) {
  const struct {
    std::string sql;
    int hasError;  // libpg_query's error record filled
  } cases[] = {{"", 0}, {"   ", 0}, {"-- x", 0}, {"SELEC 1", 1}, {"SELECT 'unterminated", 1}};
  for (const auto& c : cases) {
    Parsed p(c.sql);
    EXPECT_EQ(p.ok, 0) << c.sql;
    EXPECT_EQ(p.result.error != nullptr, c.hasError != 0) << c.sql;
    EXPECT_TRUE(p.refusal.empty());
  }
}

TEST(SqlCompile, TooLongTextIsRefusedBeforeParsing) {
  std::string sql = "SELECT * FROM alltable WHERE FName = '";
  // The literal alone is as long as the limit; the 38 bytes before it and the closing quote put
  // the text 39 bytes over.
  sql += std::string(kMaxSqlTextBytes, 'a');
  sql += "'";
  Parsed p(sql);
  EXPECT_EQ(p.ok, 0);
  // No error record, because the text was turned away before the parser saw it; the reason is in
  // refusal instead.
  EXPECT_EQ(p.result.error, nullptr);
  EXPECT_EQ(p.refusal, "SQL文本过长(超过 1 MiB), 已拒绝解析");
  rg_SQLPGChaXunJiHua plan;
  std::string error;
  int32_t position = 0;
  EXPECT_EQ(CompileSqlText(sql, plan, {}, &error, &position), 0);
  EXPECT_EQ(error, "SQL文本过长(超过 1 MiB), 已拒绝解析");
  EXPECT_EQ(position, -1);
  // Just at the limit the text is parsed.
  std::string atLimit = "SELECT * FROM alltable -- ";
  // The filler sits in a line comment, so the statement stays short while the text is exactly
  // kMaxSqlTextBytes long. The limit itself is thus still accepted.
  atLimit += std::string(kMaxSqlTextBytes - atLimit.size(), 'x');
  Parsed q(atLimit);
  EXPECT_EQ(q.ok, 1);
}

// Subtraction groups to the left, so each " - 1" puts one more level above the earlier ones: two
// operators give (NOW() - 1) - 1. The operator count sets the depth of the tree.
std::string OperatorChain(int operators) {
  std::string sql = "SELECT * FROM alltable WHERE ModTime > NOW()";
  for (int i = 0; i < operators; ++i) sql += " - 1";
  return sql;
}

TEST(SqlCompile, DeepTreeIsRefusedAsNestedTooDeep) {
  // Each depth must give the same message and no position, however far past the limit it goes.
  for (int operators : {300, 2000, 20000}) {
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t position = 0;
    EXPECT_EQ(CompileSqlText(OperatorChain(operators), plan, {}, &error, &position), 0);
    EXPECT_EQ(error, "SQL嵌套过深, 已拒绝解析") << operators;
    EXPECT_EQ(position, -1);
  }
  // The longest chain a text within the size limit can spell.
  std::string longest = "SELECT * FROM alltable WHERE Size > 1";
  while (longest.size() + 2 <= kMaxSqlTextBytes) longest += "-1";
  {
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t position = 0;
    EXPECT_EQ(CompileSqlText(longest, plan, {}, &error, &position), 0);
    EXPECT_EQ(error, "SQL嵌套过深, 已拒绝解析");
  }
  // A shallow chain reaches the WHERE compiler.
  rg_SQLPGChaXunJiHua plan;
  std::string error;
  int32_t position = 0;
  // 20 operators compile and 300 are refused, so the depth limit must stay between the two.
  EXPECT_EQ(CompileSqlText(OperatorChain(20), plan, {}, &error, &position), 1) << error;
}

// The cursor counts characters from 1, the offset counts bytes from 0. Cursor 11 has ten
// characters before it: 7 of one byte and 3 of three bytes, 7 + 9 = 16. Cursor 0 stands for no
// position and gives -1.
TEST(SqlCompile, CursorToByteOffset) {
  const std::string sql = "SELECT 文件名 FROM";  // 文件名 is 9 bytes
  EXPECT_EQ(SqlCursorToByteOffset(sql, 1), 0);
  EXPECT_EQ(SqlCursorToByteOffset(sql, 8), 7);
  EXPECT_EQ(SqlCursorToByteOffset(sql, 11), 16);
  EXPECT_EQ(SqlCursorToByteOffset(sql, 12), 17);
  EXPECT_EQ(SqlCursorToByteOffset(sql, 0), -1);
}

// Eight threads parse and compile different queries at once; every result
// equals the serial run's.
TEST(SqlCompile, ParsesOnEightThreadsLikeSerially) {
  auto query = [](int t, int i) {
    // With 1000 queries a thread, n is unique over all threads. It is written into each query, so
    // a limit or offset picked up from another thread's query shows as a difference. For n = 5 the
    // text ends in OFFSET 5 LIMIT '6'.
    const int n = t * 1000 + i;
    switch (n % 4) {
      case 0: return "SELECT * FROM alltable LIMIT " + std::to_string(n);
      case 1: return "SELECT * FROM alltable OFFSET " + std::to_string(n) + " LIMIT '" + std::to_string(n + 1) + "'";
      case 2: return "SELECT * FROM alltable LIMIT -" + std::to_string(n + 1);
      default: return "SELECT * FROM tab" + std::to_string(n);
    }
  };
  // Puts success, message, limit and offset into one string, so a single comparison covers them.
  // The plan is read after a refusal too.
  auto outcome = [](const std::string& sql) {
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t position = 0;
    const int ok = CompileSqlText(sql, plan, {}, &error, &position);
    return std::to_string(ok) + "|" + error + "|" + std::to_string(plan.limit) + "|" + std::to_string(plan.offset);
  };
  constexpr int kThreads = 8, kQueries = 1000;
  // Both vectors get their full size before any thread starts. Thread t writes only elements t *
  // 1000 to t * 1000 + 999, so the threads need no lock; growing the vector inside them would
  // break this.
  std::vector<std::string> serial(kThreads * kQueries), parallel(kThreads * kQueries);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kQueries; ++i) serial[size_t(t * kQueries + i)] = outcome(query(t, i));
  std::vector<std::thread> threads;
  // t is captured by value because the loop changes it while threads run. The rest is captured by
  // reference, which holds because all threads are joined before these locals go away.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kQueries; ++i) parallel[size_t(t * kQueries + i)] = outcome(query(t, i));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(serial, parallel);
}

// Token-level mutations of the case files' queries: every compile ends in
// success or one non-empty message, never a crash.
TEST(SqlCompile, MutatedQueriesEndInSuccessOrOneMessage) {
  std::vector<std::string> queries;
  for (const Case& c : LoadCases())
    if (c.o.count("sql")) queries.push_back(c.o.at("sql").to_str());
  ASSERT_FALSE(queries.empty());
  // A fixed seed makes each run produce the same mutations, so a failure can be repeated. Adding
  // or changing case files shifts the picks.
  std::mt19937 random(24);
  int compiled = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::istringstream in(queries[random() % queries.size()]);
    std::vector<std::string> tokens;
    // Splitting is by white space, not by SQL tokens. A quoted text with spaces becomes several
    // pieces, so a mutation can also leave a quote open.
    for (std::string t; in >> t;) tokens.push_back(t);
    if (tokens.empty()) continue;
    const size_t a = random() % tokens.size(), b = random() % tokens.size();
    // Drops a token, doubles it or swaps two. Dropping the only token leaves an empty text, which
    // must still be refused with a message.
    switch (random() % 3) {
      case 0: tokens.erase(tokens.begin() + long(a)); break;
      case 1: tokens.insert(tokens.begin() + long(a), tokens[a]); break;
      default: std::swap(tokens[a], tokens[b]); break;
    }
    std::string sql;
    for (const auto& t : tokens) sql += t + " ";
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t position = -2;
    if (CompileSqlText(sql, plan, {}, &error, &position)) {
      ++compiled;
      EXPECT_TRUE(error.empty());
      EXPECT_EQ(plan.compileOk, 1);
    } else {
      ++refused;
      EXPECT_FALSE(error.empty()) << sql;
      EXPECT_GE(position, -1) << sql;
      // The upper bound includes the size itself, since an error at the end of the text points
      // just past its last byte. The lower bound of -1 also catches a refusal that left the
      // starting -2 in place.
      EXPECT_LE(position, int32_t(sql.size())) << sql;
    }
  }
  // Both outcomes must occur; if every mutation were refused, or every one compiled, half of the
  // checks above would never run.
  EXPECT_GT(compiled, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
