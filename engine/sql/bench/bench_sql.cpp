// SQL engine benchmark (run by hand under Wine, never a test): compile time
// of a query split into libpg_query, JSON load and compile; reader cost per
// row for Path, ParentPath, Depth and TreeFileCount over a synthetic
// million-row table; memory before and after 100,000 parses.
//
//   build-x/wine-exec build-x/engine/sql/bench_sql.exe [--runs N] [--rows N] [--aggregates [--only K]] [--plain K]
// (--plain K: plain query K alone, --runs times after a warm-up run)
#include "engine/foundation/win32.h"
// after windows.h
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/database/database.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_run.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_SQL;
using Clock = std::chrono::steady_clock;

// The result keeps its fraction, in microseconds; callers divide by 1000 for milliseconds, or
// multiply by 1000 and divide by the row count for nanoseconds per row.
double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// Takes its vector by value, so sorting leaves the caller's samples in run order. An even count
// gives the upper of the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and index 2 yields 3.
// No samples give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Times the three phases of each round with four clock readings, so every phase starts exactly
// where the one before it ended. The printed verdict is that of the last round.
void CompileSplit(const char* label, const std::string& sql, int runs) {
  std::vector<double> parse, load, compile;
  int ok = 0;
  // One round more than asked for, because round 0 is thrown away; runs = 201 leaves 201 samples
  // per phase.
  for (int i = 0; i < runs + 1; ++i) {
    const auto t0 = Clock::now();
    PgQueryParseResult r = pg_query_parse(sql.c_str());
    const auto t1 = Clock::now();
    rg_HaXiBiao7 tree;
    // A statement the parser rejects may have no tree text; the tree then stays empty and Compile
    // still runs on it, so the round is timed like the others.
    if (r.parse_tree) tree.Parse(zem::Utf8ToUtf16(r.parse_tree), 0, nullptr);
    const auto t2 = Clock::now();
    rg_SQLPGChaXunJiHua plan;
    ok = plan.Compile(tree);
    const auto t3 = Clock::now();
    // Freed after t3, which keeps the release out of the compile time, and before the warm-up's
    // continue, which would otherwise leak the first result.
    pg_query_free_parse_result(r);
    if (i == 0) continue;  // warm-up
    parse.push_back(Micros(t0, t1));
    load.push_back(Micros(t1, t2));
    compile.push_back(Micros(t2, t3));
  }
  // The total is the sum of the three medians, not the median of whole rounds, so it can differ
  // slightly from what any single round took.
  std::printf("%-10s libpg_query %8.1f us  JSON load %8.1f us  compile %6.1f us  total %8.1f us  (%s)\n", label,
              Median(parse), Median(load), Median(compile), Median(parse) + Median(load) + Median(compile),
              ok ? "compiled" : "refused");
}

// The call takes the base struct's pointer, and the size passed tells it that the extended struct
// with PrivateUsage is behind it. The struct starts zeroed, so a failed call returns 0.
size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
  // Wine leaves PrivateUsage 0; the commit charge is PagefileUsage.
  return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
}

}  // namespace

// Aggregate queries through RunSqlQuery with the time of each phase, the
// groups checked against a one-thread pass; GROUP BY ID's memory per group.
void RunAggregateRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& order,
                      int runs, int only) {
  // --only K runs aggregate row K alone, --runs times after no warm-up run
  // (GROUP BY ID over 10,000,000 rows: --rows 10000000 --aggregates --only 4 --runs 1).
  const int aggRuns = only >= 0 ? std::max(1, runs) : std::max(3, std::min(runs, 21));
  // One-thread expectations: counts per extension, sums per parent folder.
  std::unordered_map<std::string, int64_t> perExt;
  // Keyed by the parent's id rather than its path text, so equally named folders such as module_3
  // under different projects keep separate sums.
  std::unordered_map<int64_t, int64_t> perParent;
  int64_t soCount = 0, configCount = 0;
  for (int32_t i = 0; i < order.count(); ++i) {
    const zem::FileId id = order.data()[i];
    if (id < 0 || !db.IsIdValid(id)) continue;
    const std::string ext = SqlColumnTextValue(db, id, kColExt, nullptr, -1).str();
    // Rows with an empty extension, the folders among them, add no entry here, so the expected
    // list has one count per non-empty extension.
    if (!ext.empty()) ++perExt[ext];
    perParent[db.GetParent(id)] += SqlColumnIntValue(db, id, kColSize);
    soCount += ext == "so";
    configCount += SqlColumnTextValue(db, id, kColFName, nullptr, -1).str().find("config") != std::string::npos;
  }
  // Sorting through reverse iterators puts the largest value first. The min keeps resize from
  // padding a short list with zeros: three extensions with k = 20 stay three values.
  auto topValues = [](std::vector<int64_t> v, size_t k) {
    std::sort(v.rbegin(), v.rend());
    v.resize(std::min(v.size(), k));
    return v;
  };
  std::vector<int64_t> extCounts, parentSums;
  for (const auto& [k, v] : perExt) extCounts.push_back(v);
  for (const auto& [k, v] : perParent) parentSums.push_back(v);
  // A row's position in this table is the K of --only, counted from 0. An empty want list means
  // there are no expected values, and the number of groups is checked instead.
  const struct {
    const char* sql;
    std::vector<int64_t> want;  // the first aggregate of each output group, in order
  } queries[] = {
      {"SELECT COUNT(*) FROM alltable WHERE Ext = 'so'", {soCount}},
      {"SELECT COUNT(*) FROM alltable WHERE FName LIKE '%config%'", {configCount}},
      {"SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 20", topValues(extCounts, 20)},
      {"SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total DESC LIMIT 20",
       topValues(parentSums, 20)},
      {"SELECT ID, COUNT(*) FROM alltable GROUP BY ID", {}},
  };
  SqlAggregateTimes times;
  // The engine reports its phase times through this global pointer, here aimed at a local. Each
  // run's figures have to be copied out before the next run, and the pointer cleared before this
  // function returns.
  gSqlAggregateTimes = &times;
  int index = -1;
  for (const auto& q : queries) {
    // The increment comes first so that skipped queries are counted too; with only = -1 the second
    // test is false and every query runs.
    if (++index != only && only >= 0) continue;
    rg_SQLPGChaXunJiHua plan;
    std::string err;
    int32_t pos;
    if (!CompileSqlText(q.sql, plan, {}, &err, &pos)) {
      std::printf("%s: %s\n", q.sql, err.c_str());
      continue;
    }
    std::vector<double> total, pass, grouping, finish, output;
    std::vector<double> steps[6];
    std::string check;
    size_t bytesPerGroup = 0;
    int32_t groups = 0, outRows = 0;
    // Starting at 1 for a single chosen query drops the warm-up, so both modes record aggRuns
    // samples when no run fails.
    for (int round = only >= 0 ? 1 : 0; round <= aggRuns; ++round) {
      // Declared inside the loop so each run begins with empty results, and the previous run's are
      // destroyed before the memory reading below.
      zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int ids;
      rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei out;
      const size_t before = PrivateBytes();
      const auto t0 = Clock::now();
      const bool ok = RunSqlQuery(nullptr, db, plan, SqlIdView(order), ids, out, &err);
      // The clock is read before the result is looked at, so neither the memory reading nor the
      // check counts as query time.
      const double t = Micros(t0, Clock::now()) / 1000;
      if (!ok) {
        std::printf("%s: %s\n", q.sql, err.c_str());
        break;
      }
      groups = out.groups.count;
      outRows = out.GetRowCount();
      // Taken while ids and out are still alive, so it covers all the memory the process gained in
      // the run, spread over the groups: 48,000,000 bytes over 1,000,000 groups print as 48. The
      // min turns a shrinking process into 0 instead of a huge unsigned number.
      if (groups > 0) bytesPerGroup = (PrivateBytes() - std::min(PrivateBytes(), before)) / size_t(groups);
      // The groups are compared once per query: in the warm-up run, or in the first timed run when
      // there is no warm-up.
      if (round == 0 || (only >= 0 && round == 1)) {
        std::vector<int64_t> got;
        // Just the values of the first aggregate are compared, in output order. Groups with equal
        // values may therefore change places without failing the check.
        for (int32_t g = 0; g < groups; ++g) got.push_back(GroupAggregateValue(plan, *out.groups.At(g), 0));
        // GROUP BY ID makes one group per row, so its group count has to equal the length of the
        // default order.
        check = q.want.empty() ? (groups == int32_t(order.count()) ? " (checked)" : " (GROUPS DIFFER)")
                               : got == q.want ? " (checked)" : " (GROUPS DIFFER)";
        if (round == 0) continue;  // the first run warms up
      }
      total.push_back(t);
      pass.push_back(times.rowPassMs);
      grouping.push_back(times.groupingMs);
      finish.push_back(times.finishMs);
      output.push_back(times.outputRowsMs);
      // The six steps are kept in the order in which the second printf labels them, from HAVING at
      // 0 to the group array at 5; a change to one needs the other.
      for (int k = 0; k < 6; ++k) steps[k].push_back(times.finishStepsMs[k]);
    }
    // Nothing was recorded if the first timed run or the warm-up failed, and min_element below
    // must not be dereferenced on an empty vector.
    if (total.empty()) continue;
    // Each median is taken on its own, so the phases need not add up to the total. Groups, output
    // rows and bytes per group are those of the last run that succeeded.
    std::printf("%s\n  median %8.2f ms, fastest %8.2f ms (row pass %.2f, grouping %.2f, finishing %.2f of which "
                "output rows %.2f); %d groups, %d output rows, %zu bytes per group held%s\n",
                q.sql, Median(total), *std::min_element(total.begin(), total.end()), Median(pass), Median(grouping),
                Median(finish), Median(output), groups, outRows, bytesPerGroup, check.c_str());
    std::printf("  finishing steps: HAVING %.2f, order %.2f, window and labels %.2f, row list %.2f, columns %.2f, "
                "group array %.2f ms\n",
                Median(steps[0]), Median(steps[1]), Median(steps[2]), Median(steps[3]), Median(steps[4]), Median(steps[5]));
  }
  // The times struct dies with this function, so leaving the pointer set would let a later query
  // write into a dead stack frame.
  gSqlAggregateTimes = nullptr;
}

int main(int argc, char** argv) {
  int runs = 201, rows = 1000000, only = -1, plainOnly = -1;
  // Handles the options that take a value, so the last argument is never read as an option name
  // here: a trailing --runs is ignored. The ++i steps over the value. atoi gives 0 for text that
  // is no number, which makes --only x run query 0.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--plain")) plainOnly = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--only")) only = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[++i]);
  }
  bool aggregatesOnly = false;
  // Searched separately because this flag has no value and may stand last, where the loop above
  // does not look.
  for (int i = 1; i < argc; ++i) aggregatesOnly = aggregatesOnly || !std::strcmp(argv[i], "--aggregates");
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  std::printf("processors %lu, runs %d\n", si.dwNumberOfProcessors, runs);

  if (!aggregatesOnly && plainOnly < 0) {
  CompileSplit("plain", "SELECT * FROM alltable LIMIT 100", runs);
  CompileSplit("typical",
               "SELECT Path, Size FROM alltable WHERE Ext IN ('jpg', 'png') AND Size > '1M' AND ModTime >= "
               "CURRENT_DATE - 30 ORDER BY Size DESC LIMIT 100",
               runs);
  // The same conditions as the typical query without its column list and ORDER BY, so the
  // difference between the two is the cost of those; the w: rows below then time one condition
  // each.
  CompileSplit("where",
               "SELECT * FROM alltable WHERE Ext IN ('jpg', 'png') AND Size > '1M' AND ModTime >= CURRENT_DATE - 30 "
               "LIMIT 100",
               runs);

  CompileSplit("w:in", "SELECT * FROM alltable WHERE Ext IN ('jpg', 'png')", runs);
  CompileSplit("w:size", "SELECT * FROM alltable WHERE Size > '1M'", runs);
  CompileSplit("w:time", "SELECT * FROM alltable WHERE ModTime >= CURRENT_DATE - 30", runs);

  // Memory across 100,000 parses of different queries.
  {
    const size_t before = PrivateBytes();
    // The changing LIMIT and OFFSET give every round a different text: round 10 asks for LIMIT 10
    // OFFSET 3. Plan and error text are destroyed each round, so growth across rounds is memory
    // that was not given back.
    for (int i = 0; i < 100000; ++i) {
      rg_SQLPGChaXunJiHua plan;
      std::string err;
      int32_t pos;
      CompileSqlText("SELECT * FROM alltable LIMIT " + std::to_string(i) + " OFFSET " + std::to_string(i % 7), plan,
                     {}, &err, &pos);
      // A second baseline once first-use allocations have been made; growth from here to the final
      // figure tells more than growth from the start.
      if (i == 999) std::printf("private bytes after 1000 compiles: %zu KiB\n", PrivateBytes() / 1024);
    }
    std::printf("private bytes before / after 100,000 compiles: %zu / %zu KiB\n", before / 1024,
                PrivateBytes() / 1024);
  }

  }

  // A synthetic table: drive C:, 1000 top folders, each with 10 sub-folders
  // of files, the rest of the rows spread over them.
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件大小", L"修改时间", L"文件属性"}) db.AddField(f, L"");
  db.ResetFieldTable();
  // Sizes are derived from the row number, so every run builds the same table: row 1 gets
  // 2654435761 % 100000000 = 54435761. The product is taken in 64 bits because it passes 32 bits
  // from row 2 on. Folders get size 0.
  auto add = [&](const std::string& name, zem::FileId parent, bool dir) {
    const int32_t n = db.NameStore().FindOrAddName({name.c_str(), int32_t(name.size())});
    const int64_t size = dir ? 0 : int64_t((uint64_t(db.RowCount()) * 2654435761u) % 100000000);
    return rg_Zemlok_ShuJuKu::AddRow(db, n, parent, 0, dir ? 255 : 1, size, 0, 0, 0, 0, 0);
  };
  const auto f0 = Clock::now();
  const zem::FileId root = add("C:", -1, true);
  std::vector<zem::FileId> folders;
  // Each top folder costs 11 rows for its 10 sub-folders, and the second condition stops the
  // folders from far outgrowing a small table. With rows = 1000 it ends at 100 sub-folders, 111
  // rows with the root; with the default, all 1000 top folders are made.
  for (int i = 0; i < 1000 && int(folders.size()) * 11 < rows; ++i) {
    const zem::FileId top = add("project-" + std::to_string(i), root, true);
    for (int j = 0; j < 10; ++j) folders.push_back(add("module_" + std::to_string(j), top, true));
  }
  // Runs until the table holds the requested rows, folders included: the default million is 11,001
  // folder rows and 988,999 files.
  for (int i = 0; db.RowCount() < rows; ++i) {
    // The test for 7 comes first, so file 21, divisible by both, is a .so. About 1/7 of the files
    // become .so, 2/7 .h and 4/7 .cpp.
    const char* ext = i % 7 == 0 ? ".so" : i % 3 == 0 ? ".h" : ".cpp";
    const std::string stem = i % 13 == 0 ? "config-" : "source-file-";
    // File numbers wrap at 5000 so names repeat, while the folder index deals files out in turn
    // and keeps the folders evenly filled.
    add(stem + std::to_string(i % 5000) + ext, folders[size_t(i) % folders.size()], false);
  }
  std::printf("table: %d rows, filled in %.0f ms\n", db.RowCount(), Micros(f0, Clock::now()) / 1000);

  // Fetched once the table is complete; the aggregate and the plain queries below share this one
  // order.
  const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  if (aggregatesOnly) {
    RunAggregateRows(db, order, runs, only);
    return 0;
  }
  const struct {
    const char* name;
    int32_t column;
  } columns[] = {{"Path", kColPath}, {"ParentPath", kColParentPath}, {"Depth", kColDepth},
                 {"TreeFileCount", kColTreeFileCount}};
  for (const auto& c : columns) {
    if (plainOnly >= 0) break;
    std::vector<double> perRow;
    // Summing and printing what the readers return keeps the compiler from dropping the reads. It
    // is not reset between rounds, so the checksum is three times that of one pass.
    int64_t sink = 0;
    for (int round = 0; round < 3; ++round) {
      const auto t0 = Clock::now();
      for (zem::FileId id = 0; id < db.RowCount(); ++id) {
        if (SqlColumnIsText(c.column)) sink += SqlColumnTextValue(db, id, c.column, nullptr, -1).length;
        else sink += SqlColumnIntValue(db, id, c.column);
      }
      // Microseconds times 1000 over the rows: 500,000 us for 1,000,000 rows print as 500 ns per
      // row.
      perRow.push_back(Micros(t0, Clock::now()) * 1000 / db.RowCount());
    }
    std::printf("%-14s %7.1f ns/row (one thread, median of 3; checksum %lld)\n", c.name, Median(perRow),
                static_cast<long long>(sink));
  }
  // WHERE programs evaluated row by row (one thread, worker slot 0).
  const char* wheres[] = {"Ext IN ('jpg', 'png') AND Size > '1M'", "FName LIKE 'source-file-12%'",
                          "Path LIKE '%module_3%'", "FName ~ 'file-4[0-9]+\\.cpp$'"};
  for (const char* where : wheres) {
    if (plainOnly >= 0) break;
    rg_SQLPGChaXunJiHua plan;
    std::string err;
    int32_t pos;
    if (!CompileSqlText(std::string("SELECT * FROM alltable WHERE ") + where, plan, {}, &err, &pos)) {
      std::printf("%s: %s\n", where, err.c_str());
      continue;
    }
    std::vector<double> perRow;
    int64_t hits = 0;
    for (int round = 0; round < 3; ++round) {
      // Reset each round so the printed number is the matches of one pass, not of three.
      hits = 0;
      const auto t0 = Clock::now();
      // Evaluation starts at the last node of the compiled WHERE, which is why count() - 1 is
      // passed.
      for (zem::FileId id = 0; id < db.RowCount(); ++id)
        hits += EvaluateSqlNode(db, id, plan.whereNodes, plan.whereNodes.count() - 1, 0, nullptr);
      perRow.push_back(Micros(t0, Clock::now()) * 1000 / db.RowCount());
    }
    std::printf("WHERE %-40s %7.1f ns/row (%lld rows match)\n", where, Median(perRow), static_cast<long long>(hits));
  }
  // Plain queries through RunSqlQuery over the default order (all workers);
  // counts checked against a one-thread pass of the WHERE program.
  const char* queries[] = {
      "SELECT Path, Size FROM alltable ORDER BY Size DESC LIMIT 100",
      "SELECT * FROM alltable WHERE Ext = 'so'",
      "SELECT * FROM alltable WHERE FName LIKE '%config%'",
      "SELECT * FROM alltable ORDER BY Size DESC",
      "SELECT Path FROM alltable ORDER BY Path LIMIT 100",
      "SELECT DISTINCT Ext FROM alltable",
      "SELECT * FROM alltable",
  };
  // Without --plain the run count is held between 3 and 21, so the default of 201 becomes 21
  // whole-table queries; with --plain it is taken as given, but at least 1.
  const int plainRuns = plainOnly >= 0 ? std::max(1, runs) : std::max(3, std::min(runs, 21));
  int plainIndex = -1;
  for (const char* sql : queries) {
    if (++plainIndex != plainOnly && plainOnly >= 0) continue;
    rg_SQLPGChaXunJiHua plan;
    std::string err;
    int32_t pos;
    if (!CompileSqlText(sql, plan, {}, &err, &pos)) {
      std::printf("%s: %s\n", sql, err.c_str());
      continue;
    }
    std::vector<double> ms;
    int32_t count = -1;
    for (int round = 0; round <= plainRuns; ++round) {
      zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int ids;
      rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
      const auto t0 = Clock::now();
      const bool ok = RunSqlQuery(nullptr, db, plan, SqlIdView(order), ids, output, &err);
      const double t = Micros(t0, Clock::now()) / 1000;
      if (!ok) {
        std::printf("%s: %s\n", sql, err.c_str());
        break;
      }
      if (round > 0) ms.push_back(t);  // the first run warms up
      count = ids.count();
    }
    if (ms.empty()) continue;
    int64_t expected = 0;
    // Counts every match and applies no LIMIT, which fits because none of the WHERE queries above
    // has one. Adding a WHERE query with LIMIT would need the cap from the else branch here too.
    if (plan.hasWhere) {
      for (zem::FileId id = 0; id < db.RowCount(); ++id)
        expected += db.IsIdValid(id) && EvaluateSqlNode(db, id, plan.whereNodes, plan.whereNodes.count() - 1, 0, nullptr);
    } else {
      expected = order.count();
      // A negative limit means the query has none. LIMIT 100 over a million rows expects 100, and
      // a table smaller than the limit expects all its rows.
      if (plan.limit >= 0) expected = std::min<int64_t>(expected, plan.limit);
      if (plan.distinct) expected = -1;  // distinct count shown as measured
    }
    std::printf("%-62s median %8.2f ms, fastest %8.2f ms, %d rows%s\n", sql, Median(ms),
                *std::min_element(ms.begin(), ms.end()), count,
                expected < 0 ? "" : expected == count ? " (checked)" : " (COUNT DIFFERS)");
  }
  // Passes -1 rather than only, so --only takes effect just together with --aggregates.
  if (plainOnly < 0) RunAggregateRows(db, order, runs, -1);
  return 0;
}
