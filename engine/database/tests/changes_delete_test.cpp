// Deleting rows: one file from change tracking (RemoveChangedFile) and whole
// lists or paths (DeleteRows, RemovePath) with sizes, chains, names, the
// default order and the result bookkeeping.
#include <gtest/gtest.h>

#include "engine/database/tests/changes_fakes.h"

namespace {

using namespace changetest;
using dbtest::TakeBoxes;

class DeleteRowsTest : public ChangesTest {
 protected:
  // C: \ top \ data (folder, files a = 10 and b = 20), beside: other (file 5).
  void Build() {
    root = Dir("C:", -1);
    top = Dir("top", root);
    data = Dir("data", top);
    a = File("a", data, 10);
    b = File("b", data, 20);
    other = File("other", top, 5);
    db.ComputeDirectorySizes(0);
  }
  FileId root = -1, top = -1, data = -1, a = -1, b = -1, other = -1;
};

TEST_F(DeleteRowsTest, RemovePathOfAFolderWithTwoFiles) {
  struct Case {
    int option;
    uint64_t topAfter, rootAfter;
  };
  // ComputeDirectorySizes fills folder sizes with their subtree's sum.
  for (const Case& c : {Case{0, 35, 35}, Case{1, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << "parent-size option " << c.option);
    owned.clear();
    engine.results.clear();
    db.Clear();
    dbtest::EnableAllFields(db);
    db.ResetFieldTable();
    Build();
    engine.parentSize = c.option;
    ASSERT_EQ(db.GetSize(top), 35u);
    const std::string path = PathOf(db, data);
    EXPECT_EQ(RemovePath(db, path.c_str(), int32_t(path.size()), 1, 1), 3);
    EXPECT_FALSE(db.IsIdValid(data) || db.IsIdValid(a) || db.IsIdValid(b));
    EXPECT_EQ(db.GetSize(top), c.topAfter);
    EXPECT_EQ(db.GetSize(root), c.rootAfter);
    EXPECT_EQ(Children(top), std::vector<FileId>{other});
    EXPECT_EQ(db.FreeSlots().size(), 3u);
  }
}

TEST_F(DeleteRowsTest, RemovePathOfAMissingPathChangesNothing) {
  Build();
  const int32_t count = db.RowCount();
  EXPECT_EQ(RemovePath(db, "C:\\nowhere", 10, 1, 1), 0);
  EXPECT_EQ(RemovePath(db, "", 0, 1, 1), 0);
  EXPECT_EQ(db.RowCount(), count);
  EXPECT_TRUE(db.FreeSlots().empty());
}

TEST_F(DeleteRowsTest, SameIdTwiceIsFreedAndCountedOnce) {
  Build();
  const std::vector<FileId> ids = {other, other, 999999, -1};
  EXPECT_EQ(DeleteRows(db, ids, 1, 1), 1);
  EXPECT_EQ(db.FreeSlots().size(), 1u);
  EXPECT_EQ(RefCount("other"), 0u);
  EXPECT_EQ(Children(top), std::vector<FileId>{data});
  // The marks are clear again: the next call deletes what it is given.
  EXPECT_EQ(DeleteRows(db, std::vector<FileId>{a}, 1, 1), 1);
  EXPECT_EQ(Children(data), std::vector<FileId>{b});
  EXPECT_EQ(DeleteRows(db, std::vector<FileId>{}, 1, 1), 0);
}

TEST_F(DeleteRowsTest, WithoutFlagsOrdersAndResultsAreLeftAlone) {
  Build();
  BuildOrder();
  RecordingResult& r = AddResult(kSortSubtreeFiles);
  r.ids = {a, b, data};
  EXPECT_EQ(DeleteRows(db, std::vector<FileId>{a, b, data}, 0, 0), 3);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(engine.listLocks, 0);
  EXPECT_EQ(DefaultOrderIds(), (std::vector<FileId>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DeleteRowsTest, SubtreeDeleteKeepsResultsInStep) {
  Build();
  RecordingResult& byCount = AddResult(kSortSubtreeFiles);
  byCount.ids = {top, data, a};
  byCount.order = {root, top, data, a, b, other};
  RecordingResult& byName = AddResult(kSortName);
  byName.ids = {other};
  const std::vector<FileId> ids = {data, a, b};  // folder first, as subtree lists come
  EXPECT_EQ(DeleteRows(db, ids, 1, 1), 3);

  EXPECT_EQ(byCount.Calls("OrderRemoveIds").size(), 1u);
  // Only the surviving ancestors move, with their count before and after.
  for (FileId x : {top, root}) {
    ASSERT_EQ(byCount.Calls("OrderRemoveId", x).size(), 1u) << x;
    EXPECT_EQ(byCount.Calls("OrderRemoveId", x)[0].key, "3");
    EXPECT_EQ(byCount.Calls("OrderInsertId", x)[0].key, "1");
  }
  EXPECT_TRUE(byCount.Calls("OrderRemoveId", data).empty());
  EXPECT_EQ(byCount.Calls("InsertChangedId"), (std::vector<HookCall>{{"InsertChangedId", top, "1", 0, true}}));
  EXPECT_EQ(byCount.ids, std::set<FileId>{top});
  EXPECT_EQ(byCount.Calls("FireChanged").size(), 1u);
  EXPECT_EQ(byCount.order, (std::set<FileId>{root, top, other}));

  EXPECT_TRUE(byName.Calls("OrderRemoveId").empty()) << "a name sort has no ancestors to move";
  EXPECT_EQ(byName.Calls("OrderRemoveIds").size(), 1u);
  EXPECT_TRUE(byName.Calls("FireChanged").empty()) << "nothing of it was removed";
  EXPECT_EQ(byName.ids, std::set<FileId>{other});
}

TEST_F(DeleteRowsTest, ChildChainsKeepTheSurvivorsInOrder) {
  root = Dir("C:", -1);
  std::vector<FileId> kids;
  for (int i = 0; i < 6; ++i) kids.push_back(File("k" + std::to_string(i), root, 1));
  std::vector<FileId> before;
  db.GetChildIds(before, root, 0);
  EXPECT_EQ(DeleteRows(db, std::vector<FileId>{kids[0], kids[3], kids[5]}, 1, 1), 3);
  std::vector<FileId> after;
  db.GetChildIds(after, root, 0);
  std::vector<FileId> expected;
  for (FileId k : before)
    if (k != kids[0] && k != kids[3] && k != kids[5]) expected.push_back(k);
  EXPECT_EQ(after, expected);
  // A drive root leaves the root list.
  EXPECT_EQ(DeleteRows(db, std::vector<FileId>{kids[1], kids[2], kids[4], root}, 1, 1), 4);
  EXPECT_TRUE(db.RootList().empty());
}

TEST_F(DeleteRowsTest, FolderNumbersAndNamesGo) {
  root = Dir("C:", -1);
  const FileId d = Dir("shared", root, 0, 0x77);
  File("shared", d);
  const FileId keep = File("shared", root);
  EXPECT_EQ(db.FindDirByNumber("C:", 0x77), d);
  std::vector<FileId> ids;
  db.GetChildIds(ids, d, 1);
  ids.push_back(d);
  EXPECT_EQ(DeleteRows(db, ids, 1, 1), 2);
  EXPECT_EQ(db.FindDirByNumber("C:", 0x77), -1);
  EXPECT_EQ(RefCount("shared"), 1u) << "the surviving row keeps its reference";
  EXPECT_TRUE(db.IsIdValid(keep));
}

TEST_F(DeleteRowsTest, ChangedFileLeavesResultsAtItsPosition) {
  Build();
  engine.parentSize = 1;
  RecordingResult& byDirectFiles = AddResult(kSortDirectFiles);
  byDirectFiles.ids = {data, a};
  RecordingResult& sync = AddResult(kSortName);
  sync.reevaluate = true;
  sync.ids = {a};

  EXPECT_EQ(RemoveChangedFile(db, a, 0), 1);
  EXPECT_FALSE(db.IsIdValid(a));
  EXPECT_EQ(db.GetSize(data), 20u);
  EXPECT_EQ(db.GetSize(top), 25u);
  EXPECT_EQ(db.GetSize(root), 25u);
  EXPECT_EQ(RefCount("a"), 0u);
  EXPECT_EQ(Children(data), std::vector<FileId>{b});

  // The folder leaves with 2 direct files and comes back with 1; it stays shown.
  ASSERT_EQ(byDirectFiles.Calls("OrderRemoveId", data).size(), 1u);
  EXPECT_EQ(byDirectFiles.Calls("OrderRemoveId", data)[0].key, "2");
  EXPECT_EQ(byDirectFiles.Calls("OrderInsertId", data)[0].key, "1");
  EXPECT_EQ(byDirectFiles.ids, std::set<FileId>{data});
  // The file's position is looked up while it is live, removed after the free.
  const auto found = byDirectFiles.Calls("FindIdPosition", a);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].key, "0") << "read while the row still existed";
  const auto removed = byDirectFiles.Calls("RemoveIdAt", a);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].key, "") << "after the free";
  EXPECT_EQ(byDirectFiles.events, 1);

  EXPECT_TRUE(sync.Calls("FindIdPosition").empty());
  ASSERT_FALSE(sync.calls.empty());
  EXPECT_EQ(sync.calls.back(), (HookCall{"SyncFileChange", a, "", kChangeDeleted * 10, true}));
  EXPECT_EQ(RemoveChangedFile(db, a, 0), 0) << "not live any more";
}

TEST_F(DeleteRowsTest, ChangedFileWithoutTheOptionMovesOnlyTheParent) {
  Build();
  EXPECT_EQ(RemoveChangedFile(db, b, 0), 1);
  EXPECT_EQ(db.GetSize(data), 10u);
  EXPECT_EQ(db.GetSize(top), 35u);
}

TEST_F(DeleteRowsTest, AFolderWithRowsBelowGoesWithItsSubtree) {
  Build();
  EXPECT_EQ(RemoveChangedFile(db, data, 0), 1);
  EXPECT_FALSE(db.IsIdValid(a) || db.IsIdValid(b));
  EXPECT_EQ(db.FreeSlots().size(), 3u);
  // Reusing the folder's slot does not adopt its old files.
  const FileId fresh = Create("fresh", top, 0, kDirectoryType);
  EXPECT_TRUE(Children(fresh).empty());
}

TEST_F(DeleteRowsTest, DefaultOrderLosesTheDeletedIds) {
  Build();
  BuildOrder();
  EXPECT_EQ(DeleteRows(db, std::vector<FileId>{data, a, b}, 1, 0), 3);
  EXPECT_EQ(DefaultOrderIds(), (std::vector<FileId>{root, top, other}));
  // The holes go with the next insertion.
  const FileId fresh = Create("fresh", top, 1);
  std::vector<FileId> expected = {root, top, other, fresh};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(DefaultOrderIds(), expected);
  EXPECT_EQ(db.defaultOrderIds.count(), 4);
}

}  // namespace
