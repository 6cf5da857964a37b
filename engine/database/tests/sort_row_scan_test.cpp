// The parallel row scan: page mode and list mode agree, each distinct name
// is matched once, input order is kept, free and out-of-range ids drop out,
// aliases, type sets, scope and cancellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/database/rows/db_support.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/orders/name_rows.h"
#include "engine/database/orders/row_scan.h"
#include "engine/database/tests/sort_scan_search.h"
#include "engine/database/tests/sort_test_util.h"

namespace {

using namespace sorttest;
using namespace rg_Zemlok_ShuJuKu;

// 3000 rows under a few folders; names repeat (so rows share name entries);
// every 13th row is freed.
class RowScan : public ::testing::Test {
 protected:
  void SetUp() override {
    db.AddField(L"别名", L"");
    db.ResetFieldTable();
    root = AddRow(db, "C:", -1, true);
    folders = {root, AddRow(db, "docs", root, true), AddRow(db, "music", root, true)};
    for (int i = 0; i < 3000; ++i) {
      const bool dir = i % 50 == 0;
      const std::string name = (i % 3 == 0 ? "report" : i % 3 == 1 ? "photo" : "song") + std::to_string(i % 40) +
                               (dir ? "" : i % 2 ? ".txt" : ".jpg");
      AddRow(db, name, folders[size_t(i) % folders.size()], dir);
    }
    for (FileId id = 10; id < db.RowCount(); id += 13) {
      db.NameStore().ReleaseIndexedName(db.GetNameIndex(id));
      db.FreeRow(id);
      freed.push_back(id);
    }
    for (FileId id = 0; id < db.RowCount(); ++id)
      if (db.IsIdValid(id)) all.push_back(id);
  }
  // What the scan must return: the listed live ids that pass, in list order.
  std::vector<int32_t> Expected(const std::vector<int32_t>& list, const KeywordSearch& search,
                                const FileTypeSet& types = {}) {
    std::vector<int32_t> out;
    for (int32_t id : list) {
      if (!db.IsIdValid(id)) continue;
      if (search.HasScope() && !search.IsInScope(db, id)) continue;
      if (!types.PassesAll() && !types.Has(db.GetFileType(id))) continue;
      const NameView n = db.GetNameView(id), a = db.GetAliasView(id);
      const uint64_t nm = db.NameStore().GetTextFeature(db.GetNameIndex(id));
      bool pass = search.MatchName(n.bytes, n.length, nm, 0) != 0;
      if (!pass && !a.empty()) {
        const int32_t ai = db.GetAliasNameIndex(id);
        pass = search.MatchName(a.bytes, a.length, db.NameStore().GetTextFeature(ai), 0) ||
               MatchNameWithAlias(db, search, db.GetNameIndex(id), ai, 0);
      }
      if (pass) out.push_back(id);
    }
    return out;
  }
  std::vector<int32_t> Scan(const std::vector<int32_t>& list, const KeywordSearch& search,
                            const FileTypeSet& types = {}, int32_t workers = 4) {
    rg_DaYeShuZu_int in, out;
    Fill(in, list);
    const int32_t n = ParallelScanRows(db, workers, in, &out, search, types);
    EXPECT_EQ(n, out.count());
    return ToVector(out);
  }

  rg_WenJianShuJuKu db;
  FileId root = -1;
  std::vector<FileId> folders, freed, all;
};

TEST_F(RowScan, PageModeAndListModeGiveTheSameRows) {
  KeywordSearch search("photo1");
  // The default order as input: page mode over every live row.
  const auto& order = GetDefaultOrder(db);
  rg_DaYeShuZu_int pageOut;
  const int32_t n = ParallelScanRows(db, 7, order, &pageOut, search, FileTypeSet{});
  const std::vector<int32_t> orderIds = ToVector(order);
  EXPECT_EQ(ToVector(pageOut), Expected(orderIds, search));
  EXPECT_GT(n, 20);
  // A short list (below rows / 64): list mode, matched row by row.
  std::vector<int32_t> shortList(orderIds.begin() + 100, orderIds.begin() + 140);
  ASSERT_LT(int32_t(shortList.size()), db.RowCount() / 64);
  std::vector<int32_t> fromPage;
  for (int32_t id : ToVector(pageOut))
    if (std::find(shortList.begin(), shortList.end(), id) != shortList.end()) fromPage.push_back(id);
  EXPECT_EQ(Scan(shortList, search), fromPage);
  // A long partial list: page mode with the name bitmap, walked by position.
  std::vector<int32_t> half(orderIds.begin(), orderIds.begin() + orderIds.size() / 2);
  EXPECT_EQ(Scan(half, search), Expected(half, search));
  for (int32_t workers : {1, 2, 16}) EXPECT_EQ(Scan(orderIds, search, {}, workers), ToVector(pageOut));
}

TEST_F(RowScan, EachDistinctNameIsMatchedOnce) {
  KeywordSearch search("song*");
  Scan(all, search);
  EXPECT_LE(search.calls.load(), db.NameStore().count()) << "matches per name, not per row";
  KeywordSearch shortSearch("song*");
  Scan({all[5], all[6], all[7]}, shortSearch);
  EXPECT_LE(shortSearch.calls.load(), 3);
}

TEST_F(RowScan, NamesWithoutTheRequiredCharactersAreLeftUntouched) {
  // Every match of o\d+\.txt holds ".txt": the ".jpg" names and the folders
  // (no x) are skipped without their texts, and the rows found stay the same.
  KeywordSearch reference("o\\d+\\.txt", 1), plain("o\\d+\\.txt", 1), masked("o\\d+\\.txt", 1);
  masked.requiredMask = zem::db::ComputeNameFeatureMask(".txt");
  const auto expected = Expected(all, reference);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Scan(all, plain), expected);
  EXPECT_EQ(Scan(all, masked), expected);
  EXPECT_GT(masked.calls.load(), 0);
  EXPECT_LT(masked.calls.load() * 3, plain.calls.load() * 2);
  // A required character no name has: no text is matched at all.
  KeywordSearch none("o", 1);
  none.requiredMask = zem::db::ComputeNameFeatureMask("z");
  EXPECT_TRUE(Scan(all, none).empty());
  EXPECT_EQ(none.calls.load(), 0);
}

TEST_F(RowScan, KeepsInputOrderAndDropsFreeAndOutOfRangeIds) {
  KeywordSearch search("report");
  std::vector<int32_t> list(all.rbegin(), all.rend());
  list.insert(list.begin() + 7, freed[0]);
  list.push_back(-5);
  list.push_back(db.RowCount() + 100);
  list.push_back(freed[3]);
  const auto got = Scan(list, search);
  EXPECT_EQ(got, Expected(list, search));
  EXPECT_TRUE(std::is_sorted(got.rbegin(), got.rend())) << "reverse input order kept";
  for (FileId f : freed) EXPECT_EQ(std::count(got.begin(), got.end(), f), 0);
  std::vector<int32_t> small{freed[0], -1, db.RowCount(), all[3]};
  EXPECT_EQ(Scan(small, KeywordSearch("*")), (std::vector<int32_t>{all[3]}));
}

TEST_F(RowScan, NothingMatchesAndEmptyInputs) {
  KeywordSearch none("zzzqqq");
  EXPECT_TRUE(Scan(all, none).empty());
  EXPECT_TRUE(Scan({}, none).empty());
  rg_DaYeShuZu_int in;
  Fill(in, all);
  EXPECT_EQ(ParallelScanRows(db, 4, in, nullptr, none, FileTypeSet{}), 0);
}

TEST_F(RowScan, AliasesMatchAloneOrTogetherWithTheName) {
  const FileId plain = all[40], split = all[41], regexRow = all[42];
  db.SetAlias(plain, db.NameStore().FindOrAddName(View("nickname")));
  db.SetAlias(split, db.NameStore().FindOrAddName(View("alpha")));
  db.SetAlias(regexRow, db.NameStore().FindOrAddName(View("beta")));
  EXPECT_EQ(Scan(all, KeywordSearch("nickname")), (std::vector<int32_t>{plain}));
  // One term in the name, the other in the alias.
  const std::string namePart = NameOf(db, split).substr(0, 4);
  EXPECT_EQ(Scan(all, KeywordSearch(namePart + " alpha")), (std::vector<int32_t>{split}));
  EXPECT_EQ(Scan({split}, KeywordSearch(namePart + " alpha")), (std::vector<int32_t>{split})) << "list mode";
  // A regular expression tests the name or the alias alone.
  EXPECT_EQ(Scan(all, KeywordSearch("^beta$", 1)), (std::vector<int32_t>{regexRow}));
  EXPECT_TRUE(Scan(all, KeywordSearch(namePart + ".*alpha", 1)).empty());
}

TEST_F(RowScan, TypeSetsAndScope) {
  KeywordSearch any("*");
  FileTypeSet folderTypes;
  folderTypes.Set(kDirectoryType);
  const auto dirs = Scan(all, any, folderTypes);
  EXPECT_EQ(dirs, Expected(all, any, folderTypes));
  for (FileId id : dirs) EXPECT_TRUE(db.IsDir(id));
  EXPECT_GT(dirs.size(), 10u);
  FileTypeSet everything = folderTypes;
  everything.Set(0);
  EXPECT_EQ(Scan(all, any, everything).size(), all.size());
  KeywordSearch scoped("*");
  scoped.scope = {folders[1]};
  const auto inDocs = Scan(all, scoped);
  EXPECT_EQ(inDocs, Expected(all, scoped));
  for (FileId id : inDocs) EXPECT_EQ(db.GetParent(id), folders[1]);
}

TEST_F(RowScan, CancelledSearchReturnsAtOnce) {
  KeywordSearch search("*");
  search.cancelled = true;
  rg_DaYeShuZu_int in, out;
  Fill(in, all);
  Fill(out, {5, -1, 6});
  EXPECT_EQ(ParallelScanRows(db, 4, in, &out, search, FileTypeSet{}), 2);
  EXPECT_EQ(ToVector(out), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(search.calls.load(), 0);
  KeywordSearch inContext("*");
  tbb::task_group_context context;
  context.cancel_group_execution();
  inContext.context = &context;
  EXPECT_EQ(ParallelScanRows(db, 4, in, &out, inContext, FileTypeSet{}), 2);
}

// A table large enough that every loop of the scan runs split across
// workers (names, row blocks, input chunks, list positions): the results
// agree with the plain per-row test for each kind of input.
TEST(RowScanLarge, SplitLoopsGiveThePlainResult) {
  rg_WenJianShuJuKu db;
  db.AddField(L"别名", L"");
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  std::vector<FileId> dirs = {root};
  for (int i = 0; i < 64; ++i) dirs.push_back(AddRow(db, "dir" + std::to_string(i), root, true));
  for (int i = 0; i < 200000; ++i) {
    const std::string name = (i % 5 == 0 ? "alpha" : i % 5 == 1 ? "beta" : "gamma") + std::to_string(i % 30011) +
                             (i % 3 ? ".txt" : ".dat");
    AddRow(db, name, dirs[size_t(i) % dirs.size()], i % 97 == 0);
  }
  for (FileId id = 70; id < db.RowCount(); id += 7) {
    db.NameStore().ReleaseIndexedName(db.GetNameIndex(id));
    db.FreeRow(id);
  }
  std::vector<int32_t> live;
  for (FileId id = 0; id < db.RowCount(); ++id)
    if (db.IsIdValid(id)) live.push_back(id);
  ASSERT_GT(db.NameStore().count(), 20000);
  auto plain = [&](const std::vector<int32_t>& list, const KeywordSearch& search, const FileTypeSet& types) {
    std::vector<int32_t> out;
    for (int32_t id : list) {
      if (!db.IsIdValid(id) || (!types.PassesAll() && !types.Has(db.GetFileType(id)))) continue;
      const NameView n = db.GetNameView(id);
      if (search.MatchName(n.bytes, n.length, db.NameStore().GetTextFeature(db.GetNameIndex(id)), 0)) out.push_back(id);
    }
    return out;
  };
  std::vector<int32_t> reversed(live.rbegin(), live.rend());
  reversed.insert(reversed.begin() + 1000, -1);
  std::vector<int32_t> half(live.begin(), live.begin() + live.size() / 2);
  FileTypeSet folderTypes;
  folderTypes.Set(kDirectoryType);
  const struct {
    const char* keyword;
    const FileTypeSet types;
  } cases[] = {{"alpha1", {}}, {"*.dat", {}}, {"beta29999.txt", {}}, {"nothing", {}}, {"gamma", folderTypes}};
  for (const auto& c : cases) {
    for (const auto* list : {&live, &reversed, &half}) {
      KeywordSearch search(c.keyword);
      rg_DaYeShuZu_int in, out;
      Fill(in, *list);
      const int32_t n = ParallelScanRows(db, 7, in, &out, search, c.types);
      EXPECT_EQ(ToVector(out), plain(*list, search, c.types)) << c.keyword << ", list of " << list->size();
      EXPECT_EQ(n, out.count());
    }
  }
  // Cancelled half-way through the names (helpers at work): nothing comes
  // back, and the next scan on the same thread gives the whole result.
  class CancelledAfter : public KeywordSearch {
   public:
    using KeywordSearch::KeywordSearch;
    int MatchName(const char* text, int32_t length, uint64_t mask, int32_t slot) const override {
      const int r = KeywordSearch::MatchName(text, length, mask, slot);
      if (calls.load() > 5000) const_cast<std::atomic<bool>&>(cancelled).store(true);
      return r;
    }
  };
  for (int round = 0; round < 3; ++round) {
    CancelledAfter stopping("*a*");
    rg_DaYeShuZu_int in, out;
    Fill(in, live);
    EXPECT_EQ(ParallelScanRows(db, 7, in, &out, stopping, FileTypeSet{}), 0);
    EXPECT_EQ(out.count(), 0);
    EXPECT_LT(stopping.calls.load(), int64_t(db.NameStore().count())) << "the names were not all matched";
    KeywordSearch again("*a*");
    EXPECT_EQ(ParallelScanRows(db, 7, in, &out, again, FileTypeSet{}), int32_t(plain(live, again, {}).size()));
  }
  // The default order (a paged input) once more, and a narrow scan after a
  // wide one keeps nothing of it.
  KeywordSearch wide("*"), narrow("beta7.txt");
  rg_DaYeShuZu_int out;
  EXPECT_EQ(ParallelScanRows(db, 7, GetDefaultOrder(db), &out, wide, FileTypeSet{}), int32_t(live.size()));
  ParallelScanRows(db, 7, GetDefaultOrder(db), &out, narrow, FileTypeSet{});
  EXPECT_EQ(ToVector(out), plain(ToVector(GetDefaultOrder(db)), narrow, FileTypeSet{}));
}

}  // namespace

namespace {

using namespace sorttest;
using namespace rg_Zemlok_ShuJuKu;

// Random tables (names repeated so rows share names and keys, with and
// without ratings, patched after the order was built so it has holes,
// moved rows and new rows) and keywords from no row to every row: the scan
// that reaches the matched names' rows and sorts them by their places
// gives the rows, in the order, that the pass over every row gives.
TEST(RowScanReach, RowsReachedFromTheNamesComeAsThePassGivesThem) {
  int64_t reachedBefore = ScanRowsReachedFromNames();
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    uint32_t state = seed * 2654435761u;
    auto next = [&](uint32_t n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    rg_WenJianShuJuKu db;
    if (seed % 2) db.AddField(L"文件评分", L"");
    db.ResetFieldTable();
    const FileId root = AddRow(db, "C:", -1, true);
    std::vector<FileId> folders{root};
    const uint32_t vocabulary = 5 + next(60);
    auto name = [&] { return "n" + std::to_string(next(vocabulary)) + (next(3) ? ".txt" : ""); };
    const int rows = 200 + int(next(2500));
    std::vector<FileId> made;
    for (int i = 0; i < rows; ++i) {
      const bool dir = next(8) == 0;
      const FileId id = AddRow(db, name(), folders[next(uint32_t(folders.size()))], dir);
      if (dir) folders.push_back(id);
      if (seed % 2 && next(3) == 0) db.SetRatingRaw(id, uint16_t(next(4)));
      made.push_back(id);
    }
    ASSERT_EQ(BuildDefaultOrder(db), 1);
    // Patches: renames and rating changes (out, changed, back in), files
    // deleted (out, freed), and new rows.
    for (int k = 0, n = int(next(40)); k < n; ++k) {
      const FileId id = made[next(uint32_t(made.size()))];
      if (!db.IsIdValid(id) || db.IsDir(id) || RemoveFromDefaultOrder(db, id) != 1) continue;
      if (next(4) == 0) {
        db.NameStore().ReleaseIndexedName(db.GetNameIndex(id));
        db.FreeRow(id);
        continue;
      }
      if (next(2)) db.SetNameIndex(id, db.NameStore().FindOrAddName(View(name())));
      else if (seed % 2) db.SetRatingRaw(id, uint16_t(next(4)));
      ASSERT_EQ(InsertIntoDefaultOrder(db, id), 1);
    }
    for (int k = 0, n = int(next(20)); k < n; ++k) {
      const FileId id = AddRow(db, name(), root, false);
      ASSERT_EQ(InsertIntoDefaultOrder(db, id), 1);
    }
    const auto& order = GetDefaultOrder(db);
    NameRowsView view;
    EXPECT_TRUE(CurrentNameRows(db, order.data(), order.count(), &view));
    const std::vector<std::string> keywords{"qqq", "n1.txt", "n2", "n1*", "n3*.txt", "*.txt", "n", "*"};
    for (const std::string& keyword : keywords) {
      SCOPED_TRACE(keyword);
      for (int scoped = 0; scoped < 2; ++scoped) {
        KeywordSearch search(keyword);
        if (scoped) search.scope = {root, folders[next(uint32_t(folders.size()))]};
        FileTypeSet types;
        if (next(4) == 0) types.Set(rg_Zemlok_ShuJuKu::kDirectoryType);
        rg_DaYeShuZu_int passed, reached, usual;
        SetScanRowsReachShare(0);
        ParallelScanRows(db, 4, order, &passed, search, types);
        SetScanRowsReachShare(1);
        ParallelScanRows(db, 4, order, &reached, search, types);
        SetScanRowsReachShare(64);
        ParallelScanRows(db, 4, order, &usual, search, types);
        EXPECT_EQ(ToVector(reached), ToVector(passed));
        EXPECT_EQ(ToVector(usual), ToVector(passed));
      }
    }
  }
  EXPECT_GT(ScanRowsReachedFromNames(), reachedBefore + 100) << "the scans reached their rows from the names";
}

// A change of the order, of a row's name or of its folder type after the
// name rows were made: the next scan reaches the rows as they are now, with
// and without ratings (rated rows of one name lie in runs apart).
TEST(RowScanReach, NameRowsFollowChangesOfTheOrder) {
  for (const bool rated : {false, true}) {
    SCOPED_TRACE(rated ? "rated" : "not rated");
    rg_WenJianShuJuKu db;
    if (rated) db.AddField(L"文件评分", L"");
    db.ResetFieldTable();
    const FileId root = AddRow(db, "C:", -1, true);
    std::vector<FileId> rows;
    for (int i = 0; i < 300; ++i) {
      rows.push_back(AddRow(db, "f" + std::to_string(i % 30), root, false));
      if (rated && i % 7 == 0) db.SetRatingRaw(rows.back(), 1);
    }
    ASSERT_EQ(BuildDefaultOrder(db), 1);
    auto scan = [&](const std::string& keyword, int share = 1) {
      SetScanRowsReachShare(share);
      KeywordSearch search(keyword);
      rg_DaYeShuZu_int out;
      ParallelScanRows(db, 4, GetDefaultOrder(db), &out, search, FileTypeSet{});
      SetScanRowsReachShare(64);
      return ToVector(out);
    };
    auto expected = [&](const std::string& name) {
      std::vector<int32_t> out;
      for (int32_t id : ToVector(GetDefaultOrder(db)))
        if (id >= 0 && NameOf(db, id) == name) out.push_back(id);
      return out;
    };
    EXPECT_EQ(scan("f7"), expected("f7"));
    // Renamed into f7, then a row of f7 deleted.
    ASSERT_EQ(RemoveFromDefaultOrder(db, rows[8]), 1);
    db.SetNameIndex(rows[8], db.NameStore().FindOrAddName(View("f7")));
    ASSERT_EQ(InsertIntoDefaultOrder(db, rows[8]), 1);
    EXPECT_EQ(scan("f7"), expected("f7"));
    ASSERT_EQ(RemoveFromDefaultOrder(db, rows[7]), 1);
    db.NameStore().ReleaseIndexedName(db.GetNameIndex(rows[7]));
    db.FreeRow(rows[7]);
    EXPECT_EQ(scan("f7"), expected("f7"));
    EXPECT_EQ(int32_t(scan("f7").size()), 10);
    // A row inside a run made a folder, and back, the order left as it is.
    const std::vector<int32_t> f3 = expected("f3");
    ASSERT_EQ(f3.size(), 10u);
    for (const uint8_t type : {kDirectoryType, uint8_t(1)}) {
      ASSERT_EQ(db.SetFileType(f3[5], type), 1);
      EXPECT_EQ(scan("f3"), f3);
      EXPECT_EQ(scan("f3"), scan("f3", 0)) << "the pass";
    }
    // Rebuilt whole.
    ASSERT_EQ(BuildDefaultOrder(db), 1);
    EXPECT_EQ(scan("f7"), expected("f7"));
  }
}

// Whether a scan reaches its rows from the names follows the most rows the
// matched names can have: a name's rows are counted from kManyNameRows on,
// a name of fewer counts as kManyNameRows - 1.
TEST(RowScanReach, TheReachFollowsTheMatchedNamesRowCounts) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  const int32_t many = 40, filler = 4000;
  for (int i = 0; i < many; ++i) AddRow(db, "many.txt", root, false);
  AddRow(db, "one.txt", root, false);
  for (int i = 0; i < filler; ++i) AddRow(db, "x" + std::to_string(i), root, false);
  ASSERT_EQ(BuildDefaultOrder(db), 1);
  const auto& order = GetDefaultOrder(db);
  NameRowsView view;
  ASSERT_TRUE(CurrentNameRows(db, order.data(), order.count(), &view));
  EXPECT_EQ(view.listed, 2 + many + filler);
  const int32_t rows = db.RowCount();
  struct Case {
    const char* keyword;
    int32_t limit;  // rows / share
    bool reached;
  };
  const Case cases[] = {
      {"many.txt", many, true},  {"many.txt", many - 1, false}, {"one.txt", kManyNameRows - 1, true},
      {"one.txt", kManyNameRows - 2, false}, {"*.txt", many + kManyNameRows - 1, true},
      {"*.txt", many + kManyNameRows - 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " limit " + std::to_string(c.limit));
    SetScanRowsReachShare(rows / c.limit);
    ASSERT_EQ(rows / (rows / c.limit), c.limit) << "a share giving the limit exactly";
    const int64_t before = ScanRowsReachedFromNames();
    KeywordSearch search(c.keyword);
    rg_DaYeShuZu_int out;
    ParallelScanRows(db, 4, order, &out, search, FileTypeSet{});
    EXPECT_EQ(ScanRowsReachedFromNames() - before, c.reached ? 1 : 0);
    std::vector<int32_t> expected;
    for (int32_t id : ToVector(order))
      if (id >= 0 && (NameOf(db, id) == "many.txt" || (NameOf(db, id) == "one.txt")) &&
          (std::string(c.keyword) == "*.txt" || NameOf(db, id) == c.keyword))
        expected.push_back(id);
    EXPECT_EQ(ToVector(out), expected);
  }
  SetScanRowsReachShare(64);
}

// An order that scatters its names over many runs (each row of its own
// rating) gives no name rows; the scans still give the pass's rows.
TEST(RowScanReach, AnOrderOfScatteredNamesLeavesTheScanToThePass) {
  rg_WenJianShuJuKu db;
  db.AddField(L"文件评分", L"");
  db.ResetFieldTable();
  const FileId root = AddRow(db, "C:", -1, true);
  for (int i = 0; i < 3000; ++i) {
    const FileId id = AddRow(db, "n" + std::to_string(i % 3), root, false);
    db.SetRatingRaw(id, uint16_t(i % 1500));
  }
  ASSERT_EQ(BuildDefaultOrder(db), 1);
  const auto& order = GetDefaultOrder(db);
  NameRowsView view;
  EXPECT_FALSE(CurrentNameRows(db, order.data(), order.count(), &view));
  SetScanRowsReachShare(1);
  KeywordSearch search("n1");
  rg_DaYeShuZu_int out;
  ParallelScanRows(db, 4, order, &out, search, FileTypeSet{});
  std::vector<int32_t> expected;
  for (int32_t id : ToVector(order))
    if (id >= 0 && NameOf(db, id) == "n1") expected.push_back(id);
  EXPECT_EQ(ToVector(out), expected);
  EXPECT_EQ(out.count(), 1000);
  SetScanRowsReachShare(64);
}

}  // namespace
