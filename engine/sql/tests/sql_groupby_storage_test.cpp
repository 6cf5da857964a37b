// Grouping over the whole default order in storage order against the
// general scan: every group's key, label, count, values, the 22 statistics
// (shared maxima included), aggregates and members in list order, the
// group order, and the finished rows and cells; the cases it leaves to the
// general scan; cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/database/orders/default_order.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/aggregates/sql_groupby_storage.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_id_pass.h"
#include "engine/sql/run/sql_kept.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/tests/sql_fixture.h"

namespace {

using namespace rg_Zemlok_SQL;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuShuZu;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuXiang;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei;
using zem::FileId;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

using sqltest::Compiled;

// Random rows over several blocks: names drawn from a small pool (repeats,
// folders named like files, dotted and empty-extension names), sizes and
// times from few values (shared maxima), ratings, attributes; some rows
// freed and their names released after the default order was built. With
// edges, some times lie at the Unix epoch (0 ms, which counts as no time)
// or before it, and some sizes at the 48-bit maximum. Without sizes and
// times the table has neither field (their statistics come from the 0 the
// database gives).
struct RandomTable {
  RandomTable(uint32_t seed, int32_t files, bool ratings, bool edges = false, bool sizesAndTimes = true) {
    for (const wchar_t* f : {L"文件大小", L"修改时间", L"创建时间", L"访问时间"})
      if (sizesAndTimes) db.AddField(f, L"");
    db.AddField(L"文件属性", L"");
    if (ratings) db.AddField(L"文件评分", L"");
    db.ResetFieldTable();
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t n) { return int32_t(rng() % n); };
    const char* pool[] = {"lib.so", "a.txt", "b.TXT", "noext", "trail.", ".so", "x.tar.gz", "readme.md",
                          "lib.so.1", "c.h", "d.cpp", "e.so", "config.d", "f.txt", "g.txt", "n.markdown",
                          "o.extension-longer-than-8", "p.markdowm"};
    const uint32_t kinds = uint32_t(sizeof pool / sizeof pool[0]);
    uint64_t number = 1;
    std::vector<FileId> folders{sqltest::AddFixtureRow(db, {"C:", -1, true}, number++),
                                sqltest::AddFixtureRow(db, {"D:", -1, true}, number++)};
    for (int32_t i = 0; i < 60; ++i) {
      // Folders named like files have no Ext.
      const std::string name = pick(3) == 0 ? pool[pick(kinds)] : "dir" + std::to_string(i);
      folders.push_back(sqltest::AddFixtureRow(db, {name, folders[size_t(pick(int32_t(folders.size())))], true, 0, 0,
                                                    uint16_t(pick(3)), 13380000000 + pick(4)},
                                               number++));
    }
    for (int32_t i = 0; i < files; ++i) {
      std::string name = pool[pick(kinds)];
      if (pick(4) == 0) name = "u" + std::to_string(pick(20000)) + "." + std::to_string(pick(40));
      sqltest::FixtureRow r{name, folders[size_t(pick(int32_t(folders.size())))], false, int64_t(pick(6)) * 100};
      r.attributes = uint16_t(pick(4) == 0 ? sqltest::kH : pick(9) == 0 ? sqltest::kU : sqltest::kA);
      r.rating = uint16_t(pick(7) == 0 ? 5 : pick(11) == 0 ? 0xFFFF : 0);
      r.modifyTime = pick(5) == 0 ? 0 : 13380000000 + int64_t(pick(3)) * 86400;
      r.createTime = 13370000000 + pick(100);
      r.accessTime = pick(2) ? 0 : 13390000000 + pick(100);
      if (edges && name == "c.h") {  // one group's times only the epoch, none, or a second either side
        constexpr int64_t kEpoch = 11644473600;  // stored seconds of 1970-01-01
        const int64_t times[] = {kEpoch, 0, kEpoch, kEpoch + 1, kEpoch - 1};
        r.modifyTime = times[pick(5)];
        r.createTime = times[pick(3)];
        r.accessTime = times[pick(2)];
      }
      if (edges && name == "d.cpp") {  // another's only the epoch or none
        r.modifyTime = pick(2) ? 11644473600 : 0;
        r.createTime = r.accessTime = 0;
      }
      if (edges && pick(50) == 0) r.size = (int64_t(1) << 48) - 1;
      sqltest::AddFixtureRow(db, r, number++);
    }
    // Groups of one file: an empty one, one with no time, one at the epoch.
    if (edges || !sizesAndTimes) {
      const int64_t times[] = {0, 0, 11644473600};
      for (int32_t i = 0; i < 3; ++i)
        sqltest::AddFixtureRow(db, {"lone." + std::string(1, char('p' + i)) + "x", folders[0], false, i == 1 ? 7 : 0, 0,
                                    0, times[i], times[i], times[i]},
                               number++);
    }
    rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
    // Freed rows stay in the list as dead ids; a released name leaves its slot empty.
    for (FileId id = 70; id < db.RowCount(); id += 997) {
      const int32_t name = db.GetNameIndex(id);
      db.FreeRow(id);
      if (name >= 0 && id % 2) db.NameStore().ReleaseIndexedName(name);
    }
  }
  SqlIdView Order() const { return SqlIdView(db.defaultOrderIds); }
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
};

struct Run {
  Run(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& p, const sqltest::FakeHost* host)
      : plan(p) {
    vectorPlan.planCompiled = vectorPlan.enabled = vectorPlan.runnable = 1;
    context.database = &db;
    context.searchParams = host;
  }
  rg_SQLPGChaXunJiHua plan;
  rg_SQLXiangLiangZhiHangJiHua vectorPlan;
  rg_SQLXiangLiangZhiHangShangXiaWen context;
  rg_SQLJuGeFenZuShuZu groups;
};

// Everything a group holds, as text for one comparison.
std::vector<std::string> Describe(const rg_SQLJuGeFenZuShuZu& groups) {
  std::vector<std::string> out;
  for (int32_t k = 0; k < groups.count; ++k) {
    const rg_SQLJuGeFenZuXiang& g = *groups.At(k);
    std::string d = "key " + std::to_string(g.keyInt) + " '" + g.keyText + "' count " + std::to_string(g.count) +
                    " sum " + std::to_string(g.sum) + " min " + std::to_string(g.min) + " max " +
                    std::to_string(g.max) + " stats";
    for (int32_t s = 0; g.HasStats() && s < kGroupStatCount; ++s)
      d += std::string(" ") + SqlGroupStatNameUtf8(s) + "=" + std::to_string(g.stats[s]);
    d += " aggregates";
    if (g.aggValues)
      for (int64_t v : *g.aggValues) d += " " + std::to_string(v);
    d += " members";
    if (g.memberIds)
      for (int32_t id : *g.memberIds) d += " " + std::to_string(id);
    out.push_back(d);
  }
  return out;
}

// The groups of the general scan (storage grouping off).
std::vector<std::string> GeneralGroups(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& plan,
                                       SqlIdView input, const sqltest::FakeHost* host) {
  SetSqlStorageGroupingEnabled(false);
  Run r(db, plan, host);
  std::string error;
  EXPECT_TRUE(RunSqlGroupScanWith(r.vectorPlan, host, r.context, r.plan, input, r.groups, true, &error)) << error;
  SetSqlStorageGroupingEnabled(true);
  return Describe(r.groups);
}

// The storage-order pass alone: its outcome and groups.
int32_t StorageGroups(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                      const sqltest::FakeHost* host, std::vector<std::string>* out, std::string* error) {
  Run r(db, plan, host);
  std::vector<uint64_t> bits;
  // As the scan calls it: a WHERE over names decided by the pass, others by bits.
  const bool tested = !SqlStorageGroupingDecidesWhere(plan) && SqlTestsRowsById(plan, r.context, input.count);
  if (tested && !SqlPassBitsById(r.context, plan, host, bits)) {
    *out = {};
    *error = kSqlCancelled;  // as the scan reports it
    return kStorageGroupFailed;
  }
  const int32_t outcome = RunSqlStorageGroupScan(host, r.context, plan, ChooseGroupShape(plan), input.data, input.count,
                                                 tested ? &bits : nullptr, r.groups, error);
  *out = Describe(r.groups);
  return outcome;
}

std::string Finished(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                     const sqltest::FakeHost* host) {
  rg_DaYeShuZu_int rows;
  rg_SQLShuChuLieBiaoLei output;
  std::string error;
  EXPECT_TRUE(RunSqlQuery(host, db, plan, input, rows, output, &error)) << error;
  std::string text = "rows";
  for (int32_t id : rows) text += " " + std::to_string(id);
  for (int32_t r = 0; r < output.GetRowCount(); ++r) {
    text += "\n";
    for (int32_t k = 0; k < output.ColumnCount(); ++k)
      text += (output.GetColumnType(k) == 1 ? *output.TextCell(k, r) : std::to_string(output.IntCell(k, r))) + "|";
  }
  for (const std::string& g : Describe(output.groups)) text += "\n" + g;
  return text;
}

// Finished with storage grouping off: what the general scan gives.
std::string FinishedByGeneralScan(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& plan,
                                  SqlIdView input, const sqltest::FakeHost* host) {
  SetSqlStorageGroupingEnabled(false);
  std::string text = Finished(db, plan, input, host);
  SetSqlStorageGroupingEnabled(true);
  return text;
}

class OddScopeHost : public sqltest::FakeHost {
 public:
  bool HasScope() const override { return true; }
  int IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu&, int32_t id) const override { return id % 3 != 1; }
};

const char* const kTaken[] = {
    "SELECT COUNT(*) FROM alltable",
    "SELECT COUNT(*) FROM alltable WHERE Ext = 'so'",
    "SELECT COUNT(*), SUM(Size), MIN(ModTime), MAX(Size), AVG(Size) FROM alltable WHERE FName LIKE '%.t%'",
    "SELECT MAX(Size) FROM alltable WHERE Ext = 'txt' OR IsDir = 1",
    "SELECT COUNT(*), MAX(ModTime) FROM alltable WHERE NOT (Ext = 'txt' OR FName LIKE 'a%') AND Ext IS NOT NULL",
    "SELECT COUNT(*) FROM alltable WHERE Ext IS NULL",
    "SELECT COUNT(*), MAX(Size) FROM alltable WHERE Ext <> 'txt'",
    "SELECT COUNT(*) FROM alltable WHERE Ext = 'TXT'",
    "SELECT SUM(Size) FROM alltable WHERE Size < 0",
    "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 3",
    "SELECT Ext, SUM(Size) AS total FROM alltable GROUP BY Ext",
    "SELECT Ext, MIN(Size) FROM alltable WHERE Ext <> 'so' AND Size > 0 GROUP BY Ext",
    "SELECT Ext, COUNT(*) FROM alltable WHERE Ext = 'nosuch' GROUP BY Ext",
    "SELECT Ext, MAX(ModTime) AS m FROM alltable WHERE FName LIKE '%.t%' GROUP BY Ext ORDER BY m",
    "SELECT COUNT(*), MAX(Size) FROM alltable WHERE FName ~ '\\.t[a-z]+$'",
    "SELECT Ext, COUNT(*) AS n FROM alltable WHERE NOT FName ~* '^[a-d]' OR Ext ~ '^so' GROUP BY Ext ORDER BY n DESC",
};

// The name changes a kept pass must follow, each followed by check(what):
// names added (newName(i) on 9000 rows), the rows of `going` freed with
// their 300 names and names ending in againExt taking the freed slots, the
// slots renumbered.
template <class NewName, class Check>
void ChangeNames(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const std::vector<FileId>& going, uint64_t& number,
                 NewName newName, const std::string& againExt, Check& check) {
  for (int32_t i = 0; i < 9000; ++i) sqltest::AddFixtureRow(db, {newName(i), 0, false, i}, number++);
  check("names added");
  std::vector<int32_t> freed;
  for (const FileId id : going) {
    const int32_t index = db.GetNameIndex(id);
    db.FreeRow(id);
    if (db.NameStore().ReleaseIndexedName(index) == 0) freed.push_back(index);
  }
  ASSERT_EQ(freed.size(), 300u);
  const size_t slotsBefore = size_t(db.NameStore().count());
  for (size_t i = 0; i < freed.size() * 40; ++i)
    sqltest::AddFixtureRow(db, {"again" + std::to_string(i % freed.size()) + againExt, 0, false, 3}, number++);
  ASSERT_EQ(size_t(db.NameStore().count()), slotsBefore) << "the new names took the freed slots";
  check("freed slots taken by other names");
  db.RemapNameIndexes();
  check("the slots renumbered");
}

}  // namespace

// On tables with and without ratings (two kinds of default order), one with
// times at and before the Unix epoch and the largest sizes, one without
// sizes and times, with and without a scope: the storage pass runs and
// gives the general scan's groups, and whole queries give the same rows,
// cells and groups.
TEST(SqlStorageGrouping, EqualsTheGeneralScan) {
  OddScopeHost scoped;
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    RandomTable t(seed, 40000 + int32_t(seed) * 3000, seed == 1, seed == 3, seed != 4);
    for (const sqltest::FakeHost* host : {static_cast<const sqltest::FakeHost*>(nullptr),
                                          static_cast<const sqltest::FakeHost*>(&scoped)}) {
      for (const char* sql : kTaken) {
        SCOPED_TRACE(std::string(sql) + " seed " + std::to_string(seed) + (host ? " (scoped)" : ""));
        const rg_SQLPGChaXunJiHua plan = Compiled(sql);
        const std::vector<std::string> want = GeneralGroups(t.db, plan, t.Order(), host);
        std::vector<std::string> got;
        std::string error;
        ASSERT_EQ(StorageGroups(t.db, plan, t.Order(), host, &got, &error), kStorageGroupDone) << error;
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "group " << k;
        const std::string general = FinishedByGeneralScan(t.db, plan, t.Order(), host);
        EXPECT_EQ(Finished(t.db, plan, t.Order(), host), general);
      }
    }
  }
}

// The shared-maximum ids are the list's first holder even when storage
// order meets another first: every file the same size and time.
TEST(SqlStorageGrouping, SharedMaximaTakeTheListsFirstRow) {
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件大小", L"修改时间"}) db.AddField(f, L"");
  db.ResetFieldTable();
  const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
  // Names falling in id order: the default order (by name) lists them backwards.
  for (int32_t i = 0; i < 30000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "z%05d.bin", i);
    sqltest::AddFixtureRow(db, {name, root, false, 7, 0, 0, 13380000000}, uint64_t(i) + 2);
  }
  const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  ASSERT_EQ(order.count(), db.RowCount());
  ASSERT_NE(order[0], 1);  // the list's first file is not the table's
  for (const char* sql : {"SELECT COUNT(*) FROM alltable WHERE Size = 7", "SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext"}) {
    SCOPED_TRACE(sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    std::vector<std::string> got;
    std::string error;
    ASSERT_EQ(StorageGroups(db, plan, SqlIdView(order), nullptr, &got, &error), kStorageGroupDone);
    EXPECT_EQ(got, GeneralGroups(db, plan, SqlIdView(order), nullptr));
    ASSERT_EQ(got.size(), 1u);
    const std::string first = std::to_string(order[0]);
    EXPECT_NE(got[0].find("maxSizeFileId=" + first + " "), std::string::npos) << got[0].substr(0, 400);
    EXPECT_NE(got[0].find("maxModTimeFileId=" + first + " "), std::string::npos);
  }
}

// Left to the general scan: a list other than the whole default order, a
// default order missing a row added after it was built, COUNT(DISTINCT),
// keys other than Ext, two keys, two aggregates per group; the query
// results stay those of the general scan.
TEST(SqlStorageGrouping, OtherShapesAndListsTakeTheGeneralScan) {
  RandomTable t(3, 40000, false);
  const SqlIdView order = t.Order();
  rg_DaYeShuZu_int reversed;
  for (int32_t i = order.count - 1; i >= 0; --i) reversed.Append(&order.data[i], 1);
  std::vector<std::string> got;
  std::string error;
  const rg_SQLPGChaXunJiHua ext = Compiled("SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext");
  EXPECT_EQ(StorageGroups(t.db, ext, SqlIdView(reversed), nullptr, &got, &error), kStorageGroupNotUsed);
  EXPECT_EQ(StorageGroups(t.db, ext, SqlIdView(order.data, order.count - 1), nullptr, &got, &error),
            kStorageGroupNotUsed);
  for (const char* sql : {"SELECT Ext, COUNT(DISTINCT Size) FROM alltable GROUP BY Ext",
                          "SELECT FileType, COUNT(*) FROM alltable GROUP BY FileType",
                          "SELECT COUNT(DISTINCT Ext) FROM alltable", "SELECT Path, COUNT(*) FROM alltable GROUP BY Path",
                          "SELECT Ext, Size, COUNT(*) FROM alltable GROUP BY Ext, Size",
                          "SELECT Ext, COUNT(*), SUM(Size) FROM alltable GROUP BY Ext",
                          "SELECT IsDir, MAX(Size) FROM alltable GROUP BY IsDir",
                          "SELECT ParentID, COUNT(*) FROM alltable GROUP BY ParentID",
                          "SELECT FName, COUNT(*) FROM alltable GROUP BY FName",
                          "SELECT ID, COUNT(*) FROM alltable GROUP BY ID"}) {
    SCOPED_TRACE(sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    EXPECT_EQ(StorageGroups(t.db, plan, order, nullptr, &got, &error), kStorageGroupNotUsed);
    EXPECT_TRUE(got.empty());
  }
  // A row added behind the order's back: the list lacks it, the counts differ.
  const FileId extra = sqltest::AddFixtureRow(t.db, {"late.so", 0, false, 5}, 999999);
  ASSERT_GE(extra, 0);
  for (const char* sql : {"SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext", "SELECT COUNT(*) FROM alltable"}) {
    SCOPED_TRACE(sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    EXPECT_EQ(StorageGroups(t.db, plan, order, nullptr, &got, &error), kStorageGroupNotUsed);
    const std::string general = FinishedByGeneralScan(t.db, plan, order, nullptr);
    EXPECT_EQ(Finished(t.db, plan, order, nullptr), general);
  }
  // Ids listed in place of others of the same Ext: every count still
  // agrees, the ids do not. Once an id twice in place of another; once two
  // ids twice in place of two whose plain sum is the same (x + y = z + w).
  for (const bool pairs : {false, true}) {
    RandomTable u(5, 40000, false);
    auto& list = u.db.defaultOrderIds;
    std::vector<int32_t> txt;  // positions of .txt files
    for (int32_t i = 0; i < list.count() && txt.size() < 400; ++i) {
      const FileId id = list[i];
      if (id < 0 || !u.db.IsIdValid(id) || u.db.IsDir(id)) continue;
      const auto name = u.db.GetNameView(id);
      const std::string text(name.bytes, size_t(name.length));
      if (text.size() > 4 && text.compare(text.size() - 4, 4, ".txt") == 0) txt.push_back(i);
    }
    ASSERT_GE(txt.size(), 2u);
    if (!pairs) {
      list[txt[1]] = list[txt[0]];
    } else {
      std::map<int64_t, std::pair<int32_t, int32_t>> bySum;  // the sum of two ids: their positions
      bool done = false;
      for (size_t a = 0; a < txt.size() && !done; ++a) {
        for (size_t b = a + 1; b < txt.size() && !done; ++b) {
          const int64_t sum = int64_t(list[txt[a]]) + list[txt[b]];
          auto [it, fresh] = bySum.emplace(sum, std::make_pair(txt[a], txt[b]));
          const auto [p, q] = it->second;
          if (fresh || p == txt[a] || p == txt[b] || q == txt[a] || q == txt[b]) continue;
          list[txt[a]] = list[p];  // x, y give way to z, w listed twice
          list[txt[b]] = list[q];
          done = true;
        }
      }
      ASSERT_TRUE(done);
    }
    for (const char* sql : {"SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext", "SELECT COUNT(*) FROM alltable",
                            "SELECT COUNT(*) FROM alltable WHERE Ext = 'txt'"}) {
      SCOPED_TRACE(std::string(sql) + (pairs ? " (two ids twice, the same plain sum)" : " (an id listed twice)"));
      const rg_SQLPGChaXunJiHua plan = Compiled(sql);
      EXPECT_EQ(StorageGroups(u.db, plan, u.Order(), nullptr, &got, &error), kStorageGroupNotUsed);
      const std::string general = FinishedByGeneralScan(u.db, plan, u.Order(), nullptr);
      EXPECT_EQ(Finished(u.db, plan, u.Order(), nullptr), general);
    }
  }
}

// A regular expression is decided once per name slot; a name it cannot
// decide within its limits fails the run only when a row the query reads
// has it (here: not when that row is out of scope), in the storage pass
// (COUNT) and the row pass of a plain query alike.
TEST(SqlStorageGrouping, ARegexPastItsLimitFailsOnlyRunsThatReadTheName) {
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件大小", L"修改时间"}) db.AddField(f, L"");
  db.ResetFieldTable();
  uint64_t number = 1;
  const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, number++);
  const FileId runaway = sqltest::AddFixtureRow(db, {std::string(40, 'a') + "!", root, false}, number++);
  for (const char* name : {"aaa", "ab", "aaaa", "b.txt"}) sqltest::AddFixtureRow(db, {name, root, false}, number++);
  rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  class AllButOne : public sqltest::FakeHost {
   public:
    explicit AllButOne(FileId out) : out_(out) {}
    bool HasScope() const override { return true; }
    int IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu&, int32_t id) const override { return id != out_; }

   private:
    FileId out_;
  };
  const struct {
    const char* sql;
    const char* rows;  // with the runaway name out of scope
  } cases[] = {
      {"SELECT COUNT(*) FROM alltable WHERE FName ~ '^(a+)+$'", "\n2|"},
      {"SELECT FName FROM alltable WHERE FName ~ '^(a+)+$' ORDER BY FName", "\naaa|\naaaa|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(c.sql);
    AllButOne scoped(runaway);
    const std::string text = Finished(db, plan, SqlIdView(db.defaultOrderIds), &scoped);
    EXPECT_NE(text.find(c.rows), std::string::npos) << text;
    EXPECT_EQ(scoped.damage.Kinds(), 0u);
    sqltest::FakeHost all;
    rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    EXPECT_FALSE(RunSqlQuery(&all, db, plan, SqlIdView(db.defaultOrderIds), rows, output, &error));
    EXPECT_NE(error.find("正则匹配超出回溯上限: ^(a+)+$"), std::string::npos) << error;
  }
}

// A run takes the names an earlier run decided and reads only slots added
// since: after names are added, freed slots taken by names of other
// extensions, and the slots renumbered, each run still equals the general
// scan.
TEST(SqlStorageGrouping, KeptNamePassFollowsNameChanges) {
  RandomTable t(6, 40000, false);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  uint64_t number = 500000;
  // Names of their own, each on 20 rows, to free later.
  std::vector<FileId> going;
  for (int32_t i = 0; i < 6000; ++i)
    going.push_back(sqltest::AddFixtureRow(db, {"gone" + std::to_string(i % 300) + ".txt", 0, false, i}, number++));
  const rg_SQLPGChaXunJiHua plan = Compiled("SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 6");
  auto expectGeneral = [&](const char* after) {
    SCOPED_TRACE(after);
    rg_Zemlok_ShuJuKu::ResetDefaultOrder(db);
    rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
    std::vector<std::string> got;
    std::string error;
    ASSERT_EQ(StorageGroups(db, plan, t.Order(), nullptr, &got, &error), kStorageGroupDone) << error;
    EXPECT_EQ(got, GeneralGroups(db, plan, t.Order(), nullptr));
    const std::string general = FinishedByGeneralScan(db, plan, t.Order(), nullptr);
    EXPECT_EQ(Finished(db, plan, t.Order(), nullptr), general);
  };
  expectGeneral("the first run");
  expectGeneral("a second run of the same table");
  // New names, enough of one new extension to enter the window.
  ChangeNames(db, going, number, [](int32_t i) { return "new" + std::to_string(i % 3000) + ".zz"; }, ".yy",
              expectGeneral);
}

// The name verdicts of a WHERE are kept from one run for the next with the
// same WHERE: runs alternating between WHEREs (two patterns of the same
// shape, the same pattern compiled twice), after names are added, freed
// slots retaken by other names and the slots renumbered, each equal the
// general scan (grouped) and the row-by-row test (the id pass); a repeated
// run decides no slot again.
TEST(SqlStorageGrouping, KeptNameVerdictsFollowTheWhereAndNameChanges) {
  RandomTable t(8, 40000, false);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = t.db;
  uint64_t number = 600000;
  std::vector<FileId> going;
  for (int32_t i = 0; i < 6000; ++i)
    going.push_back(sqltest::AddFixtureRow(db, {"gone" + std::to_string(i % 300) + ".so.1", 0, false, i}, number++));
  const rg_SQLPGChaXunJiHua plans[] = {
      Compiled("SELECT COUNT(*), MAX(Size) FROM alltable WHERE FName ~ '\\.so\\.[0-9]+$'"),
      Compiled("SELECT COUNT(*), MAX(Size) FROM alltable WHERE FName ~ '\\.tx[a-z]+$'"),
      Compiled("SELECT COUNT(*), MAX(Size) FROM alltable WHERE FName ~ '\\.so\\.[0-9]+$'"),
      Compiled("SELECT Ext, COUNT(*) AS n FROM alltable WHERE FName LIKE '%.y%' OR Ext = 'so' GROUP BY Ext"),
      Compiled("SELECT Ext, COUNT(*) AS n FROM alltable WHERE NOT FName ~* '^[a-d]' GROUP BY Ext ORDER BY n DESC"),
  };
  auto decided = [] {
    std::unique_ptr<SqlStoreNameVerdicts> kept = SqlKeptOne<SqlStoreNameVerdicts>::Take();
    const int64_t n = kept->SlotsDecided();
    SqlKeptOne<SqlStoreNameVerdicts>::Give(std::move(kept));
    return n;
  };
  auto expectSound = [&](const char* after) {
    SCOPED_TRACE(after);
    rg_Zemlok_ShuJuKu::ResetDefaultOrder(db);
    rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
    // The first WHERE again at the end: the next round's first run then
    // takes the verdicts kept before the change.
    const size_t count = sizeof plans / sizeof plans[0];
    for (size_t p = 0; p <= count; ++p) {
      const rg_SQLPGChaXunJiHua& plan = plans[p % count];
      SCOPED_TRACE(plan.whereNodes.back().textValue);
      for (int32_t again = 0; again < 2; ++again) {
        const int64_t before = decided();
        std::vector<std::string> got;
        std::string error;
        ASSERT_EQ(StorageGroups(db, plan, t.Order(), nullptr, &got, &error), kStorageGroupDone) << error;
        EXPECT_EQ(got, GeneralGroups(db, plan, t.Order(), nullptr));
        if (again) {
          EXPECT_EQ(decided(), before) << "a repeated run decides its slots again";
        }
        ::Run r(db, plan, nullptr);
        std::vector<uint64_t> bits;
        ASSERT_TRUE(SqlPassBitsById(r.context, plan, nullptr, bits));
        int32_t wrong = 0;
        for (FileId id = 0; id < db.RowCount(); ++id)
          if (db.IsIdValid(id) && SqlPassBit(bits, id) !=
                                      EvaluateSqlNode(db, id, plan.whereNodes, plan.whereNodes.count() - 1, 0, nullptr))
            ++wrong;
        EXPECT_EQ(wrong, 0);
      }
    }
  };
  expectSound("the first runs");
  ChangeNames(
      db, going, number,
      [](int32_t i) { return "new" + std::to_string(i % 3000) + ".so." + std::to_string(i % 7); }, ".txy",
      expectSound);
}

// GROUP BY Ext with a short OFFSET/LIMIT over many groups: the pass orders
// the groups as the finishing does and makes only the window's; the rows,
// cells and groups equal the general scan's, also where 150 groups of one
// count tie across the cut (an order re-sorted after the cut, or ties
// broken otherwise, shows there).
TEST(SqlStorageGrouping, WindowOfManyGroupsEqualsTheGeneralScan) {
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件大小", L"修改时间"}) db.AddField(f, L"");
  db.ResetFieldTable();
  const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
  uint64_t number = 2;
  // Names falling as ids rise: list order differs from storage order.
  for (int32_t e = 0; e < 160; ++e) {
    const int32_t copies = e < 150 ? 3 : 40 + e % 3;  // 150 groups of 3 rows, 10 bigger ones
    for (int32_t c = 0; c < copies; ++c) {
      char name[40];
      std::snprintf(name, sizeof name, "z%03d-%02d.e%03d", 999 - e, c, (e * 37) % 160);
      sqltest::AddFixtureRow(db, {name, root, false, int64_t((e + c) % 5) * 10, 0, 0, 13380000000 + c % 2}, number++);
    }
  }
  for (int32_t i = 0; i < 20; ++i) sqltest::AddFixtureRow(db, {"dir.e001", root, true}, number++);
  // Short names whose entry header (46 references: a dot's byte) lies in
  // the 8 bytes the Ext is read from; dots at the end and the start.
  for (const char* name : {"abc", "wxyz", "r.q", "ab", "xy.", ".q", "abcdefgh", "abcdefg.", "a.bcdefgh", "ab.cdefgh"})
    for (int32_t i = 0; i < 46; ++i) sqltest::AddFixtureRow(db, {name, root, false, i}, number++);
  const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  const SqlIdView list(order);
  const char* const windows[] = {
      "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 20",
      "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 20 OFFSET 7",
      "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n LIMIT 30",
      "SELECT Ext, SUM(Size) AS total FROM alltable GROUP BY Ext ORDER BY total DESC LIMIT 25",
      "SELECT Ext, MAX(ModTime) AS m FROM alltable GROUP BY Ext ORDER BY m DESC LIMIT 20",
      "SELECT Ext, AVG(Size) AS a FROM alltable WHERE FName LIKE 'z%' GROUP BY Ext ORDER BY a, Ext DESC LIMIT 20",
      "SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext ORDER BY Ext DESC LIMIT 9",
      "SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext LIMIT 12 OFFSET 3",
      "SELECT Ext FROM alltable GROUP BY Ext ORDER BY Ext LIMIT 6",
      "SELECT Ext, MIN(Size) AS s FROM alltable GROUP BY Ext ORDER BY s LIMIT 0 OFFSET 20",
  };
  // The general scan's result, and whether the storage pass cut the window.
  auto expectGeneral = [&](const char* sql, bool cut) {
    SCOPED_TRACE(sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    const std::string general = FinishedByGeneralScan(db, plan, list, nullptr);
    const int64_t cuts = SqlStorageGroupWindowCuts();
    EXPECT_EQ(Finished(db, plan, list, nullptr), general);
    EXPECT_EQ(SqlStorageGroupWindowCuts(), cuts + (cut ? 1 : 0));
  };
  for (const char* sql : windows) expectGeneral(sql, true);
  // Windows the finishing orders whole, HAVING, two aggregates, no LIMIT: every group made.
  for (const char* sql : {"SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 80",
                          "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext HAVING COUNT(*) > 2 ORDER BY n DESC LIMIT 5",
                          "SELECT Ext, MAX(ModTime) AS m, COUNT(*) FROM alltable GROUP BY Ext ORDER BY m DESC LIMIT 20",
                          "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC",
                          "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 0"})
    expectGeneral(sql, false);
}

// Each output row of a group repeats the group's cells, whether a column
// keeps them once per group (key text, aggregate, a column that is
// neither: "") or row by row (an expression on the group's first row), and
// whichever way the rows were written (on this thread, a task per group, a
// big group's block in parts); the same cells written out one by one and
// the general scan's agree.
TEST(SqlStorageGrouping, OutputRowsRepeatTheirGroupsCells) {
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件大小", L"修改时间"}) db.AddField(f, L"");
  db.ResetFieldTable();
  const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
  uint64_t number = 2;
  // One group past a block part (16,384 rows), one of a long key, many small ones.
  for (int32_t i = 0; i < 20000; ++i)
    sqltest::AddFixtureRow(db, {"big" + std::to_string(i) + ".bin", root, false, i % 7}, number++);
  for (int32_t i = 0; i < 300; ++i)
    sqltest::AddFixtureRow(db, {"k" + std::to_string(i) + ".a-key-past-sixteen-bytes", root, false, 3}, number++);
  for (int32_t i = 0; i < 3000; ++i)
    sqltest::AddFixtureRow(db, {"s" + std::to_string(i) + ".e" + std::to_string(i % 1500), root, false, 1}, number++);
  const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  const SqlIdView list(order);
  const struct {
    const char* sql;
    std::vector<const char*> cells;  // per column: key, count, sum, length of the key, "" (neither)
  } cases[] = {
      // Without the long key: few groups on this thread, many a task each;
      // with an expression a big group's block in parts, small ones a task each.
      {"SELECT Ext, COUNT(*) AS n FROM alltable WHERE Ext <> 'a-key-past-sixteen-bytes' GROUP BY Ext "
       "ORDER BY n DESC LIMIT 20",
       {"key", "count"}},
      {"SELECT Ext, COUNT(*) AS n FROM alltable WHERE Ext <> 'a-key-past-sixteen-bytes' GROUP BY Ext ORDER BY n DESC",
       {"key", "count"}},
      {"SELECT COUNT(*) AS n, Ext FROM alltable WHERE Ext <> 'a-key-past-sixteen-bytes' GROUP BY Ext "
       "ORDER BY n DESC LIMIT 3",
       {"count", "key"}},
      {"SELECT Ext, LENGTH(Ext) AS l, COUNT(*) AS n FROM alltable WHERE Ext <> 'a-key-past-sixteen-bytes' "
       "GROUP BY Ext ORDER BY n DESC LIMIT 4",
       {"key", "length", "count"}},
      {"SELECT Ext, LENGTH(Ext) AS l, COUNT(*) AS n FROM alltable WHERE Ext <> 'bin' "
       "AND Ext <> 'a-key-past-sixteen-bytes' GROUP BY Ext ORDER BY n DESC",
       {"key", "length", "count"}},
      {"SELECT Ext, FName, COUNT(*) AS n FROM alltable WHERE Ext <> 'a-key-past-sixteen-bytes' GROUP BY Ext "
       "ORDER BY n DESC LIMIT 4",
       {"key", "", "count"}},
      // With it: one thread writes.
      {"SELECT Ext, SUM(Size) AS s FROM alltable GROUP BY Ext ORDER BY Ext LIMIT 5", {"key", "sum"}},
      {"SELECT Ext, LENGTH(Ext) AS l, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC",
       {"key", "length", "count"}},
      {"SELECT COUNT(*) FROM alltable", {"count"}},
      // The big group's kept member list again, for fewer members: its
      // earlier ids must all be written over or cut off.
      {"SELECT Ext, COUNT(*) AS n FROM alltable WHERE NOT FName LIKE 'big1%' GROUP BY Ext ORDER BY n DESC LIMIT 3",
       {"key", "count"}},
      {"SELECT Ext, COUNT(*) AS n FROM alltable WHERE FName <> 'big7.bin' GROUP BY Ext ORDER BY n DESC LIMIT 2",
       {"key", "count"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const rg_SQLPGChaXunJiHua plan = Compiled(c.sql);
    rg_DaYeShuZu_int rows;
    rg_SQLShuChuLieBiaoLei output;
    std::string error;
    ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, list, rows, output, &error)) << error;
    ASSERT_EQ(output.ColumnCount(), int32_t(c.cells.size()));
    int32_t row = 0, wrong = 0;
    for (int32_t k = 0; k < output.groups.count; ++k) {
      const rg_SQLJuGeFenZuXiang& g = *output.groups.At(k);
      const int32_t block = g.memberIds && !g.memberIds->empty() ? int32_t(g.memberIds->size()) : 1;
      for (int32_t r = row; r < row + block; ++r) {
        for (int32_t col = 0; col < output.ColumnCount(); ++col) {
          const std::string what = c.cells[size_t(col)];
          const std::string* text = output.TextCell(col, r);
          if (what == "key" || what == "") {
            if (!text || *text != (what == "key" ? g.keyText : "")) ++wrong;
          } else {
            const int64_t want = what == "count" ? g.count : what == "sum" ? g.sum : int64_t(g.keyText.size());
            if (text || output.IntCell(col, r) != want) ++wrong;
          }
        }
      }
      row += block;
    }
    EXPECT_EQ(row, output.GetRowCount());
    EXPECT_EQ(wrong, 0);
    const std::string general = FinishedByGeneralScan(db, plan, list, nullptr);
    EXPECT_EQ(Finished(db, plan, list, nullptr), general);
    rg_DaYeShuZu_int rows2;
    rg_SQLShuChuLieBiaoLei spelled;
    ASSERT_TRUE(RunSqlQuery(nullptr, db, plan, list, rows2, spelled, &error)) << error;
    spelled.SpellOutRuns();
    for (int32_t r = 0; r < output.GetRowCount(); r += 97)
      for (int32_t col = 0; col < output.ColumnCount(); ++col) {
        const std::string* a = output.TextCell(col, r);
        const std::string* b = spelled.TextCell(col, r);
        EXPECT_EQ(a ? *a : std::to_string(output.IntCell(col, r)), b ? *b : std::to_string(spelled.IntCell(col, r)))
            << "row " << r << " column " << col;
      }
  }
}

// A cancel at any of the pass's tests ends it with "任务已取消" and no
// groups; the query publishes nothing.
TEST(SqlStorageGrouping, CancelledPassLeavesNoGroups) {
  class CountingHost : public sqltest::FakeHost {
   public:
    int IsCancelled() const override { return calls.fetch_add(1) >= cancelAfter ? 1 : 0; }
    mutable std::atomic<int> calls{0};
    int cancelAfter = 0;
  };
  RandomTable t(4, 40000, true);
  for (const char* sql : {"SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext", "SELECT COUNT(*) FROM alltable WHERE Ext = 'so'"}) {
    const rg_SQLPGChaXunJiHua plan = Compiled(sql);
    for (int after : {0, 1, 3, 6, 9}) {
      SCOPED_TRACE(std::string(sql) + " cancelled after " + std::to_string(after));
      CountingHost host;
      host.cancelAfter = after;
      std::vector<std::string> got;
      std::string error;
      const int32_t outcome = StorageGroups(t.db, plan, t.Order(), &host, &got, &error);
      if (outcome == kStorageGroupDone) {
        EXPECT_EQ(got, GeneralGroups(t.db, plan, t.Order(), nullptr));
        continue;
      }
      EXPECT_EQ(outcome, kStorageGroupFailed);
      EXPECT_EQ(error, kSqlCancelled);
      EXPECT_TRUE(got.empty());
      CountingHost again;
      again.cancelAfter = after;
      rg_DaYeShuZu_int rows;
      rg_SQLShuChuLieBiaoLei output;
      EXPECT_FALSE(RunSqlQuery(&again, t.db, plan, t.Order(), rows, output, &error));
      EXPECT_EQ(error, kSqlCancelled);
      EXPECT_EQ(output.groups.count, 0);
    }
  }
}
