// Tests of the memory report: size texts, the 31-line layout, the figures of
// an empty and of a filled database, and the totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database/index_file/memory_report.h"
#include "engine/database/tests/db_test_util.h"

using namespace rg_Zemlok_ShuJuKu;

namespace {

std::vector<zem::Text> Lines(const zem::Text& t) {
  std::vector<zem::Text> out;
  size_t start = 0;
  for (;;) {
    const size_t end = t.find(L"\r\n", start);
    out.push_back(t.substr(start, end == zem::Text::npos ? zem::Text::npos : end - start));
    if (end == zem::Text::npos) break;
    start = end + 2;
  }
  return out;
}

}  // namespace

TEST(DbFileMemoryReport, FileSizeTexts) {
  const struct {
    int64_t bytes;
    const wchar_t* text;
  } cases[] = {{0, L"0 Byte"},          {1023, L"1023 Byte"},     {1024, L"1 KB"},       {1029, L"1 KB"},
               {1034, L"1.01 KB"},      {1536, L"1.5 KB"},        {1048575, L"1024 KB"}, {1048576, L"1 MB"},
               {-1, L""},               {-5, L"-5 Byte"},         {int64_t{1} << 60, L"MaxSize"},
               {int64_t{5} << 40, L"5 TB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.bytes), c.text) << c.bytes;
}

TEST(DbFileMemoryReport, EmptyDatabase) {
  rg_WenJianShuJuKu db;
  const zem::Text report = FormatMemoryReport(CollectDatabaseFigures(db));
  const auto lines = Lines(report);
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(report.substr(report.size() - 2) == L"\r\n", false);
  EXPECT_EQ(lines[0], L"[Zemlok.文件数据库内存占用信息]");
  EXPECT_EQ(lines[1], L"[文件/目录] 数量: 0");
  EXPECT_EQ(lines[2], L"[平台位数]: 64位");
  EXPECT_EQ(lines[5], L"[数据库]: ");
  EXPECT_EQ(lines[6], L"     数据表占用: 0 Byte       /   剩余: 0 Byte");
  EXPECT_EQ(lines[19], L"     结果对象数: 0");
  EXPECT_EQ(lines[20], L"     结果ID数组: 0 Byte");
  EXPECT_EQ(lines[21], L"     查询顺序数组: 0 Byte");
  EXPECT_EQ(lines[30].rfind(L"总占用: ", 0), 0u);
}

TEST(DbFileMemoryReport, FiguresFollowTheTable) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();  // core fields: stride 17
  const int32_t name = db.NameStore().FindOrAddName({"n", 1});
  zem::Text err;
  for (int i = 0; i < 10; ++i) {
    const zem::FileId id = db.AllocRow(0, &err);
    db.SetNameIndex(id, name);
    db.SetParent(id, -1);
  }
  db.FreeRow(3);
  db.FreeRow(4);
  const MemoryFigures f = CollectDatabaseFigures(db);
  EXPECT_EQ(f.fileCount, 8);
  EXPECT_EQ(f.table, 10 * 17);  // the row count does not shrink
  EXPECT_EQ(f.tableFree, 131072 * 17 - 170);
  EXPECT_EQ(f.freeQueue, 8);
  const auto lines = Lines(FormatMemoryReport(f));
  EXPECT_EQ(lines[1], L"[文件/目录] 数量: 8");
  EXPECT_EQ(lines[6], L"     数据表占用: 170 Byte       /   剩余: 2.12 MB");
  EXPECT_EQ(lines[11], L"     空ID复用队列: 8 Byte / 数量: 2");
}

TEST(DbFileMemoryReport, NamePoolSpareBytesFollowAllocationsAndReleases) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  auto& names = db.NameStore();
  std::vector<int32_t> made;
  for (int i = 0; i < 50; ++i) {
    const std::string n = "name_" + std::to_string(i);
    made.push_back(names.FindOrAddName({n.c_str(), int32_t(n.size())}));
  }
  const MemoryFigures before = CollectDatabaseFigures(db);
  ASSERT_GT(before.namePool, 0);
  EXPECT_GT(before.namePoolFree, 0) << "the newest block is not used up";
  EXPECT_LT(before.namePoolFree, before.namePool);
  for (int i = 0; i < 10; ++i) names.ReleaseIndexedName(made[size_t(i)]);
  const MemoryFigures after = CollectDatabaseFigures(db);
  EXPECT_EQ(after.namePool, before.namePool) << "blocks are released only together";
  EXPECT_GT(after.namePoolFree, before.namePoolFree) << "freed slots are spare";
  // A new name of the same size takes a freed slot back.
  names.FindOrAddName({"zzzz_0", 6});
  EXPECT_LT(CollectDatabaseFigures(db).namePoolFree, after.namePoolFree);
  // A clear gives every name back but keeps the blocks: every slot is spare;
  // only each block's page-rounding tail, shorter than a slot, is not.
  db.Clear();
  const MemoryFigures cleared = CollectDatabaseFigures(db);
  const int32_t blocks = db.NameStore().Pool().blockCount();
  ASSERT_GT(blocks, 0);
  EXPECT_LE(cleared.namePoolFree, cleared.namePool);
  EXPECT_LT(cleared.namePool - cleared.namePoolFree, int64_t(blocks) * 128);
}

// The name tables that lookups build are memory of the child index: the
// report counts them, and a clear gives them back.
TEST(DbFileMemoryReport, LookupNameTablesCountInTheChildIndex) {
  dbtest::TestOwner owner;
  rg_WenJianShuJuKu db;
  db.SetOwner(&owner);
  db.ResetFieldTable();
  const zem::FileId c = dbtest::AddRow(db, "C:", -1, true);
  const zem::FileId big = dbtest::AddRow(db, "big", c, true);
  for (int k = 0; k < 50; ++k) dbtest::AddRow(db, "f" + std::to_string(k), big, false);
  const auto& tables = db.ChildIndex().NameTables();
  ASSERT_EQ(tables.TableCount(), 0);
  const int64_t before = CollectDatabaseFigures(db).childIndex;
  for (int k = 0; k < 50; ++k) {
    const std::string path = "C:\\big\\f" + std::to_string(k);
    ASSERT_NE(db.FindIdByPath(path.c_str(), int32_t(path.size())), -1) << path;
  }
  ASSERT_EQ(tables.TableCount(), 1);
  EXPECT_GT(tables.Bytes(), 0);
  EXPECT_EQ(CollectDatabaseFigures(db).childIndex - before, tables.Bytes());
  db.Clear();
  EXPECT_EQ(tables.Bytes(), 0);
  EXPECT_EQ(zem::TakeRecordedMessageBoxes().size(), 0u);
}

TEST(DbFileMemoryReport, EngineFiguresAndTotals) {
  MemoryFigures f;
  f.table = 1024;
  f.tableFree = 512;
  f.resultCount = 2;
  f.resultIds = 1536;
  f.resultOrders = 1048576;
  f.syncBacklog = 7;
  f.iconCache = 100;
  f.iconCount = 3;
  const auto lines = Lines(FormatMemoryReport(f));
  EXPECT_EQ(lines[19], L"     结果对象数: 2");
  EXPECT_EQ(lines[20], L"     结果ID数组: 1.5 KB");
  EXPECT_EQ(lines[21], L"     查询顺序数组: 1 MB");
  EXPECT_EQ(lines[24], L"     同步队列积压文件数: 7");
  EXPECT_EQ(lines[28], L"     图标缓存: 100 Byte / 数量: 3");
  EXPECT_EQ(lines[30], L"总占用: " + FormatFileSize(1024 + 1536 + 1048576 + 100) + L" / 总剩余: 512 Byte");
}
