// The SQL output readers and the JSON page of a result's SQL output.
#include <gtest/gtest.h>

#include <thread>

#include "engine/database/tests/db_test_util.h"
#include "engine/foundation/json/json.h"
#include "engine/results/sql_result_json.h"
#include "engine/sql/front/sql_catalog.h"

namespace {

using namespace rg_Zemlok_SouSuoJieGuo1;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuXiang;

// The SQL members of one result, as the result object keeps them.
struct SqlMembers {
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  rg_SQLShuChuLieBiaoLei output;
  std::atomic<int32_t> aggregate{0};
  std::vector<std::string> sortColumns;
  std::vector<int32_t> sortDescending;
  std::string errorText;
  int32_t errorPosition = -1;
  int32_t errorLength = 0;
  // Hands out pointers to the members, so a SqlMembers object must stay in place and outlive the
  // readers made from it. In return, readers created early see later changes, which the sort and
  // error test depends on.
  SqlResultMembers Refs() {
    return {&lock, &output, &aggregate, &sortColumns, &sortDescending, &errorText, &errorPosition, &errorLength};
  }
  SqlOutputReaders Readers() { return SqlOutputReaders(Refs()); }
};

// Gives two rows, "a.txt" with 12 and a name containing quotes with -3. AddColumn returns the
// index of the new column, and the appends go by that index. A row exists only once each column
// has its cell, so the appends come in pairs. The quotes exercise the escaping in the JSON page.
void AddNameSizeRows(rg_SQLShuChuLieBiaoLei& out) {
  ASSERT_EQ(out.AddColumn("Name", 1), 0);
  ASSERT_EQ(out.AddColumn("Size", 3), 1);
  out.AppendText(0, "a.txt");
  out.AppendInt64(1, 12);
  out.AppendText(0, "b \"q\".txt");
  out.AppendInt64(1, -3);
}

// Sets the key and count only. Minimum, maximum, member ids and statistics keep their defaults,
// which some tests check; others fill them through the returned pointer.
rg_SQLJuGeFenZuXiang* AddGroup(rg_SQLShuChuLieBiaoLei& out, int64_t key, const std::string& text, int64_t count) {
  rg_SQLJuGeFenZuXiang* g = out.groups.AddNew();
  g->keyInt = key;
  g->keyText = text;
  g->count = count;
  return g;
}

TEST(SqlResultJson, NoOutputInThePrintersForm) {
  SqlMembers m;
  // The keys are written in a fixed order, so the whole page can be compared as one string. The
  // limit of 0 is reported as the 1000 actually used.
  EXPECT_EQ(m.Readers().WriteSqlResultJson(0, 0),
            L"{\"字段\": [],\"字段数量\": 0,\"总数量\": 0,\"类型\": [],\"聚合\": false,\"行\": [],\"起始\": 0,\"限制\": 1000}");
  // Without an output list at all the page is the same.
  EXPECT_EQ(BuildSqlResultJson(nullptr, false, 0, 0), m.Readers().WriteSqlResultJson(0, 0));
}

TEST(SqlResultJson, StartAndLimitClamps) {
  // A negative start becomes 0, a limit of 0 or less becomes 1000, and a larger one is cut to
  // 100000. In the last case start plus limit would be 2147583647, which no longer fits in 32
  // bits, so the end of the page must not be computed that way.
  struct Case {
    int32_t start, limit;
    const wchar_t* startText;
    const wchar_t* limitText;
  } cases[] = {{-5, 10, L"\"起始\": 0", L"\"限制\": 10"},
               {3, 0, L"\"起始\": 3", L"\"限制\": 1000"},
               {0, -7, L"\"起始\": 0", L"\"限制\": 1000"},
               {0, 500000, L"\"起始\": 0", L"\"限制\": 100000"},
               {0, 100000, L"\"起始\": 0", L"\"限制\": 100000"},
               {2147483647, 2147483647, L"\"起始\": 2147483647", L"\"限制\": 100000"}};
  SqlMembers m;
  AddNameSizeRows(m.output);
  for (const Case& c : cases) {
    const zem::Text json = m.Readers().WriteSqlResultJson(c.start, c.limit);
    EXPECT_NE(json.find(c.startText), zem::Text::npos) << c.start << " " << c.limit;
    EXPECT_NE(json.find(c.limitText), zem::Text::npos) << c.start << " " << c.limit;
    // The total is the same two rows for each case, including those whose start lies beyond them.
    EXPECT_NE(json.find(L"\"总数量\": 2"), zem::Text::npos);
  }
}

TEST(SqlResultJson, RowsOfTextAndIntegerColumns) {
  SqlMembers m;
  AddNameSizeRows(m.output);
  EXPECT_EQ(m.Readers().WriteSqlResultJson(0, 10),
            L"{\"字段\": [\"Name\",\"Size\"],\"字段数量\": 2,\"总数量\": 2,\"类型\": [1,3],\"聚合\": false,"
            L"\"行\": [[\"a.txt\",12],[\"b \\\"q\\\".txt\",-3]],\"起始\": 0,\"限制\": 10}");
  // A page from the second row; a start past the last row keeps the total.
  EXPECT_NE(m.Readers().WriteSqlResultJson(1, 1).find(L"\"行\": [[\"b \\\"q\\\".txt\",-3]]"), zem::Text::npos);
  const zem::Text beyond = m.Readers().WriteSqlResultJson(5, 10);
  EXPECT_NE(beyond.find(L"\"行\": []"), zem::Text::npos);
  EXPECT_NE(beyond.find(L"\"总数量\": 2"), zem::Text::npos);
}

TEST(SqlResultJson, Int32ColumnsAndUtf8Texts) {
  SqlMembers m;
  ASSERT_EQ(m.output.AddColumn("类型名", 1), 0);
  ASSERT_EQ(m.output.AddColumn("Depth", 2), 1);
  m.output.AppendText(0, "报告");
  // The 32-bit cell is pushed straight into the column's vector. std::get throws if AddColumn with
  // type 2 did not create a vector of int32_t. The value is the smallest int32, written as a
  // subtraction because 2147483648 alone does not fit in an int.
  std::get<std::vector<int32_t>>(m.output.columns[1]).push_back(-2147483647 - 1);
  EXPECT_EQ(m.Readers().WriteSqlResultJson(0, 1),
            L"{\"字段\": [\"类型名\",\"Depth\"],\"字段数量\": 2,\"总数量\": 1,\"类型\": [1,2],\"聚合\": false,"
            L"\"行\": [[\"报告\",-2147483648]],\"起始\": 0,\"限制\": 1}");
}

TEST(SqlResultJson, AggregatePageOfGroups) {
  SqlMembers m;
  // This flag, not the presence of groups, decides the form of the page: with it set, groups are
  // written in place of rows.
  m.aggregate = 1;
  ASSERT_EQ(m.output.AddColumn("Ext", 1), 0);
  AddGroup(m.output, -1, "txt", 4);
  // The middle one of three groups. The page below starts at 1 with limit 1 and must show this one
  // alone while the total says 3.
  rg_SQLJuGeFenZuXiang* second = AddGroup(m.output, 7, "md", 2);
  second->sum = 30;
  second->min = 10;
  second->max = 20;
  second->GetAggValues() = {2, 30};
  second->GetMemberIds() = {5, 9};
  // The array has 22 slots. Only the first and the last are written, so the others must come out
  // as 0, as dirCount does.
  int64_t* stats = second->GetStats();
  stats[0] = 2;
  stats[21] = 1;
  AddGroup(m.output, -1, "", 1);
  const zem::Text json = m.Readers().WriteSqlResultJson(1, 1);
  const zem::Text head = L"{\"分组\": [{\"成员数量\": 2,\"最大值\": 20,\"最小值\": 10,\"求和\": 30,\"统计\": {";
  // A comparison of the opening characters only; the later members are looked up one by one.
  EXPECT_EQ(json.substr(0, head.size()), head);
  // Statistics in key order too.
  EXPECT_NE(json.find(L"{\"compressedOrEncryptedCount\": 1,\"dirCount\": 0,"), zem::Text::npos);
  EXPECT_NE(json.find(L"\"itemCount\": 2"), zem::Text::npos);
  EXPECT_NE(json.find(L"\"compressedOrEncryptedCount\": 1"), zem::Text::npos);
  EXPECT_NE(json.find(L"\"聚合值\": [2,30],\"计数\": 2,\"键整数\": 7,\"键文本\": \"md\"}]"), zem::Text::npos);
  EXPECT_NE(json.find(L"\"总数量\": 3"), zem::Text::npos);
  EXPECT_NE(json.find(L"\"聚合\": true"), zem::Text::npos);
  // The output does have a column, but an aggregate page must not carry a row list.
  EXPECT_EQ(json.find(L"\"行\""), zem::Text::npos);

  // The page reads back through the engine's strict parser.
  rg_TolvarMoKuai_json::rg_HaXiBiao7 back;
  ASSERT_EQ(back.Parse(json, 0, nullptr), 1);
  // Reads a statistic that was never written through a path into the nested object, so the group
  // array, the object inside it and the zero are confirmed together.
  EXPECT_EQ(back.GetIntByPath(L"分组[0].统计.fileCount"), 0);
  EXPECT_EQ(back.GetInt(L"总数量"), 3);
}

TEST(SqlResultJson, GroupDefaultsAndMultiKeyText) {
  SqlMembers m;
  m.aggregate = 1;
  // The combined key joins its parts with the byte 1, here "C:" and "txt". The parts are stored
  // separately as well, which lets the reader return the first one without splitting.
  rg_SQLJuGeFenZuXiang* g = AddGroup(m.output, -1, std::string("C:\x01") + "txt", 3);
  g->GetKeyTexts() = {"C:", "txt"};
  const zem::Text json = m.Readers().WriteSqlResultJson(0, 0);
  // No minimum or maximum was set, so each still holds its start value at the opposite end of the
  // 64-bit range.
  EXPECT_NE(json.find(L"\"最大值\": -9223372036854775808,\"最小值\": 9223372036854775807"), zem::Text::npos);
  EXPECT_NE(json.find(L"\"键文本\": \"C:\\u0001txt\""), zem::Text::npos);
  // No aggregate values, members or statistics: their members are absent.
  EXPECT_EQ(json.find(L"聚合值"), zem::Text::npos);
  EXPECT_EQ(json.find(L"成员数量"), zem::Text::npos);
  EXPECT_EQ(json.find(L"统计"), zem::Text::npos);
  // The first key part alone, while GetKeyText returns the joined text. Group 1 does not exist and
  // reads as "".
  EXPECT_EQ(m.Readers().GetFirstKeyText(0), "C:");
  EXPECT_EQ(m.Readers().GetKeyText(0), std::string("C:\x01txt"));
  EXPECT_EQ(m.Readers().GetFirstKeyText(1), "");
}

TEST(SqlResultReaders, EmptyValuesOutOfRangeAndOfOtherTypes) {
  SqlMembers m;
  AddNameSizeRows(m.output);
  rg_SQLJuGeFenZuXiang* g = AddGroup(m.output, 4, "k", 2);
  g->GetMemberIds() = {11, 12};
  g->GetDistinctTexts() = {"a", "b", "c"};
  int64_t* stats = g->GetStats();
  // The slots all get 5, so reading index 22 below must give 0 by a range check; a clamp to the
  // last slot would give 5.
  for (int k = 0; k < 22; ++k) stats[k] = 5;
  const SqlOutputReaders r = m.Readers();
  EXPECT_EQ(r.GetColumnCount(), 2);
  EXPECT_EQ(r.GetRowCountLocked(), 2);
  EXPECT_EQ(r.GetColumnName(1), "Size");
  EXPECT_EQ(r.GetColumnName(2), "");
  EXPECT_EQ(r.GetColumnTypeLocked(0), 1);
  EXPECT_EQ(r.GetColumnTypeLocked(-1), 0);
  // The arguments are column first, then row.
  EXPECT_EQ(r.GetText(0, 1), "b \"q\".txt");
  EXPECT_EQ(r.GetText(1, 0), "");    // int64 column
  EXPECT_EQ(r.GetInt64(0, 0), 0);    // text column
  EXPECT_EQ(r.GetInt64(1, 0), 12);
  EXPECT_EQ(r.GetInt32(1, 0), 0);    // int64 column
  EXPECT_EQ(r.GetInt64(1, 2), 0);    // row past the count
  EXPECT_EQ(r.GetText(0, -1), "");
  EXPECT_EQ(r.GetGroupCount(), 1);
  EXPECT_EQ(r.GetKeyInt64(0), 4);
  EXPECT_EQ(r.GetKeyInt64(1), 0);
  // An existing group without a minimum gives the start value INT64_MAX, whereas a group that does
  // not exist gives 0.
  EXPECT_EQ(r.GetMin(0), INT64_MAX);
  EXPECT_EQ(r.GetMin(3), 0);
  EXPECT_EQ(r.GetMemberCount(0), 2);
  EXPECT_EQ(r.GetMemberId(0, 1), 12);
  EXPECT_EQ(r.GetMemberId(0, 2), -1);
  EXPECT_EQ(r.GetMemberId(1, 0), -1);
  // Distinct texts and distinct integers are separate lists, so three texts leave the integer
  // count at 0.
  EXPECT_EQ(r.GetDistinctTextCount(0), 3);
  EXPECT_EQ(r.GetDistinctIntCount(0), 0);
  EXPECT_EQ(r.GetAggCount(0), 0);
  EXPECT_EQ(r.GetAggValue(0, 0), 0);
  EXPECT_EQ(r.GetStat(0, 21), 5);
  EXPECT_EQ(r.GetStat(0, 22), 0);
  EXPECT_EQ(r.GetSqlErrorPosition(), -1);
  EXPECT_EQ(r.GetSqlErrorLength(), 0);
  EXPECT_EQ(r.GetSqlErrorText(), "");
  // A result without members reads as empty.
  const SqlOutputReaders none{SqlResultMembers{}};
  EXPECT_EQ(none.GetColumnCount(), 0);
  EXPECT_EQ(none.GetMemberId(0, 0), -1);
  EXPECT_EQ(none.GetSqlErrorPosition(), -1);
  EXPECT_EQ(none.WriteSqlResultJson(0, 0), L"{}");
}

// Columns of runs (an aggregate's cell kept once over its group's rows)
// read through every reader and the JSON page of rows as the same cells
// written out one by one, out-of-range rows and other types included.
TEST(SqlResultReaders, CellRunsReadAsTheirCells) {
  using rg_Zemlok_SQLShuJuLeiXing::SqlCellRuns;
  SqlMembers runs, plain;
  // The second list holds the row at which each run ends, exclusive: {2, 3, 5} puts the first
  // value in rows 0 and 1, the second in row 2 and the third in rows 3 and 4.
  const SqlCellRuns<std::string> text{{"txt", "a \"long\" key past the short-string buffer", "报告"}, {2, 3, 5}};
  const SqlCellRuns<int64_t> counts{{2, -1, INT64_MIN}, {2, 3, 5}};
  for (SqlMembers* m : {&runs, &plain}) {
    // The columns are added directly and not through AddColumn, so the names have to be set by
    // hand, one for each of the three.
    m->output.columnNames = {"Ext", "n", "Depth"};
    if (m == &runs) {
      m->output.columns.emplace_back(text);
      m->output.columns.emplace_back(counts);
    } else {
      // Spelled writes the runs out as one cell per row, which makes the reference that the run
      // columns are compared with.
      m->output.columns.emplace_back(text.Spelled());
      m->output.columns.emplace_back(counts.Spelled());
    }
    m->output.columns.emplace_back(std::vector<int32_t>{1, 2, 3, 4, 5});
  }
  const SqlOutputReaders a = runs.Readers(), b = plain.Readers();
  EXPECT_EQ(a.GetRowCountLocked(), 5);
  // Both loops go one step past each end, so columns -1 and 3 and rows -1 and 5 are read too.
  for (int32_t c = -1; c <= 3; ++c) {
    EXPECT_EQ(a.GetColumnTypeLocked(c), b.GetColumnTypeLocked(c)) << c;
    for (int32_t row = -1; row <= 5; ++row) {
      EXPECT_EQ(a.GetText(c, row), b.GetText(c, row)) << c << " " << row;
      EXPECT_EQ(a.GetInt64(c, row), b.GetInt64(c, row)) << c << " " << row;
      EXPECT_EQ(a.GetInt32(c, row), b.GetInt32(c, row)) << c << " " << row;
    }
  }
  EXPECT_EQ(a.GetText(0, 4), "报告");
  EXPECT_EQ(a.GetInt64(1, 2), -1);
  // The starts cover pages that begin at a run's first row, inside a run and past the end. From 1
  // with limit 3, the page takes rows 1 to 3 and crosses both run boundaries.
  for (int32_t start : {0, 1, 3, 4, 6}) EXPECT_EQ(a.WriteSqlResultJson(start, 3), b.WriteSqlResultJson(start, 3)) << start;
  // Runs show up under the ordinary type numbers 1 and 3, so a reader of the page cannot tell them
  // from plain columns.
  EXPECT_NE(a.WriteSqlResultJson(2, 2).find(L"\"类型\": [1,3,2]"), zem::Text::npos);
}

TEST(SqlResultReaders, SortColumnsAndErrorWriters) {
  SqlMembers m;
  const SqlOutputReaders r = m.Readers();
  const int32_t size = rg_Zemlok_SQL::SqlColumnIdByName("Size");
  const int32_t name = rg_Zemlok_SQL::SqlColumnIdByName("FName");
  ASSERT_GT(size, 0);
  // Columns are passed by id and read back by name. The flags pair with them by position: Size
  // descending, FName ascending.
  EXPECT_EQ(r.SetSortColumns({size, name}, {1, 0}), 1);
  EXPECT_EQ(r.GetSortColumnCount(), 2);
  EXPECT_EQ(r.GetSortColumnName(0), rg_Zemlok_SQL::SqlColumnNameById(size));
  EXPECT_EQ(r.GetSortDescending(0), 1);
  EXPECT_EQ(r.GetSortDescending(1), 0);
  EXPECT_EQ(r.GetSortDescending(2), 0);
  EXPECT_EQ(r.GetSortColumnName(-1), "");
  // Storing again replaces both lists.
  EXPECT_EQ(r.SetSortColumns({name}, {1}), 1);
  EXPECT_EQ(r.GetSortColumnCount(), 1);

  EXPECT_EQ(r.SetSqlErrorText("语法错误"), 1);
  EXPECT_EQ(r.SetSqlErrorSpan(7, 3), 1);
  EXPECT_EQ(r.GetSqlErrorText(), "语法错误");
  EXPECT_EQ(r.GetSqlErrorPosition(), 7);
  EXPECT_EQ(r.GetSqlErrorLength(), 3);

  // A thread holding only a read level is refused the write level: 0, nothing stored.
  ASSERT_EQ(m.lock.ReadLock(0), 1);
  EXPECT_EQ(r.SetSqlErrorSpan(1, 1), 0);
  EXPECT_EQ(r.SetSortColumns({}, {}), 0);
  EXPECT_EQ(r.GetSqlErrorPosition(), 7);  // reads are re-entrant
  EXPECT_EQ(r.GetSortColumnCount(), 1);
  m.lock.ReadUnlock();
}

TEST(SqlResultReaders, JsonPageWaitsForAWriter) {
  SqlMembers m;
  AddNameSizeRows(m.output);
  // Taken before the thread starts, so the reader cannot get at the old two-column output whatever
  // the timing.
  ASSERT_EQ(m.lock.WriteLock(0), 1);
  zem::Text page;
  std::thread reader([&] { page = m.Readers().WriteSqlResultJson(0, 0); });
  // The writer swaps a new output in before it lets readers through.
  rg_SQLShuChuLieBiaoLei fresh;
  fresh.AddColumn("Id", 3);
  fresh.AppendInt64(0, 42);
  // The replacement happens entirely under the write lock, so the page shows either output as a
  // whole and never a mixture.
  m.output = std::move(fresh);
  m.lock.WriteUnlock();
  // The join must come before page is read, since the other thread writes that string without a
  // lock of its own.
  reader.join();
  EXPECT_NE(page.find(L"\"行\": [[42]]"), zem::Text::npos) << std::string(page.begin(), page.end()).size();
}

TEST(SqlGroupStats, NamesAndAvailability) {
  EXPECT_STREQ(GroupStatName(0), "itemCount");
  EXPECT_STREQ(GroupStatName(7), "maxSizeFileId");
  EXPECT_STREQ(GroupStatName(21), "compressedOrEncryptedCount");
  EXPECT_STREQ(GroupStatName(22), "");
  EXPECT_STREQ(GroupStatName(-1), "");

  // Declared before the databases, so it is destroyed after them; they are given its address.
  dbtest::TestOwner owner;
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu full, core;
  full.SetOwner(&owner);
  core.SetOwner(&owner);
  // The fields are switched on before the field table is reset. The other database gets no extra
  // fields and shows which statistics work without them.
  dbtest::EnableAllFields(full);
  full.ResetFieldTable();
  core.ResetFieldTable();
  // Statistics 0 to 2 are available even without a database. The others tried from 3 to 21 need
  // fields that only the full one has, and 22 and -1 are out of range everywhere.
  struct Case {
    int32_t stat;
    int32_t onFull, onCore, withoutDb;
  } cases[] = {{0, 1, 1, 1},  {1, 1, 1, 1},  {2, 1, 1, 1},  {3, 1, 0, 0},   {7, 1, 0, 0},
               {8, 1, 0, 0},  {11, 1, 0, 0}, {14, 1, 0, 0}, {15, 1, 0, 0},  {18, 1, 0, 0},
               {19, 1, 0, 0}, {21, 1, 0, 0}, {22, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsGroupStatEnabled(&full, c.stat), c.onFull) << c.stat;
    EXPECT_EQ(IsGroupStatEnabled(&core, c.stat), c.onCore) << c.stat;
    EXPECT_EQ(IsGroupStatEnabled(nullptr, c.stat), c.withoutDb) << c.stat;
  }
  // Size alone: 3-7 on, the times off.
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu sized;
  sized.SetOwner(&owner);
  // With the size field alone, statistic 5 turns on while 9, one of the times, stays off:
  // availability is decided per statistic and not for the database as a whole.
  sized.AddField(L"文件大小", L"");
  sized.ResetFieldTable();
  EXPECT_EQ(IsGroupStatEnabled(&sized, 5), 1);
  EXPECT_EQ(IsGroupStatEnabled(&sized, 9), 0);
}

}  // namespace
