// Running plain queries: the output list, the WHERE scan (dropped ids,
// scope, cancellation, the default-order flag), the sort (byte order of
// text keys, LENGTH keys, top-k under LIMIT against the full sort,
// cancellation) and the post-processing driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/orders/name_rows.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/sql/tests/sql_fixture.h"

namespace {

using namespace rg_Zemlok_SQL;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

rg_DaYeShuZu_int Ids(const std::vector<int32_t>& v) {
  rg_DaYeShuZu_int a;
  a.Assign(v.data(), int32_t(v.size()));
  return a;
}
std::vector<int32_t> Vec(const rg_DaYeShuZu_int& a) { return std::vector<int32_t>(a.begin(), a.end()); }

using sqltest::Compiled;

// A host whose cancel switch turns on after a number of tests.
class CountingHost : public sqltest::FakeHost {
 public:
  int IsCancelled() const override { return calls.fetch_add(1) >= cancelAfter ? 1 : 0; }
  bool HasScope() const override { return evenOnly; }
  int IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu&, int32_t id) const override { return id % 2 == 0; }
  mutable std::atomic<int> calls{0};
  int cancelAfter = 1 << 30;
  bool evenOnly = false;
};

// The search's way: the filter scan over `input`, then the sort and LIMIT
// of its rows (the scan's own ORDER BY and LIMIT); false when either fails.
bool ScanThenPostProcess(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const CountingHost& host,
                         const rg_SQLPGChaXunJiHua& plan, SqlIdView input, rg_DaYeShuZu_int& rows) {
  rg_SQLXiangLiangZhiHangJiHua vectorPlan;
  vectorPlan.planCompiled = vectorPlan.enabled = vectorPlan.runnable = 1;
  rg_SQLXiangLiangZhiHangShangXiaWen context;
  context.database = &db;
  context.searchParams = &host;
  rg_SQLShuChuLieBiaoLei out;
  std::string error;
  if (!RunSqlFilterScan(vectorPlan, &host, context, plan, input, rows)) return false;
  EXPECT_TRUE(RunSqlPostProcessing(context, plan, out.groups, rows, out, &error)) << error;
  return true;
}

// A table of files under one drive, without the rating field.
struct SmallTable {
  // ratings: the rating field on, the file of index i rated ratings(i).
  explicit SmallTable(const std::vector<std::pair<std::string, int64_t>>& files,
                      const std::function<uint16_t(size_t)>& ratings = nullptr) {
    if (ratings) db.AddField(L"文件评分", L"");
    db.AddField(L"文件大小", L"");
    db.ResetFieldTable();
    root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
    uint64_t number = 2;
    for (const auto& [name, size] : files) {
      sqltest::FixtureRow r{name, root, false, size};
      if (ratings) r.rating = ratings(ids.size());
      ids.push_back(sqltest::AddFixtureRow(db, r, number++));
    }
  }
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  zem::FileId root = -1;
  std::vector<int32_t> ids;
};

rg_SQLXiangLiangZhiHangShangXiaWen ContextOf(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const SqlRunHost* host) {
  rg_SQLXiangLiangZhiHangShangXiaWen context;
  context.database = &db;
  context.searchParams = host;
  return context;
}

// ---------------------------------------------------------------- output list

TEST(SqlOutputList, ColumnsAndRowEdits) {
  rg_SQLShuChuLieBiaoLei out;
  EXPECT_EQ(out.GetRowCount(), 0);
  EXPECT_EQ(out.AddColumn("n", 4), -1);
  EXPECT_EQ(out.ColumnCount(), 0);
  EXPECT_EQ(out.AddColumn("t", 1), 0);
  EXPECT_EQ(out.AddColumn("i", 3), 1);
  EXPECT_EQ(out.GetRowCount(), 0);
  for (int r = 0; r < 6; ++r) {
    out.AppendText(0, "r" + std::to_string(r));
    out.AppendInt64(1, r);
  }
  auto rows = [&] {
    std::string s;
    for (int32_t r = 0; r < out.GetRowCount(); ++r) s += *out.TextCell(0, r) + "=" + std::to_string(out.IntCell(1, r)) + " ";
    return s;
  };
  out.EraseRow(-1);
  out.EraseRow(out.GetRowCount());
  EXPECT_EQ(rows(), "r0=0 r1=1 r2=2 r3=3 r4=4 r5=5 ");
  out.EraseRows(Ids({}));
  EXPECT_EQ(out.GetRowCount(), 6);
  // A stray huge position neither erases anything nor sizes the bit set.
  out.EraseRows(Ids({5, 0, 5, INT32_MAX, -3}));
  EXPECT_EQ(rows(), "r1=1 r2=2 r3=3 r4=4 ");
  const uint8_t all = 0xFF;
  out.EraseMarkedRows(&all, 3);  // rows 3 on stay
  EXPECT_EQ(rows(), "r4=4 ");
  out.InsertEmptyRow(out.GetRowCount());
  out.InsertEmptyRow(0);
  EXPECT_EQ(rows(), "=0 r4=4 =0 ");
  EXPECT_EQ(out.GetColumnType(0), 1);
  EXPECT_EQ(out.GetColumnType(1), 3);
  out.groups.AddNew();
  out.groups.AddNew();
  out.Clear();
  EXPECT_EQ(out.ColumnCount(), 0);
  EXPECT_EQ(out.groups.count, 0);
}

// Sized columns take the storage of big columns of lists destroyed or
// cleared before: the cells are empty whatever the earlier list held, of
// the type asked, and a list still alive keeps its own cells.
TEST(SqlOutputList, SizedColumnsStartEmptyAfterReuse) {
  constexpr size_t kRows = 100000;
  auto fill = [](rg_SQLShuChuLieBiaoLei& out) {
    EXPECT_EQ(out.AddSizedColumn("t", 1, kRows), 0);
    EXPECT_EQ(out.AddSizedColumn("i", 3, kRows), 1);
    auto& t = std::get<std::vector<std::string>>(out.columns[0]);
    auto& i = std::get<std::vector<int64_t>>(out.columns[1]);
    for (size_t r = 0; r < kRows; ++r) {  // texts on the heap and in the string itself
      t[r] = r % 3 ? "a text longer than the short-string buffer " + std::to_string(r) : std::to_string(r);
      i[r] = int64_t(r) + 1;
    }
  };
  auto empty = [](const rg_SQLShuChuLieBiaoLei& out, size_t rows) {
    EXPECT_EQ(out.GetRowCount(), int32_t(rows));
    for (size_t r = 0; r < rows; ++r)
      if (!out.TextCell(0, int32_t(r))->empty() || out.IntCell(1, int32_t(r)) != 0) return false;
    return true;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    rg_SQLShuChuLieBiaoLei kept;
    fill(kept);
    {
      rg_SQLShuChuLieBiaoLei first;
      fill(first);
    }
    rg_SQLShuChuLieBiaoLei cleared;
    fill(cleared);
    cleared.Clear();
    EXPECT_EQ(cleared.ColumnCount(), 0);
    rg_SQLShuChuLieBiaoLei next;
    EXPECT_EQ(next.AddSizedColumn("t", 1, kRows / 2), 0);
    EXPECT_EQ(next.AddSizedColumn("i", 3, kRows / 2), 1);
    EXPECT_TRUE(empty(next, kRows / 2));
    EXPECT_EQ(next.GetColumnType(0), 1);
    EXPECT_EQ(next.GetColumnType(1), 3);
    EXPECT_EQ(next.AddSizedColumn("n", 4, kRows), -1);
    EXPECT_EQ(*kept.TextCell(0, 7), "a text longer than the short-string buffer 7");
    EXPECT_EQ(*kept.TextCell(0, 9), "9");
    EXPECT_EQ(kept.IntCell(1, int32_t(kRows) - 1), int64_t(kRows));
    rg_SQLShuChuLieBiaoLei small;
    EXPECT_EQ(small.AddSizedColumn("t", 1, 3), 0);
    EXPECT_EQ(small.AddSizedColumn("i", 2, 3), 1);
    EXPECT_EQ(small.GetRowCount(), 3);
    EXPECT_EQ(small.IntCell(1, 2), 0);
  }
}

// Columns of runs (a group's cells kept once over its rows) read and edit
// as the same cells one by one: a list with a text and an integer column of
// runs (runs of one row, a long text, a last run) and a column of int32
// cells, against the same cells written out, after each edit.
TEST(SqlOutputList, CellRunsReadAndEditAsTheirCells) {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  auto make = [](bool runs) {
    rg_SQLShuChuLieBiaoLei out;
    SqlCellRuns<std::string> text{{"a", "", "a text longer than the short-string buffer", "z"}, {3, 4, 6, 9}};
    SqlCellRuns<int64_t> ints{{5, -1, 0, INT64_MAX}, {1, 4, 8, 9}};
    out.columnNames = {"t", "i", "w"};
    if (runs) {
      out.columns.emplace_back(text);
      out.columns.emplace_back(ints);
    } else {
      out.columns.emplace_back(text.Spelled());
      out.columns.emplace_back(ints.Spelled());
    }
    out.columns.emplace_back(std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18});
    return out;
  };
  auto cells = [](const rg_SQLShuChuLieBiaoLei& out) {
    std::string s = std::to_string(out.GetRowCount()) + " rows, types";
    for (int32_t c = 0; c < out.ColumnCount(); ++c) s += " " + std::to_string(out.GetColumnType(c));
    for (int32_t r = -1; r <= out.GetRowCount(); ++r) {  // one past each end
      const std::string* t = out.TextCell(0, r);
      const int64_t* i = out.CellOf<int64_t>(1, r);
      s += "\n" + (t ? "'" + *t + "'" : std::string("none")) + " " + (i ? std::to_string(*i) : "none") + " " +
           std::to_string(out.IntCell(1, r)) + " " + std::to_string(out.IntCell(2, r)) + " " +
           (out.TextCell(1, r) || out.CellOf<int64_t>(0, r) || out.CellOf<int32_t>(1, r) ? "other type" : "");
    }
    return s;
  };
  static const uint8_t kMask[2] = {0x8D, 0x01};  // rows 0, 2, 3, 7, 8
  const struct {
    const char* edit;
    void (*apply)(rg_SQLShuChuLieBiaoLei&);
  } edits[] = {
      {"none", [](rg_SQLShuChuLieBiaoLei&) {}},
      {"written out", [](rg_SQLShuChuLieBiaoLei& o) { o.SpellOutRuns(); }},
      {"first row erased", [](rg_SQLShuChuLieBiaoLei& o) { o.EraseRow(0); }},
      {"a run's last row erased", [](rg_SQLShuChuLieBiaoLei& o) { o.EraseRow(5); }},
      {"a row past the end erased", [](rg_SQLShuChuLieBiaoLei& o) { o.EraseRow(9); }},
      {"rows erased by list", [](rg_SQLShuChuLieBiaoLei& o) { o.EraseRows(Ids({8, 3, 3, -1, 40})); }},
      {"rows erased by mask", [](rg_SQLShuChuLieBiaoLei& o) { o.EraseMarkedRows(kMask, 9); }},
      {"an empty row inside a run", [](rg_SQLShuChuLieBiaoLei& o) { o.InsertEmptyRow(1); }},
      {"an empty row between runs", [](rg_SQLShuChuLieBiaoLei& o) { o.InsertEmptyRow(3); }},
      {"an empty row at the end", [](rg_SQLShuChuLieBiaoLei& o) { o.InsertEmptyRow(9); }},
      {"cells appended", [](rg_SQLShuChuLieBiaoLei& o) {
         o.AppendText(0, "more");
         o.AppendInt64(1, 7);
       }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.edit);
    rg_SQLShuChuLieBiaoLei runs = make(true), plain = make(false);
    e.apply(runs);
    e.apply(plain);
    EXPECT_EQ(cells(runs), cells(plain));
  }
  // Moved between lists, a column of runs keeps its cells; an empty one has no rows.
  rg_SQLShuChuLieBiaoLei moved = make(true);
  rg_SQLShuChuLieBiaoLei to = std::move(moved);
  EXPECT_EQ(cells(to), cells(make(false)));
  rg_SQLShuChuLieBiaoLei none;
  none.columnNames = {"t"};
  none.columns.emplace_back(SqlCellRuns<std::string>());
  EXPECT_EQ(none.GetRowCount(), 0);
  EXPECT_EQ(none.TextCell(0, 0), nullptr);
}

// A list taken to fill comes with exactly the ids asked for, from a kept
// list with the room (shorter or longer than it was); one taken plainly
// after it is empty again.
TEST(SqlGroupMembers, ListsTakenToFillComeSized) {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  while (TakeSqlMemberList(kSqlKeptMemberIds)) {
  }
  auto give = [](size_t ids, size_t room) {
    auto list = std::make_unique<std::vector<int32_t>>();
    list->reserve(room);
    list->assign(ids, 7);
    GiveSqlMemberList(std::move(list));
  };
  give(20000, 20000);
  EXPECT_EQ(TakeSqlMemberListToFill(100), nullptr) << "a small group takes fresh memory";
  EXPECT_EQ(TakeSqlMemberListToFill(20001), nullptr) << "too small for that group";
  std::unique_ptr<std::vector<int32_t>> shorter = TakeSqlMemberListToFill(18000);
  ASSERT_NE(shorter, nullptr);
  EXPECT_EQ(shorter->size(), 18000u);
  GiveSqlMemberList(std::move(shorter));
  std::unique_ptr<std::vector<int32_t>> plain = TakeSqlMemberList(17000);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->empty());
  EXPECT_GE(plain->capacity(), 17000u);
  give(16384, 30000);
  std::unique_ptr<std::vector<int32_t>> longer = TakeSqlMemberListToFill(25000);
  ASSERT_NE(longer, nullptr);
  EXPECT_EQ(longer->size(), 25000u);
  EXPECT_EQ((*longer)[24999], 0) << "past the earlier ids: zeroed";
}

// Member lists of large groups go back when their groups go and come out
// empty for a later group that fits; small lists are not kept, nor lists
// past the bound.
TEST(SqlGroupMembers, KeptListsComeBackEmptyAndBounded) {
  using namespace rg_Zemlok_SQLShuJuLeiXing;
  while (TakeSqlMemberList(kSqlKeptMemberIds)) {
  }
  {
    rg_SQLJuGeFenZuXiang item;
    item.GetMemberIds().assign(20000, 7);
  }
  EXPECT_EQ(TakeSqlMemberList(30000), nullptr) << "too small for that group";
  EXPECT_EQ(TakeSqlMemberList(100), nullptr) << "a small group takes fresh memory";
  std::unique_ptr<std::vector<int32_t>> list = TakeSqlMemberList(17000);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->empty());
  EXPECT_GE(list->capacity(), size_t(17000));
  EXPECT_EQ(TakeSqlMemberList(17000), nullptr) << "taken once";
  {
    rg_SQLJuGeFenZuXiang small;
    small.GetMemberIds().assign(kSqlKeptMemberIds - 1, 1);
  }
  EXPECT_EQ(TakeSqlMemberList(kSqlKeptMemberIds), nullptr);
  constexpr size_t kBig = size_t(1) << 20;
  for (int k = 0; k < 12; ++k) {
    auto big = std::make_unique<std::vector<int32_t>>(kBig, k);
    GiveSqlMemberList(std::move(big));
  }
  size_t kept = 0;
  while (auto back = TakeSqlMemberList(kBig)) {
    EXPECT_TRUE(back->empty());
    ++kept;
  }
  EXPECT_EQ(kept, kSqlKeptMemberBytes / (kBig * sizeof(int32_t)));
}

// ---------------------------------------------------------------- scan

TEST(SqlScan, DropsDeadIdsKeepsInputOrderAndScope) {
  sqltest::Fixture& f = sqltest::SharedFixture();
  rg_DaYeShuZu_int rows;
  rg_SQLShuChuLieBiaoLei out;
  std::string error;
  const auto plan = Compiled("SELECT * FROM alltable");
  const auto where = Compiled("SELECT * FROM alltable WHERE IsDir = 0");
  EXPECT_TRUE(RunSqlQuery(nullptr, f.db, plan, Ids({}), rows, out, &error));
  EXPECT_EQ(rows.count(), 0);
  // -1, beyond the table and the deleted row are dropped; order is the input's.
  const std::vector<int32_t> input = {5, -1, f.gone, 3, f.db.RowCount(), 1 << 30, 2, 4};
  EXPECT_TRUE(RunSqlQuery(nullptr, f.db, plan, Ids(input), rows, out, &error)) << error;
  EXPECT_EQ(Vec(rows), (std::vector<int32_t>{5, 3, 2, 4}));
  EXPECT_TRUE(RunSqlQuery(nullptr, f.db, where, Ids(input), rows, out, &error));
  EXPECT_EQ(Vec(rows), (std::vector<int32_t>{5, 3, 4}));
  CountingHost scoped;
  scoped.evenOnly = true;
  EXPECT_TRUE(RunSqlQuery(&scoped, f.db, where, Ids(input), rows, out, &error));
  EXPECT_EQ(Vec(rows), (std::vector<int32_t>{4}));
}

TEST(SqlScan, CancellationDuringTheChunkFailsTheRun) {
  sqltest::Fixture& f = sqltest::SharedFixture();
  std::vector<int32_t> all;
  for (int32_t id = 0; id < f.db.RowCount(); ++id) all.push_back(id);
  CountingHost host;
  host.cancelAfter = 1;  // the scan's own test passes, the worker's at position 0 sees it
  rg_SQLXiangLiangZhiHangJiHua vectorPlan;
  vectorPlan.planCompiled = vectorPlan.enabled = vectorPlan.runnable = 1;
  auto context = ContextOf(f.db, &host);
  const auto plan = Compiled("SELECT * FROM alltable");
  rg_DaYeShuZu_int rows;
  EXPECT_FALSE(RunSqlFilterScan(vectorPlan, &host, context, plan, Ids(all), rows));
  host.calls = 0;
  rg_SQLShuChuLieBiaoLei out;
  std::string error;
  EXPECT_FALSE(RunSqlQuery(&host, f.db, Compiled("SELECT Path FROM alltable"), Ids(all), rows, out, &error));
  EXPECT_EQ(error, "任务已取消");
  EXPECT_EQ(rows.count(), 0);
  EXPECT_EQ(out.ColumnCount(), 0);
  // Not runnable: false, output untouched.
  rows = Ids({7});
  vectorPlan.runnable = 0;
  EXPECT_FALSE(RunSqlFilterScan(vectorPlan, nullptr, context, plan, Ids(all), rows));
  EXPECT_EQ(Vec(rows), std::vector<int32_t>{7});
}

TEST(SqlScan, DefaultOrderFlagOnlyForTheOrderItself) {
  sqltest::Fixture& f = sqltest::SharedFixture();
  auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(f.db);
  ASSERT_GT(order.count(), 0);
  rg_SQLXiangLiangZhiHangJiHua vectorPlan;
  vectorPlan.planCompiled = vectorPlan.enabled = vectorPlan.runnable = 1;
  auto context = ContextOf(f.db, nullptr);
  const auto plan = Compiled("SELECT * FROM alltable");
  rg_DaYeShuZu_int rows;
  ASSERT_TRUE(RunSqlFilterScan(vectorPlan, nullptr, context, plan, SqlIdView(order), rows));
  EXPECT_EQ(context.inputIsDefaultOrder, 1);
  const rg_DaYeShuZu_int copy = Ids(std::vector<int32_t>(order.data(), order.data() + order.count()));
  ASSERT_TRUE(RunSqlFilterScan(vectorPlan, nullptr, context, plan, copy, rows));
  EXPECT_EQ(context.inputIsDefaultOrder, 0);
}

// Many blocks of 16384 positions over a shuffled list: each block's ids
// join in list order, a chunk appends to what the output holds, DISTINCT
// keeps each key's first row, and the best rows of ORDER BY Size with LIMIT
// are the full sort's first ones.
TEST(SqlScan, BlocksJoinInListOrderDistinctAndBestRows) {
  std::mt19937 random(11);
  std::vector<std::pair<std::string, int64_t>> files;
  for (int i = 0; i < 60000; ++i) files.push_back({"f" + std::to_string(i), int64_t(random() % 1000)});
  SmallTable t(files);
  std::vector<int32_t> input = t.ids;
  std::shuffle(input.begin(), input.end(), random);
  for (int i = 0; i < 50; ++i) input.insert(input.begin() + int(random() % input.size()), -1);
  std::vector<int32_t> expected;
  for (int32_t id : input)
    if (id >= 0 && t.db.GetSize(id) > 600) expected.push_back(id);
  const auto plan = Compiled("SELECT * FROM alltable WHERE Size > 600");
  rg_DaYeShuZu_int rows;
  rg_SQLShuChuLieBiaoLei out;
  std::string error;
  ASSERT_TRUE(RunSqlQuery(nullptr, t.db, plan, Ids(input), rows, out, &error)) << error;
  EXPECT_EQ(Vec(rows), expected);
  auto context = ContextOf(t.db, nullptr);
  const rg_DaYeShuZu_int list = Ids(input);
  rg_DaYeShuZu_int chunks;
  const int32_t cut = 20000;
  ASSERT_TRUE(RunSqlFilterChunk(context, nullptr, plan, SqlIdView(list), chunks, 0, cut));
  ASSERT_TRUE(RunSqlFilterChunk(context, nullptr, plan, SqlIdView(list), chunks, cut, list.count()));
  EXPECT_EQ(Vec(chunks), expected);
  // DISTINCT keeps each size's first row in list order.
  std::vector<int32_t> firsts;
  std::vector<bool> seenSize(1000, false);
  for (int32_t id : input)
    if (id >= 0 && !seenSize[size_t(t.db.GetSize(id))]) {
      seenSize[size_t(t.db.GetSize(id))] = true;
      firsts.push_back(id);
    }
  ASSERT_TRUE(RunSqlQuery(nullptr, t.db, Compiled("SELECT DISTINCT Size FROM alltable"), Ids(input), rows, out, &error));
  EXPECT_EQ(Vec(rows), firsts);
  EXPECT_EQ(out.GetRowCount(), int32_t(firsts.size()));
  for (const char* order : {"Size DESC", "Size"}) {
    SCOPED_TRACE(order);
    rg_DaYeShuZu_int full, top;
    ASSERT_TRUE(RunSqlQuery(nullptr, t.db, Compiled(std::string("SELECT * FROM alltable WHERE Size > 600 ORDER BY ") + order),
                            Ids(input), full, out, &error));
    ASSERT_TRUE(RunSqlQuery(nullptr, t.db,
                            Compiled(std::string("SELECT * FROM alltable WHERE Size > 600 ORDER BY ") + order +
                                     " LIMIT 300 OFFSET 7"),
                            Ids(input), top, out, &error));
    ASSERT_EQ(top.count(), 300);
    std::vector<int32_t> seen = Vec(top);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "an id twice";
    for (int32_t i = 0; i < 300; ++i) EXPECT_EQ(t.db.GetSize(top[i]), t.db.GetSize(full[i + 7])) << i;
  }
}

// ORDER BY an integer key with a short LIMIT over most of the table keeps
// the best rows as the scan goes: only listed ids take part (a row left out
// of the list never shows), the scope holds, and a list naming an id twice
// gives the keys the full sort gives.
TEST(SqlScan, BestRowsUnderLimitKeepToTheList) {
  std::mt19937 random(5);
  std::vector<std::pair<std::string, int64_t>> files;
  for (int i = 0; i < 40000; ++i) files.push_back({"g" + std::to_string(i), int64_t(random() % 5000)});
  SmallTable t(files);
  std::vector<int32_t> listed;
  for (int32_t id : t.ids)
    if (id % 5 != 0) listed.push_back(id);
  std::shuffle(listed.begin(), listed.end(), random);
  std::vector<int32_t> twice = listed;
  const int32_t biggest = *std::max_element(listed.begin(), listed.end(), [&](int32_t a, int32_t b) {
    return t.db.GetSize(a) < t.db.GetSize(b);
  });
  twice.push_back(biggest);
  CountingHost scoped;
  scoped.evenOnly = true;
  struct Case {
    const std::vector<int32_t>* input;
    const CountingHost* host;
    const char* where;
  } cases[] = {{&listed, nullptr, ""}, {&listed, &scoped, ""}, {&listed, nullptr, " WHERE Size < 4000"},
               {&twice, nullptr, ""}};
  for (const Case& c : cases) {
    for (const char* order : {"Size DESC", "Size"}) {
      SCOPED_TRACE(std::string(order) + c.where + (c.host ? " (scoped)" : "") + (c.input == &twice ? " (twice)" : ""));
      const std::string base = std::string("SELECT * FROM alltable") + c.where + " ORDER BY " + order;
      rg_DaYeShuZu_int full, top;
      rg_SQLShuChuLieBiaoLei out;
      std::string error;
      ASSERT_TRUE(RunSqlQuery(c.host, t.db, Compiled(base), Ids(*c.input), full, out, &error)) << error;
      ASSERT_TRUE(RunSqlQuery(c.host, t.db, Compiled(base + " LIMIT 50 OFFSET 3"), Ids(*c.input), top, out, &error));
      ASSERT_EQ(top.count(), 50);
      std::vector<int32_t> inList = *c.input;
      std::sort(inList.begin(), inList.end());
      for (int32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(t.db.GetSize(top[i]), t.db.GetSize(full[i + 3])) << i;
        EXPECT_TRUE(std::binary_search(inList.begin(), inList.end(), top[i])) << top[i];
        if (c.host) EXPECT_EQ(top[i] % 2, 0);
      }
    }
  }
}

// ---------------------------------------------------------------- sort

// Output cells of a regex CASE written by parallel passes (the aggregate
// finishing per group, DISTINCT keys per block): each worker matches with
// its own block. The interpreter keeps its frames in the block, so a shared
// one corrupts results or the heap; every run must equal the serial one.
TEST(SqlScan, ParallelCaseOutputUsesEachWorkersMatchBlock) {
  std::vector<std::pair<std::string, int64_t>> files;
  for (int i = 0; i < 40000; ++i)
    files.push_back({std::string(i % 3 == 0 ? "a" : i % 3 == 1 ? "b" : "f") + std::to_string(i * 7919 % 100003) +
                         ".e" + std::to_string(i % 700),
                     i});
  SmallTable t(files);
  SetSqlRegexJitEnabled(false);
  const char* queries[] = {
      "SELECT Ext, CASE WHEN FName ~ '^(a|b)[0-9]*7[0-9]*\\.e[0-9]*3$' THEN 'y' ELSE 'n' END AS k, COUNT(*) "
      "FROM alltable GROUP BY Ext",
      "SELECT DISTINCT CASE WHEN FName ~ '^(a|f)([0-9]*)1\\2?[0-9]*\\.e[0-9]*5$' THEN 'y' ELSE 'n' END FROM alltable",
      "SELECT DISTINCT Ext, CASE WHEN FName ~ '^[ab][0-9]*(12|34)[0-9]*\\.' THEN 'y' ELSE 'n' END FROM alltable",
  };
  std::vector<rg_SQLPGChaXunJiHua> plans;
  for (const char* sql : queries) plans.push_back(Compiled(sql));
  SetSqlRegexJitEnabled(true);
  rg_DaYeShuZu_int input;
  for (zem::FileId id = 0; id < t.db.RowCount(); ++id) input.Push(id);
  auto run = [&](const rg_SQLPGChaXunJiHua& plan) {
    rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    EXPECT_TRUE(RunSqlQuery(nullptr, t.db, plan, input, rows, output, &error)) << error;
    std::vector<std::string> cells;
    for (int32_t r = 0; r < output.GetRowCount(); ++r) {
      std::string row = r < rows.count() ? std::to_string(rows[r]) : std::string("-");
      for (int32_t k = 0; k < output.ColumnCount(); ++k)
        row += "|" + (output.GetColumnType(k) == 1 ? *output.TextCell(k, r) : std::to_string(output.IntCell(k, r)));
      cells.push_back(row);
    }
    return cells;
  };
  for (size_t q = 0; q < plans.size(); ++q) {
    SCOPED_TRACE(queries[q]);
    std::vector<std::string> serial;
    {
      tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
      serial = run(plans[q]);
    }
    ASSERT_GT(serial.size(), 1u);
    for (int round = 0; round < 50; ++round) {
      const std::vector<std::string> parallel = run(plans[q]);
      ASSERT_EQ(parallel, serial) << "round " << round;
    }
  }
}

// Every worker slot of the arena a plan is compiled in has its own block;
// the last slot still matches.
TEST(SqlScan, RegexBlocksCoverEveryArenaSlot) {
  const int slots = int(std::max(2u, std::thread::hardware_concurrency())) * 2 + 1;
  tbb::task_arena wide(slots);
  wide.execute([&] {
    const rg_SQLPGChaXunJiHua plan = Compiled("SELECT * FROM alltable WHERE FName ~ '^re'");
    ASSERT_FALSE(plan.whereNodes.empty());
    const auto& leaf = plan.whereNodes.back();
    EXPECT_GE(int(leaf.regexMatchData.size()), slots);
    EXPECT_GE(SqlRegexWorkerSlots(), slots);
    for (int slot : {0, slots / 2, slots - 1})
      EXPECT_TRUE(ApplySqlTextOperator(rg_Zemlok_SQLShuJuLeiXing::kOpRegex, "report.docx", leaf, slot)) << slot;
  });
  EXPECT_GE(SqlRegexWorkerSlots(), int32_t(tbb::info::default_concurrency()));
}

TEST(SqlSort, TextKeysInByteOrderAndDescendingExactReverse) {
  // Ext gives the empty text for "n0".
  SmallTable t({{"n.abc", 1}, {"n.a", 2}, {"n0", 3}, {"n.B", 4}, {"n.ab", 5}, {"n.A", 6}});
  const std::vector<int32_t> ascending = {t.ids[2], t.ids[5], t.ids[3], t.ids[1], t.ids[4], t.ids[0]};
  auto context = ContextOf(t.db, nullptr);
  std::string error;
  rg_DaYeShuZu_int rows = Ids(t.ids);
  ASSERT_TRUE(SortPlainRows(context, Compiled("SELECT * FROM alltable ORDER BY Ext"), rows, &error));
  EXPECT_EQ(Vec(rows), ascending);
  rows = Ids(t.ids);
  ASSERT_TRUE(SortPlainRows(context, Compiled("SELECT * FROM alltable ORDER BY Ext DESC"), rows, &error));
  EXPECT_EQ(Vec(rows), std::vector<int32_t>(ascending.rbegin(), ascending.rend()));
}

TEST(SqlSort, LengthKeysCountCharacters) {
  SmallTable t({{"abcd", 1}, {"a\xC3\xA9\xE4\xB8\xAD", 2}, {"ab", 3}});  // "aé中": 3 characters, 6 bytes
  auto context = ContextOf(t.db, nullptr);
  std::string error;
  rg_DaYeShuZu_int rows = Ids(t.ids);
  ASSERT_TRUE(SortPlainRows(context, Compiled("SELECT * FROM alltable ORDER BY LENGTH(FName)"), rows, &error));
  EXPECT_EQ(Vec(rows), (std::vector<int32_t>{t.ids[2], t.ids[1], t.ids[0]}));
  rows = Ids(t.ids);
  ASSERT_TRUE(SortPlainRows(context, Compiled("SELECT * FROM alltable ORDER BY OCTET_LENGTH(FName)"), rows, &error));
  EXPECT_EQ(Vec(rows), (std::vector<int32_t>{t.ids[2], t.ids[0], t.ids[1]}));
}

TEST(SqlSort, CancellationLeavesTheRowsAsTheyWere) {
  SmallTable t({{"b", 2}, {"a", 1}, {"c", 3}});
  CountingHost host;
  host.cancelAfter = 0;
  auto context = ContextOf(t.db, &host);
  std::string error;
  const auto plan = Compiled("SELECT * FROM alltable ORDER BY Size");
  rg_DaYeShuZu_int rows = Ids(t.ids);
  EXPECT_FALSE(SortPlainRows(context, plan, rows, &error));
  EXPECT_EQ(error, "任务已取消");
  EXPECT_EQ(Vec(rows), t.ids);
  // One row: nothing to sort, no cancel test.
  rows = Ids({t.ids[0]});
  EXPECT_TRUE(SortPlainRows(context, plan, rows, &error));
  EXPECT_EQ(error, "");
}

TEST(SqlSort, TopRowsUnderLimitMatchTheFullSort) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, int64_t>> files;
  for (int i = 0; i < 5000; ++i) files.push_back({"f" + std::to_string(i), int64_t(random() % 700)});
  SmallTable t(files);
  std::vector<int32_t> all = t.ids;
  all.push_back(t.root);
  for (const char* order : {"Size DESC", "Size", "FName DESC", "Path", "Size, FName DESC"}) {
    SCOPED_TRACE(order);
    rg_DaYeShuZu_int full, top;
    rg_SQLShuChuLieBiaoLei out;
    std::string error;
    ASSERT_TRUE(RunSqlQuery(nullptr, t.db, Compiled(std::string("SELECT * FROM alltable ORDER BY ") + order), Ids(all),
                            full, out, &error));
    ASSERT_TRUE(RunSqlQuery(nullptr, t.db,
                            Compiled(std::string("SELECT Path, Size FROM alltable ORDER BY ") + order + " LIMIT 40 OFFSET 9"),
                            Ids(all), top, out, &error));
    ASSERT_EQ(top.count(), 40);
    ASSERT_EQ(out.GetRowCount(), 40);
    // Equal keys have no defined order: compare the key sequence.
    for (int32_t i = 0; i < 40; ++i) {
      EXPECT_EQ(t.db.GetSize(top[i]), t.db.GetSize(full[i + 9])) << i;
      if (std::string(order).find("Size") == std::string::npos || std::string(order).find("FName") != std::string::npos)
        EXPECT_EQ(top[i], full[i + 9]) << i;  // names and paths differ
      EXPECT_EQ(out.IntCell(1, i), int64_t(t.db.GetSize(top[i])));
    }
  }
}

// A LIMIT takes exactly the rows the full sort puts in its window, ties
// included (equal keys go in list order), whichever way the best rows are
// kept: the storage-order pass, the scan's heaps, the sort's own heaps or
// the selection over slices. Random tables with many equal sizes, names,
// paths and empty extensions; N from 0 past the row count; ASC and DESC;
// with OFFSET; over the whole table, a shuffled list and a WHERE.
TEST(SqlSort, LimitGivesTheFullSortsRowsTiesIncluded) {
  const char* names[] = {"a", "a.txt", "B.txt", "b.dat", "c", "c.TXT", "d.tar.gz", "e.", ".f", "\xe5\xad\xb8.doc"};
  for (const uint32_t seed : {3u, 17u}) {
    std::mt19937 random(seed);
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
    db.AddField(L"文件大小", L"");
    db.ResetFieldTable();
    uint64_t number = 1;
    const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, number++);
    std::vector<FileId> folders{root};
    for (int f = 0; f < 6; ++f)
      folders.push_back(sqltest::AddFixtureRow(db, {names[random() % 10], folders[random() % folders.size()], true}, number++));
    std::vector<int32_t> all(folders.begin(), folders.end());
    const int rows = seed == 3 ? 36000 : 3000;
    for (int i = 0; i < rows; ++i)
      all.push_back(sqltest::AddFixtureRow(
          db, {names[random() % 10], folders[random() % folders.size()], false, int64_t(random() % 40)}, number++));
    std::vector<int32_t> shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const int32_t n = int32_t(all.size());
    for (const std::vector<int32_t>* input : {&all, &shuffled}) {
      for (const char* where : {"", " WHERE Size < 30"}) {
        for (const char* order : {"Size DESC", "Size", "Ext", "Ext DESC", "FName", "Path DESC", "Path", "Size, Ext DESC"}) {
          const std::string base = std::string("SELECT * FROM alltable") + where + " ORDER BY " + order;
          SCOPED_TRACE(base + (input == &all ? " (table order)" : " (shuffled)") + " seed " + std::to_string(seed));
          rg_DaYeShuZu_int full;
          rg_SQLShuChuLieBiaoLei out;
          std::string error;
          ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(base), Ids(*input), full, out, &error)) << error;
          const std::vector<int32_t> sorted = Vec(full);
          for (const int32_t limit : {0, 1, 7, 100, n / 5, n - 3, n, n + 9}) {
            for (const int32_t offset : {0, 5}) {
              rg_DaYeShuZu_int top;
              const std::string query =
                  base + " LIMIT " + std::to_string(limit) + (offset ? " OFFSET " + std::to_string(offset) : "");
              ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(query), Ids(*input), top, out, &error)) << query << error;
              const size_t from = std::min(sorted.size(), size_t(offset));
              const size_t to = std::min(sorted.size(), from + size_t(limit));
              ASSERT_EQ(Vec(top), std::vector<int32_t>(sorted.begin() + std::ptrdiff_t(from), sorted.begin() + std::ptrdiff_t(to)))
                  << query;
            }
          }
          // The full sort itself: keys in order, equal keys in list order.
          std::vector<int32_t> place(size_t(db.RowCount()) + 1, -1);
          for (int32_t i = 0; i < int32_t(input->size()); ++i) place[size_t((*input)[size_t(i)])] = i;
          if (std::string(order) == "Size" || std::string(order) == "Size DESC") {
            const bool desc = std::string(order) == "Size DESC";
            for (size_t i = 1; i < sorted.size(); ++i) {
              const int64_t a = db.GetSize(sorted[i - 1]), b = db.GetSize(sorted[i]);
              ASSERT_TRUE(desc ? a >= b : a <= b) << i;
              if (a == b) ASSERT_LT(place[size_t(sorted[i - 1])], place[size_t(sorted[i])]) << i;
            }
          }
        }
      }
    }
  }
}

// ORDER BY Path with a short LIMIT walks the tree in path order when the
// input is much of the table: names around the separator's byte ('!' before,
// ']' after it), a file and a folder of one name, files of one name (equal
// paths go in list order), empty folders, two roots. Shapes whose built paths
// the walk cannot match, and a small share of the rows, are sorted by the
// built paths instead; every case gives the full sort's window.
TEST(SqlSort, PathLimitWalksTheTreeWhereItOrdersAsTheBuiltPaths) {
  enum Shape { kClean, kSeparatorInName, kOrphans, kSameNamedFolders };
  for (const Shape shape : {kClean, kSeparatorInName, kOrphans, kSameNamedFolders}) {
    std::mt19937 random(11 + int(shape));
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
    db.AddField(L"文件大小", L"");
    db.ResetFieldTable();
    uint64_t number = 1;
    auto add = [&](const std::string& name, FileId parent, bool dir, int64_t size = 0) {
      return sqltest::AddFixtureRow(db, {name, parent, dir, size}, number++);
    };
    const FileId d = add("D:", -1, true);
    const FileId c = add("C:", -1, true);
    std::vector<FileId> folders{c, d};
    const char* folderNames[] = {"a", "a!", "a]", "A", "\xe4\xb8\xad", "b.d", "zz"};
    for (int f = 0; f < 14; ++f) {
      const FileId parent = folders[random() % folders.size()];
      std::string name = std::string(folderNames[f % 7]) + (f >= 7 ? std::to_string(f) : "");
      folders.push_back(add(name, parent, true));
    }
    add("empty", c, true);
    const char* fileNames[] = {"a", "a!", "a]", "a.txt", "A", "b", "\xe4\xb8\xad.doc", "zz", ""};
    std::vector<int32_t> all;
    for (int i = 0; i < 3000; ++i)
      all.push_back(add(fileNames[random() % 9], folders[random() % folders.size()], false, int64_t(random() % 40)));
    // The odd shapes sit first under C: and last under D:, where the walk
    // meets them at once in either direction (past the first row, "C:").
    const std::string last = "\xf0\x9f\x98\x80";
    if (shape == kSeparatorInName) {
      all.push_back(add("!a\\b", c, false, 1));
      all.push_back(add(last + "\\b", d, false, 1));
    }
    if (shape == kOrphans) {
      const FileId gone = add("gone", c, true);
      for (int i = 0; i < 3; ++i) all.push_back(add("orphan", gone, false, 2));
      ASSERT_EQ(db.FreeRow(gone), 1);
    }
    if (shape == kSameNamedFolders) {
      for (const auto& [parent, name] : {std::pair{c, std::string("!twin")}, {d, last + "twin"}}) {
        const FileId x = add(name, parent, true), y = add(name, parent, true);
        all.push_back(add("in-x", x, false, 3));
        all.push_back(add("in-y", y, false, 3));
        all.push_back(x);
        all.push_back(y);
      }
    }
    all.insert(all.end(), folders.begin(), folders.end());
    std::vector<int32_t> shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const std::vector<int32_t>* input : {&all, &shuffled}) {
      for (const char* where : {"", " WHERE Size < 35", " WHERE Size < 2"}) {
        for (const char* order : {"Path", "Path DESC"}) {
          const std::string base = std::string("SELECT * FROM alltable") + where + " ORDER BY " + order;
          SCOPED_TRACE(base + (input == &all ? " (table order)" : " (shuffled)") + " shape " + std::to_string(shape));
          rg_DaYeShuZu_int full;
          rg_SQLShuChuLieBiaoLei out;
          std::string error;
          ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(base), Ids(*input), full, out, &error)) << error;
          const std::vector<int32_t> sorted = Vec(full);
          const bool share = std::string(where) != " WHERE Size < 2";
          for (const auto& [limit, offset] : {std::pair{100, 0}, {100, 5}, {1, 0}, {7, 5}, {600, 3}}) {
            // Orphans are never reached from a root; the other shapes are
            // met at once except by the first row ascending.
            const bool walks = share && (shape == kClean || (shape != kOrphans && std::string(order) == "Path" &&
                                                              limit + offset == 1));
            const std::string query = base + " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
            const int64_t before = SqlTopRowsWalkedByPath();
            rg_DaYeShuZu_int top;
            ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(query), Ids(*input), top, out, &error)) << query << error;
            EXPECT_EQ(SqlTopRowsWalkedByPath() - before, walks ? 1 : 0) << query;
            const size_t from = std::min(sorted.size(), size_t(offset));
            const size_t to = std::min(sorted.size(), from + size_t(limit));
            ASSERT_EQ(Vec(top), std::vector<int32_t>(sorted.begin() + std::ptrdiff_t(from), sorted.begin() + std::ptrdiff_t(to)))
                << query;
          }
        }
      }
    }
  }
}

// The walk keeps what it knows of the whole tree (the live rows, whether
// every row is reached from a root) between queries: each change of the
// tree, one after another on one table, is seen by the next query, also
// where the walk gives a whole table's window without listing its rows.
TEST(SqlSort, PathLimitFollowsChangesOfTheTree) {
  std::mt19937 random(5);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  db.AddField(L"文件大小", L"");
  db.ResetFieldTable();
  uint64_t number = 1;
  auto add = [&](const std::string& name, FileId parent, bool dir) {
    return sqltest::AddFixtureRow(db, {name, parent, dir, 0}, number++);
  };
  const FileId c = add("C:", -1, true);
  const FileId d = add("D:", -1, true);
  std::vector<FileId> folders{c, d};
  for (int f = 0; f < 10; ++f) folders.push_back(add("f" + std::to_string(f), folders[random() % folders.size()], true));
  for (int i = 0; i < 800; ++i) add("n" + std::to_string(i), folders[random() % folders.size()], false);
  // Sorts first under C: with its contents.
  const FileId early = add("!early", c, true);
  std::vector<FileId> inEarly;
  for (int i = 0; i < 5; ++i) inEarly.push_back(add("e" + std::to_string(i), early, false));
  const FileId box = add("!box", c, true);
  for (int i = 0; i < 3; ++i) add("b" + std::to_string(i), box, false);
  FileId added = -1;
  const struct Step {
    const char* what;
    std::function<void()> change;
    bool walks;
  } steps[] = {
      {"the clean tree", [] {}, true},
      {"a folder freed: its rows are reached from no root", [&] { ASSERT_EQ(db.FreeRow(early), 1); }, false},
      {"its rows moved to D:", [&] { for (FileId id : inEarly) db.SetParent(id, d); }, true},
      {"a row added first under C:", [&] { added = add("!added", c, false); }, true},
      {"a folder made a file: its rows are under a file", [&] { db.SetFileType(box, 1); }, false},
      {"and a folder again", [&] { db.SetFileType(box, rg_Zemlok_ShuJuKu::kDirectoryType); }, true},
      {"a row renamed to sort first", [&] { db.SetNameIndex(inEarly[4], db.GetNameIndex(added)); }, true},
      {"the added row freed", [&] { ASSERT_EQ(db.FreeRow(added), 1); }, true},
      {"a root taken off the root list", [&] { db.RemoveRootId(c); }, false},
      {"and put back", [&] { db.MutableRootList().push_back(c); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    std::vector<int32_t> live;
    for (FileId id = 0; id < db.RowCount(); ++id)
      if (db.GetLiveRow(id)) live.push_back(id);
    for (const char* order : {"Path", "Path DESC"}) {
      const std::string base = std::string("SELECT * FROM alltable ORDER BY ") + order;
      rg_DaYeShuZu_int full, top;
      rg_SQLShuChuLieBiaoLei out;
      std::string error;
      ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(base), Ids(live), full, out, &error)) << error;
      const std::vector<int32_t> sorted = Vec(full);
      const int64_t before = SqlTopRowsWalkedByPath();
      ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(base + " LIMIT 40"), Ids(live), top, out, &error)) << error;
      EXPECT_EQ(SqlTopRowsWalkedByPath() - before, step.walks ? 1 : 0) << order;
      ASSERT_EQ(Vec(top), std::vector<int32_t>(sorted.begin(), sorted.begin() + 40)) << order;
      // The whole default order without WHERE: every live row, not marked.
      rg_Zemlok_ShuJuKu::ResetDefaultOrder(db);
      const auto& defaultOrder = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
      ASSERT_EQ(defaultOrder.count(), int32_t(live.size()));
      const int64_t walked = SqlTopRowsWalkedByPath();
      ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(base + " LIMIT 40 OFFSET 3"), SqlIdView(defaultOrder), top, out,
                              &error))
          << error;
      EXPECT_EQ(SqlTopRowsWalkedByPath() - walked, step.walks ? 1 : 0) << order << " (default order)";
      ASSERT_EQ(Vec(top), std::vector<int32_t>(sorted.begin() + 3, sorted.begin() + 43)) << order << " (default order)";
      // The search's way: the scan, then the sort and LIMIT of its rows.
      // Without a scope the scan lists no row (the walk gives the window);
      // with one, every row is tested and the window is of the rows in scope.
      const auto limited = Compiled(base + " LIMIT 40 OFFSET 3");
      for (const bool scope : {false, true}) {
        CountingHost host;
        host.evenOnly = scope;
        const int64_t whole = SqlWholeTablesWalkedByPath();
        rg_DaYeShuZu_int rows;
        ASSERT_TRUE(ScanThenPostProcess(db, host, limited, SqlIdView(defaultOrder), rows));
        EXPECT_EQ(SqlWholeTablesWalkedByPath() - whole, step.walks && !scope ? 1 : 0) << order << " scope " << scope;
        std::vector<int32_t> window;
        for (const int32_t id : sorted)
          if (!scope || id % 2 == 0) window.push_back(id);
        window = std::vector<int32_t>(window.begin() + 3, window.begin() + 43);
        ASSERT_EQ(Vec(rows), window) << order << " scope " << scope;
      }
    }
  }
}

// ORDER BY Path with a short LIMIT and a WHERE over the whole default
// order: a WHERE that reads only its row is tested on the rows the walk
// meets, and the window is the full sort's of the rows that pass (none, a
// few, most). A WHERE that reads paths, a subquery, a narrowing by name, a
// scope, or one that too few rows pass for the walk's bound go the usual
// way; a cancel during the walk fails the run.
TEST(SqlSort, PathLimitTestsTheWhereOnTheRowsTheWalkMeets) {
  std::mt19937 random(23);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  db.AddField(L"文件大小", L"");
  db.ResetFieldTable();
  uint64_t number = 1;
  auto add = [&](const std::string& name, FileId parent, bool dir, int64_t size) {
    return sqltest::AddFixtureRow(db, {name, parent, dir, size}, number++);
  };
  const FileId c = add("C:", -1, true, 0);
  std::vector<FileId> folders{c, add("D:", -1, true, 0)};
  for (int f = 0; f < 300; ++f)
    folders.push_back(add("d" + std::to_string(random() % 50), folders[random() % folders.size()], true, 0));
  const char* names[] = {"a.txt", "b.dat", "c", "a", "\xe4\xb8\xad.doc", "z.TXT"};
  for (int i = 0; i < 30000; ++i)
    add(names[random() % 6], folders[random() % folders.size()], false, int64_t(random() % 1000));
  // Three rows of a size no other row has, far apart in path order.
  for (const FileId parent : {folders[1], folders[150], folders[299]}) add("rare", parent, false, 5000);
  const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  const struct {
    const char* where;
    bool walks;  // the WHERE is tested on the rows the walk meets
  } cases[] = {
      {"IsDir = 0", true},
      {"ID > 100 AND IsDir = 0", true},
      {"Size < 500 AND Ext <> 'dat'", true},
      {"FName ~ '^a' OR Size = 7", true},
      {"Size = 5000", false},        // three rows: past the walk's bound (to find more than one)
      {"Size = 123456789", false},   // none
      {"Path LIKE 'C:%'", false},    // reads paths
      {"ParentName = 'd7'", false},  // reads the parent
      {"Size IN (SELECT Size FROM alltable WHERE FName = 'rare')", false},
  };
  for (const auto& c : cases) {
    for (const char* direction : {"", " DESC"}) {
      const std::string base = std::string("SELECT * FROM alltable WHERE ") + c.where + " ORDER BY Path" + direction;
      SCOPED_TRACE(base);
      rg_DaYeShuZu_int full;
      rg_SQLShuChuLieBiaoLei out;
      std::string error;
      ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(base), SqlIdView(order), full, out, &error)) << error;
      const std::vector<int32_t> sorted = Vec(full);
      for (const auto& [limit, offset] : {std::pair{100, 0}, {40, 7}, {1, 0}}) {
        const std::string query = base + " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
        const int64_t before = SqlWheresTestedByPath();
        rg_DaYeShuZu_int top;
        ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(query), SqlIdView(order), top, out, &error)) << query << error;
        // The first of three rare rows may lie within the walk's bound.
        if (sorted.size() > 3 || limit + offset > 3) EXPECT_EQ(SqlWheresTestedByPath() - before, c.walks ? 1 : 0) << query;
        const size_t from = std::min(sorted.size(), size_t(offset));
        const size_t to = std::min(sorted.size(), from + size_t(limit));
        ASSERT_EQ(Vec(top), std::vector<int32_t>(sorted.begin() + std::ptrdiff_t(from), sorted.begin() + std::ptrdiff_t(to)))
            << query;
      }
      // The search's way, with a scope (every row tested, the window of the
      // rows in scope) and cancelled at once (the run fails).
      const auto limited = Compiled(base + " LIMIT 40 OFFSET 3");
      for (const bool scope : {false, true}) {
        CountingHost host;
        host.evenOnly = scope;
        const int64_t before = SqlWheresTestedByPath();
        rg_DaYeShuZu_int rows;
        ASSERT_TRUE(ScanThenPostProcess(db, host, limited, SqlIdView(order), rows));
        EXPECT_EQ(SqlWheresTestedByPath() - before, c.walks && !scope ? 1 : 0) << " scope " << scope;
        std::vector<int32_t> window;
        for (const int32_t id : sorted)
          if (!scope || id % 2 == 0) window.push_back(id);
        const size_t from = std::min(window.size(), size_t(3)), to = std::min(window.size(), from + 40);
        ASSERT_EQ(Vec(rows), std::vector<int32_t>(window.begin() + std::ptrdiff_t(from), window.begin() + std::ptrdiff_t(to)))
            << " scope " << scope;
      }
      CountingHost cancelled;
      cancelled.cancelAfter = 0;
      rg_DaYeShuZu_int rows;
      EXPECT_FALSE(ScanThenPostProcess(db, cancelled, limited, SqlIdView(order), rows));
    }
  }
}

// ---------------------------------------------------------------- post-processing

TEST(SqlPostProcessing, RefusesAFailedPlan) {
  sqltest::Fixture& f = sqltest::SharedFixture();
  auto plan = Compiled("SELECT Path FROM alltable");
  plan.hasError = 1;
  plan.errorText.clear();
  auto context = ContextOf(f.db, nullptr);
  rg_DaYeShuZu_int rows = Ids({3});
  rg_SQLShuChuLieBiaoLei out;
  std::string error;
  EXPECT_FALSE(RunSqlPostProcessing(context, plan, out.groups, rows, out, &error));
  EXPECT_EQ(error, "PG SQL计划未编译或编译失败");
}

TEST(SqlPostProcessing, ScoreDescendingOverTheDefaultOrderIsNotSortedAgain) {
  sqltest::Fixture& f = sqltest::SharedFixture();
  SmallTable noRatings({{"a", 1}, {"b", 2}});
  // A cancelled host makes every sort fail, so success means no sort ran.
  CountingHost host;
  host.cancelAfter = 0;
  const struct {
    const char* order;
    bool defaultOrder;
    bool ratings;
    bool sorted;
  } cases[] = {
      {"Score DESC", true, true, false}, {"Score", true, true, true},       {"Score DESC, Size", true, true, true},
      {"Score DESC", false, true, true}, {"Score DESC", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + (c.defaultOrder ? " default" : "") + (c.ratings ? " ratings" : ""));
    const auto& db = c.ratings ? f.db : noRatings.db;
    if (c.ratings) rg_Zemlok_ShuJuKu::GetDefaultOrder(f.db);
    auto context = ContextOf(db, &host);
    context.inputIsDefaultOrder = c.defaultOrder;
    rg_DaYeShuZu_int rows = Ids({1, 2});
    rg_SQLShuChuLieBiaoLei out;
    std::string error;
    const bool ok = RunSqlPostProcessing(context, Compiled(std::string("SELECT * FROM alltable ORDER BY ") + c.order),
                                         out.groups, rows, out, &error);
    EXPECT_EQ(ok, !c.sorted) << error;
  }
}

TEST(SqlContentBudget, RefusesBytesPastTheLimit) {
  SqlContentBudget budget(100);
  EXPECT_TRUE(budget.Take(60));
  EXPECT_FALSE(budget.Take(41));
  EXPECT_TRUE(budget.Exceeded());
}

}  // namespace

namespace {

// DISTINCT of Ext and of the four identity columns keys each row by a small
// number: the first row of each value (the Ext's text, the column's
// identity) in list order stays, over any list order, and after names are
// added to the table (the Ext numbers are kept between runs).
TEST(SqlDistinct, SmallKeysKeepEachValuesFirstRow) {
  std::mt19937 random(3);
  const char* const tails[] = {"", ".txt", ".TXT", ".tar.gz", ".", ".so.1", ".报告", "."};
  auto files = [&](int n) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (int i = 0; i < n; ++i)
      out.push_back({"f" + std::to_string(random() % 5000) + tails[random() % 8] + (random() % 9 ? "" : ".e" + std::to_string(random() % 300)),
                     int64_t(random() % 100)});
    return out;
  };
  SmallTable t(files(40000));
  sqltest::Fixture& f = sqltest::SharedFixture();
  // wholeOrder: the input is the table's default order itself (Ext and FName
  // then come from where the name rows put each name's runs).
  auto check = [&](rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, std::vector<int32_t> input, bool wholeOrder = false) {
    const auto* order = wholeOrder ? &rg_Zemlok_ShuJuKu::GetDefaultOrder(db) : nullptr;
    if (order) input.assign(order->data(), order->data() + order->count());
    for (int round = 0; round < (order ? 1 : 3); ++round) {
      if (round > 0) std::shuffle(input.begin(), input.end(), random);
      const struct {
        const char* name;
        int32_t id;
      } columns[] = {{"Ext", kColExt}, {"FName", kColFName}, {"ParentName", kColParentName},
                     {"ParentPath", kColParentPath}, {"RootDir", kColRootDir}};
      for (const auto& c : columns) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> firsts;
        std::set<std::string> seen;
        for (int32_t id : input) {
          if (!db.IsIdValid(id)) continue;
          std::string key;
          if (c.id == kColExt) {
            SqlTextValue v = SqlColumnTextValue(db, id, kColExt, nullptr, -1);
            key = v.str();
          } else {
            key = std::to_string(SqlColumnGroupKey(db, id, c.id));
          }
          if (seen.insert(key).second) firsts.push_back(id);
        }
        rg_DaYeShuZu_int rows;
        rg_SQLShuChuLieBiaoLei out;
        std::string error;
        const rg_DaYeShuZu_int listed = Ids(input);
        ASSERT_TRUE(RunSqlQuery(nullptr, db, Compiled(std::string("SELECT DISTINCT ") + c.name + " FROM alltable"),
                                order ? SqlIdView(*order) : SqlIdView(listed), rows, out, &error))
            << error;
        EXPECT_EQ(Vec(rows), firsts);
        if (!order) continue;
        // The search's way (the scan, then DISTINCT), with and without a scope.
        const auto plan = Compiled(std::string("SELECT DISTINCT ") + c.name + " FROM alltable");
        for (const bool scope : {false, true}) {
          CountingHost host;
          host.evenOnly = scope;
          rg_SQLXiangLiangZhiHangJiHua vectorPlan;
          vectorPlan.planCompiled = vectorPlan.enabled = vectorPlan.runnable = 1;
          auto context = ContextOf(db, &host);
          ASSERT_TRUE(RunSqlFilterScan(vectorPlan, &host, context, plan, SqlIdView(*order), rows));
          ASSERT_TRUE(RunSqlPostProcessing(context, plan, out.groups, rows, out, &error)) << error;
          std::vector<int32_t> inScope;
          std::set<std::string> met;
          for (int32_t id : input) {
            if (!db.IsIdValid(id) || (scope && id % 2 != 0)) continue;
            const std::string key = c.id == kColExt ? SqlColumnTextValue(db, id, kColExt, nullptr, -1).str()
                                                    : std::to_string(SqlColumnGroupKey(db, id, c.id));
            if (met.insert(key).second) inScope.push_back(id);
          }
          EXPECT_EQ(Vec(rows), inScope) << "scope " << scope;
        }
      }
    }
  };
  std::vector<int32_t> fixture;
  for (int32_t id = 0; id < f.db.RowCount(); ++id) fixture.push_back(id);
  check(f.db, fixture);
  check(t.db, t.ids);
  uint64_t number = 100000;
  for (const auto& [name, size] : files(3000))
    t.ids.push_back(sqltest::AddFixtureRow(t.db, {name + ".new" + std::to_string(size % 7), t.root, false, size}, number++));
  check(t.db, t.ids);
  check(t.db, {}, true);
  // Folders named as files: a name's folders and files lie in runs apart,
  // and a folder has no Ext.
  for (int k = 0; k < 60; ++k)
    t.ids.push_back(sqltest::AddFixtureRow(t.db, {"f" + std::to_string(k) + tails[k % 8], t.root, true, 0}, number++));
  rg_Zemlok_ShuJuKu::ResetDefaultOrder(t.db);
  check(t.db, {}, true);
  // A row renamed and one freed: the order and its places are made again.
  t.db.SetNameIndex(t.ids[39000], t.db.GetNameIndex(t.ids[41000]));
  ASSERT_EQ(t.db.FreeRow(t.ids[2]), 1);
  rg_Zemlok_ShuJuKu::ResetDefaultOrder(t.db);
  check(t.db, {}, true);
  // Rated rows: the order sorts by rating first, so a name's rows of
  // several ratings lie in several runs.
  SmallTable rated(files(8000), [&](size_t) { return uint16_t(random() % 4 ? 0 : random() % 3); });
  check(rated.db, {}, true);
}

// Rows freed with the order left as it is (a public removal without order
// update, a scan taking its rows back): the order still lists them, and
// DISTINCT over the whole order gives what the live rows give.
TEST(SqlDistinct, WholeOrderAfterRowsFreedWithTheOrderKept) {
  const std::vector<std::pair<std::string, int64_t>> files{
      {"a.txt", 1}, {"b.txt", 2}, {"c.txt", 3}, {"d.conf", 4}};
  SmallTable t(files, [](size_t i) { return uint16_t(i == 3 ? 2 : 0); });
  const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(t.db);
  FileId firstTxt = -1;
  for (const int32_t id : order)
    if (id >= 0 && id != t.root && id != t.ids[3]) {
      firstTxt = id;
      break;
    }
  ASSERT_GE(firstTxt, 0);
  rg_Zemlok_ShuJuKu::NameRowsView view;
  ASSERT_TRUE(rg_Zemlok_ShuJuKu::CurrentNameRows(t.db, order.data(), order.count(), &view));
  for (const bool freed : {false, true}) {
    if (freed)
      ASSERT_EQ(rg_Zemlok_ShuJuKu::DeleteRows(t.db, std::vector<FileId>{firstTxt, t.ids[3]}, 0, 0), 2);
    for (const char* column : {"Ext", "FName"}) {
      SCOPED_TRACE(std::string(column) + (freed ? " after the frees" : ""));
      std::vector<int32_t> firsts;
      std::set<std::string> seen;
      for (const int32_t id : order) {
        if (id < 0 || !t.db.IsIdValid(id)) continue;
        const int32_t col = std::string(column) == "Ext" ? kColExt : kColFName;
        if (seen.insert(SqlColumnTextValue(t.db, id, col, nullptr, -1).str()).second) firsts.push_back(id);
      }
      rg_DaYeShuZu_int rows;
      rg_SQLShuChuLieBiaoLei out;
      std::string error;
      ASSERT_TRUE(RunSqlQuery(nullptr, t.db, Compiled(std::string("SELECT DISTINCT ") + column + " FROM alltable"),
                              SqlIdView(order), rows, out, &error))
          << error;
      EXPECT_EQ(Vec(rows), firsts);
    }
  }
}

}  // namespace
