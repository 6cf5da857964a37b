// The 文件路径 sort through the folder tree against the byte order of built
// paths: random trees whose names share prefixes and hold bytes below and
// above the separator, and the shapes the tree walk hands back to the
// comparison of built paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/database/orders/parallel_sort.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/database/tests/sort_test_util.h"

namespace {

using namespace sorttest;
using namespace rg_Zemlok_ShuJuKu;

// Every live id by (built path bytes, tie key) in the direction, then by
// ascending id: the order the comparison of built paths defines.
std::vector<int32_t> OrderOfBuiltPaths(const rg_WenJianShuJuKu& db, int32_t ascending) {
  std::vector<std::tuple<std::string, uint64_t, int32_t>> rows;
  for (FileId id = 0; id < db.RowCount(); ++id)
    if (db.IsIdValid(id)) rows.emplace_back(PathOf(db, id), NameTieKey(db, id), id);
  std::sort(rows.begin(), rows.end(), [ascending](const auto& a, const auto& b) {
    const auto ka = std::tie(std::get<0>(a), std::get<1>(a)), kb = std::tie(std::get<0>(b), std::get<1>(b));
    if (ka != kb) return ascending ? ka < kb : kb < ka;
    return std::get<2>(a) < std::get<2>(b);
  });
  std::vector<int32_t> out;
  for (const auto& r : rows) out.push_back(std::get<2>(r));
  return out;
}

std::vector<int32_t> SortByPath(const rg_WenJianShuJuKu& db, int32_t ascending, bool byTree) {
  SetSortPathsByTree(byTree);
  rg_DaYeShuZu_int ids;
  int32_t field = kSortPath;
  EXPECT_EQ(SortAllIdsByField(db, ids, field, ascending), 1);
  SetSortPathsByTree(true);
  return ToVector(ids);
}

void ExpectOrderOfBuiltPaths(const rg_WenJianShuJuKu& db, const std::string& what) {
  for (int32_t dir : {1, 0}) {
    const std::vector<int32_t> want = OrderOfBuiltPaths(db, dir);
    EXPECT_EQ(SortByPath(db, dir, true), want) << what << " dir " << dir;
    EXPECT_EQ(SortByPath(db, dir, false), want) << what << " dir " << dir << " (built paths)";
  }
}

void Finish(rg_WenJianShuJuKu& db) {
  db.NameStore().Sorted().Rebuild(true);
  db.RebuildTreeIndexes();
}

// Name parts around the separator's byte 0x5C: '.', ' ', '-' and digits
// below it, '_', lower case and UTF-8 above, upper case just below.
const char* const kParts[] = {"a", "a.txt", "a_b", "a b", "ab", "a-", "A", "Z", "[", "]", "\xc3\xa9", "a\xc3\xa9",
                              "a.", "a0", "~"};

std::string RandomName(std::mt19937& rng) {
  std::string s = kParts[rng() % std::size(kParts)];
  if (rng() % 3 == 0) s += kParts[rng() % std::size(kParts)];
  return s;
}

TEST(SortPathOrder, RandomTreesSortAsTheirBuiltPaths) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    std::mt19937 rng(seed);
    rg_WenJianShuJuKu db;
    db.ResetFieldTable();
    std::vector<FileId> dirs;
    for (const char* root : {"C:", "D:", "C"}) dirs.push_back(AddRow(db, root, -1, true));
    const int32_t rows = 1500 + int32_t(seed) * 400;
    for (int32_t i = 0; i < rows; ++i) {
      const FileId parent = dirs[rng() % dirs.size()];
      const std::string name = RandomName(rng);
      // Sibling folders get distinct names (their contents would interleave);
      // files may repeat a name, in one folder or in many.
      bool dir = rng() % 4 == 0;
      if (dir) {
        bool taken = false;
        for (FileId d : dirs)
          if (db.GetParent(d) == parent && NameOf(db, d) == name) taken = true;
        dir = !taken;
      }
      const FileId id = AddRow(db, name, parent, dir);
      if (dir) dirs.push_back(id);
    }
    // Same bytes under a second name index: a tie broken by the name rank.
    zem::Text err;
    rg_Zemlok_WenJianMing::NameIndexMap second;
    const FileId twin = db.AllocRow(1, &err);
    db.SetNameIndex(twin, db.NameStore().AddName(second, View("a.txt")));
    db.SetFileType(twin, 1);
    db.SetParent(twin, dirs[1]);
    // Holes (files only: the contents of freed folders would head their
    // own paths and could meet same-named folders there).
    for (FileId id = 7; id < db.RowCount(); id += 31)
      if (!db.IsDir(id)) db.FreeRow(id);
    Finish(db);
    ExpectOrderOfBuiltPaths(db, "seed " + std::to_string(seed));
  }
}

TEST(SortPathOrder, SeparatorAgainstNearbyBytes) {
  // "a" < "a.txt" < "a\x" < "a_b": the folder's contents fall between its
  // siblings by the byte 0x5C; "a\x" against "a.b\y" puts the longer name first.
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId a = AddRow(db, "a", c, true);
  const FileId ab = AddRow(db, "a.b", c, true);
  for (const char* n : {"a_b", "a.txt", "a", "a[", "a]", "a\xc3\xa9"}) AddRow(db, n, c, false);
  AddRow(db, "x", a, false);
  AddRow(db, "y", ab, false);
  AddRow(db, "", a, false);  // an empty name: the path ends in the separator
  AddRow(db, "empty", c, true);
  // Below a freed folder a row heads its own path.
  const FileId gone = AddRow(db, "gone", c, true);
  const FileId kept = AddRow(db, "kept", gone, true);
  AddRow(db, "k", kept, false);
  db.FreeRow(gone);
  Finish(db);
  ExpectOrderOfBuiltPaths(db, "siblings");
  std::vector<std::string> paths;
  for (int32_t id : SortByPath(db, 1, true)) paths.push_back(PathOf(db, id));
  const std::vector<std::string> want = {"C:", "C:\\a", "C:\\a", "C:\\a.b", "C:\\a.b\\y", "C:\\a.txt", "C:\\a[", "C:\\a\\",
                                         "C:\\a\\x", "C:\\a]", "C:\\a_b", "C:\\a\xc3\xa9", "C:\\empty", "kept", "kept\\k"};
  EXPECT_EQ(paths, want);
}

// Shapes the tree walk leaves to built paths; the order must not change.
TEST(SortPathOrder, ShapesLeftToBuiltPaths) {
  struct Case {
    const char* what;
    void (*build)(rg_WenJianShuJuKu& db, FileId root);
  } cases[] = {
      {"same-named sibling folders with contents",
       [](rg_WenJianShuJuKu& db, FileId root) {
         const FileId d1 = AddRow(db, "d", root, true), d2 = AddRow(db, "d", root, true);
         for (const char* n : {"b", "d", "f"}) AddRow(db, n, d1, false);
         for (const char* n : {"a", "c", "e"}) AddRow(db, n, d2, false);
       }},
      {"a name holding the separator",
       [](rg_WenJianShuJuKu& db, FileId root) {
         const FileId d = AddRow(db, "d", root, true);
         AddRow(db, "x", d, false);
         AddRow(db, "d\\w", root, false);
         AddRow(db, "d\\y", root, false);
       }},
      {"a row under a file",
       [](rg_WenJianShuJuKu& db, FileId root) {
         const FileId f = AddRow(db, "f", root, false);
         AddRow(db, "in", f, false);
       }},
      {"a parent cycle",
       [](rg_WenJianShuJuKu& db, FileId root) {
         const FileId a = AddRow(db, "a", root, true);
         const FileId b = AddRow(db, "b", a, true);
         db.SetParent(a, b);
         AddRow(db, "self", -1, true);
         db.SetParent(db.RowCount() - 1, db.RowCount() - 1);
       }},
      {"a path deeper than the walk limit",
       [](rg_WenJianShuJuKu& db, FileId root) {
         FileId p = root;
         for (int i = 0; i < kMaxTreeDepth + 5; ++i) p = AddRow(db, i % 2 ? "b" : "a", p, true);
         AddRow(db, "leaf", p, false);
       }},
  };
  for (const Case& c : cases) {
    rg_WenJianShuJuKu db;
    db.ResetFieldTable();
    const FileId root = AddRow(db, "C:", -1, true);
    AddRow(db, "z", root, false);
    c.build(db, root);
    Finish(db);
    ExpectOrderOfBuiltPaths(db, c.what);
  }
  EXPECT_EQ(TakeBoxes(), 0u);
}

}  // namespace
