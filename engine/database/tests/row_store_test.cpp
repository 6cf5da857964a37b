// Row store and field table: slot allocation and reuse, page geometry,
// layouts of the field table, the write check and the memory estimate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "engine/database/rows/page_memory.h"
#include "engine/database/tests/db_test_util.h"

namespace {

using namespace dbtest;
using namespace rg_Zemlok_ShuJuKu;

// Test builds refuse mutations without the write lock.
class StrictWrites : public ::testing::Environment {
 public:
  // The policy is process-wide rather than per table, so a test that changes it has to set kRefuse
  // again before it ends, as the WriteCheck test does.
  void SetUp() override { SetUnlockedWritePolicy(UnlockedWritePolicy::kRefuse); }
};
// The pointer is never read; its initializer registers the environment during static
// initialization, so SetUp has run before the first test starts. GoogleTest owns and deletes the
// object.
const auto* const kStrict = ::testing::AddGlobalTestEnvironment(new StrictWrites);

class RowStore : public ::testing::Test {
 protected:
  // Boxes recorded by an earlier test are drained first so that later counts belong to this test.
  // ResetFieldTable then gives the table its row stride, without which AllocRow returns -1.
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    db.ResetFieldTable();
  }
  rg_WenJianShuJuKu db;
};

TEST_F(RowStore, FreedSlotsAreReusedFirstInFirstOut) {
  // Ids 0 to 9 are used. Freeing 7 and then 3 queues them in that order, and the refused second
  // free of 7 must not queue it again, or two later rows would share one slot.
  for (int i = 0; i < 10; ++i) AddRow(db, "f" + std::to_string(i), -1, false);
  EXPECT_EQ(db.FreeRow(7), 1);
  EXPECT_EQ(db.FreeRow(3), 1);
  EXPECT_EQ(db.FreeRow(7), 0) << "double free";
  EXPECT_EQ(db.FreeSlots().size(), 2u);
  zem::Text err;
  EXPECT_EQ(db.AllocRow(0, &err), 10) << "reuse 0 always appends";
  EXPECT_EQ(db.AllocRow(1, &err), 7);
  EXPECT_EQ(db.AllocRow(1, &err), 3);
  // The queue is empty by now, so asking for reuse falls back to appending: 10 went to the append
  // above, which leaves 11.
  EXPECT_EQ(db.AllocRow(1, &err), 11);
}

TEST_F(RowStore, AllocatedSlotIsNotLiveUntilNamed) {
  zem::Text err;
  // AllocRow hands out a slot but no name. GetRow accepts such a slot, while GetLiveRow and
  // IsIdValid refuse it until a name index is written.
  const FileId id = db.AllocRow(0, &err);
  EXPECT_EQ(db.IsIdValid(id), 0);
  EXPECT_NE(db.GetRow(id), nullptr);
  EXPECT_EQ(db.GetLiveRow(id), nullptr);
  // Index 0 is a valid name index, and nothing has been added to the name store here: liveness is
  // judged by the index in the row, not by looking up the name.
  db.SetNameIndex(id, 0);
  EXPECT_EQ(db.IsIdValid(id), 1);
  EXPECT_EQ(db.FreeRow(id), 1);
  ASSERT_NE(db.GetRow(id), nullptr) << "a freed row stays readable, marked";
  EXPECT_EQ(RowNameIndex(db.GetRow(id)), kFreeSlotMark);
}

TEST_F(RowStore, RangeChecks) {
  EXPECT_EQ(db.GetRow(-1), nullptr);
  EXPECT_EQ(db.GetRow(5 * kRowsPerPage), nullptr);
  EXPECT_EQ(db.IsIdValid(0), 0);
  EXPECT_EQ(db.FreeRow(-1), 0);
  EXPECT_EQ(db.FreeRow(0), 0);
  // Getters on an id out of range answer with a neutral value instead of failing: -1 for the name
  // index and the parent, 0 for the type and for the length of the name view.
  EXPECT_EQ(db.GetNameIndex(-1), -1);
  EXPECT_EQ(db.GetNameIndex(12345), -1);
  EXPECT_EQ(db.GetNameView(12345).length, 0);
  EXPECT_EQ(db.GetFileType(12345), 0);
  EXPECT_EQ(db.GetParent(12345), -1);
}

TEST_F(RowStore, PageBoundary) {
  zem::Text err;
  // One row more than a page holds: ids 0 to 131071 fill the first page and id 131072 opens the
  // second.
  for (int i = 0; i < kRowsPerPage + 1; ++i) ASSERT_EQ(db.AllocRow(0, &err), i);
  EXPECT_EQ(db.PageCount(), 2);
  const uint8_t* last = db.GetRow(131071);
  const uint8_t* first = db.GetRow(131072);
  ASSERT_TRUE(last && first);
  // Inside a page a row lies at the page start plus slot times stride. With the 17-byte core
  // layout, row 131071 starts 131071 * 17 = 2228207 bytes in. Across pages no such distance holds,
  // so pointer steps must stop at a page end.
  EXPECT_EQ(last, db.GetRow(0) + 131071 * db.RowStride());
  EXPECT_EQ(first, db.EnsurePage(131072));
  db.SetNameIndex(131072, 5);
  EXPECT_EQ(db.IsIdValid(131072), 1);
  EXPECT_EQ(db.IsIdValid(131071), 0);
}

// A bulk fill prepares the next page on a helper thread: the pages are the
// ones a plain fill makes (count, zeroed rows, values kept across the page
// taken), and turning it off gives the page not taken back.
TEST_F(RowStore, BulkFillPreparesPagesWithoutChangingTheTable) {
  zem::Text err;
  // The counter covers the whole process, so every check below compares against this starting
  // value instead of an absolute size.
  const int64_t before = zem::db::AllocatedPageBytes();
  // 3 * 131072 + 7 = 393223 rows: three full pages and a fourth just begun, so the page taken over
  // from the helper is exercised several times.
  const int32_t rows = 3 * kRowsPerPage + 7;
  db.SetBulkRowFill(true);
  for (int32_t i = 0; i < rows; ++i) {
    ASSERT_EQ(db.AllocRow(0, &err), i);
    // Names are set while the fill is running, so a page swap that lost or moved earlier rows
    // would show in the read-back below.
    if (i % 9973 == 0) db.SetNameIndex(i, i);
  }
  EXPECT_EQ(db.PageCount(), 4);
  const int64_t pageBytes = int64_t(db.RowStride()) * kRowsPerPage;
  EXPECT_EQ(zem::db::AllocatedPageBytes() - before, 5 * pageBytes) << "four pages and the one prepared";
  db.SetBulkRowFill(false);
  EXPECT_EQ(zem::db::AllocatedPageBytes() - before, 4 * pageBytes) << "the prepared page is given back";
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* row = db.GetRow(i);
    ASSERT_NE(row, nullptr) << i;
    if (i % 9973 == 0) {
      ASSERT_EQ(db.GetNameIndex(i), i) << i;
    } else {
      ASSERT_EQ(db.IsIdValid(i), 0) << i;
      // The check starts at byte 4 because the first four bytes hold the name index. Zero there
      // would be a valid name, so an unnamed row carries another value.
      for (int32_t b = 4; b < db.RowStride(); ++b) ASSERT_EQ(row[b], 0) << i << " byte " << b;
    }
  }
  // Off again: a plain page, nothing prepared; Clear with a prepared page.
  for (int32_t i = rows; i < 4 * kRowsPerPage + 1; ++i) ASSERT_EQ(db.AllocRow(0, &err), i);
  // Row 4 * kRowsPerPage opens the fifth page. With bulk filling off no sixth one is counted.
  EXPECT_EQ(zem::db::AllocatedPageBytes() - before, 5 * pageBytes);
  db.SetBulkRowFill(true);
  // The last id, 5 * kRowsPerPage, opens the sixth page with bulk filling on, so a prepared page
  // may be pending when Clear runs. Clear has to give that one back too for the counter to return
  // to its start.
  for (int32_t i = 4 * kRowsPerPage + 1; i < 5 * kRowsPerPage + 1; ++i) ASSERT_EQ(db.AllocRow(0, &err), i);
  db.Clear();
  EXPECT_EQ(zem::db::AllocatedPageBytes(), before);
  db.SetBulkRowFill(false);
}

TEST_F(RowStore, ExpectedBulkRowsGiveTheLastPagesRoomAndPrepareTheNext) {
  zem::Text err;
  const int64_t before = zem::db::AllocatedPageBytes();
  ASSERT_EQ(db.AllocRow(0, &err), 0);
  db.SetNameIndex(0, 7);
  const size_t stride = size_t(db.RowStride());
  const int64_t pageBytes = int64_t(stride) * kRowsPerPage;
  // Outside a bulk fill the call returns an empty region and prepares nothing, so a caller has to
  // expect null memory.
  EXPECT_EQ(db.ExpectBulkRows(kRowsPerPage).memory, nullptr) << "not in a bulk fill";
  db.SetBulkRowFill(true);
  // One row is in use, so the region runs from row 1 to the page end: 131071 rows of 17 bytes. It
  // describes the whole rest of the page, not just the 100 rows announced.
  zem::db::PageRegion rest = db.ExpectBulkRows(100);
  EXPECT_EQ(rest.memory, db.GetRow(1));
  EXPECT_EQ(rest.bytes, size_t(kRowsPerPage - 1) * stride);
  EXPECT_EQ(zem::db::AllocatedPageBytes() - before, pageBytes) << "the rows fit: nothing prepared";
  // A full page of rows is announced while 131071 slots are left. One row does not fit, and that
  // is enough to have the next page prepared.
  rest = db.ExpectBulkRows(kRowsPerPage);
  EXPECT_EQ(zem::db::AllocatedPageBytes() - before, 2 * pageBytes) << "the second page prepared";
  // The region is touched before its rows are handed out. Row 0 lies just before it and must keep
  // name index 7, which is checked after the fill.
  zem::db::FaultInPages(&rest, 1, 4);
  for (int32_t i = 1; i < kRowsPerPage + 10; ++i) ASSERT_EQ(db.AllocRow(0, &err), i);
  EXPECT_EQ(db.PageCount(), 2);
  EXPECT_EQ(zem::db::AllocatedPageBytes() - before, 3 * pageBytes) << "the prepared page taken, the third prepared";
  EXPECT_EQ(db.GetNameIndex(0), 7);
  for (int32_t i = 1; i < kRowsPerPage + 10; ++i) ASSERT_EQ(db.IsIdValid(i), 0) << i;
  db.SetBulkRowFill(false);
  EXPECT_EQ(zem::db::AllocatedPageBytes() - before, 2 * pageBytes);
}

TEST_F(RowStore, AllocWithoutStrideOrMemoryFails) {
  // This table never had ResetFieldTable called, so it has no stride and the allocation fails with
  // the same message as a refused page.
  rg_WenJianShuJuKu empty;
  zem::Text err;
  EXPECT_EQ(empty.AllocRow(0, &err), -1);
  EXPECT_EQ(err, L"行区块内存分配失败!");
  EXPECT_EQ(empty.IsModified(), 1);

  // A single failure is armed. The second AllocRow below fails as well, which shows that the table
  // remembers the refused page rather than asking for memory again.
  zem::db::FailNextPageAllocations(1);
  err.clear();
  EXPECT_EQ(db.AllocRow(0, &err), -1);
  EXPECT_EQ(err, L"行区块内存分配失败!");
  EXPECT_EQ(db.RowCount(), 0);
  EXPECT_EQ(db.AllocRow(0, &err), -1) << "a page refused memory stays refused until Clear";
  // Resetting the field table also lifts the remembered refusal, and ids start at 0 because the
  // failed calls added no row.
  db.ResetFieldTable();
  EXPECT_EQ(db.AllocRow(0, &err), 0);
}

TEST_F(RowStore, ClearEmptiesEverything) {
  AddRow(db, "a", -1, true);
  db.MetaDocument().EnsureStorage();
  ASSERT_EQ(db.MetaDocument().Lock(), 1);
  db.MetaDocument().SetText(L"保存时间", L"x");
  db.MetaDocument().Unlock();
  EXPECT_EQ(db.MetaDocument().Count(), 1);
  // The flag is lowered so that the check after Clear proves that Clear itself raised it.
  db.SetModified(0);
  EXPECT_EQ(db.Clear(), 1);
  EXPECT_EQ(db.RowCount(), 0);
  EXPECT_EQ(db.IsIdValid(0), 0);
  EXPECT_EQ(db.IsModified(), 1);
  EXPECT_TRUE(db.Fields().empty());
  EXPECT_EQ(db.RowStride(), kCoreRowStride) << "the stride keeps its value";
  for (int f = 0; f < kKnownFieldCount; ++f) {
    EXPECT_EQ(db.KnownFieldIndex(KnownField(f)), -1);
    EXPECT_EQ(db.KnownFieldOffset(KnownField(f)), -1);
  }
  EXPECT_EQ(db.NameStore().count(), 0);
  EXPECT_TRUE(db.RootList().empty());
  // Emptied, then only the excluded directories written back (none here).
  EXPECT_EQ(db.MetaDocument().Count(), 1);
  // The count was 1 before Clear as well, so the count alone proves nothing: the old member has to
  // be gone and the remaining one has to be the empty list of excluded directories.
  EXPECT_EQ(db.MetaDocument().HasMember(L"保存时间"), 0);
  EXPECT_EQ(db.MetaDocument().GetArray(L"排除目录").Count(), 0);
}

// ---------------------------------------------------------------- field table

TEST(FieldTable, CoreAndFullLayouts) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  EXPECT_EQ(db.RowStride(), 17);
  // The optional fields are appended behind the 17 core bytes with widths 2, 6, 5, 2, 5 and 5.
  // That adds 25 bytes and gives a stride of 42, with no padding for alignment, so multi-byte
  // fields can start at odd offsets.
  EnableAllFields(db);
  db.ResetFieldTable();
  EXPECT_EQ(db.RowStride(), 42);
  EXPECT_EQ(db.AliasFlag(), 1);
  const int32_t offsets[] = {0, 4, 5, 9, 17, 19, 25, 30, 32, 37};
  ASSERT_EQ(db.Fields().size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(db.Fields()[i].offset, offsets[i]) << i;
  EXPECT_EQ(db.Fields()[5].name, L"文件大小");
  EXPECT_EQ(db.Fields()[5].width, 6);
  // Known-field slots in their fixed order.
  const int32_t known[] = {0, 5, 4, 9, 19, 25, 17, 30, 32, 37};
  // The known-field order differs from the column order: known field 1 sits at offset 5, whereas
  // column 1 sits at offset 4. An index of one kind must not be used for the other.
  for (int f = 0; f < kKnownFieldCount; ++f) EXPECT_EQ(db.KnownFieldOffset(KnownField(f)), known[f]) << f;
  // 40 bytes per row: pages of 5242880 bytes.
  EXPECT_EQ(int64_t(db.RowStride()) * kRowsPerPage, 42 * 131072);
}

TEST(FieldTable, PartialLayout) {
  rg_WenJianShuJuKu db;
  db.AddField(L"修改时间", L"t");
  // This field sets the alias flag but gets no column: the stride grows from 17 to 22 through the
  // 5-byte modify time alone.
  db.AddField(L"别名", L"t");
  db.ResetFieldTable();
  ASSERT_EQ(db.Fields().size(), 5u);
  EXPECT_EQ(db.Fields()[4].name, L"修改时间");
  EXPECT_EQ(db.Fields()[4].offset, 17);
  EXPECT_EQ(db.RowStride(), 22);
  EXPECT_EQ(db.AliasFlag(), 1);
  // A field that was not chosen reports offset -1, so the offset has to be tested before it is
  // added to a row pointer.
  for (KnownField f : {kKnownSize, kKnownRating, kKnownAttributes, kKnownCreateTime, kKnownAccessTime})
    EXPECT_EQ(db.KnownFieldOffset(f), -1);
  EXPECT_EQ(db.KnownFieldOffset(kKnownModifyTime), 17);
}

TEST(FieldTable, AddFieldRefusals) {
  rg_WenJianShuJuKu db;
  EXPECT_EQ(db.AddField(L"父索引", L""), 0);
  EXPECT_EQ(db.AddField(L"文件名索引", L""), 0);
  EXPECT_EQ(db.AddField(L"文件类型", L""), 0);
  // Unlike the three names above this one is accepted, yet it adds no second column: the stride
  // stays at 17 after the reset.
  EXPECT_EQ(db.AddField(L"文件编号", L""), 1);
  db.ResetFieldTable();
  EXPECT_EQ(db.RowStride(), 17) << "文件编号 is always there, once";

  zem::Text err;
  // The reserved name is compared without regard to case, and the message has one fixed spelling
  // whichever form was passed.
  for (const wchar_t* id : {L"id", L"ID", L"Id"}) {
    EXPECT_EQ(db.AddFieldDescriptor(id, kFieldInt32, 4, &err), -1);
    EXPECT_EQ(err, L"[ ID ]为内部占用字段,无法使用!");
  }
  EXPECT_EQ(db.AddFieldDescriptor(L"文件类型", kFieldUInt8, 1, &err), -1);
  EXPECT_EQ(err, L"[ 文件类型 ] 字段已存在,无法添加!");
  // Lowering the flag first shows that even a refused descriptor marks the database as modified.
  db.SetModified(0);
  EXPECT_EQ(db.AddFieldDescriptor(L"x", 4, 4, &err), -1);
  EXPECT_EQ(err, L"[ x ] 未知的数据类型!");
  EXPECT_EQ(db.IsModified(), 1);
  EXPECT_EQ(db.AddFieldDescriptor(L"y", kFieldBytes, 0, &err), -1) << "a zero-width field is refused";
  // The refused attempts left no gap: the new field takes index 4, right behind the four core
  // fields, and the stride becomes 17 + 3 = 20.
  EXPECT_EQ(db.AddFieldDescriptor(L"z", kFieldBytes, 3, &err), 4);
  EXPECT_EQ(db.RowStride(), 20);
}

TEST(FieldTable, CheckCoreFields) {
  rg_WenJianShuJuKu db;
  EXPECT_EQ(db.CheckCoreFields(), 1) << "empty table";
  std::vector<rg_ShuJuKuZiDuan> fields = {{L"文件名索引", 3, 4, 0}, {L"文件大小", 12, 4, 0}};
  db.SetFieldDescriptors(fields);
  EXPECT_EQ(db.CheckCoreFields(), 0);
  fields = {{L"文件名索引", 3, 4, 0}, {L"文件类型", 2, 2, 0}};
  db.SetFieldDescriptors(fields);
  EXPECT_EQ(db.CheckCoreFields(), 1);
  // The descriptors were passed in with 0 as their last member, so the offset is worked out by the
  // table: the first field is 4 bytes wide, which puts the second at 4.
  EXPECT_EQ(db.Fields()[1].offset, 4);
  EXPECT_EQ(db.KnownFieldOffset(kKnownFileType), 4);
}

// ---------------------------------------------------------------- write check

TEST(WriteCheck, UnlockedMutationShowsBoxAndRefusesUnderStrictPolicy) {
  zem::TakeRecordedMessageBoxes();
  rg_WenJianShuJuKu db;
  TestOwner owner;
  db.SetOwner(&owner);
  EnableAllFields(db);
  db.ResetFieldTable();
  const FileId id = AddRow(db, "a", -1, false);
  const int32_t alias = db.NameStore().FindOrAddName(View("alias"));
  ASSERT_EQ(db.SetAlias(id, alias), 1);

  // The owner's write depth decides whether writing is allowed. The setup above ran with the
  // owner's default, and 0 takes the permission away.
  owner.writeDepth = 0;
  SetUnlockedWritePolicy(UnlockedWritePolicy::kRefuse);
  EXPECT_EQ(db.ClearAlias(id), -1);
  EXPECT_EQ(db.GetAliasNameIndex(id), alias) << "refused: nothing changed";
  EXPECT_EQ(TakeBoxes(L"搞毛线.当前线程没有写入权限!"), 1u);

  // Under this policy the box still appears but the write goes through. The result 0 is the name's
  // remaining reference count, whereas -1 above meant refused.
  SetUnlockedWritePolicy(UnlockedWritePolicy::kShowAndContinue);
  EXPECT_EQ(db.ClearAlias(id), 0) << "alias name freed";
  EXPECT_EQ(db.GetAliasNameIndex(id), -1);
  EXPECT_EQ(TakeBoxes(L"搞毛线.当前线程没有写入权限!"), 1u);
  // Restored at once because the setting outlives this test.
  SetUnlockedWritePolicy(UnlockedWritePolicy::kRefuse);

  // The name store's clear checks on its own, with its own text.
  db.NameStore().Clear();
  EXPECT_EQ(TakeBoxes(L"当前线程未拥有写入权限!"), 1u);
  EXPECT_GT(db.NameStore().count(), 0) << "refused";
  EXPECT_EQ(db.Clear(), 0) << "the whole clear is refused";
  EXPECT_EQ(TakeBoxes(L"搞毛线.当前线程没有写入权限!"), 1u);
  EXPECT_TRUE(db.IsIdValid(id));
  owner.writeDepth = 1;
  db.NameStore().Clear();
  EXPECT_EQ(db.NameStore().count(), 0);
  EXPECT_EQ(TakeBoxes(), 0u);
}

// A reader keeps what it derived from the rows while RowsVersion stands:
// every kind of write of row bytes, liveness, row count or layout made
// after WatchRows gives a new value; reads give none.
TEST(RowsVersion, EveryWriterOfTheRowsGivesANewValue) {
  // Each case gets a fresh table with ids 0 to 3, so all its rows lie in chunk 0 and a write in
  // one case cannot hide a missing mark in the next.
  struct Table {
    rg_WenJianShuJuKu db;
    FileId root = -1, dir = -1, file = -1;
    Table() {
      EnableAllFields(db);
      db.ResetFieldTable();
      root = AddRow(db, "C:", -1, true);
      dir = AddRow(db, "d", root, true);
      file = AddRow(db, "f.txt", dir, false, 100);
      AddRow(db, "g.txt", dir, false, 7);
    }
  };
  const struct {
    const char* writer;
    bool single;  // single rows written (their chunks marked), else rows anywhere
    std::function<void(Table&)> write;
  } cases[] = {
      {"SetSize", true, [](Table& t) { t.db.SetSize(t.file, 5000); }},
      {"AddSizeDelta", true, [](Table& t) { t.db.AddSizeDelta(t.file, -1); }},
      {"SetAttributes", true, [](Table& t) { t.db.SetAttributes(t.file, 0x20); }},
      {"SetModifyTime", true, [](Table& t) { t.db.SetTime40(t.file, kKnownModifyTime, 12345); }},
      {"SetRatingRaw", true, [](Table& t) { t.db.SetRatingRaw(t.file, 3); }},
      {"AddRating", true, [](Table& t) { t.db.AddRating(t.file, 1); }},
      {"SetFileNumber", true, [](Table& t) { t.db.SetFileNumber(t.file, 99); }},
      {"SetFileType", true, [](Table& t) { t.db.SetFileType(t.file, 2); }},
      {"SetParent", true, [](Table& t) { t.db.SetParent(t.file, t.root); }},
      {"SetNameIndex", false, [](Table& t) { t.db.SetNameIndex(t.file, t.db.NameStore().FindOrAddName(View("h"))); }},
      {"ComputeDirectorySizes", false, [](Table& t) { t.db.ComputeDirectorySizes(0); }},
      {"FreeRow", true, [](Table& t) { t.db.FreeRow(t.file); }},
      {"AllocRow", false, [](Table& t) {
         zem::Text err;
         t.db.AllocRow(0, &err);
       }},
      {"AllocRow reusing a freed slot", true, [](Table& t) {
         zem::Text err;
         // Freeing and reusing are two writes to the same row. The WatchRows between them has the
         // reuse recorded as a watched write of its own, and since both fall in chunk 0 the
         // expected list is unchanged.
         t.db.FreeRow(t.file);
         (void)t.db.WatchRows();
         t.db.AllocRow(1, &err);
       }},
      {"MutableLiveRow", true, [](Table& t) {
         // The table cannot see a store made through a raw pointer, so handing out the mutable row
         // is what counts as the write. A pointer kept past a later WatchRows would write without
         // a new value.
         StoreField<uint32_t>(t.db.MutableLiveRow(t.file) + t.db.KnownFieldOffset(kKnownSize), 1);
       }},
      {"MutableRow", true, [](Table& t) { t.db.MutableRow(t.file)[t.db.KnownFieldOffset(kKnownRating)] = 9; }},
      {"EnsurePage", false, [](Table& t) { t.db.EnsurePage(kRowsPerPage); }},
      {"Clear", false, [](Table& t) { t.db.Clear(); }},
      {"ResetFieldTable", false, [](Table& t) { t.db.ResetFieldTable(); }},
      {"ResolveFieldOffsets", false, [](Table& t) { t.db.ResolveFieldOffsets(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    Table t;
    const uint64_t v = t.db.WatchRows();
    EXPECT_EQ(t.db.RowsVersion(), v);
    c.write(t);
    const uint64_t after = t.db.RowsVersion();
    EXPECT_NE(after, v);
    std::vector<int32_t> chunks;
    // True means the list of chunks is complete. False means rows may have changed anywhere, and a
    // reader has to drop everything it derived.
    EXPECT_EQ(t.db.RowChunksWrittenSince(v, 8, &chunks), c.single);
    if (c.single) EXPECT_EQ(chunks, std::vector<int32_t>{0});
    // Asked from the newest value there is nothing to tell: the answer is true with an empty list,
    // even after a write that touched the whole table.
    EXPECT_TRUE(t.db.RowChunksWrittenSince(after, 8, &chunks));
    EXPECT_TRUE(chunks.empty());
    // Watched again, the next write gives yet another value.
    EXPECT_EQ(t.db.WatchRows(), after);
    t.db.NoteRowsWritten();
    EXPECT_NE(t.db.RowsVersion(), after);
  }
  // Reads, paths and walks give no new value.
  Table t;
  const uint64_t v = t.db.WatchRows();
  char buffer[260];
  int32_t length = 0;
  uint64_t mask = 0;
  EXPECT_NE(t.db.BuildPath(t.file, buffer, int32_t(sizeof buffer), &length, &mask), nullptr);
  EXPECT_EQ(t.db.GetSize(t.file), 100u);
  EXPECT_NE(t.db.GetLiveRow(t.file), nullptr);
  EXPECT_EQ(t.db.GetRootId(t.file), t.root);
  std::vector<FileId> children;
  // The three ids are the directory and the two files below it, so this call walks deeper than the
  // direct children.
  EXPECT_EQ(t.db.GetChildIds(children, t.root, 1), 3);
  EXPECT_EQ(t.db.RowsVersion(), v);
  // A table made where another died never takes one of its values.
  std::optional<rg_WenJianShuJuKu> a;
  // The optional builds each table in the same storage, so the second one has the address of the
  // first. Values must differ even then, or a reader holding an old value would take the new table
  // for the one it knew.
  a.emplace();
  const uint64_t dead = a->WatchRows();
  a.reset();
  a.emplace();
  EXPECT_NE(a->RowsVersion(), dead);
  EXPECT_NE(a->WatchRows(), v);
  std::vector<int32_t> chunks;
  EXPECT_FALSE(a->RowChunksWrittenSince(dead, 8, &chunks)) << "a new table is written anywhere since";
}

// Single rows written in chunks apart are told by chunk, up to the most
// asked; many rows through a page, any number of chunks past the most.
TEST(RowsVersion, SingleRowWritesAreToldByTheirChunks) {
  rg_WenJianShuJuKu db;
  EnableAllFields(db);
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  // The root takes id 0 and the files take 1 to 3 * kRowsPerWriteChunk, so chunks 0, 1 and 2 are
  // full. The names repeat every 50 rows, which keeps the name store small.
  for (int i = 0; i < 3 * kRowsPerWriteChunk; ++i) AddRow(db, "f" + std::to_string(i % 50), root, false, i);
  std::vector<int32_t> chunks;
  uint64_t v = db.WatchRows();
  // The writes go to chunk 2, then 0, then 2 again. The answer is {0, 2}: ascending, with each
  // chunk listed once.
  db.SetSize(2 * kRowsPerWriteChunk + 5, 1);
  db.SetSize(10, 1);
  db.FreeRow(2 * kRowsPerWriteChunk + 9);
  EXPECT_TRUE(db.RowChunksWrittenSince(v, 2, &chunks));
  EXPECT_EQ(chunks, (std::vector<int32_t>{0, 2}));
  EXPECT_FALSE(db.RowChunksWrittenSince(v, 1, &chunks)) << "more chunks than the most asked";
  v = db.WatchRows();
  db.SetSize(kRowsPerWriteChunk, 1);
  EXPECT_TRUE(db.RowChunksWrittenSince(v, 1, &chunks));
  EXPECT_EQ(chunks, std::vector<int32_t>{1});
  v = db.WatchRows();
  // A whole page is handed out for writing, so the rows that change are unknown, and the answer is
  // false although up to 8 chunks were allowed.
  ASSERT_NE(db.MutablePage(0), nullptr);
  EXPECT_FALSE(db.RowChunksWrittenSince(v, 8, &chunks));
}

// Writers of a parallel pass, released together after WatchRows, each write
// a row of a chunk of its own: every chunk written is told, in every round.
TEST(RowsVersion, ParallelWritersAreEachToldByTheirChunk) {
  constexpr int kMostWriters = 8;
  rg_WenJianShuJuKu db;
  EnableAllFields(db);
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  for (int i = 0; i < kMostWriters * kRowsPerWriteChunk; ++i) AddRow(db, "f" + std::to_string(i % 50), root, false, i);
  // A round waits for each writer to be scheduled: on a busy machine the
  // rounds stop after a second (at least 200 of them).
  for (const auto [writers, rounds] : {std::pair{2, 6000}, std::pair{4, 3000}, std::pair{8, 3000}}) {
    SCOPED_TRACE(std::to_string(writers) + " writers");
    // The main thread raises round to start the writers, each adds one to written when its row is
    // done, and over ends them after the last round.
    std::atomic<int> round{0}, written{0};
    std::atomic<bool> over{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
      threads.emplace_back([&, w] {
        // The variable seen holds the last round this writer served, so it writes exactly one row
        // per round and then waits for the next number.
        for (int seen = 0;;) {
          while (round.load() == seen && !over.load()) std::this_thread::yield();
          if (over.load()) return;
          seen = round.load();
          // Writer w stays inside chunk w: with w = 2 and round 150 it writes row 51 of chunk 2.
          // No two writers share a row, so the chunk marks are the shared state under test.
          db.SetSize(FileId(w * kRowsPerWriteChunk + 1 + seen % 100), uint64_t(seen));
          // Counted after the write, so the main thread asks for the chunks once every write of
          // the round is finished.
          written.fetch_add(1);
        }
      });
    int missed = 0, ran = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::vector<int32_t> chunks, all;
    // The expected list is 0 to writers - 1 in ascending order, matching the order in which chunks
    // are told.
    for (int w = 0; w < writers; ++w) all.push_back(w);
    for (int r = 1; r <= rounds && (r <= 200 || std::chrono::steady_clock::now() < deadline); ++r, ++ran) {
      const uint64_t v = db.WatchRows();
      // The reset has to come before the new round is published. Otherwise a quick writer's count
      // could be wiped and the wait below would never end.
      written.store(0);
      round.store(r);
      while (written.load() < writers) std::this_thread::yield();
      if (!db.RowChunksWrittenSince(v, kMostWriters, &chunks) || chunks != all) ++missed;
    }
    // The writers are spinning on the next round here. This releases them, and the join must
    // finish before the variables they captured by reference go out of scope.
    over.store(true);
    for (auto& t : threads) t.join();
    EXPECT_EQ(missed, 0) << "rounds of " << ran << " with a written chunk not told";
  }
}

TEST(MemorySize, GrowsWithRowsAndNames) {
  rg_WenJianShuJuKu db;
  EnableAllFields(db);
  db.ResetFieldTable();
  const int64_t empty = db.GetMemorySize();
  const FileId root = AddRow(db, "C:", -1, true);
  for (int i = 0; i < 1000; ++i) AddRow(db, "n" + std::to_string(i % 10), root, false);
  const int64_t full = db.GetMemorySize();
  // The root and 1000 files take 1001 * 42 = 42042 bytes of rows. It is a lower bound because
  // names count as well.
  EXPECT_GE(full - empty, 1001 * 42);
  db.FreeRow(5);
  // Freeing a row returns no page memory: the estimate grows by the 4 bytes of the queued id. Name
  // n4 stays, as 99 other rows still use it.
  EXPECT_EQ(db.GetMemorySize(), full + 4) << "one queued free slot";
}

}  // namespace

TEST(PageMemory, FaultInPagesLeavesEveryByteAsItWas) {
  // Regions inside one block of patterned bytes, starting and ending inside
  // pages, one of a single byte, an empty and a null one; any split across
  // threads (one page per thread, more threads than pages) keeps every byte,
  // inside the regions and around them.
  const size_t bytes = 1200 * 4096;  // enough pages for several threads
  auto* block = static_cast<uint8_t*>(zem::db::AllocPages(bytes));
  ASSERT_NE(block, nullptr);
  // Neighboring bytes differ and the pattern repeats every 256 bytes, so a byte that was zeroed,
  // or copied from next to it, shows up in the comparison.
  for (size_t i = 0; i < bytes; ++i) block[i] = uint8_t(i * 7 + 3);
  // The second region is two bytes long but crosses a page boundary. The last one covers 1180
  // pages and 5 bytes and ends inside the block, leaving untouched bytes behind it to check.
  const zem::db::PageRegion regions[] = {
      {block + 100, 4096 * 3},  {block + 4096 * 5 - 1, 2}, {nullptr, 4096},
      {block + 4096 * 8, 0},    {block + 4096 * 9 + 17, 1}, {block + 4096 * 10, 4096 * 1180 + 5},
  };
  for (int threads : {1, 2, 3, 8, 200}) {
    zem::db::FaultInPages(regions, std::size(regions), threads);
    for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(block[i], uint8_t(i * 7 + 3)) << "threads " << threads << " byte " << i;
  }
  // With a count of 0 the call must return without reading the array, whatever the thread count.
  zem::db::FaultInPages(regions, 0, 4);
  zem::db::FreePages(block);
}
