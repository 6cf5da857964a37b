// Aggregate queries: the case files' groups through RunSqlQuery, the group
// statistics, the GROUP BY scan (member lists, labels, cancellation, the
// runnable test) and the finishing (the one-pass window against the two
// steps, LIMIT 0 and OFFSET past the end, cancellation, AVG rounding).
#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>
#include <picojson.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/aggregates/sql_groupby_storage.h"
#include "engine/sql/aggregates/sql_groupby_window.h"
#include "engine/sql/run/sql_best_rows.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_row_keys.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/tests/sql_fixture.h"

namespace {

using namespace rg_Zemlok_SQL;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuXiang;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei;
using zem::FileId;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

using sqltest::Compiled;

rg_DaYeShuZu_int AllRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db) {
  rg_DaYeShuZu_int input;
  for (FileId id = 0; id < db.RowCount(); ++id) input.Append(&id, 1);
  return input;
}

// A group as the case files write it: key parts, then aggregate values.
picojson::array GroupRow(const rg_SQLPGChaXunJiHua& plan, const rg_SQLJuGeFenZuXiang& g) {
  picojson::array row;
  const size_t keys = plan.groupKeyColumns.size();
  if (keys == 1) row.emplace_back(g.keyText);
  for (size_t k = 0; keys >= 2 && k < keys; ++k)
    row.emplace_back(g.keyTexts && k < g.keyTexts->size() ? (*g.keyTexts)[k] : std::string());
  for (size_t a = 0; a < plan.aggregateKinds.size(); ++a) row.emplace_back(GroupAggregateValue(plan, g, int32_t(a)));
  return row;
}

std::string Cells(const rg_SQLShuChuLieBiaoLei& output) {
  picojson::array table;
  for (int32_t r = 0; r < output.GetRowCount(); ++r) {
    picojson::array row;
    for (int32_t k = 0; k < output.ColumnCount(); ++k) {
      if (output.GetColumnType(k) == 1) row.emplace_back(*output.TextCell(k, r));
      else row.emplace_back(output.IntCell(k, r));
    }
    table.emplace_back(row);
  }
  return picojson::value(table).serialize();
}

TEST(SqlAggregate, CaseFileGroups) {
  int ran = 0;
  const int64_t windowRunsBefore = SqlStorageWindowRuns(), cutsBefore = SqlStorageGroupWindowCuts();
  for (const auto& e : std::filesystem::directory_iterator("sql_cases")) {
    std::ifstream in(e.path(), std::ios::binary);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      ++line;
      picojson::value v;
      if (text.empty() || !picojson::parse(v, text).empty() || !v.is<picojson::object>()) continue;
      const picojson::object& c = v.get<picojson::object>();
      if (!c.count("groups")) continue;
      SCOPED_TRACE(e.path().filename().string() + ":" + std::to_string(line) + " " + c.at("name").to_str());
      const std::string sql = c.at("sql").to_str();
      const rg_SQLPGChaXunJiHua plan = Compiled(sql);
      const bool sequence = c.count("order") && c.at("order").to_str() != "set";
      const bool sorted = sql.find("ORDER BY") != std::string::npos;
      const bool limited = sql.find("LIMIT") != std::string::npos || sql.find("OFFSET") != std::string::npos;
      // Over ascending ids, then over the default order (the storage-order
      // grouping and window paths), exact there only under an ORDER BY.
      auto check = [&](const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, SqlIdView input, bool exact,
                       const char* over) {
        SCOPED_TRACE(over);
        rg_DaYeShuZu_int rows;
        rg_SQLShuChuLieBiaoLei output;
        std::string error;
        ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, input, rows, output, &error)) << error;
        ASSERT_EQ(rows.count(), output.groups.count);
        std::vector<std::string> got, want;
        for (int32_t i = 0; i < output.groups.count; ++i)
          got.push_back(picojson::value(GroupRow(plan, *output.groups.At(i))).serialize());
        for (const auto& g : c.at("groups").get<picojson::array>()) want.push_back(g.serialize());
        if (!exact) {
          std::sort(got.begin(), got.end());
          std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(::testing::PrintToString(got), ::testing::PrintToString(want));
        // The output holds max(1, members) rows per kept group.
        int64_t blocks = 0;
        for (int32_t i = 0; i < output.groups.count; ++i) {
          const auto* g = output.groups.At(i);
          blocks += g->memberIds && !g->memberIds->empty() ? int64_t(g->memberIds->size()) : 1;
        }
        if (output.ColumnCount() > 0) {
          EXPECT_EQ(output.GetRowCount(), blocks);
        }
      };
      const rg_DaYeShuZu_int all = AllRows(sqltest::SharedFixture().db);
      check(sqltest::SharedFixture().db, SqlIdView(all), sequence, "ascending ids");
      // Without ORDER BY a LIMIT keeps whichever groups come first.
      if (!limited || sorted) {
        const sqltest::Fixture& o = sqltest::OrderedFixture();
        check(o.db, SqlIdView(o.db.defaultOrderIds), sequence && sorted, "default order");
      }
      ++ran;
    }
  }
  EXPECT_GT(ran, 30);
  // The default-order runs took the storage-order paths.
  EXPECT_GT(SqlStorageWindowRuns(), windowRunsBefore);
  EXPECT_GT(SqlStorageGroupWindowCuts(), cutsBefore);
}

// ---------------------------------------------------------------- statistics

struct StatsTable {
  explicit StatsTable(bool attributes = true) {
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"创建时间", L"访问时间"}) db.AddField(f, L"");
    if (attributes) db.AddField(L"文件属性", L"");
    db.ResetFieldTable();
    root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
  }
  FileId Add(sqltest::FixtureRow r) {
    r.parent = root;
    return sqltest::AddFixtureRow(db, r, number++);
  }
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  FileId root = -1;
  uint64_t number = 2;
};

int64_t Stat(rg_SQLJuGeFenZuXiang& g, int32_t k) { return g.GetStats()[k]; }

TEST(SqlGroupStats, MembersFillTheStatistics) {
  StatsTable t;
  const FileId dir = t.Add({"d", -1, true});
  rg_SQLJuGeFenZuXiang folder;
  AccumulateSqlGroupStats(folder, t.db, dir);
  EXPECT_EQ(Stat(folder, kStatItemCount), 1);
  EXPECT_EQ(Stat(folder, kStatDirCount), 1);
  EXPECT_EQ(Stat(folder, kStatFileCount), 0);
  EXPECT_EQ(Stat(folder, kStatMaxSizeFileId), -1);
  EXPECT_EQ(Stat(folder, kStatTotalSize), 0);

  const FileId a = t.Add({"a", -1, false, 0}), b = t.Add({"b", -1, false, 10}), c = t.Add({"c", -1, false, 10});
  rg_SQLJuGeFenZuXiang files;
  for (FileId id : {a, b, c}) AccumulateSqlGroupStats(files, t.db, id);
  EXPECT_EQ(Stat(files, kStatTotalSize), 20);
  EXPECT_EQ(Stat(files, kStatMaxSize), 10);
  EXPECT_EQ(Stat(files, kStatMinSize), 0);
  EXPECT_EQ(Stat(files, kStatEmptyFileCount), 1);
  EXPECT_EQ(Stat(files, kStatMaxSizeFileId), b);  // ties keep the first

  // A first member without a time, a second with one; 10 s after 1601.
  const FileId untimed = t.Add({"u", -1, false, 1});
  const FileId timed = t.Add({"t", -1, false, 1, 0, 0, 10, 10, 10});
  rg_SQLJuGeFenZuXiang times;
  AccumulateSqlGroupStats(times, t.db, untimed);
  AccumulateSqlGroupStats(times, t.db, timed);
  const int64_t ms = (10 - 11644473600LL) * 1000;
  EXPECT_EQ(ms, -11644473590000LL);
  for (int32_t k : {kStatMinModTime, kStatMaxModTime, kStatMinCreateTime, kStatMaxCreateTime, kStatMinAccessTime,
                    kStatMaxAccessTime})
    EXPECT_EQ(Stat(times, k), ms) << k;
  EXPECT_EQ(Stat(times, kStatMaxModTimeFileId), timed);

  // Ratings 0, 5, 0 and 0xFFFF (-1); attributes H and S count once.
  const FileId r0 = t.Add({"r0", -1, false, 1, sqltest::kH | sqltest::kS});
  const FileId r5 = t.Add({"r5", -1, false, 1, sqltest::kU, 5});
  const FileId r00 = t.Add({"r00", -1, false, 1, sqltest::kC});
  const FileId rm = t.Add({"rm", -1, false, 1, 0, 0xFFFF});
  rg_SQLJuGeFenZuXiang rated;
  for (FileId id : {r0, r5, r00}) AccumulateSqlGroupStats(rated, t.db, id);
  EXPECT_EQ(Stat(rated, kStatMaxScore), 5);
  EXPECT_EQ(Stat(rated, kStatMinScore), 0);
  EXPECT_EQ(Stat(rated, kStatTotalScore), 5);
  EXPECT_EQ(Stat(rated, kStatRatedCount), 1);
  EXPECT_EQ(Stat(rated, kStatHiddenOrSystemCount), 1);
  EXPECT_EQ(Stat(rated, kStatReparseCount), 1);
  EXPECT_EQ(Stat(rated, kStatCompressedOrEncryptedCount), 1);
  AccumulateSqlGroupStats(rated, t.db, rm);
  EXPECT_EQ(Stat(rated, kStatMinScore), -1);
  EXPECT_EQ(Stat(rated, kStatTotalScore), 4);
  EXPECT_EQ(Stat(rated, kStatRatedCount), 2);
}

TEST(SqlGroupStats, AttributeCountsNeedTheField) {
  StatsTable t(false);
  const FileId id = t.Add({"h", -1, false, 1, sqltest::kH | sqltest::kU | sqltest::kC});
  rg_SQLJuGeFenZuXiang g;
  AccumulateSqlGroupStats(g, t.db, id);
  EXPECT_EQ(Stat(g, kStatHiddenOrSystemCount), 0);
  EXPECT_EQ(Stat(g, kStatReparseCount), 0);
  EXPECT_EQ(Stat(g, kStatCompressedOrEncryptedCount), 0);
}

TEST(SqlGroupStats, Names) {
  EXPECT_EQ(SqlGroupStatName(0), L"itemCount");
  EXPECT_EQ(SqlGroupStatName(7), L"maxSizeFileId");
  EXPECT_EQ(SqlGroupStatName(21), L"compressedOrEncryptedCount");
  EXPECT_EQ(SqlGroupStatName(22), L"");
  EXPECT_EQ(SqlGroupStatName(-1), L"");
}

TEST(SqlGroupStats, MergingASplitEqualsAccumulatingInOrder) {
  // Ties in size, time and rating, folders, missing times, attribute bits.
  StatsTable t;
  const std::vector<sqltest::FixtureRow> rows = {
      {"d1", -1, true, 0, sqltest::kD, 0, 0},
      {"a", -1, false, 10, sqltest::kH, 3, 13380000100, 13370000100, 0},
      {"b", -1, false, 0, sqltest::kA, 0, 0, 0, 13390000000},
      {"c", -1, false, 10, sqltest::kS | sqltest::kC, 0xFFFF, 13380000100, 13370000050, 13390000001},
      {"d2", -1, true, 0, sqltest::kU, 5, 13380000200},
      {"e", -1, false, 4, sqltest::kA, 5, 13380000200, 0, 13380000000},
      {"f", -1, false, 12, sqltest::kA, 1, 0, 13360000000, 0},
  };
  std::vector<FileId> ids;
  for (const auto& r : rows) ids.push_back(t.Add(r));
  rg_SQLJuGeFenZuXiang whole;
  for (FileId id : ids) AccumulateSqlGroupStats(whole, t.db, id);
  for (size_t k = 0; k <= ids.size(); ++k) {
    rg_SQLJuGeFenZuXiang first, second;
    for (size_t i = 0; i < ids.size(); ++i) AccumulateSqlGroupStats(i < k ? first : second, t.db, ids[i]);
    MergeSqlGroupStats(first, second);
    ASSERT_TRUE(first.HasStats());
    for (int32_t s = 0; s < kGroupStatCount; ++s) EXPECT_EQ(first.stats[s], whole.stats[s]) << "split " << k << ", " << SqlGroupStatNameUtf8(s);
  }
}

// ---------------------------------------------------------------- scan

struct ScanRun {
  explicit ScanRun(const std::string& sql, const sqltest::FakeHost* host = nullptr) : plan(Compiled(sql)) {
    vectorPlan.planCompiled = vectorPlan.enabled = vectorPlan.runnable = 1;
    context.database = &sqltest::SharedFixture().db;
    context.searchParams = host;
  }
  bool Run(SqlIdView input) { return RunSqlGroupScan(vectorPlan, context.searchParams, context, plan, input, groups); }
  bool RunAll() {
    all = AllRows(*context.database);
    return Run(all);
  }
  rg_SQLPGChaXunJiHua plan;
  rg_SQLXiangLiangZhiHangJiHua vectorPlan;
  rg_SQLXiangLiangZhiHangShangXiaWen context;
  rg_DaYeShuZu_int all;
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuShuZu groups;
};

const rg_SQLJuGeFenZuXiang* GroupWithKey(const ScanRun& r, int64_t key) {
  for (int32_t i = 0; i < r.groups.count; ++i)
    if (r.groups.At(i)->keyInt == key) return r.groups.At(i);
  return nullptr;
}

TEST(SqlGroupScan, OnlyDistinctCountsEveryRowAndKeepsTheFirstMember) {
  const sqltest::Fixture& f = sqltest::SharedFixture();
  ScanRun r("SELECT ParentID, COUNT(DISTINCT Ext) FROM alltable GROUP BY ParentID");
  ASSERT_TRUE(r.RunAll());
  const rg_SQLJuGeFenZuXiang* work = GroupWithKey(r, f.work);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->count, 10);
  EXPECT_EQ(work->stats[kStatItemCount], 10);
  ASSERT_TRUE(work->memberIds);
  EXPECT_EQ(*work->memberIds, std::vector<int32_t>{f.report});
  EXPECT_EQ(GroupAggregateValue(r.plan, *work, 0), 6);
  EXPECT_EQ(work->keyText, std::to_string(f.work));
}

TEST(SqlGroupScan, KeysAndLabels) {
  const sqltest::Fixture& f = sqltest::SharedFixture();
  {
    ScanRun r("SELECT FName, Size, COUNT(*) FROM alltable WHERE FName = 'a.txt' GROUP BY FName, Size");
    ASSERT_TRUE(r.RunAll());
    ASSERT_EQ(r.groups.count, 2);
    EXPECT_EQ(*r.groups.At(1)->keyTexts, (std::vector<std::string>{"a.txt", "257"}));
    EXPECT_EQ(r.groups.At(1)->keyText, std::string("a.txt\x01" "257"));
    EXPECT_EQ(r.groups.At(0)->keyInt, f.docsA);  // first member's id
  }
  {
    ScanRun r("SELECT DATE_TRUNC('day', ModTime), COUNT(*) FROM alltable WHERE ID = 3 GROUP BY DATE_TRUNC('day', ModTime)");
    ASSERT_TRUE(r.RunAll());
    ASSERT_EQ(r.groups.count, 1);
    EXPECT_EQ(r.groups.At(0)->keyInt, TruncateTime(sqltest::kReportModified, kTruncDay));
    EXPECT_EQ(r.groups.At(0)->keyText, "2025-01-01");
  }
  {
    // Two folders named docs: two groups, one label.
    ScanRun r("SELECT ParentName, COUNT(*) FROM alltable WHERE FName = 'a.txt' GROUP BY ParentName");
    ASSERT_TRUE(r.RunAll());
    ASSERT_EQ(r.groups.count, 2);
    EXPECT_EQ(r.groups.At(0)->keyText, "docs");
    EXPECT_EQ(r.groups.At(1)->keyText, "docs");
    EXPECT_NE(r.groups.At(0)->keyInt, r.groups.At(1)->keyInt);
  }
  {
    // Groups in the order of their first rows in the input.
    ScanRun r("SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext");
    std::vector<int32_t> input = {f.docsA, f.report, f.backupA, f.tarGz, f.report};
    ASSERT_TRUE(r.Run(SqlIdView(input.data(), int32_t(input.size()))));
    ASSERT_EQ(r.groups.count, 3);
    EXPECT_EQ(r.groups.At(0)->keyText, "txt");
    EXPECT_EQ(r.groups.At(1)->keyText, "docx");
    EXPECT_EQ(r.groups.At(1)->count, 2);  // a repeated id counts twice
    EXPECT_EQ(r.groups.At(2)->keyText, "gz");
  }
}

TEST(SqlGroupScan, EmptyInputAndDeadIds) {
  ScanRun global("SELECT COUNT(*) FROM alltable");
  ASSERT_TRUE(global.Run(SqlIdView()));
  ASSERT_EQ(global.groups.count, 1);
  EXPECT_EQ(global.groups.At(0)->count, 0);
  EXPECT_EQ(global.groups.At(0)->keyInt, -1);
  ScanRun keyed("SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext");
  std::vector<int32_t> dead = {-1, 1 << 30, sqltest::SharedFixture().gone};
  ASSERT_TRUE(keyed.Run(SqlIdView(dead.data(), int32_t(dead.size()))));
  EXPECT_EQ(keyed.groups.count, 0);
}

TEST(SqlGroupScan, NotRunnableAppendsNothing) {
  ScanRun r("SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext");
  r.vectorPlan.runnable = 0;
  EXPECT_FALSE(r.RunAll());
  EXPECT_EQ(r.groups.count, 0);
  ScanRun plain("SELECT Ext FROM alltable");
  EXPECT_FALSE(plain.RunAll());
}

class CountingHost : public sqltest::FakeHost {
 public:
  int IsCancelled() const override { return calls.fetch_add(1) >= cancelAfter ? 1 : 0; }
  mutable std::atomic<int> calls{0};
  int cancelAfter = 1 << 30;
};

// A table of n files in n / 100 folders, sizes by position.
struct WideTable {
  explicit WideTable(int32_t n) {
    db.AddField(L"文件大小", L"");
    db.ResetFieldTable();
    const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
    uint64_t number = 2;
    std::vector<FileId> folders;
    for (int32_t i = 0; i < n / 100; ++i)
      folders.push_back(sqltest::AddFixtureRow(db, {"d" + std::to_string(i), root, true}, number++));
    for (int32_t i = 0; i < n; ++i)
      sqltest::AddFixtureRow(db, {"f" + std::to_string(i) + ".e" + std::to_string(i % 7), folders[size_t(i % folders.size())],
                                  false, i % 1000},
                             number++);
  }
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
};

TEST(SqlGroupScan, CancelDuringGroupingKeepsTheGroupsSoFar) {
  WideTable t(40000);
  for (const char* sql : {"SELECT ID, COUNT(*) FROM alltable GROUP BY ID",
                          "SELECT FName, COUNT(*) FROM alltable GROUP BY FName, Size"}) {
    SCOPED_TRACE(sql);
    CountingHost host;
    host.cancelAfter = 1;  // the test at position 0 passes, the one at 16384 cancels
    ScanRun r(sql, &host);
    r.context.database = &t.db;
    tbb::task_arena one(1);  // blocks in input order
    r.context.taskArena = &one;
    rg_DaYeShuZu_int input = AllRows(t.db);
    std::string error;
    EXPECT_FALSE(RunSqlGroupScanWith(r.vectorPlan, &host, r.context, r.plan, input, r.groups, true, &error));
    EXPECT_EQ(error, kSqlCancelled);
    // The groups of positions 0..16383, complete and in input order.
    ASSERT_GT(r.groups.count, 0);
    EXPECT_LE(r.groups.count, 16384);
    int64_t members = 0;
    int32_t last = -1;
    for (int32_t k = 0; k < r.groups.count; ++k) {
      const rg_SQLJuGeFenZuXiang* g = r.groups.At(k);
      ASSERT_TRUE(g->memberIds && !g->memberIds->empty());
      EXPECT_GT((*g->memberIds)[0], last);
      last = (*g->memberIds)[0];
      members += int64_t(g->memberIds->size());
      for (int32_t id : *g->memberIds) EXPECT_LT(id, 16384);
    }
    EXPECT_EQ(members, 16384);  // every row of the table qualifies
  }
}

// Groups over several blocks of positions, merged from many workers, against
// one plain pass over the rows: group order, members, counts, aggregates and
// statistics.
TEST(SqlGroupScan, BlocksMergedEqualOnePassInInputOrder) {
  WideTable t(50000);
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  rg_DaYeShuZu_int input;
  // Not in id order: the input order must decide.
  for (FileId id = db.RowCount() - 1; id >= 0; --id)
    if (id % 3 != 1) input.Append(&id, 1);
  for (FileId id = 1; id < db.RowCount(); id += 3) input.Append(&id, 1);
  struct Case {
    const char* sql;
    int32_t keyColumn;  // 0: no key
    bool onlyFirstMember;
  } cases[] = {
      {"SELECT Ext, COUNT(*), SUM(Size), COUNT(DISTINCT Size), MIN(Size) FROM alltable GROUP BY Ext", kColExt, false},
      {"SELECT ParentID, SUM(Size) FROM alltable GROUP BY ParentID", kColParentID, false},
      {"SELECT ParentPath, MAX(Size) FROM alltable GROUP BY ParentPath", kColParentPath, false},
      {"SELECT Size, COUNT(DISTINCT Ext) FROM alltable GROUP BY Size", kColSize, true},
      {"SELECT COUNT(*), MAX(Size), COUNT(DISTINCT Ext) FROM alltable", 0, false},
      {"SELECT SUM(Size) FROM alltable WHERE Size > 500", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ScanRun r(c.sql);
    r.context.database = &db;
    ASSERT_TRUE(r.Run(input));
    const rg_SQLPGChaXunJiHua& plan = r.plan;
    // The plain pass: keys in order of first rows, members in input order.
    std::vector<std::string> order;
    std::map<std::string, std::vector<FileId>> members;
    for (int32_t i = 0; i < input.count(); ++i) {
      const FileId id = input[i];
      if (plan.hasWhere && !EvaluateSqlNode(db, id, plan.whereNodes, plan.whereNodes.count() - 1, 0, nullptr)) continue;
      std::string key;
      if (c.keyColumn == kColParentPath) key = std::to_string(db.GetParent(id));
      else if (c.keyColumn == kColExt) key = SqlColumnTextValue(db, id, kColExt, nullptr, -1).str();
      else if (c.keyColumn) key = std::to_string(SqlColumnIntValue(db, id, c.keyColumn));
      if (c.keyColumn == kColExt && key.empty()) continue;
      if (!members.count(key)) order.push_back(key);
      members[key].push_back(id);
    }
    ASSERT_EQ(r.groups.count, int32_t(std::max<size_t>(order.size(), c.keyColumn ? 0 : 1)));
    for (int32_t k = 0; k < int32_t(order.size()); ++k) {
      const rg_SQLJuGeFenZuXiang& g = *r.groups.At(k);
      const std::vector<FileId>& m = members[order[size_t(k)]];
      SCOPED_TRACE("group " + order[size_t(k)]);
      ASSERT_EQ(g.count, int64_t(m.size()));
      if (c.keyColumn == 0) EXPECT_FALSE(g.memberIds && !g.memberIds->empty());
      else if (c.onlyFirstMember) EXPECT_EQ(*g.memberIds, std::vector<FileId>{m[0]});
      else EXPECT_EQ(*g.memberIds, m);
      // Aggregates and statistics as one row after the other gives them.
      rg_SQLJuGeFenZuXiang want;
      int64_t sum = 0, mn = INT64_MAX, mx = INT64_MIN;
      std::set<std::string> distinct;
      for (FileId id : m) {
        AccumulateSqlGroupStats(want, db, id);
        const int64_t size = SqlColumnIntValue(db, id, kColSize);
        sum += size;
        mn = std::min(mn, size);
        mx = std::max(mx, size);
      }
      for (int32_t s = 0; s < kGroupStatCount; ++s) EXPECT_EQ(g.stats[s], want.stats[s]) << SqlGroupStatNameUtf8(s);
      for (size_t a = 0; a < plan.aggregateKinds.size(); ++a) {
        const int32_t column = plan.aggregateColumns[a];
        int64_t expected = 0;
        switch (plan.aggregateKinds[a]) {
          case kAggCount: expected = int64_t(m.size()); break;
          case kAggSum: expected = sum; break;
          case kAggMin: expected = mn; break;
          case kAggMax: expected = mx; break;
          case kAggCountDistinct: {
            std::set<std::string> values;
            for (FileId id : m) {
              const std::string v = SqlColumnIsText(column) ? SqlColumnTextValue(db, id, column, nullptr, -1).str()
                                                            : std::to_string(SqlColumnIntValue(db, id, column));
              if (!v.empty()) values.insert(v);
            }
            expected = int64_t(values.size());
            break;
          }
        }
        EXPECT_EQ(GroupAggregateValue(plan, g, int32_t(a)), expected) << "aggregate " << a;
      }
    }
  }
}

// Real files in a temporary folder: the digests group equal contents;
// folders, files that cannot be opened and black-listed files join no group.
TEST(SqlGroupScan, Md5OfFileContentGroupsEqualContents) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "zem_md5_group_fixture";
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } cleanup{folder};
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  const struct {
    const char* name;
    const char* bytes;  // null: no file on disk
  } files[] = {{"same1.txt", "same"}, {"other.txt", "other"}, {"gone.txt", nullptr},
               {"same2.txt", "same"}, {"hidden.secret", "same"}};
  for (const auto& f : files)
    if (f.bytes) std::ofstream(folder / f.name, std::ios::binary) << f.bytes;

  StatsTable t;
  // The folder chain of the fixture folder, from its drive.
  FileId parent = -1;
  uint64_t number = 100;
  for (const fs::path& part : folder) {
    std::string name = part.string();
    if (name == "\\" || name == "/") continue;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    parent = sqltest::AddFixtureRow(t.db, {name, parent, true}, number++);
  }
  sqltest::AddFixtureRow(t.db, {"sub", parent, true}, number++);
  std::map<std::string, FileId> ids;
  for (const auto& f : files)
    ids[f.name] = sqltest::AddFixtureRow(t.db, {f.name, parent, false, f.bytes ? int64_t(std::strlen(f.bytes)) : 9}, number++);

  sqltest::FakeHost host;
  host.rules.AddBlackEntry("*.secret", L"");
  ScanRun r("SELECT COUNT(*) AS dup_cnt FROM alltable GROUP BY MD5(FileContent)", &host);
  r.context.database = &t.db;
  ASSERT_TRUE(r.RunAll());
  ASSERT_EQ(r.groups.count, 2);
  EXPECT_EQ(r.groups.At(0)->keyText, "51037a4a37730f52c8732586d3aaa316");  // "same"
  EXPECT_EQ(*r.groups.At(0)->memberIds, (std::vector<int32_t>{ids["same1.txt"], ids["same2.txt"]}));
  EXPECT_EQ(r.groups.At(1)->keyText, "795f3202b17cb6bc3d4b771d8c6c9eaf");  // "other"
  EXPECT_EQ(r.groups.At(1)->count, 1);

  // The duplicate query as a user writes it.
  const rg_SQLPGChaXunJiHua plan = Compiled(
      "SELECT MD5(FileContent) AS digest, COUNT(*) AS n FROM alltable GROUP BY MD5(FileContent) HAVING COUNT(*) > 1");
  rg_DaYeShuZu_int input = AllRows(t.db), rows;
  rg_SQLShuChuLieBiaoLei output;
  std::string error;
  ASSERT_TRUE(RunSqlQuery(&host, t.db, plan, input, rows, output, &error)) << error;
  ASSERT_EQ(output.groups.count, 1);
  EXPECT_EQ(output.groups.At(0)->count, 2);
  ASSERT_EQ(output.GetRowCount(), 2);
  EXPECT_EQ(*output.TextCell(0, 1), "51037a4a37730f52c8732586d3aaa316");
  EXPECT_EQ(output.IntCell(1, 0), 2);
}

TEST(SqlGroupScan, CancelledQueryPublishesNothing) {
  const sqltest::Fixture& f = sqltest::SharedFixture();
  for (int after : {0, 1, 2, 3}) {
    CountingHost host;
    host.cancelAfter = after;
    const rg_SQLPGChaXunJiHua plan = Compiled("SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC");
    rg_DaYeShuZu_int input = AllRows(f.db), rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    EXPECT_FALSE(RunSqlQuery(&host, f.db, plan, input, rows, output, &error)) << after;
    EXPECT_EQ(error, kSqlCancelled);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(output.ColumnCount(), 0);
    EXPECT_EQ(output.groups.count, 0);
  }
}

// ---------------------------------------------------------------- finishing

struct Finished {
  std::vector<int32_t> rows;
  std::string cells;
  std::vector<std::string> keys;
  int32_t columns = 0;
  bool operator==(const Finished& o) const {
    return rows == o.rows && cells == o.cells && keys == o.keys && columns == o.columns;
  }
};

Finished FinishBy(const std::string& sql, bool oneStep, const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db) {
  ScanRun r(sql);
  r.context.database = &db;
  r.all = AllRows(db);
  std::string error;
  EXPECT_TRUE(RunSqlGroupScanWith(r.vectorPlan, nullptr, r.context, r.plan, r.all, r.groups, !oneStep, &error));
  rg_DaYeShuZu_int rows;
  rg_SQLShuChuLieBiaoLei output;
  if (oneStep) {
    EXPECT_TRUE(FinishAggregateGroupsInWindow(r.context, r.plan, r.groups, rows, output, &error)) << error;
  } else {
    EXPECT_TRUE(FinishAggregateGroups(r.context, r.plan, r.groups, rows, output, &error)) << error;
    if (r.plan.limit >= 0 || r.plan.offset > 0) {
      EXPECT_TRUE(ApplyGroupOffsetLimit(r.plan, r.groups, rows, output, &error));
    }
  }
  Finished f;
  f.rows.assign(rows.begin(), rows.end());
  f.cells = Cells(output);
  f.columns = output.ColumnCount();
  for (int32_t i = 0; i < r.groups.count; ++i) f.keys.push_back(r.groups.At(i)->keyText);
  EXPECT_EQ(int32_t(f.rows.size()), r.groups.count);
  return f;
}

TEST(SqlAggregateFinish, OnePassWindowEqualsTheTwoSteps) {
  const char* queries[] = {
      "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC, Ext LIMIT 2 OFFSET 1",
      "SELECT Ext, FName, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY Ext LIMIT 3",
      "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total DESC, ParentPath LIMIT 2",
      "SELECT ParentPath, COUNT(*) FROM alltable GROUP BY ParentPath ORDER BY ParentPath OFFSET 2",
      "SELECT RootDir, COUNT(*) FROM alltable GROUP BY RootDir ORDER BY RootDir DESC LIMIT 1 OFFSET 1",
      "SELECT ParentID, COUNT(*) AS n FROM alltable GROUP BY ParentID HAVING COUNT(*) > 1 ORDER BY n, ParentID LIMIT 2",
      "SELECT Size, COUNT(*) FROM alltable GROUP BY Size LIMIT 0",
      "SELECT Size, COUNT(*) FROM alltable GROUP BY Size ORDER BY Size OFFSET 14",
      "SELECT Size, COUNT(*) FROM alltable GROUP BY Size ORDER BY Size OFFSET 13",
      "SELECT COUNT(*) FROM alltable OFFSET 1",
      "SELECT COUNT(*), MAX(Size) FROM alltable LIMIT 1",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    const Finished two = FinishBy(sql, false, sqltest::SharedFixture().db);
    const Finished one = FinishBy(sql, true, sqltest::SharedFixture().db);
    EXPECT_EQ(one.rows, two.rows);
    EXPECT_EQ(one.cells, two.cells);
    EXPECT_EQ(one.keys, two.keys);
    EXPECT_EQ(one.columns, two.columns);
  }
}

TEST(SqlAggregateFinish, WindowEdges) {
  const auto& db = sqltest::SharedFixture().db;
  // LIMIT 0: the columns stay, no rows, no groups.
  const Finished zero = FinishBy("SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext LIMIT 0", true, db);
  EXPECT_EQ(zero.columns, 2);
  EXPECT_TRUE(zero.rows.empty());
  EXPECT_EQ(zero.cells, "[]");
  // OFFSET past the groups: nothing at all.
  const Finished past = FinishBy("SELECT Size, COUNT(*) FROM alltable GROUP BY Size OFFSET 14", true, db);
  EXPECT_EQ(past.columns, 0);
  EXPECT_TRUE(past.keys.empty());
  // LIMIT 2 OFFSET 1 of four groups: groups 1 and 2 with their rows.
  const Finished mid = FinishBy(
      "SELECT Ext, COUNT(*) AS n FROM alltable WHERE Ext IN ('txt', 'bin', 'gz', 'pdf') GROUP BY Ext ORDER BY n DESC, Ext "
      "LIMIT 2 OFFSET 1",
      true, db);
  EXPECT_EQ(mid.keys, (std::vector<std::string>{"bin", "gz"}));
  EXPECT_EQ(mid.cells, R"([["bin",2],["bin",2],["gz",1]])");
}

TEST(SqlAggregateFinish, CancelledSortLeavesNoRows) {
  CountingHost host;
  host.cancelAfter = 0;
  ScanRun r("SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC");
  ASSERT_TRUE(r.RunAll());
  const int32_t groups = r.groups.count;
  r.context.searchParams = &host;
  rg_DaYeShuZu_int rows;
  rg_SQLShuChuLieBiaoLei output;
  std::string error;
  EXPECT_FALSE(FinishAggregateGroups(r.context, r.plan, r.groups, rows, output, &error));
  EXPECT_EQ(error, kSqlCancelled);
  EXPECT_EQ(rows.count(), 0);
  EXPECT_EQ(output.ColumnCount(), 0);
  EXPECT_EQ(r.groups.count, groups);
}

TEST(SqlAggregateFinish, AverageTruncatesAndEmptyGroupsReadZero) {
  for (const char* sql : {"SELECT AVG(Size) FROM alltable", "SELECT COUNT(*), AVG(Size) FROM alltable"}) {
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    const int32_t avg = int32_t(plan.aggregateKinds.size()) - 1;
    const struct {
      int64_t sum, count, want;
    } cases[] = {{7, 2, 3}, {-7, 2, -3}, {0, 0, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
      rg_SQLJuGeFenZuXiang g;
      g.sum = c.sum;
      g.count = c.count;
      g.GetAggValues() = {c.count, c.sum};
      EXPECT_EQ(GroupAggregateValue(plan, g, avg), c.want) << sql << " " << c.sum << "/" << c.count;
    }
  }
  // MIN and MAX of an empty group are 0, not their starting values.
  const rg_SQLPGChaXunJiHua minPlan = Compiled("SELECT MIN(Size) FROM alltable");
  rg_SQLJuGeFenZuXiang empty;
  EXPECT_EQ(GroupAggregateValue(minPlan, empty, 0), 0);
  const rg_SQLPGChaXunJiHua maxPlan = Compiled("SELECT MAX(Size) FROM alltable");
  EXPECT_EQ(GroupAggregateValue(maxPlan, empty, 0), 0);
}

}  // namespace

namespace {

struct GroupsAndCells {
  std::vector<int32_t> rows;
  std::string cells;
  std::vector<std::string> keys;
  std::vector<std::vector<int64_t>> values;  // keyInt, count, sum, min, max, the statistics
  std::vector<std::vector<FileId>> members;
};

GroupsAndCells Collect(const rg_DaYeShuZu_int& rows, const rg_SQLShuChuLieBiaoLei& output,
                       const rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuShuZu& groups) {
  GroupsAndCells c;
  c.rows.assign(rows.begin(), rows.end());
  c.cells = Cells(output);
  for (int32_t i = 0; i < groups.count; ++i) {
    const rg_SQLJuGeFenZuXiang& g = *groups.At(i);
    c.keys.push_back(g.keyText);
    std::vector<int64_t> v{g.keyInt, g.count, g.sum, g.min, g.max};
    v.insert(v.end(), g.stats, g.stats + kGroupStatCount);
    c.values.push_back(v);
    c.members.push_back(g.memberIds ? *g.memberIds : std::vector<FileId>());
  }
  return c;
}

}  // namespace

// GROUP BY a parent folder with a short LIMIT makes only the window's groups
// from per-folder counts: the same rows, cells, groups, members and
// statistics as the general scan and finishing, also right after a
// cancelled run (the counts it left behind are cleared).
// The general scan and finishing over input.
GroupsAndCells GeneralWindow(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const char* sql, SqlIdView input) {
  ScanRun general(sql);
  general.context.database = &db;
  std::string error;
  EXPECT_TRUE(RunSqlGroupScanWith(general.vectorPlan, nullptr, general.context, general.plan, input, general.groups,
                                  false, &error));
  rg_DaYeShuZu_int rows;
  rg_SQLShuChuLieBiaoLei output;
  EXPECT_TRUE(FinishAggregateGroupsInWindow(general.context, general.plan, general.groups, rows, output, &error));
  return Collect(rows, output, general.groups);
}

TEST(SqlGroupScan, ParentFolderWindowEqualsTheGeneralScan) {
  WideTable t(50000);
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  rg_DaYeShuZu_int input;
  for (FileId id = db.RowCount() - 1; id >= 0; --id)
    if (id % 3 != 1) input.Append(&id, 1);
  for (FileId id = 1; id < db.RowCount(); id += 3) input.Append(&id, 1);
  const char* queries[] = {
      "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total DESC LIMIT 5",
      "SELECT ParentName, MIN(Size) AS lo FROM alltable GROUP BY ParentName ORDER BY lo DESC LIMIT 3 OFFSET 2",
      "SELECT ParentPath, COUNT(*) FROM alltable GROUP BY ParentPath LIMIT 4 OFFSET 1",
      "SELECT ParentPath, MAX(Size) AS hi FROM alltable WHERE Size > 300 GROUP BY ParentPath HAVING MAX(Size) > 700 "
      "ORDER BY hi DESC LIMIT 6",
      "SELECT ParentPath, AVG(Size) AS a, FName FROM alltable GROUP BY ParentPath ORDER BY a DESC LIMIT 3",
      "SELECT ParentPath, SUM(Size) AS total FROM alltable WHERE Size < 0 GROUP BY ParentPath ORDER BY total LIMIT 3",
      "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath HAVING SUM(Size) > 999999999 LIMIT 3",
      // The drive root alone in its group (no parent folder) comes first.
      "SELECT ParentPath, COUNT(*) AS n FROM alltable GROUP BY ParentPath ORDER BY n LIMIT 2",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    ASSERT_GT(SqlWindowGroupSize(plan), 0);
    // The general path: the scan, then the finishing.
    const GroupsAndCells want = GeneralWindow(db, sql, input);
    if (::testing::Test::HasFailure()) return;  // the general path must run first
    std::string error;
    // A cancelled run first, on one thread so the second block sees it.
    {
      CountingHost host;
      host.cancelAfter = 1;
      rg_DaYeShuZu_int rows;
      rg_SQLShuChuLieBiaoLei output;
      tbb::task_arena one(1);
      one.execute([&] { EXPECT_FALSE(RunSqlQuery(&host, db, plan, input, rows, output, &error)); });
      EXPECT_EQ(error, kSqlCancelled);
      EXPECT_EQ(output.groups.count, 0);
    }
    for (int run = 0; run < 2; ++run) {
      rg_DaYeShuZu_int rows;
      rg_SQLShuChuLieBiaoLei output;
      ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, input, rows, output, &error)) << error;
      const GroupsAndCells got = Collect(rows, output, output.groups);
      EXPECT_EQ(got.rows, want.rows);
      EXPECT_EQ(got.cells, want.cells);
      EXPECT_EQ(got.keys, want.keys);
      EXPECT_EQ(got.values, want.values);
      EXPECT_EQ(got.members, want.members);
    }
  }
  // Not taken: a text sort key, a long window, COUNT(DISTINCT), two aggregates, no LIMIT, LIMIT 0, other keys.
  for (const char* sql : {
           "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY ParentPath LIMIT 5",
           "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total LIMIT 5000",
           "SELECT ParentPath, COUNT(DISTINCT Ext) AS n FROM alltable GROUP BY ParentPath ORDER BY n LIMIT 5",
           "SELECT ParentPath, COUNT(*), SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total LIMIT 5",
           "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total",
           "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath LIMIT 0",
           "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 5",
           "SELECT RootDir, COUNT(*) AS n FROM alltable GROUP BY RootDir LIMIT 5",
       }) {
    SCOPED_TRACE(sql);
    EXPECT_LT(SqlWindowGroupSize(Compiled(sql)), 0);
  }
}

namespace {

class OddScopeHost : public sqltest::FakeHost {
 public:
  bool HasScope() const override { return true; }
  int IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu&, int32_t id) const override { return id % 2 == 1; }
};

}  // namespace

// A WHERE over most of the table is tested in storage order first; the
// groups still follow the input: an id listed twice counts twice, -1,
// ids past the table and rows out of scope count never, the first member
// (the representative of a query without GROUP BY) is the input's first.
TEST(SqlGroupScan, WhereTestedByIdKeepsTheInputsRows) {
  WideTable t(40000);
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  rg_DaYeShuZu_int input;
  for (FileId id = db.RowCount() - 1; id >= 0; --id) input.Append(&id, 1);
  for (FileId id : {7, 7, 3, -1, db.RowCount(), 1 << 30, 12}) input.Append(&id, 1);
  OddScopeHost scoped;
  for (const sqltest::FakeHost* host : {static_cast<const sqltest::FakeHost*>(nullptr),
                                        static_cast<const sqltest::FakeHost*>(&scoped)}) {
    for (const char* sql : {"SELECT COUNT(*) FROM alltable WHERE Size > 900 OR FName LIKE 'f7%'",
                            "SELECT Ext, SUM(Size) FROM alltable WHERE Size < 20 AND IsDir = 0 GROUP BY Ext",
                            "SELECT ParentPath, COUNT(*) AS n FROM alltable WHERE Size < 20 GROUP BY ParentPath "
                            "ORDER BY n DESC LIMIT 3"}) {
      SCOPED_TRACE(std::string(sql) + (host ? " (scoped)" : ""));
      const rg_SQLPGChaXunJiHua plan = Compiled(sql);
      std::vector<FileId> passing;
      for (int32_t i = 0; i < input.count(); ++i) {
        const FileId id = input[i];
        if (!db.IsIdValid(id) || (host && !host->IsInScope(db, id))) continue;
        if (EvaluateSqlNode(db, id, plan.whereNodes, plan.whereNodes.count() - 1, 0, nullptr)) passing.push_back(id);
      }
      rg_DaYeShuZu_int rows;
      rg_SQLShuChuLieBiaoLei output;
      std::string error;
      ASSERT_TRUE(RunSqlQuery(host, db, plan, input, rows, output, &error)) << error;
      int64_t members = 0;
      for (int32_t k = 0; k < output.groups.count; ++k) {
        const rg_SQLJuGeFenZuXiang& g = *output.groups.At(k);
        members += g.count;
        if (plan.groupKeyColumns.empty()) {
          ASSERT_FALSE(passing.empty());
          EXPECT_EQ(g.keyInt, passing[0]);
          EXPECT_EQ(g.count, int64_t(passing.size()));
          rg_SQLJuGeFenZuXiang want;
          for (FileId id : passing) AccumulateSqlGroupStats(want, db, id);
          for (int32_t s = 0; s < kGroupStatCount; ++s) EXPECT_EQ(g.stats[s], want.stats[s]) << SqlGroupStatNameUtf8(s);
          continue;
        }
        // Members in input order, each passing, as often as the input lists them.
        std::vector<FileId> want;
        for (FileId id : passing)
          if (SqlColumnGroupKey(db, id, kColParentPath) == g.keyInt ||
              (plan.groupKeyColumns[0] == kColExt && SqlColumnTextValue(db, id, kColExt, nullptr, -1).str() == g.keyText))
            want.push_back(id);
        EXPECT_EQ(*g.memberIds, want) << g.keyText;
      }
      if (plan.groupKeyColumns.empty() || plan.groupKeyColumns[0] == kColExt) {
        EXPECT_EQ(members, int64_t(passing.size()));
      }
    }
  }
}

// A WHERE over FName and Ext alone is decided once per name, then each row
// reads its name index: the counts equal the row-by-row test, with names
// that are folders (no Ext), end in a dot, start with one, repeat, and a
// name slot left empty by a removed row.
TEST(SqlGroupScan, WhereByNameEqualsTheRowTest) {
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  db.AddField(L"文件大小", L"");
  db.ResetFieldTable();
  const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
  uint64_t number = 2;
  const FileId lib = sqltest::AddFixtureRow(db, {"lib.so", root, true}, number++);
  const FileId conf = sqltest::AddFixtureRow(db, {"config.d", root, true}, number++);
  const char* names[] = {"lib.so", "x.SO", "noext", "trail.", ".so", "a.b.so", "myconfig.txt", "config.d", "so", "lib.so", "s.o", "lib.so.so"};
  for (int round = 0; round < 3; ++round)
    for (const char* name : names) sqltest::AddFixtureRow(db, {name, round == 1 ? conf : lib, false, round}, number++);
  const FileId gone = sqltest::AddFixtureRow(db, {"only-once.so", root, false}, number++);
  ASSERT_GE(gone, 0);
  const int32_t goneName = db.GetNameIndex(gone);
  ASSERT_EQ(db.FreeRow(gone), 1);
  db.NameStore().ReleaseIndexedName(goneName);
  ASSERT_EQ(db.NameStore().View(goneName).bytes, nullptr);
  rg_DaYeShuZu_int input = AllRows(db);
  OddScopeHost scoped;
  for (const sqltest::FakeHost* host : {static_cast<const sqltest::FakeHost*>(nullptr),
                                        static_cast<const sqltest::FakeHost*>(&scoped)}) {
    for (const char* where : {"Ext = 'so'", "Ext <> 'so'", "Ext IS NULL", "Ext IS NOT NULL", "Ext ILIKE 'SO'",
                              "Ext > 'r'", "FName = 'lib.so'", "FName LIKE '%config%' AND NOT Ext = 'txt'",
                              "NOT (Ext = 'so') OR FName LIKE 'lib%'", "FName NOT LIKE '%.so'", "Ext = ''",
                              "Ext IN ('so', 'd')", "Ext = 'so' AND Size > 0", "Ext = 'SO'", "Ext = 'o'",
                              "Ext <> 'o'", "Ext = 'b.so'", "Ext <> 'so.so'"}) {
      const std::string sql = std::string("SELECT COUNT(*) FROM alltable WHERE ") + where;
      SCOPED_TRACE(sql + (host ? " (scoped)" : ""));
      const rg_SQLPGChaXunJiHua plan = Compiled(sql.c_str());
      int64_t want = 0;
      for (int32_t i = 0; i < input.count(); ++i) {
        const FileId id = input[i];
        if (!db.IsIdValid(id) || (host && !host->IsInScope(db, id))) continue;
        if (EvaluateSqlNode(db, id, plan.whereNodes, plan.whereNodes.count() - 1, 0, nullptr)) ++want;
      }
      rg_DaYeShuZu_int rows;
      rg_SQLShuChuLieBiaoLei output;
      std::string error;
      ASSERT_TRUE(RunSqlQuery(host, db, plan, input, rows, output, &error)) << error;
      ASSERT_EQ(output.groups.count, 1);
      EXPECT_EQ(output.groups.At(0)->count, want);
    }
  }
}

// ORDER BY an integer key with a short LIMIT over the whole list, no WHERE:
// the best rows found by the keys in storage order come out in key order,
// ties in the list's order; where the ties reach past what the pass kept,
// or the list leaves out one of the best rows, the scan gives the keys.
TEST(SqlGroupScan, TopRowsByStorageOrderFollowTheList) {
  WideTable t(40000);
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  rg_DaYeShuZu_int reversed, missing;
  for (FileId id = db.RowCount() - 1; id >= 0; --id) reversed.Append(&id, 1);
  FileId dropped = -1;
  for (FileId id = 0; id < db.RowCount(); ++id) {
    if (dropped < 0 && db.GetSize(id) == 999 && !db.IsDir(id)) {
      dropped = id;
      continue;
    }
    missing.Append(&id, 1);
  }
  ASSERT_GE(dropped, 0);
  struct Case {
    const char* sql;
    const rg_DaYeShuZu_int* input;
    int32_t keep;
    bool desc;
    bool exact;  // the ids too (ties in list order), not only the keys
  };
  for (const Case& c : {Case{"SELECT * FROM alltable ORDER BY Size DESC LIMIT 100", &reversed, 100, true, true},
                        Case{"SELECT * FROM alltable ORDER BY Size LIMIT 50 OFFSET 20", &reversed, 50, false, false},
                        Case{"SELECT * FROM alltable ORDER BY Size DESC LIMIT 10", &reversed, 10, true, false},
                        Case{"SELECT * FROM alltable ORDER BY Size DESC LIMIT 100", &missing, 100, true, false}}) {
    SCOPED_TRACE(c.sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(c.sql);
    std::vector<FileId> want;
    for (int32_t i = 0; i < c.input->count(); ++i)
      if (db.IsIdValid((*c.input)[i])) want.push_back((*c.input)[i]);
    std::stable_sort(want.begin(), want.end(), [&](FileId a, FileId b) {
      return c.desc ? db.GetSize(a) > db.GetSize(b) : db.GetSize(a) < db.GetSize(b);
    });
    const size_t offset = plan.offset > 0 ? size_t(plan.offset) : 0;
    want = std::vector<FileId>(want.begin() + offset, want.begin() + offset + size_t(c.keep));
    rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, *c.input, rows, output, &error)) << error;
    ASSERT_EQ(rows.count(), c.keep);
    for (int32_t j = 0; j < rows.count(); ++j) {
      EXPECT_EQ(db.GetSize(rows[j]), db.GetSize(want[size_t(j)])) << j;
      if (c.exact) EXPECT_EQ(rows[j], want[size_t(j)]) << j;
      EXPECT_NE(rows[j], c.input == &missing ? dropped : -1);
    }
  }
}

namespace {

// Folders with many children each: a few hold thousands of rows, sums and
// counts repeat (sizes from few values, empty folders), names repeat across
// folders (equal keys in the default order), a few large files share size
// and name; rows added after the default order was built and rows freed
// (dead ids left in the list), files added in no folder's order.
struct FolderTree {
  explicit FolderTree(uint32_t seed) {
    // Rated rows: the default order then sorts by rating first, as the
    // engine's results do.
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间"}) db.AddField(f, L"");
    db.ResetFieldTable();
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t n) { return int32_t(rng() % n); };
    uint64_t number = 1;
    std::vector<FileId> folders{sqltest::AddFixtureRow(db, {"C:", -1, true}, number++),
                                sqltest::AddFixtureRow(db, {"D:", -1, true}, number++)};
    for (int32_t i = 0; i < 400; ++i)
      folders.push_back(sqltest::AddFixtureRow(
          db, {"d" + std::to_string(pick(60)), folders[size_t(pick(int32_t(folders.size())))], true}, number++));
    auto addFile = [&] {
      const FileId parent = folders[size_t(pick(3) == 0 ? 2 + pick(4) : pick(int32_t(folders.size())))];
      const int64_t size = pick(2) ? int64_t(pick(4)) * 100 : pick(1 << 20);
      sqltest::FixtureRow r{"n" + std::to_string(pick(300)) + ".txt", parent, false, size};
      r.modifyTime = 13380000000 + pick(5000);
      r.rating = uint16_t(number % 11 == 0 ? 1 + number % 3 : 0);
      return sqltest::AddFixtureRow(db, r, number++);
    };
    for (int32_t i = 0; i < 36000; ++i) addFile();
    for (int32_t i = 0; i < 5; ++i)
      sqltest::AddFixtureRow(db, {"same.bin", folders[size_t(10 + i)], false, 1 << 21}, number++);
    rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
    // As changes patch the order: new rows inserted, removed rows leave holes
    // (some freed rows stay listed as dead ids).
    for (int32_t i = 0; i < 500; ++i) rg_Zemlok_ShuJuKu::InsertIntoDefaultOrder(db, addFile());
    for (FileId id = 450; id < db.RowCount(); id += 613) {
      if (id % 2) rg_Zemlok_ShuJuKu::RemoveFromDefaultOrder(db, id);
      db.FreeRow(id);
    }
  }
  SqlIdView Order() const { return SqlIdView(db.defaultOrderIds); }
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
};

// The LIMIT window of a plan ordered by one integer column: a stable sort of
// the listed live rows (ties in list order).
std::vector<FileId> StableTopWindow(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, SqlIdView order,
                                    const rg_SQLPGChaXunJiHua& plan) {
  std::vector<FileId> ids;
  for (int32_t i = 0; i < order.count; ++i)
    if (db.IsIdValid(order.data[i])) ids.push_back(order.data[i]);
  const int32_t c = plan.sortColumns[0];
  const bool desc = plan.sortDescending[0] != 0;
  std::stable_sort(ids.begin(), ids.end(), [&](FileId a, FileId b) {
    const int64_t x = SqlColumnIntValue(db, a, c), y = SqlColumnIntValue(db, b, c);
    return desc ? x > y : x < y;
  });
  const size_t from = size_t(std::max(plan.offset, 0));
  return std::vector<FileId>(ids.begin() + from, ids.begin() + from + size_t(plan.limit));
}

void ExpectSameGroups(const GroupsAndCells& got, const GroupsAndCells& want) {
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_TRUE(got.cells == want.cells);  // (the cells repeat per member: no dump)
  EXPECT_EQ(got.keys, want.keys);
  EXPECT_EQ(got.values, want.values);
  EXPECT_TRUE(got.members == want.members);
}

// The groups regardless of their order (the group sort leaves groups of
// equal sort values in no fixed order).
std::vector<std::tuple<std::string, std::vector<int64_t>, std::vector<FileId>>> GroupSet(const GroupsAndCells& c) {
  std::vector<std::tuple<std::string, std::vector<int64_t>, std::vector<FileId>>> set;
  for (size_t k = 0; k < c.keys.size(); ++k) set.emplace_back(c.keys[k], c.values[k], c.members[k]);
  std::sort(set.begin(), set.end());
  return set;
}

}  // namespace

// Over the default order itself the window reads the rows in storage order:
// the same rows, cells, groups, members (in list order) and statistics as
// the walk of the list, ties of the sort value and the unsorted case by
// first row, at the LIMIT edge and past an OFFSET; the same groups as the
// general scan; a cancellation at any step leaves nothing behind for the
// next run.
TEST(SqlGroupScan, ParentFolderWindowOverTheDefaultOrder) {
  FolderTree t(7);
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  const char* queries[] = {
      "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total DESC LIMIT 20",
      // Empty and folder-only groups sum to 0: ties across the window's edge.
      "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total LIMIT 6 OFFSET 3",
      "SELECT ParentName, COUNT(*) AS n FROM alltable GROUP BY ParentName ORDER BY n DESC LIMIT 9",
      "SELECT ParentPath, COUNT(*) FROM alltable GROUP BY ParentPath LIMIT 5 OFFSET 2",
      "SELECT ParentPath, MAX(ModTime) AS m FROM alltable WHERE Size > 0 GROUP BY ParentPath ORDER BY m DESC LIMIT 7",
      "SELECT ParentPath, AVG(Size) AS a FROM alltable GROUP BY ParentPath HAVING AVG(Size) > 20 ORDER BY a LIMIT 4",
      "SELECT ParentPath, MIN(Size) AS lo, FName FROM alltable GROUP BY ParentPath ORDER BY lo DESC LIMIT 8",
  };
  auto run = [&](const rg_SQLPGChaXunJiHua& plan, bool storage, int64_t* storageRuns) {
    SetSqlStorageWindowEnabled(storage);
    const int64_t before = SqlStorageWindowRuns();
    rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    EXPECT_TRUE(RunSqlQuery(nullptr, db, plan, t.Order(), rows, output, &error)) << error;
    SetSqlStorageWindowEnabled(true);
    *storageRuns = SqlStorageWindowRuns() - before;
    return Collect(rows, output, output.groups);
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    ASSERT_GT(SqlWindowGroupSize(plan), 0);
    int64_t storageRuns = 0;
    const GroupsAndCells want = run(plan, false, &storageRuns);
    ASSERT_FALSE(want.members.empty());
    EXPECT_EQ(storageRuns, 0);
    EXPECT_TRUE(GroupSet(GeneralWindow(db, sql, t.Order())) == GroupSet(want));
    std::string error;
    for (int cancelAfter = 0; cancelAfter < 8; ++cancelAfter) {
      CountingHost host;
      host.cancelAfter = cancelAfter;
      rg_DaYeShuZu_int rows;
      rg_SQLShuChuLieBiaoLei output;
      tbb::task_arena one(1);  // blocks in turn: each step meets the cancellation
      bool ran = false;
      one.execute([&] { ran = RunSqlQuery(&host, db, plan, t.Order(), rows, output, &error); });
      if (!ran) EXPECT_EQ(error, kSqlCancelled);
      else ExpectSameGroups(Collect(rows, output, output.groups), want);
    }
    for (int again = 0; again < 2; ++again) {
      ExpectSameGroups(run(plan, true, &storageRuns), want);
      EXPECT_EQ(storageRuns, 1);
    }
  }
  // A list naming an id twice counts it twice: the list walk runs.
  const char* sql = queries[0];
  auto& order = t.db.defaultOrderIds;
  const FileId twice = order[order.count() / 2];
  order.Append(&twice, 1);
  int64_t storageRuns = 0;
  const GroupsAndCells want = run(Compiled(sql), false, &storageRuns);
  ExpectSameGroups(run(Compiled(sql), true, &storageRuns), want);
  EXPECT_EQ(storageRuns, 0);
  EXPECT_TRUE(GroupSet(GeneralWindow(db, sql, t.Order())) == GroupSet(want));
  // A row taken out of the list after a run (a hole; the row stays live)
  // no longer counts in the next.
  order.SetCount(order.count() - 1);
  ExpectSameGroups(run(Compiled(sql), true, &storageRuns), run(Compiled(sql), false, &storageRuns));
  const FileId out = want.members[0][want.members[0].size() / 2];
  ASSERT_EQ(rg_Zemlok_ShuJuKu::RemoveFromDefaultOrder(t.db, out), 1);
  const GroupsAndCells after = run(Compiled(sql), false, &storageRuns);
  ExpectSameGroups(run(Compiled(sql), true, &storageRuns), after);
  EXPECT_EQ(storageRuns, 1);
  for (const auto& members : after.members) EXPECT_EQ(std::count(members.begin(), members.end(), out), 0);
}

// ORDER BY an integer key with a short LIMIT over the default order: the
// best rows placed by searches of the order give the ids a stable sort of
// the list gives (ties in list order, equal names and sizes included); where
// the ties reach past what the pass kept, or a live row is missing from the
// list, the other ways give the same ids.
TEST(SqlGroupScan, TopRowsOverTheDefaultOrderFollowIt) {
  FolderTree t(11);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  auto expected = [&](const rg_SQLPGChaXunJiHua& plan) { return StableTopWindow(db, t.Order(), plan); };
  const struct {
    const char* sql;
    bool placed;  // the searches place the best rows
  } cases[] = {
      {"SELECT * FROM alltable ORDER BY Size DESC LIMIT 100", true},
      {"SELECT Path, Size FROM alltable ORDER BY Size DESC LIMIT 30 OFFSET 10", true},
      {"SELECT * FROM alltable ORDER BY ModTime DESC LIMIT 50", true},
      {"SELECT * FROM alltable ORDER BY ID DESC LIMIT 25", true},
      {"SELECT * FROM alltable ORDER BY Size LIMIT 40", false},      // thousands of empty rows tie
      {"SELECT * FROM alltable ORDER BY ParentID LIMIT 40", true},  // the drive roots, then rows of one folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(c.sql);
    const std::vector<FileId> want = expected(plan);
    const int64_t before = SqlTopRowsPlacedInDefaultOrder();
    rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, t.Order(), rows, output, &error)) << error;
    EXPECT_EQ(SqlTopRowsPlacedInDefaultOrder() - before, c.placed ? 1 : 0);
    // The scan's own selection leaves ties in no fixed order: its keys.
    ASSERT_EQ(rows.count(), int32_t(want.size()));
    for (int32_t j = 0; j < rows.count(); ++j) {
      if (c.placed) EXPECT_EQ(rows[j], want[size_t(j)]) << j;
      else EXPECT_EQ(SqlColumnIntValue(db, rows[j], plan.sortColumns[0]), SqlColumnIntValue(db, want[size_t(j)], plan.sortColumns[0])) << j;
    }
  }
  // One of the best rows taken out of the list (a hole) but live: not found
  // where the order puts it, so it never shows.
  const rg_SQLPGChaXunJiHua plan = Compiled(cases[0].sql);
  const FileId best = expected(plan)[3];
  ASSERT_EQ(rg_Zemlok_ShuJuKu::RemoveFromDefaultOrder(db, best), 1);
  const std::vector<FileId> want = expected(plan);
  rg_DaYeShuZu_int rows;
  rg_SQLShuChuLieBiaoLei output;
  std::string error;
  const int64_t before = SqlTopRowsPlacedInDefaultOrder();
  ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, t.Order(), rows, output, &error)) << error;
  EXPECT_EQ(SqlTopRowsPlacedInDefaultOrder(), before);
  ASSERT_EQ(rows.count(), int32_t(want.size()));
  for (int32_t j = 0; j < rows.count(); ++j) {
    EXPECT_NE(rows[j], best);
    EXPECT_EQ(db.GetSize(rows[j]), db.GetSize(want[size_t(j)])) << j;
  }
}

// ORDER BY an integer key with a short LIMIT and no WHERE: the best rows a
// query found are kept and answer the next one while the rows stand. After
// a write by any kind of writer of the rows (field setters, change
// appliers, the folder-size pass, raw row writes, freeing, a new table in
// the place of the old) every window is the full sort's again.
TEST(SqlGroupScan, KeptBestRowsFollowEveryWriterOfTheRows) {
  std::optional<FolderTree> tree(std::in_place, 13);
  // Every live row listed once (a freed slot still listed would be listed
  // twice once a new row takes it).
  rg_Zemlok_ShuJuKu::ResetDefaultOrder(tree->db);
  rg_Zemlok_ShuJuKu::GetDefaultOrder(tree->db);
  const char* queries[] = {
      "SELECT Path, Size FROM alltable ORDER BY Size DESC LIMIT 100",
      "SELECT * FROM alltable ORDER BY Size DESC LIMIT 30 OFFSET 10",
      "SELECT * FROM alltable ORDER BY ModTime DESC LIMIT 50",
      "SELECT * FROM alltable ORDER BY ID DESC LIMIT 25",
  };
  std::vector<rg_SQLPGChaXunJiHua> plans;
  for (const char* q : queries) plans.push_back(Compiled(q));
  // The windows of a stable sort of the listed live rows (ties in list order).
  auto expected = [&] {
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = tree->db;
    std::vector<std::vector<FileId>> windows;
    for (const rg_SQLPGChaXunJiHua& plan : plans) windows.push_back(StableTopWindow(db, tree->Order(), plan));
    return windows;
  };
  // Each query twice: the second is answered from what the first kept.
  auto check = [&](const std::vector<std::vector<FileId>>& want) {
    for (size_t q = 0; q < plans.size(); ++q) {
      SCOPED_TRACE(queries[q]);
      for (int run = 0; run < 2; ++run) {
        const int64_t kept = SqlTopRowsFromKeptSets();
        rg_DaYeShuZu_int rows;
        rg_SQLShuChuLieBiaoLei output;
        std::string error;
        ASSERT_TRUE(RunSqlQuery(nullptr, tree->db, plans[q], tree->Order(), rows, output, &error)) << error;
        EXPECT_EQ(std::vector<FileId>(rows.data(), rows.data() + rows.count()), want[q]) << "run " << run;
        if (run == 1) EXPECT_EQ(SqlTopRowsFromKeptSets() - kept, 1);
      }
    }
  };
  auto nth = [&](size_t q, size_t j) { return expected()[q][j]; };
  using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
  auto fileOf = [](const rg_WenJianShuJuKu& db, int64_t size) {
    FileId id = db.RowCount() - 1;
    while (id > 0 && (!db.IsIdValid(id) || db.IsDir(id) || int64_t(db.GetSize(id)) != size)) --id;
    return id;
  };
  auto folderOf = [](const rg_WenJianShuJuKu& db, FileId id) { return db.GetParent(id); };
  const struct {
    const char* writer;
    std::function<void()> write;
  } cases[] = {
      {"SetSize raises a small file to the top", [&] { tree->db.SetSize(fileOf(tree->db, 300), 1 << 22); }},
      {"SetSize takes the best file to nothing", [&] { tree->db.SetSize(nth(0, 0), 0); }},
      {"AddSizeDelta puts the third before the first",
       [&] {
         auto& db = tree->db;
         db.AddSizeDelta(nth(0, 2), int64_t(db.GetSize(nth(0, 0)) - db.GetSize(nth(0, 2))) + 1);
       }},
      {"SetTime40 makes a file the newest",
       [&] { tree->db.SetTime40(fileOf(tree->db, 200), rg_Zemlok_ShuJuKu::kKnownModifyTime, 13390000000); }},
      {"a raw write of a row's size bytes",
       [&] {
         auto& db = tree->db;
         uint8_t* row = db.MutableLiveRow(nth(0, 50));
         rg_Zemlok_ShuJuKu::StoreField<uint32_t>(row + db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownSize), 0);
       }},
      {"a changed file appears, larger than any",
       [&] {
         auto& db = tree->db;
         const std::string name = "big.iso";
         ASSERT_GE(AddChangedFile(db, {name.c_str(), int32_t(name.size())}, folderOf(db, nth(0, 5)), 0, 1, 1 << 23, 0,
                                  0, 0, 0, 0, L""),
                   0);
       }},
      {"FreeRow of the best file (its id stays listed)", [&] { tree->db.FreeRow(nth(0, 1)); }},
      {"a changed folder's size grows", [&] { AddSizeDeltaInResults(tree->db, folderOf(tree->db, nth(0, 3)), 1 << 24); }},
      {"the best file is deleted",
       [&] {
         const FileId best = nth(0, 0);
         ASSERT_EQ(DeleteRows(tree->db, {&best, 1}, 1, 1), 1);
       }},
      {"the folder sizes are summed", [&] { tree->db.ComputeDirectorySizes(0); }},
      {"a new table where the old one was", [&] { tree.emplace(14); }},
  };
  check(expected());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    const std::vector<std::vector<FileId>> before = expected();
    c.write();
    const std::vector<std::vector<FileId>> want = expected();
    EXPECT_NE(want, before) << "the write leaves every window as it was";
    check(want);
  }
}

// After writes of single rows in a few chunks, a kept set is brought up to
// date from those chunks alone; writes through a page, in more chunks, or
// ones that leave the set short of the LIMIT run the pass again. Every
// window is the full sort's.
TEST(SqlGroupScan, KeptBestRowsAreBroughtUpToDateFromTheChunksWritten) {
  FolderTree tree(17);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = tree.db;
  rg_Zemlok_ShuJuKu::ResetDefaultOrder(db);
  rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  ASSERT_GE(db.RowCount(), 9 * rg_Zemlok_ShuJuKu::kRowsPerWriteChunk);
  const rg_SQLPGChaXunJiHua plan = Compiled("SELECT * FROM alltable ORDER BY Size DESC LIMIT 250");
  auto run = [&] {
    rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    EXPECT_TRUE(RunSqlQuery(nullptr, db, plan, tree.Order(), rows, output, &error)) << error;
    return std::vector<FileId>(rows.data(), rows.data() + rows.count());
  };
  auto best = [&] { return StableTopWindow(db, tree.Order(), plan); };
  auto chunkOf = [](FileId id) { return int32_t(id >> rg_Zemlok_ShuJuKu::kWriteChunkShift); };
  auto fileIn = [&](int32_t chunk, int64_t most) {
    for (FileId id = chunk * rg_Zemlok_ShuJuKu::kRowsPerWriteChunk; id < db.RowCount(); ++id)
      if (db.IsIdValid(id) && !db.IsDir(id) && int64_t(db.GetSize(id)) <= most) return id;
    return FileId(-1);
  };
  const struct {
    const char* writer;
    bool brought;  // the kept set brought up to date (else the pass again)
    std::function<void()> write;
  } cases[] = {
      {"a small file raised to the top", true, [&] { db.SetSize(fileIn(3, 300), 1 << 23); }},
      {"the best file taken to nothing", true, [&] { db.SetSize(best()[0], 0); }},
      {"the second best freed", true, [&] { db.FreeRow(best()[1]); }},
      {"two chunks written", true, [&] {
         db.SetSize(fileIn(1, 300), (1 << 22) + 1);
         db.SetSize(fileIn(7, 300), (1 << 22) + 7);
       }},
      {"three chunks written", false, [&] {
         for (const int32_t c : {0, 4, 8}) db.SetSize(fileIn(c, 300), (1 << 22) + c);
       }},
      {"a page's rows written", false, [&] { ASSERT_NE(db.MutablePage(0), nullptr); }},
      {"ten of the best in one chunk taken to nothing (the set falls short)", false, [&] {
         std::map<int32_t, std::vector<FileId>> byChunk;
         for (const FileId id : best()) byChunk[chunkOf(id)].push_back(id);
         auto most = byChunk.begin();
         for (auto it = byChunk.begin(); it != byChunk.end(); ++it)
           if (it->second.size() > most->second.size()) most = it;
         ASSERT_GE(most->second.size(), 10u);
         for (size_t k = 0; k < 10; ++k) db.SetSize(most->second[k], 0);
       }},
      {"then a single row again", true, [&] { db.SetSize(fileIn(5, 300), 1 << 21); }},
  };
  EXPECT_EQ(run(), best());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    c.write();
    const int64_t before = SqlKeptSetsBroughtUpToDate();
    EXPECT_EQ(run(), best());
    EXPECT_EQ(SqlKeptSetsBroughtUpToDate() - before, c.brought ? 1 : 0);
    const int64_t kept = SqlTopRowsFromKeptSets();
    EXPECT_EQ(run(), best());
    EXPECT_EQ(SqlTopRowsFromKeptSets() - kept, 1) << "answered as kept";
  }
}

// The storage-order passes read integer columns from the row bytes: the
// values SqlColumnIntValue gives, with and without the optional fields.
TEST(SqlGroupScan, RowIntegersEqualTheColumnReaders) {
  const sqltest::Fixture& f = sqltest::SharedFixture();
  const int32_t columns[] = {kColSize,  kColModTime, kColCreateTime, kColAccessTime, kColScore,
                             kColParentID, kColFileNumber, kColIsDir, kColID};
  for (const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db : {&f.db, &f.plain}) {
    int64_t checked = 0;
    for (const int32_t c : columns) {
      SqlRowInt reader;
      ASSERT_TRUE(reader.Init(*db, c)) << c;
      for (FileId id = 0; id < db->RowCount(); ++id) {
        const uint8_t* row = db->GetLiveRow(id);
        if (!row) continue;
        EXPECT_EQ(reader.Read(row, id), SqlColumnIntValue(*db, id, c)) << "column " << c << " id " << id;
        checked += SqlColumnIntValue(*db, id, c) != 0;
      }
    }
    EXPECT_GT(checked, 0);
  }
  SqlRowInt reader;
  EXPECT_FALSE(reader.Init(f.db, kColFName));
  EXPECT_FALSE(reader.Init(f.db, kColTreeFileCount));
}
