// Sort keys, the parallel re-sort and the shared row order: every field kind
// in both directions, field substitution, deleted slots, duplicate names,
// and the agreement of the bulk sort with the position search.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/database/orders/parallel_sort.h"
#include "engine/database/orders/result_order_compare.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/database/orders/sort_keys_internal.h"
#include "engine/database/tests/sort_test_util.h"

namespace {

using namespace sorttest;
using namespace rg_Zemlok_ShuJuKu;

std::string Text(NameView v) { return std::string(v.bytes ? v.bytes : "", size_t(v.length)); }

std::vector<std::string> SortNames(const rg_WenJianShuJuKu& db, int32_t field, int32_t ascending,
                                   int32_t* usedField = nullptr) {
  rg_DaYeShuZu_int ids;
  int32_t f = field;
  EXPECT_EQ(SortAllIdsByField(db, ids, f, ascending), 1) << "field " << field;
  if (usedField) *usedField = f;
  return Names(db, ids);
}

using Strings = std::vector<std::string>;

TEST(SortKeys, TextComparisonIsUnsignedBytesThenLength) {
  struct Case {
    std::string a, b;
    int want;
  } cases[] = {
      {"", "", 0},
      {"", "a", -1},
      {"abc", "abd", -1},
      {"C:\\folder\\sub\\x", "C:\\folder\\sub\\x", 0},
      {"C:\\folder\\sub\\x", "C:\\folder\\sub\\xy", -1},
      {"C:\\folder\\sub\\Z", "C:\\folder\\sub\\a", -1},
      {"C:\\folder12345\\\xe4", "C:\\folder12345\\z", 1},  // bytes above 0x7F sort last
      {"same-prefix-long-Q", "same-prefix-long-q", -1},
      {"12345678", "1234567", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareSortText(c.a.data(), int32_t(c.a.size()), c.b.data(), int32_t(c.b.size())), c.want) << c.a;
    EXPECT_EQ(CompareSortText(c.b.data(), int32_t(c.b.size()), c.a.data(), int32_t(c.a.size())), -c.want) << c.b;
  }
}

TEST(SortKeys, NameOrderFilesFirstGreatestNameFirst) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  AddRow(db, "a", root, false);
  AddRow(db, "b9", root, false);
  AddRow(db, "b10", root, false);
  AddRow(db, "d1", root, true);
  EXPECT_EQ(SortNames(db, kSortName, 1), (Strings{"b10", "b9", "a", "d1", "C:"}));
  EXPECT_EQ(SortNames(db, kSortName, 0), (Strings{"C:", "d1", "a", "b9", "b10"}));
  EXPECT_EQ(SortNames(db, kSortIsDir, 1), (Strings{"b10", "b9", "a", "d1", "C:"}));
}

TEST(SortKeys, NumericFieldsTieOnNameInTheSameDirection) {
  rg_WenJianShuJuKu db;
  EnableAllFields(db);
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true, 1);
  AddRow(db, "a", root, false, 50);
  AddRow(db, "b", root, false, 50);
  AddRow(db, "dir", root, true, 50);
  AddRow(db, "big", root, false, 900);
  // Equal sizes: files before folders, greater names first when ascending.
  EXPECT_EQ(SortNames(db, kSortSize, 1), (Strings{"C:", "b", "a", "dir", "big"}));
  EXPECT_EQ(SortNames(db, kSortSize, 0), (Strings{"big", "dir", "a", "b", "C:"}));
}

TEST(SortKeys, SignedRatingAndDates) {
  rg_WenJianShuJuKu db;
  EnableAllFields(db);
  db.ResetFieldTable();
  const FileId a = AddRow(db, "a", -1, false), b = AddRow(db, "b", -1, false), c = AddRow(db, "c", -1, false);
  db.SetRatingRaw(a, 5);
  db.SetRatingRaw(b, 0x8001);  // negative
  db.SetModifyTime(a, 45000.5);
  db.SetModifyTime(b, 45000.25);
  db.SetModifyTime(c, 46000.0);
  EXPECT_EQ(SortNames(db, kSortRating, 1), (Strings{"b", "c", "a"}));
  EXPECT_EQ(SortNames(db, kSortModifyTime, 1), (Strings{"b", "a", "c"}));
  EXPECT_EQ(SortNames(db, kSortModifyTime, 0), (Strings{"c", "a", "b"}));
}

TEST(SortKeys, TextKeysCompareBytes) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  AddRow(db, "x.txt", -1, false);
  AddRow(db, "y.TXT", -1, false);
  AddRow(db, "noext", -1, false);
  AddRow(db, "Zeta.md", -1, false);
  AddRow(db, "alpha.md", -1, false);
  EXPECT_EQ(SortNames(db, kSortExtension, 1), (Strings{"noext", "y.TXT", "alpha.md", "Zeta.md", "x.txt"}));
  // Upper-case ASCII before lower-case; no natural digit order.
  EXPECT_EQ(SortNames(db, kSortBaseName, 1), (Strings{"Zeta.md", "alpha.md", "noext", "x.txt", "y.TXT"}));
}

TEST(SortKeys, BaseNameAndExtensionCases) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  struct Case {
    const char* name;
    bool dir;
    const char* base;
    const char* extension;
  } cases[] = {
      {"archive.tar.gz", false, "archive.tar", "gz"},
      {".profile", false, "", "profile"},
      {"app.d", true, "app.d", ""},
      {"README", false, "README", ""},
      {"trailing.", false, "trailing", ""},
  };
  for (const Case& c : cases) {
    const FileId id = AddRow(db, c.name, -1, c.dir);
    EXPECT_EQ(Text(GetTextSortKey(db, kSortBaseName, id, 0)), c.base) << c.name;
    EXPECT_EQ(Text(GetTextSortKey(db, kSortExtension, id, 0)), c.extension) << c.name;
  }
  EXPECT_TRUE(GetTextSortKey(db, kSortPath, 999, 0).empty());
}

TEST(SortKeys, PathsSortAsBytes) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId b = AddRow(db, "B", c, true);
  AddRow(db, "a", c, false);
  AddRow(db, "z", b, false);
  EXPECT_EQ(SortNames(db, kSortPath, 1), (Strings{"C:", "B", "z", "a"}));
  EXPECT_EQ(SortNames(db, kSortParentPath, 0), (Strings{"z", "B", "a", "C:"}));
  EXPECT_EQ(Text(GetTextSortKey(db, kSortParentPath, 3, 1)), "C:\\B");
}

TEST(SortKeys, DepthIsCappedAndStopsAtSelfParent) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  FileId parent = AddRow(db, "C:", -1, true);
  const FileId root = parent;
  for (int i = 0; i < 700; ++i) parent = AddRow(db, "d" + std::to_string(i), parent, true);
  const FileId self = AddRow(db, "self", -1, true);
  db.SetParent(self, self);
  EXPECT_EQ(GetIntSortKey(db, kSortDepth, root), 0);
  EXPECT_EQ(GetIntSortKey(db, kSortDepth, root + 3), 3);
  EXPECT_EQ(GetIntSortKey(db, kSortDepth, parent), 500);
  EXPECT_EQ(GetIntSortKey(db, kSortDepth, self), 0);
  EXPECT_EQ(GetIntSortKey(db, kSortDepth, 99999), 0) << "not a row";
}

TEST(SortKeys, AliasRowsLeadInBothDirectionsAndFallBackToTheName) {
  rg_WenJianShuJuKu db;
  db.AddField(L"别名", L"");
  db.ResetFieldTable();
  const FileId a = AddRow(db, "a", -1, false);
  AddRow(db, "b", -1, false);
  const FileId c = AddRow(db, "c", -1, false);
  AddRow(db, "d", -1, false);
  db.SetAlias(a, db.NameStore().FindOrAddName(View("zz")));
  db.SetAlias(c, db.NameStore().FindOrAddName(View("aa")));
  EXPECT_TRUE(HasAlias(db, a));
  EXPECT_LT(GetAliasSortKey(db, a, 1), GetAliasSortKey(db, 1, 1));
  EXPECT_GT(GetAliasSortKey(db, a, 0), GetAliasSortKey(db, 1, 0));
  // Ascending by the alias field: greater (alias) names first, as 文件名.
  EXPECT_EQ(SortNames(db, kSortAlias, 1), (Strings{"a", "c", "d", "b"}));
  EXPECT_EQ(SortNames(db, kSortAlias, 0), (Strings{"c", "a", "b", "d"}));
}

TEST(SortKeys, AliasWithoutAliasesIsNameOrder) {
  rg_WenJianShuJuKu db;
  db.AddField(L"别名", L"");
  db.ResetFieldTable();
  for (const char* n : {"m", "k", "q", "a"}) AddRow(db, n, -1, false);
  for (int asc : {0, 1}) EXPECT_EQ(SortNames(db, kSortAlias, asc), SortNames(db, kSortName, asc));
}

TEST(SortKeys, SubstitutionDeletedSlotsAndUnknownFields) {
  rg_WenJianShuJuKu db;
  db.AddField(L"文件评分", L"");
  db.ResetFieldTable();
  const FileId a = AddRow(db, "a", -1, false), b = AddRow(db, "b", -1, false);
  const FileId c = AddRow(db, "c", -1, false), d = AddRow(db, "d", -1, false);
  db.SetRatingRaw(a, 3);
  db.SetRatingRaw(c, 1);
  db.SetRatingRaw(d, 2);
  db.FreeRow(b);
  int32_t used = -1;
  EXPECT_EQ(SortNames(db, kSortSize, 1, &used), (Strings{"c", "d", "a"})) << "size missing: by rating";
  EXPECT_EQ(used, kSortRating);
  EXPECT_EQ(SortNames(db, kSortId, 1), (Strings{"a", "c", "d"}));
  for (int32_t unknown : {26, -1}) {
    EXPECT_EQ(SortNames(db, unknown, 0, &used), (Strings{"a", "c", "d"}));
    EXPECT_EQ(used, unknown);
  }
}

TEST(SortKeys, RefusalsLeaveTheArrayAlone) {
  rg_WenJianShuJuKu empty;
  empty.ResetFieldTable();
  rg_DaYeShuZu_int ids;
  Fill(ids, {7, 8});
  int32_t field = kSortName;
  EXPECT_EQ(SortAllIdsByField(empty, ids, field, 1), 0);
  EXPECT_EQ(ToVector(ids), (std::vector<int32_t>{7, 8}));

  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  AddRow(db, "a", -1, false);
  TestOwner owner;
  owner.writeDepth = 0;
  owner.readDepth = 0;
  db.SetOwner(&owner);
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(SortAllIdsByField(db, ids, field, 1), 0);
  EXPECT_EQ(TakeBoxes(L"当前线程未拥有读取权限!"), 1u);
  EXPECT_EQ(ToVector(ids), (std::vector<int32_t>{7, 8}));
  owner.readDepth = 1;
  EXPECT_EQ(SortAllIdsByField(db, ids, field, 1), 1);
  EXPECT_EQ(ToVector(ids), (std::vector<int32_t>{0}));
  db.SetOwner(nullptr);

  tbb::task_group_context cancelled;
  cancelled.cancel_group_execution();
  EXPECT_EQ(SortAllIdsByField(db, ids, field, 1, &cancelled), 1) << "an old cancellation is reset";
}

TEST(SortKeys, NameRankIsTheRowsOwnPosition) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  // The same name stored twice (two bulk passes) keeps two sorted positions.
  rg_Zemlok_WenJianMing::NameIndexMap first, second;
  auto& store = db.NameStore();
  const int32_t n1 = store.AddName(first, View("same"));
  const int32_t n2 = store.AddName(second, View("same"));
  const int32_t n3 = store.AddName(first, View("other"));
  zem::Text err;
  std::vector<FileId> ids;
  for (int32_t n : {n1, n2, n3, n1, n2}) {
    const FileId id = db.AllocRow(1, &err);
    db.SetNameIndex(id, n);
    db.SetFileType(id, 1);
    db.SetParent(id, -1);
    ids.push_back(id);
  }
  const FileId unindexed = db.AllocRow(1, &err);
  db.SetNameIndex(unindexed, store.AddName(first, View("late")));
  db.SetParent(unindexed, -1);
  store.Sorted().Rebuild(true);
  // Added after the rebuild: not in the sorted index.
  const FileId missing = db.AllocRow(1, &err);
  db.SetNameIndex(missing, store.AddName(first, View("zzz")));
  db.SetParent(missing, -1);

  EXPECT_NE(GetNameRank(db, ids[0]), GetNameRank(db, ids[1]));
  EXPECT_EQ(GetNameRank(db, ids[0]), GetNameRank(db, ids[3]));
  EXPECT_EQ(GetNameRank(db, ids[0]), store.Sorted().PositionOf(n1));
  EXPECT_EQ(GetNameRank(db, ids[1]), store.Sorted().PositionOf(n2));
  EXPECT_EQ(GetNameRank(db, missing), -1);
  EXPECT_EQ(NameTieKey(db, missing), ~uint64_t(0));

  for (int32_t dir : {0, 1}) {
    rg_DaYeShuZu_int order;
    int32_t field = kSortName;
    ASSERT_EQ(SortAllIdsByField(db, order, field, dir), 1);
    for (int32_t i = 0; i < order.count(); ++i) {
      int32_t exact = -1, search = -1;
      EXPECT_EQ(FindSortedInsertPosition(db, order, order[i], kSortName, dir, &exact, &search), 1);
      EXPECT_EQ(exact, i) << "dir " << dir << " id " << order[i];
    }
    EXPECT_EQ(order[dir ? order.count() - 1 : 0], missing) << "rank -1 sorts last ascending";
  }
}

// Table large enough for the parallel paths, with holes, directories,
// shared names, aliases, ratings, sizes and times.
void BuildMixedTable(rg_WenJianShuJuKu& db, int32_t files) {
  EnableAllFields(db);
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true, 0, 1);
  std::vector<FileId> dirs{root};
  for (int32_t i = 0; i < files; ++i) {
    const bool dir = i % 7 == 0;
    const std::string name = (i % 5 == 0 ? "Same" : "n" + std::to_string(i % 97)) + (i % 3 ? ".txt" : ".LOG");
    const FileId id = AddRow(db, name, dirs[size_t(i) % dirs.size()], dir, uint64_t(i % 13) * 1000, uint64_t(i));
    if (dir) dirs.push_back(id);
    db.SetRatingRaw(id, uint16_t(i % 4));
    db.SetModifyTime(id, 44000.0 + (i % 9));
    db.SetAttributes(id, uint16_t(i % 3));
    if (i % 11 == 0) db.SetAlias(id, db.NameStore().FindOrAddName(View("alias" + std::to_string(i % 4))));
  }
  for (FileId id = 5; id < db.RowCount(); id += 17) {
    db.NameStore().ReleaseIndexedName(db.GetNameIndex(id));
    db.FreeRow(id);
  }
  db.RebuildTreeIndexes();
}

TEST(SortKeys, BulkSortAgreesWithThePositionSearchForEveryField) {
  rg_WenJianShuJuKu db;
  BuildMixedTable(db, 3000);
  for (int32_t field = 0; field < kSortFieldCount; ++field) {
    for (int32_t dir : {0, 1}) {
      rg_DaYeShuZu_int order;
      int32_t f = field;
      ASSERT_EQ(SortAllIdsByField(db, order, f, dir), 1);
      ASSERT_EQ(f, field);
      int32_t live = 0;
      for (FileId id = 0; id < db.RowCount(); ++id) live += db.IsIdValid(id);
      ASSERT_EQ(order.count(), live);
      for (int32_t i = 0; i + 1 < order.count(); ++i)
        ASSERT_FALSE(RowGoesBefore(db, field, dir, order[i + 1], order[i])) << "field " << field << " at " << i;
      for (int32_t i = 0; i < order.count(); i += 7) {
        int32_t exact = -1, search = -1;
        ASSERT_EQ(FindSortedInsertPosition(db, order, order[i], field, dir, &exact, &search), 1)
            << "field " << field << " dir " << dir << " at " << i;
        ASSERT_EQ(exact, i);
        ASSERT_LE(search, i);
      }
    }
  }
}

TEST(SortKeys, PathsBuiltUpFrontOrDuringComparisonsAgree) {
  rg_WenJianShuJuKu db;
  BuildMixedTable(db, 2000);
  for (int32_t field : {kSortPath, kSortParentPath}) {
    for (int32_t dir : {0, 1}) {
      rg_DaYeShuZu_int upFront, during;
      int32_t f = field;
      ASSERT_EQ(SortAllIdsByField(db, upFront, f, dir), 1);
      SetSortPathBlockLimit(0);
      ASSERT_EQ(SortAllIdsByField(db, during, f, dir), 1);
      SetSortPathBlockLimit(-1);
      EXPECT_EQ(ToVector(upFront), ToVector(during)) << "field " << field << " dir " << dir;
    }
  }
}

TEST(ResultOrderCompare, SearchEdgeCases) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId a = AddRow(db, "a", -1, false), b = AddRow(db, "b", -1, false);
  const FileId c = AddRow(db, "c", -1, false);
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(FindSortedPositionByField(db, SortedIds{}, a, kSortName, 1), -1);
  EXPECT_EQ(FindIdOrInsertPosition(db, SortedIds{}, a, kSortName, 1), -1);
  std::vector<int32_t> order{c, -1, b, -1, -1, a};  // ascending name order with holes
  const SortedIds ids(order.data(), int32_t(order.size()));
  EXPECT_EQ(FindSortedPositionByField(db, ids, a, 26, 1), -1);
  EXPECT_EQ(TakeBoxes(L"未知的排序类型: 26"), 1u);
  EXPECT_EQ(FindIdOrInsertPosition(db, ids, a, kSortName, 1), 5);
  EXPECT_EQ(FindIdOrInsertPosition(db, ids, b, kSortName, 1), 2);
  EXPECT_EQ(FindIdOrInsertPosition(db, ids, 77, kSortName, 1), 0) << "not a row";
  int32_t exact = 5, search = 5;
  EXPECT_EQ(FindSortedInsertPosition(db, ids, 77, kSortName, 1, &exact, &search), 0);
  EXPECT_EQ(exact, -1);
  EXPECT_EQ(search, -1);
  // A row absent from the array: its insertion position.
  const FileId bb = AddRow(db, "bb", -1, false);
  EXPECT_EQ(FindSortedInsertPosition(db, ids, bb, kSortName, 1, &exact, &search), 0);
  EXPECT_EQ(exact, -1);
  EXPECT_EQ(search, 1);
  std::vector<int32_t> holes{-1, -1};
  EXPECT_EQ(FindIdOrInsertPosition(db, SortedIds(holes.data(), 2), a, kSortName, 1), 0);
}

// Random tables full of ties: equal names (some stored twice, each with its
// own rank), case and digit variants, empty names, folders and files with
// the same names, few distinct sizes and times. For every field and
// direction the position searches over an array sorted by the full keys
// answer what a linear scan with the full keys answers, before and after
// rows are added and removed, and while names of a bulk pass are missing
// from the sorted name index.
class PositionSearchAgainstScan {
 public:
  explicit PositionSearchAgainstScan(uint32_t seed) : rng_(seed) {
    EnableAllFields(db_);
    db_.ResetFieldTable();
    roots_ = {AddRow(db_, "C:", -1, true), AddRow(db_, "D:", -1, true)};
    dirs_ = roots_;
  }

  FileId AddRandomRow() {
    static const char* const kNames[] = {"a", "A", "a1", "a01", "a10", "a2.txt", "A2.txt", "b.txt", "B.TXT",
                                         "",  "x",  "x.log", "readme", "Readme", "z9",  "z09", "\xe4\xb8\xad"};
    const bool dir = Pick(4) == 0;
    const FileId id = AddRow(db_, kNames[Pick(std::size(kNames))], dirs_[Pick(dirs_.size())], dir,
                             uint64_t(Pick(3)) * 100, uint64_t(Pick(4)));
    db_.SetRatingRaw(id, uint16_t(Pick(3)));
    db_.SetModifyTime(id, 44000.0 + Pick(3));
    db_.SetAttributes(id, uint16_t(Pick(2)));
    if (dir) dirs_.push_back(id);
    return id;
  }

  // Two rows whose equal names are different entries of the store: a bulk
  // pass stores its names apart from the indexed ones, and the rebuild of
  // the sorted index gives each entry a rank.
  void AddDuplicateNamesAndIndexThem() {
    rg_Zemlok_WenJianMing::NameIndexMap pass;
    for (const char* name : {"a", "x.log", "readme", "a", "new"}) {
      const FileId id = AddRow(db_, "placeholder", dirs_[Pick(dirs_.size())], Pick(3) == 0);
      db_.NameStore().ReleaseIndexedName(db_.GetNameIndex(id));
      db_.SetNameIndex(id, db_.NameStore().AddName(pass, View(name)));
    }
    db_.NameStore().Sorted().Rebuild(true);
    ASSERT_TRUE(db_.NameStore().SortedIndexComplete());
  }

  // A name of a bulk pass not yet in the sorted index (rank -1).
  void AddUnindexedRow(const std::string& name) {
    const FileId id = AddRow(db_, "placeholder", dirs_[Pick(dirs_.size())], Pick(2) == 0);
    db_.NameStore().ReleaseIndexedName(db_.GetNameIndex(id));
    db_.SetNameIndex(id, db_.NameStore().AddName(bulk_, View(name)));
  }

  void RemoveRandomRows(int n) {
    for (int i = 0; i < n; ++i) {
      const FileId id = FileId(Pick(size_t(db_.RowCount())));
      if (!db_.IsIdValid(id) || std::find(dirs_.begin(), dirs_.end(), id) != dirs_.end()) continue;
      db_.NameStore().ReleaseIndexedName(db_.GetNameIndex(id));
      db_.FreeRow(id);
    }
  }

  // Live ids sorted by the full keys, equal keys by ascending id.
  std::vector<int32_t> SortedByFullKeys(int32_t field, int32_t dir) const {
    std::vector<int32_t> ids;
    for (FileId id = 0; id < db_.RowCount(); ++id)
      if (db_.IsIdValid(id)) ids.push_back(id);
    std::stable_sort(ids.begin(), ids.end(),
                     [&](int32_t a, int32_t b) { return RowGoesBefore(db_, field, dir, a, b); });
    return ids;
  }

  // Every live row searched in `order` (which may hold removed rows and
  // miss rows added later).
  void CheckSearches(const std::vector<int32_t>& order, int32_t field, int32_t dir, const char* stage) const {
    const SortedIds ids(order.data(), int32_t(order.size()));
    for (FileId id = 0; id < db_.RowCount(); ++id) {
      if (!db_.IsIdValid(id)) continue;
      int32_t before = 0, beforeById = 0, self = -1;
      for (int32_t i = 0; i < int32_t(order.size()); ++i) {
        const int32_t e = order[size_t(i)];
        if (e == id) self = i;
        if (e == id || !db_.IsIdValid(e)) continue;
        const bool goesBefore = RowGoesBefore(db_, field, dir, e, id);
        const bool equal = !goesBefore && !RowGoesBefore(db_, field, dir, id, e);
        before += goesBefore;
        beforeById += goesBefore || (equal && e < id);
      }
      // A position answers `rows` when exactly that many live entries (the
      // row itself not counted) lie before it and it is not past `limit`;
      // removed rows next to the answer may sit on either side of it.
      auto answers = [&](int32_t p, int32_t rows, int32_t limit) {
        if (p < 0 || p > limit) return false;
        int32_t seen = 0;
        for (int32_t i = 0; i < p; ++i) {
          const int32_t e = order[size_t(i)];
          seen += e != id && db_.IsIdValid(e);
        }
        return seen == rows;
      };
      const int32_t end = int32_t(order.size());
      const std::string where = std::string(stage) + " field " + std::to_string(field) + " dir " +
                                std::to_string(dir) + " id " + std::to_string(id) + " '" + NameOf(db_, id) + "'";
      const int32_t search = FindSortedPositionByField(db_, ids, id, field, dir);
      if (self >= 0) {
        ASSERT_EQ(FindIdOrInsertPosition(db_, ids, id, field, dir), self) << where;
        int32_t exact = -1, s = -1;
        ASSERT_EQ(FindSortedInsertPosition(db_, ids, id, field, dir, &exact, &s), 1) << where;
        ASSERT_EQ(exact, self) << where;
        ASSERT_EQ(s, search) << where;
        // The leftmost entry of the row's run (the row itself at the latest).
        ASSERT_TRUE(answers(search, before, self)) << where << " got " << search;
      } else {
        ASSERT_TRUE(answers(search, before, end)) << where << " got " << search;
        // Among equal keys by ascending id.
        const int32_t at = FindIdOrInsertPosition(db_, ids, id, field, dir);
        ASSERT_TRUE(answers(at, beforeById, end)) << where << " got " << at;
      }
    }
  }

  void CheckEveryField(const char* stage) {
    for (int32_t field = 0; field < kSortFieldCount; ++field)
      for (int32_t dir : {0, 1}) {
        const std::vector<int32_t> order = SortedByFullKeys(field, dir);
        CheckSearches(order, field, dir, stage);
        if (::testing::Test::HasFatalFailure()) return;
      }
  }

  // Arrays sorted now, searched after rows are added and removed (the
  // child counts of folders move with such changes: not those fields).
  void CheckEveryFieldAcrossChanges(const char* stage, int adds, int removes) {
    auto keysStay = [](int32_t field) { return field < kSortSubtreeFiles || field > kSortDirectDirs; };
    std::vector<std::vector<int32_t>> orders;
    for (int32_t field = 0; field < kSortFieldCount; ++field)
      for (int32_t dir : {0, 1}) orders.push_back(SortedByFullKeys(field, dir));
    for (int i = 0; i < adds; ++i) AddRandomRow();
    RemoveRandomRows(removes);
    size_t k = 0;
    for (int32_t field = 0; field < kSortFieldCount; ++field)
      for (int32_t dir : {0, 1}) {
        const std::vector<int32_t>& order = orders[k++];
        if (!keysStay(field)) continue;
        CheckSearches(order, field, dir, stage);
        if (::testing::Test::HasFatalFailure()) return;
      }
  }

  rg_WenJianShuJuKu& db() { return db_; }

 private:
  size_t Pick(size_t n) { return size_t(rng_() % n); }
  rg_WenJianShuJuKu db_;
  std::mt19937 rng_;
  std::vector<FileId> roots_, dirs_;
  rg_Zemlok_WenJianMing::NameIndexMap bulk_;
};

TEST(ResultOrderCompare, PositionSearchesAnswerWhatAScanOfFullKeysAnswers) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    PositionSearchAgainstScan t(seed);
    for (int i = 0; i < 90; ++i) t.AddRandomRow();
    t.AddDuplicateNamesAndIndexThem();
    ASSERT_NO_FATAL_FAILURE(t.CheckEveryField("built"));
    ASSERT_NO_FATAL_FAILURE(t.CheckEveryFieldAcrossChanges("changed", 25, 20));
    // Names of a bulk pass the sorted index does not hold yet.
    t.AddUnindexedRow("a");
    t.AddUnindexedRow("m");
    ASSERT_FALSE(t.db().NameStore().SortedIndexComplete());
    ASSERT_NO_FATAL_FAILURE(t.CheckEveryField("bulk pass"));
    ASSERT_NO_FATAL_FAILURE(t.CheckEveryFieldAcrossChanges("bulk pass changed", 10, 10));
  }
}

}  // namespace
