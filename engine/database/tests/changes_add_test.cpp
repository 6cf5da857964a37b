// Adding rows: a scan's rows (AddRow, RemoveRow, RemoveRows) and a file from
// change tracking (AddChangedFile) with its sizes, indexes, default order
// and result bookkeeping.
#include <gtest/gtest.h>

#include "engine/database/tests/changes_fakes.h"

namespace {

using namespace changetest;
using dbtest::TakeBoxes;
using dbtest::View;

// Drives the two ways a row comes in, the scan's AddRow and a tracked change, and compares what
// each does to slots, parent links, directory sizes, name references and the default order. Rows
// are built under a root folder through ScanRow or the fixture's helpers. Recording results keep
// the calls they receive, so the tests can check the order of the steps as well as the final
// state.
class AddRows : public ChangesTest {};

// The name goes into the store first, since AddRow takes a name index and not a text. Each row
// gets file number 7 and size 100; the check that a root keeps its size counts on that 100.
FileId ScanRow(rg_WenJianShuJuKu& db, NameIndexMap& map, const std::string& name, FileId parent, uint8_t type) {
  const int32_t n = db.NameStore().AddName(map, View(name));
  return AddRow(db, n, parent, 7, type, 100, 45000.0, 45000.0, 45000.0, 0x20, 0);
}

// A scan row is appended, so a refusal that came after the slot was taken would show as a higher
// row count.
TEST_F(AddRows, AddRowRefusesNameMinusOneWithoutTakingASlot) {
  const int32_t before = db.RowCount();
  EXPECT_EQ(AddRow(db, -1, -1, 0, 1, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(TakeBoxes(L"不对呢~~"), 1u);
  EXPECT_EQ(db.RowCount(), before);
  EXPECT_TRUE(db.FreeSlots().empty());
}

TEST_F(AddRows, ScanRowsAppendWhileChangesReuseTheOldestFreedSlot) {
  NameIndexMap map;
  const FileId root = ScanRow(db, map, "C:", -1, kDirectoryType);
  std::vector<FileId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(ScanRow(db, map, "f" + std::to_string(i), root, 1));
  // The root is 0 and f0 to f3 are 1 to 4, so the queue of freed slots now reads 3, 1. The scan
  // row "g" must pass it by and take 5; "h" and "i" then take 3 and 1, and "j" finds the queue
  // empty and takes 6.
  db.FreeRow(ids[2]);
  db.FreeRow(ids[0]);
  const FileId appended = ScanRow(db, map, "g", root, 1);
  EXPECT_EQ(appended, 5) << "a scan row goes to the row count";
  EXPECT_EQ(Create("h", root, 0), ids[2]) << "the slot freed longest ago";
  EXPECT_EQ(Create("i", root, 0), ids[0]);
  EXPECT_EQ(Create("j", root, 0), 6);
}

TEST_F(AddRows, AddRowWritesTheFieldsAndLinksOnlyTheParent) {
  NameIndexMap map;
  const FileId root = ScanRow(db, map, "C:", -1, kDirectoryType);
  const int32_t n = db.NameStore().AddName(map, View("a.txt"));
  const FileId id = AddRow(db, n, root, 0x1234, 3, 4096, 45000.5, 45001.5, 45002.5, 0x21, 9);
  ASSERT_GE(id, 0);
  EXPECT_EQ(db.GetParent(id), root);
  EXPECT_EQ(db.GetFileNumber(id), 0x1234u);
  EXPECT_EQ(db.GetFileType(id), 3);
  EXPECT_EQ(db.GetSize(id), 4096u);
  EXPECT_EQ(db.GetRating(id), 9);
  // Attributes are stored in compressed form, so the expected value goes through the same
  // conversion.
  EXPECT_EQ(db.GetAttributes(id), CompressFileAttributes(nullptr, 0x21));
  // The three dates passed in differ by a day each, which shows that the second is the modify
  // date. The tolerance is one second, as a fraction of a day.
  EXPECT_NEAR(db.GetModifyDate(id), 45001.5, 1.0 / 86400);
  EXPECT_EQ(db.GetAliasNameIndex(id), -1);
  EXPECT_EQ(Children(root), std::vector<FileId>{id});
  EXPECT_EQ(db.GetSize(root), 100u) << "AddRow moves no directory size";

  // Parent -2 makes a live row that is neither in the root list nor a child of any folder checked
  // here.
  const FileId loose = ScanRow(db, map, "loose", -2, 1);
  EXPECT_TRUE(db.IsIdValid(loose));
  EXPECT_EQ(std::count(db.RootList().begin(), db.RootList().end(), loose), 0);
  EXPECT_EQ(Children(root), std::vector<FileId>{id}) << "parent -2 links nothing";
}

TEST_F(AddRows, RemoveRowsWithdrawsOnlyLiveRowsAndTheirNames) {
  NameIndexMap map;
  const FileId root = ScanRow(db, map, "C:", -1, kDirectoryType);
  const int32_t start = db.RowCount();
  const FileId a = ScanRow(db, map, "same", root, 1);
  const FileId b = ScanRow(db, map, "same", root, 1);
  const FileId c = ScanRow(db, map, "other", root, kDirectoryType);
  const FileId d = ScanRow(db, map, "gone", root, 1);
  // Read while the row is live; after RemoveRows the index could no longer be had from it.
  const int32_t sameIndex = db.GetNameIndex(a);
  db.FreeRow(d);  // a freed slot inside the range
  std::vector<FileId> range;
  for (FileId id = start; id < db.RowCount(); ++id) range.push_back(id);
  // The range holds four ids, but the one already freed is skipped and not counted, which leaves
  // 3.
  EXPECT_EQ(RemoveRows(db, range, map), 3);
  EXPECT_FALSE(db.IsIdValid(a) || db.IsIdValid(b) || db.IsIdValid(c));
  EXPECT_TRUE(Children(root).empty());
  // The store may drop the entry or keep it with a count of 0; both mean that the two rows gave
  // their references back.
  const rg_Zemlok_WenJianMing::NameEntry* same = db.NameStore().Entry(sameIndex);
  EXPECT_TRUE(!same || rg_Zemlok_WenJianMing::EntryRefCount(same) == 0)
      << "both references of the shared name were dropped";
  EXPECT_EQ(RemoveRow(db, a, map), 0) << "not live any more";
}

TEST_F(AddRows, ChangedFileRaisesTheParentSize) {
  struct Case {
    int parentSizeOption;
    int64_t size;
    uint64_t parentAfter, grandparentAfter;
  };
  // With option 0 only the direct parent grows: 500 + 1000 = 1500, and the root stays at 500. With
  // option 1 the root grows to 1500 too. A file of size 0 changes neither.
  for (const Case& c : {Case{0, 1000, 1500, 500}, Case{1, 1000, 1500, 1500}, Case{1, 0, 500, 500}}) {
    SCOPED_TRACE(testing::Message() << "option " << c.parentSizeOption << " size " << c.size);
    // A new database for each case, so that sizes raised by one case don't carry into the next.
    rg_WenJianShuJuKu fresh;
    engine.parentSize = c.parentSizeOption;
    fresh.SetOwner(&engine);
    dbtest::EnableAllFields(fresh);
    fresh.ResetFieldTable();
    const FileId root = dbtest::AddRow(fresh, "C:", -1, true, 500);
    const FileId dir = dbtest::AddRow(fresh, "d", root, true, 500);
    const FileId id = AddChangedFile(fresh, View("new.txt"), dir, 0, 1, c.size, 0, 0, 0, 0, 0, L"");
    ASSERT_GE(id, 0);
    EXPECT_EQ(fresh.GetSize(id), uint64_t(c.size));
    EXPECT_EQ(fresh.GetSize(dir), c.parentAfter);
    EXPECT_EQ(fresh.GetSize(root), c.grandparentAfter);
  }
}

TEST_F(AddRows, ChangedFolderEntersTheDirectoryIndexOnlyWithANumber) {
  const FileId root = Dir("C:", -1);
  // The last argument is the file number. This folder stays out of the index because its number is
  // 0, while "file" below has a number and stays out because of its type.
  const FileId none = Create("none", root, 0, kDirectoryType, 0);
  const FileId numbered = Create("numbered", root, 0, kDirectoryType, 0x50000000000077ull);
  const FileId file = Create("file", root, 0, 1, 0x88);
  EXPECT_EQ(db.FindDirByNumber("C:", 0x50000000000077ull), numbered);
  EXPECT_EQ(db.FindDirByNumber("C:", 0x88), -1) << "files are not in the directory index";
  std::vector<FileId> all;
  db.DirNumberIndex().FindIds(0, all);
  EXPECT_EQ(std::count(all.begin(), all.end(), none), 0);
  // The index has no bearing on the links: all three are children of the root, in the order they
  // were created.
  EXPECT_EQ(Children(root), (std::vector<FileId>{none, numbered, file}));
}

// The result is sorted by the number of files below each folder. "old" gives every ancestor a
// count of 1 and "new" raises it to 2, so an ancestor has to leave the order under key 1 before
// the link is made and return under key 2 after it.
TEST_F(AddRows, CountSortedResultWithdrawsAncestorsBeforeTheLinkAndReturnsThemAfter) {
  const FileId root = Dir("C:", -1);
  const FileId grand = Dir("g", root);
  const FileId parent = Dir("p", grand);
  File("old", parent);
  RecordingResult& r = AddResult(kSortSubtreeFiles);
  r.ids = {parent, grand};  // the root is not shown
  r.order = {parent, grand, root};

  const FileId id = Create("new", parent, 10);
  ASSERT_GE(id, 0);
  // Each ancestor leaves with its old count and comes back with the new one.
  for (FileId a : {parent, grand, root}) {
    const auto removed = r.Calls("OrderRemoveId", a);
    const auto inserted = r.Calls("OrderInsertId", a);
    ASSERT_EQ(removed.size(), 1u) << a;
    ASSERT_EQ(inserted.size(), 1u) << a;
    EXPECT_EQ(removed[0].key, "1");
    EXPECT_EQ(inserted[0].key, "2");
    EXPECT_LT(r.IndexOf("OrderRemoveId", a), r.IndexOf("RemoveChangedId", a));
  }
  // The root is in the order but not among the shown ids, so it is moved in the order without
  // being inserted as a changed id.
  EXPECT_EQ(r.Calls("InsertChangedId").size(), 2u) << "only the ancestors that were in the result";
  EXPECT_EQ(r.ids, (std::set<FileId>{parent, grand}));
  EXPECT_EQ(r.order, (std::set<FileId>{parent, grand, root, id}));
  // The new row enters the order before the ancestors return; SyncFileChange is last.
  EXPECT_LT(r.IndexOf("OrderInsertId", id), r.IndexOf("OrderInsertId", parent));
  ASSERT_FALSE(r.calls.empty());
  EXPECT_EQ(r.calls.back(), (HookCall{"SyncFileChange", id, "0", kChangeCreated * 10, true}));
  // Each call must arrive while the list lock is held.
  for (const HookCall& c : r.calls) EXPECT_TRUE(c.listLocked) << c.op;
}

// Four results see one new file. The one on the default order is only told of the change, the one
// sorted by name also gets the id inserted, the one not in effect gets nothing, and the one sorted
// by direct files has the root taken out because its count changes.
TEST_F(AddRows, ResultsGetWhatTheirSortAndStateAsk) {
  const FileId root = Dir("C:", -1);
  BuildOrder();
  RecordingResult& byDefault = AddResult(kSortRating, false);
  RecordingResult& byName = AddResult(kSortName);
  RecordingResult& gone = AddResult(kSortSubtreeFiles);
  gone.inEffect = false;
  RecordingResult& byCount = AddResult(kSortDirectFiles);

  const FileId id = Create("new", root, 5);
  EXPECT_EQ(byDefault.calls, (std::vector<HookCall>{{"SyncFileChange", id, "", 10, true}}))
      << "the database keeps the default order itself";
  EXPECT_EQ(byName.calls, (std::vector<HookCall>{{"OrderInsertId", id, "", 0, true},
                                                 {"SyncFileChange", id, "", 10, true}}));
  EXPECT_TRUE(gone.calls.empty());
  EXPECT_EQ(byCount.Calls("OrderRemoveId", root).size(), 1u);
  EXPECT_EQ(DefaultOrderIds(), (std::vector<FileId>{root, id})) << "the id entered the built default order once";
  // One taking of the list lock serves all the results.
  EXPECT_EQ(engine.listLocks, 1);
}

// BuildOrder is not called here, so the list must stay empty; a lone new id in it would look like
// a built order that lacks the root.
TEST_F(AddRows, NoDefaultOrderEntryWhileTheOrderIsNotBuilt) {
  const FileId root = Dir("C:", -1);
  Create("new", root, 5);
  EXPECT_EQ(db.defaultOrderIds.count(), 0);
}

TEST_F(AddRows, ReusedSlotCarriesNoAliasOver) {
  const FileId root = Dir("C:", -1);
  const FileId first = Create("a", root, 0, 1, 0, L"别名一");
  ASSERT_GE(first, 0);
  EXPECT_EQ(std::string(db.GetAliasView(first).bytes), "别名一");
  db.FreeRow(first);  // the slot's alias entry stays until the row is reused
  const FileId reused = Create("b", root, 0);
  // Without the same slot the alias check below would prove nothing, so the test stops here if
  // another id came back.
  ASSERT_EQ(reused, first);
  EXPECT_EQ(db.GetAliasNameIndex(reused), -1);
}

// Two files of one name must give exactly 2; a higher count would mean that a change takes a
// reference it never hands to a row.
TEST_F(AddRows, ChangedFileTakesOneNameReference) {
  const FileId root = Dir("C:", -1);
  Create("twice", root, 0);
  Create("twice", root, 0);
  EXPECT_EQ(RefCount("twice"), 2u);
}

// The test begins with the write lock held, lets it go for the two additions and takes it back at
// the end, so it leaves the engine as it found it.
TEST_F(AddRows, WithoutTheWriteLockTheBoxIsShown) {
  engine.lock.WriteUnlock();
  const FileId root = Dir("C:", -1);
  Create("x", root, 0);
  EXPECT_EQ(TakeBoxes(L"搞毛线.当前线程没有写入权限!"), 1u);
  ASSERT_EQ(engine.lock.WriteLock(), 1);
}

}  // namespace
