// The default order: its two built forms, lazy building, and the row-by-row
// patches (holes, compaction, idempotent insertion and removal).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/database/orders/default_order.h"
#include "engine/database/orders/parallel_sort.h"
#include "engine/database/orders/result_order_compare.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/database/tests/sort_test_util.h"

namespace {

using namespace sorttest;
using namespace rg_Zemlok_ShuJuKu;
using Strings = std::vector<std::string>;

TEST(DefaultOrder, WithoutRatingFilesFirstGreatestNameFirst) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  AddRow(db, "a", root, false);
  AddRow(db, "b9", root, false);
  AddRow(db, "b10", root, false);
  AddRow(db, "sub", root, true);
  EXPECT_EQ(db.defaultOrderBuilt, 0);
  const auto& order = GetDefaultOrder(db);
  EXPECT_EQ(db.defaultOrderBuilt, 1);
  EXPECT_EQ(db.defaultOrderField, kSortName);
  EXPECT_EQ(db.defaultOrderAscending, 1);
  EXPECT_EQ(Names(db, order), (Strings{"b10", "b9", "a", "sub", "C:"}));
}

TEST(DefaultOrder, WithRatingHighestFirstThenFoldersAndSmallerNames) {
  rg_WenJianShuJuKu db;
  db.AddField(L"文件评分", L"");
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  const FileId top = AddRow(db, "top", root, false);
  AddRow(db, "b10", root, false);
  AddRow(db, "b9", root, false);
  AddRow(db, "dir", root, true);
  db.SetRatingRaw(top, 9);
  ASSERT_EQ(BuildDefaultOrder(db), 1);
  EXPECT_EQ(db.defaultOrderField, kSortRating);
  EXPECT_EQ(db.defaultOrderAscending, 0);
  EXPECT_EQ(Names(db, db.defaultOrderIds), (Strings{"top", "C:", "dir", "b9", "b10"}));
}

class DefaultOrderPatches : public ::testing::Test {
 protected:
  void SetUp() override {
    db.AddField(L"文件评分", L"");
    db.ResetFieldTable();
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) ids.push_back(AddRow(db, n, -1, false));
    ASSERT_EQ(BuildDefaultOrder(db), 1);
  }
  Strings Order() { return Names(db, db.defaultOrderIds); }
  rg_WenJianShuJuKu db;
  std::vector<FileId> ids;
};

TEST_F(DefaultOrderPatches, RemoveThenInsertLeavesOneCopy) {
  EXPECT_EQ(Order(), (Strings{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(RemoveFromDefaultOrder(db, ids[2]), 1);
  EXPECT_EQ(Order(), (Strings{"a", "b", "-", "d", "e", "f"})) << "a removal leaves a hole";
  EXPECT_EQ(RemoveFromDefaultOrder(db, ids[2]), 0) << "a second removal finds nothing";
  db.SetRatingRaw(ids[2], 5);
  EXPECT_EQ(InsertIntoDefaultOrder(db, ids[2]), 1);
  EXPECT_EQ(Order(), (Strings{"c", "a", "b", "d", "e", "f"}));
  EXPECT_EQ(InsertIntoDefaultOrder(db, ids[2]), 1) << "already in place";
  EXPECT_EQ(Order(), (Strings{"c", "a", "b", "d", "e", "f"}));
  EXPECT_TRUE(db.defaultOrderHoles.empty());
}

TEST_F(DefaultOrderPatches, BurstOfRemovalsIsCompactedByTheNextInsertion) {
  for (int i : {1, 3, 4}) EXPECT_EQ(RemoveFromDefaultOrder(db, ids[size_t(i)]), 1);
  EXPECT_EQ(db.defaultOrderHoles.size(), 3u);
  // The search steps over holes: the remaining rows are still found.
  EXPECT_EQ(RemoveFromDefaultOrder(db, ids[5]), 1);
  const FileId g = AddRow(db, "bb", -1, false);
  EXPECT_EQ(InsertIntoDefaultOrder(db, g), 1);
  EXPECT_EQ(Order(), (Strings{"a", "bb", "c"}));
  EXPECT_EQ(InsertIntoDefaultOrder(db, -1), 0);
}

TEST_F(DefaultOrderPatches, StaleHolePositionsNeverTakeALiveId) {
  EXPECT_EQ(RemoveFromDefaultOrder(db, ids[0]), 1);
  db.defaultOrderIds[0] = ids[0];  // refilled behind the patches' back (a load)
  db.defaultOrderHoles.push_back(99);
  EXPECT_EQ(CompactDefaultOrder(db), 0);
  EXPECT_EQ(Order(), (Strings{"a", "b", "c", "d", "e", "f"}));
}

TEST_F(DefaultOrderPatches, RatingChangesMoveTheRow) {
  EXPECT_EQ(RemoveFromDefaultOrder(db, ids[4]), 1);
  db.SetRatingRaw(ids[4], 3);
  EXPECT_EQ(InsertIntoDefaultOrder(db, ids[4]), 1);
  EXPECT_EQ(RemoveFromDefaultOrder(db, ids[0]), 1);
  db.SetRatingRaw(ids[0], 0x8000);  // the lowest rating
  EXPECT_EQ(InsertIntoDefaultOrder(db, ids[0]), 1);
  EXPECT_EQ(Order(), (Strings{"e", "b", "c", "d", "f", "a"}));
}

TEST_F(DefaultOrderPatches, NotBuiltOrResetDoesNothing) {
  ResetDefaultOrder(db);
  EXPECT_EQ(db.defaultOrderField, -1);
  EXPECT_EQ(db.defaultOrderIds.count(), 0);
  EXPECT_EQ(InsertIntoDefaultOrder(db, ids[0]), 0);
  EXPECT_EQ(RemoveFromDefaultOrder(db, ids[0]), 0);
  EXPECT_EQ(GetDefaultOrder(db).count(), 6) << "built again on first use";
}

TEST(DefaultOrder, ARefusedBuildLeavesItNotBuiltAndTheNextUseBuildsIt) {
  dbtest::TestOwner owner;
  owner.writeDepth = 0;  // the thread holds no engine lock: the sort refuses
  rg_WenJianShuJuKu db;
  db.SetOwner(&owner);
  db.ResetFieldTable();
  for (const char* n : {"a", "b", "c"}) AddRow(db, n, -1, false);
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(BuildDefaultOrder(db), 0);
  EXPECT_EQ(dbtest::TakeBoxes(L"读取权限"), 1u);
  EXPECT_EQ(db.defaultOrderBuilt, 0);
  EXPECT_EQ(db.defaultOrderField, -1);
  EXPECT_EQ(InsertIntoDefaultOrder(db, 0), 0) << "no patches on an order that is not built";
  owner.readDepth = 1;
  EXPECT_EQ(Names(db, GetDefaultOrder(db)), (Strings{"c", "b", "a"}));
  EXPECT_EQ(db.defaultOrderBuilt, 1);
}

TEST(DefaultOrder, EveryResetEmptiesTheHoles) {
  // Clear, a field-table rebuild and the index file's reset all leave the
  // order not built, with no holes a later insertion could act on.
  struct Case {
    const char* name;
    void (*reset)(rg_WenJianShuJuKu&);
  };
  const Case cases[] = {
      {"Clear", [](rg_WenJianShuJuKu& db) { db.Clear(); }},
      {"ResetFieldTable", [](rg_WenJianShuJuKu& db) { db.ResetFieldTable(); }},
      {"ResetDefaultOrder", [](rg_WenJianShuJuKu& db) { ResetDefaultOrder(db); }},
  };
  for (const Case& c : cases) {
    rg_WenJianShuJuKu db;
    db.ResetFieldTable();
    const FileId a = AddRow(db, "a", -1, false);
    AddRow(db, "b", -1, false);
    ASSERT_EQ(BuildDefaultOrder(db), 1);
    ASSERT_EQ(RemoveFromDefaultOrder(db, a), 1);
    c.reset(db);
    EXPECT_EQ(db.defaultOrderBuilt, 0) << c.name;
    EXPECT_EQ(db.defaultOrderField, -1) << c.name;
    EXPECT_EQ(db.defaultOrderIds.count(), 0) << c.name;
    EXPECT_TRUE(db.defaultOrderHoles.empty()) << c.name;
  }
}

TEST(DefaultOrder, PatchedOrderEqualsAFullSort) {
  // Distinct names, so every row has its own keys and the order is unique.
  rg_WenJianShuJuKu db;
  db.AddField(L"文件评分", L"");
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  std::vector<FileId> rows;
  for (int i = 0; i < 400; ++i) rows.push_back(AddRow(db, "n" + std::to_string(i), root, i % 9 == 0));
  ASSERT_EQ(BuildDefaultOrder(db), 1);
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 300; ++step) {
    // A burst of 1 to 4 rating changes: all removals first, then the insertions.
    std::vector<FileId> changed;
    for (uint32_t k = 0, n = 1 + next(4); k < n; ++k) {
      const FileId id = rows[next(uint32_t(rows.size()))];
      if (std::find(changed.begin(), changed.end(), id) != changed.end()) continue;
      ASSERT_EQ(RemoveFromDefaultOrder(db, id), 1) << "step " << step;
      changed.push_back(id);
    }
    for (FileId id : changed) db.SetRatingRaw(id, uint16_t(next(5)));
    for (FileId id : changed) ASSERT_EQ(InsertIntoDefaultOrder(db, id), 1);
    rg_DaYeShuZu_int fresh;
    int32_t field = kSortRating;
    ASSERT_EQ(SortAllIdsByField(db, fresh, field, 0), 1);
    ASSERT_EQ(ToVector(db.defaultOrderIds), ToVector(fresh)) << "step " << step;
  }
}

TEST(DefaultOrder, DuplicateNamesAreRemovedByTheirOwnRank) {
  // Rows whose names are equal but stored twice: each row must be found at
  // the place the bulk sort gave it.
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  rg_Zemlok_WenJianMing::NameIndexMap first, second;
  auto& store = db.NameStore();
  const int32_t names[] = {store.AddName(first, View("dup")), store.AddName(second, View("dup")),
                           store.AddName(first, View("x"))};
  zem::Text err;
  std::vector<FileId> rows;
  for (int i = 0; i < 12; ++i) {
    const FileId id = db.AllocRow(1, &err);
    db.SetNameIndex(id, names[i % 3]);
    db.SetFileType(id, 1);
    db.SetParent(id, -1);
    rows.push_back(id);
  }
  store.Sorted().Rebuild(true);
  ASSERT_EQ(BuildDefaultOrder(db), 1);
  for (FileId id : rows) EXPECT_EQ(RemoveFromDefaultOrder(db, id), 1) << id;
  for (int32_t i = 0; i < db.defaultOrderIds.count(); ++i) EXPECT_EQ(db.defaultOrderIds[i], -1);
  for (FileId id : rows) EXPECT_EQ(InsertIntoDefaultOrder(db, id), 1);
  EXPECT_EQ(db.defaultOrderIds.count(), 12);
  // Equal keys are kept in ascending id order: the patched order is the
  // order a full sort gives.
  rg_DaYeShuZu_int fresh;
  int32_t field = kSortName;
  ASSERT_EQ(SortAllIdsByField(db, fresh, field, 1), 1);
  EXPECT_EQ(ToVector(db.defaultOrderIds), ToVector(fresh));
}

TEST(DefaultOrder, RunsOfEqualKeysOutOfIdOrderAreStillSearched) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId a = AddRow(db, "same", -1, false), b = AddRow(db, "same", -1, false);
  const FileId c = AddRow(db, "same", -1, false), z = AddRow(db, "zz", -1, false);
  std::vector<int32_t> order{z, c, -1, a, b};  // ascending 文件名, the run reversed
  const SortedIds ids(order.data(), int32_t(order.size()));
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] < 0) continue;
    int32_t exact = -1, search = -1;
    EXPECT_EQ(FindSortedInsertPosition(db, ids, order[i], kSortName, 1, &exact, &search), 1) << order[i];
    EXPECT_EQ(exact, int32_t(i));
    EXPECT_EQ(FindIdOrInsertPosition(db, ids, order[i], kSortName, 1), int32_t(i));
  }
}

}  // namespace
