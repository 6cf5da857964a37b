// Folder tree: child chains, directory numbers, row fields, paths and tree
// queries, the tree rebuild and the parent-chain check.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "engine/database/tests/db_test_util.h"

namespace {

using namespace dbtest;
using namespace rg_Zemlok_ShuJuKu;
using rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::rg_FuMuLuZiLianSuoYin;

std::vector<FileId> Chain(const rg_FuMuLuZiLianSuoYin& index, FileId p) {
  std::vector<FileId> out;
  for (FileId c = index.GetFirstChild(p); c != -1 && out.size() < 100; c = index.NextSibling(c)) out.push_back(c);
  return out;
}

TEST(ChildIndex, ChainOrderAfterLinksAndRemovals) {
  rg_FuMuLuZiLianSuoYin index;
  EXPECT_EQ(index.GetFirstChild(1), -1);
  index.SetDirectory(1);
  EXPECT_EQ(index.GetFirstChild(1), -1) << "a folder without children";
  EXPECT_EQ(index.DirectoryBits().size(), 65536);
  index.LinkChild(1, 10);  // A
  index.LinkChild(1, 11);  // B
  index.LinkChild(1, 12);  // C
  EXPECT_EQ(Chain(index, 1), (std::vector<FileId>{12, 11, 10}));
  index.RemoveChild(1, 11);
  EXPECT_EQ(Chain(index, 1), (std::vector<FileId>{12, 10}));
  index.RemoveChild(1, 12);
  EXPECT_EQ(Chain(index, 1), (std::vector<FileId>{10}));
  index.RemoveChild(1, 99);  // not there: nothing happens
  EXPECT_EQ(Chain(index, 1), (std::vector<FileId>{10}));
}

TEST(ChildIndex, FolderBitsGrowByAnEighth) {
  rg_FuMuLuZiLianSuoYin index;
  const struct {
    FileId folder;
    int32_t bits;  // the size after it is set
  } steps[] = {{5, 65536}, {70000, 73728}, {73727, 73728}, {73728, 82944}, {90000, 93312}, {500000, 500001}};
  for (const auto& s : steps) {
    index.SetDirectory(s.folder);
    EXPECT_EQ(index.DirectoryBits().size(), s.bits) << s.folder;
  }
  for (const auto& s : steps) EXPECT_TRUE(index.DirectoryBits().Test(s.folder)) << s.folder;
  EXPECT_FALSE(index.DirectoryBits().Test(70001));
}

TEST(ChildIndex, RankInBlockPages) {
  rg_FuMuLuZiLianSuoYin index;
  index.SetDirectory(520);
  index.SetDirectory(700);
  index.LinkChild(520, 1);
  index.LinkChild(700, 2);
  index.SetDirectory(1000);
  EXPECT_EQ(index.RankInPage(520), 0);
  EXPECT_EQ(index.RankInPage(700), 1);
  EXPECT_EQ(index.RankInPage(1000), 2);
  EXPECT_EQ(index.GetFirstChild(520), 1);
  EXPECT_EQ(index.GetFirstChild(700), 2);
  // A full block: 512 folders in one page.
  for (FileId d = 1024; d < 1536; ++d) index.LinkChild(d, d + 1000);
  EXPECT_EQ(index.PageCapacities()[2], 512);
  for (FileId d = 1024; d < 1536; ++d) ASSERT_EQ(index.GetFirstChild(d), d + 1000);
  index.SetDirectory(200000);
  EXPECT_EQ(index.DirectoryBits().size(), 200001);
}

TEST(ChildIndex, RelinkingUnlinksFromTheOldChainFirst) {
  rg_FuMuLuZiLianSuoYin index;
  index.LinkChild(1, 10);
  index.LinkChild(1, 11);
  index.LinkChild(1, 12);  // 1: 12 11 10
  index.LinkChild(2, 20);
  index.LinkChild(2, 11);  // 11 still sits in 1's chain
  EXPECT_EQ(Chain(index, 1), (std::vector<FileId>{12, 10}));
  EXPECT_EQ(Chain(index, 2), (std::vector<FileId>{11, 20}));
  index.LinkChild(3, 12);  // the first child of 1
  EXPECT_EQ(Chain(index, 1), (std::vector<FileId>{10}));
  EXPECT_EQ(Chain(index, 3), (std::vector<FileId>{12}));
}

// ---------------------------------------------------------------- database tree

class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    db.SetOwner(&owner);
    EnableAllFields(db);
    db.ResetFieldTable();
  }
  TestOwner owner;
  rg_WenJianShuJuKu db;
};

TEST_F(Tree, PathsBothWays) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId win = AddRow(db, "Windows", c, true);
  const FileId f = AddRow(db, "file.txt", c, false);
  const FileId sys = AddRow(db, "notepad.exe", win, false);
  EXPECT_EQ(PathOf(db, c), "C:");
  EXPECT_EQ(PathOf(db, f), "C:\\file.txt");
  EXPECT_EQ(db.GetPathToBuffer(f, 1).length, 11);
  EXPECT_EQ(PathOf(db, sys), "C:\\Windows\\notepad.exe");
  EXPECT_EQ(db.GetPathText(sys), L"C:\\Windows\\notepad.exe");
  EXPECT_EQ(db.GetParentPathToBuffer(c, 0).bytes, nullptr);
  EXPECT_EQ(db.GetParentFeatures(c), 0u);
  EXPECT_EQ(std::string(db.GetParentPathToBuffer(sys, 0).bytes), "C:\\Windows");

  struct Case {
    const char* path;
    FileId exact;
    FileId noCase;
  } cases[] = {
      {"C:", c, c},
      {"C:\\", c, c},
      {"\\C:\\Windows\\", win, win},
      {"C:\\\\Windows\\notepad.exe", sys, sys},
      {"c:\\windows", -1, win},
      {"C:\\WINDOWS\\NOTEPAD.EXE", -1, sys},
      {"C:\\notepad.exe", -1, -1},  // stored, but not under C:
      {"C:\\nowhere", -1, -1},
      {"", -1, -1},
      {"\\\\", -1, -1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(db.FindIdByPath(k.path, int32_t(strlen(k.path))), k.exact) << k.path;
    EXPECT_EQ(db.FindIdByPathNoCase(k.path), k.noCase) << k.path;
  }
  EXPECT_EQ(db.FindIdByPathNoCase(nullptr), -1);
  EXPECT_EQ(db.GetSubtreeIdsByPath("C:\\Windows", 10), (std::vector<FileId>{sys, win}));
  EXPECT_EQ(db.GetSubtreeIdsByPath("C:\\file.txt", 11), (std::vector<FileId>{f}));
  EXPECT_TRUE(db.GetSubtreeIdsByPath("D:", 2).empty());
  EXPECT_EQ(TakeBoxes(), 0u);
}

TEST_F(Tree, NonAsciiIsNeverFolded) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId e = AddRow(db, "\xC3\x89t\xC3\xA9", c, false);  // Été
  EXPECT_EQ(db.FindIdByPathNoCase("C:\\\xC3\x89T\xC3\xA9"), e);
  EXPECT_EQ(db.FindIdByPathNoCase("C:\\\xC3\xA9T\xC3\xA9"), -1);
  EXPECT_EQ(db.GetNameText(e), L"\u00C9t\u00E9");
}

TEST_F(Tree, DuplicateNameEntriesStillResolve) {
  // Names added in bulk (no sorted index) and later ones added by lookup
  // give two entries with the same bytes.
  rg_Zemlok_WenJianMing::NameIndexMap map;
  zem::Text err;
  const FileId c = db.AllocRow(0, &err);
  db.SetNameIndex(c, db.NameStore().AddName(map, View("C:")));
  db.SetFileType(c, kDirectoryType);
  db.SetParent(c, -1);
  const FileId docs = db.AllocRow(0, &err);
  db.SetNameIndex(docs, db.NameStore().AddName(map, View("docs")));
  db.SetFileType(docs, kDirectoryType);
  db.SetParent(docs, c);
  const int32_t second = db.NameStore().FindOrAddName(View("docs"));
  EXPECT_NE(second, db.GetNameIndex(docs));
  EXPECT_EQ(db.FindIdByPath("C:\\docs", 7), docs);
  EXPECT_EQ(db.FindChildByName(c, View("docs")), docs);
  db.NameStore().Sorted().Rebuild(true);  // both entries now in the index
  EXPECT_EQ(db.FindIdByPath("C:\\docs", 7), docs);
  EXPECT_EQ(db.FindChildByName(c, View("docs")), docs);
  EXPECT_EQ(db.FindChildByName(c, View("nothing")), -1);
}

TEST_F(Tree, ChildCountsAndLists) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId top = AddRow(db, "top", c, true);
  const FileId a = AddRow(db, "a", top, false);
  const FileId b = AddRow(db, "b", top, false);
  const FileId sub = AddRow(db, "sub", top, true);
  for (int i = 0; i < 3; ++i) AddRow(db, "s" + std::to_string(i), sub, false);
  const int expected[] = {5, 1, 6, 2, 1};
  for (int mode = 0; mode < 5; ++mode) EXPECT_EQ(db.GetChildrenCount(top, mode), expected[mode]) << mode;
  EXPECT_EQ(db.GetChildrenCount(top, 5), 0);
  EXPECT_EQ(db.GetChildrenCount(top, -1), 0);
  EXPECT_EQ(db.GetChildrenCount(a, 0), 0);
  std::vector<FileId> list;
  EXPECT_EQ(db.GetChildIds(list, top, 0), 3);
  EXPECT_EQ(list, (std::vector<FileId>{sub, b, a})) << "last linked first";
  EXPECT_EQ(db.GetChildIds(list, top, 1), 6);
  EXPECT_EQ(list[0], sub) << "a folder is followed by its descendants";
  EXPECT_EQ(list[4], b);
  int calls = 0;
  auto stopFirst = [](void*, FileId, void* u, void*, void*) {
    ++*static_cast<int*>(u);
    return 1;
  };
  EXPECT_EQ(db.TraverseChildren(top, 1, stopFirst, &calls, nullptr, nullptr), 1);
  EXPECT_EQ(calls, 1);
  auto all = [](void*, FileId, void*, void*, void*) { return 0; };
  EXPECT_EQ(db.TraverseChildren(top, 1, all, nullptr, nullptr, nullptr), 6);
}

TEST_F(Tree, StaleChainEntriesSkippedUnderReadRemovedUnderWrite) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId a = AddRow(db, "a", c, false);
  const FileId b = AddRow(db, "b", c, false);
  const FileId x = AddRow(db, "x", c, false);
  db.FreeRow(b);  // still in the chain
  owner.writeDepth = 0;
  EXPECT_EQ(db.GetChildrenCount(c, 2), 2);
  EXPECT_EQ(Chain(db.ChildIndex(), c), (std::vector<FileId>{x, b, a})) << "read level changes nothing";
  {
    rg_WenJianShuJuKu::ParallelPassGuard pass(db);
    owner.writeDepth = 1;
    EXPECT_EQ(db.GetChildrenCount(c, 2), 2);
    EXPECT_EQ(Chain(db.ChildIndex(), c), (std::vector<FileId>{x, b, a})) << "not inside a parallel pass";
  }
  EXPECT_EQ(db.GetChildrenCount(c, 2), 2);
  EXPECT_EQ(Chain(db.ChildIndex(), c), (std::vector<FileId>{x, a}));
  // The freed slot is reused under another folder: its old chain is untouched.
  db.FreeRow(x);
  const FileId d = AddRow(db, "D:", -1, true);
  const FileId moved = AddRow(db, "new", d, false);
  EXPECT_EQ(moved, x);
  EXPECT_EQ(Chain(db.ChildIndex(), c), (std::vector<FileId>{a}));
  EXPECT_EQ(Chain(db.ChildIndex(), d), (std::vector<FileId>{moved}));
}

TEST_F(Tree, DeepPathsAreBounded) {
  FileId p = AddRow(db, "C:", -1, true);
  const FileId root = p;
  for (int i = 1; i < 600; ++i) p = AddRow(db, "d" + std::to_string(i), p, true);
  const std::string path = PathOf(db, p);
  EXPECT_EQ(path.rfind("d100\\d101", 0), 0u) << "the lowest 500 names: " << path.substr(0, 20);
  EXPECT_EQ(db.GetAncestorNames(p).size(), 500u);
  EXPECT_EQ(db.GetPathDepth(root, p), -1) << "beyond 500 steps";
  EXPECT_EQ(db.GetPathDepth(root, root + 1), 0);
  // Levels 0..500 below the start are visited.
  auto all = [](void*, FileId, void*, void*, void*) { return 0; };
  EXPECT_EQ(db.TraverseChildren(root, 1, all, nullptr, nullptr, nullptr), 501);
  EXPECT_EQ(db.GetChildrenCount(root, 1), 501);
  EXPECT_EQ(db.IsParentChainBroken(root + 499), 0) << "499 ancestors";
  EXPECT_EQ(db.IsParentChainBroken(root + 500), 1) << "500 ancestors";
  EXPECT_EQ(TakeBoxes(L"迭代次数过多."), 1u);
  EXPECT_EQ(TakeBoxes(), 0u);
}

TEST_F(Tree, ShortBufferShowsBoxAndReturnsLowerPart) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId f = AddRow(db, "averyverylongname.txt", c, false);
  char buffer[10];
  int32_t length = -1;
  uint64_t mask = 0;
  const char* p = db.BuildPath(f, buffer, sizeof buffer, &length, &mask);
  EXPECT_STREQ(p, "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(TakeBoxes(), 1u);
  EXPECT_STREQ(db.BuildPath(f, buffer, 0, &length, &mask), "");
  EXPECT_EQ(length, 0);
  char fits[25];  // the name and its separator fit, "C:" does not
  p = db.BuildPath(f, fits, sizeof fits, &length, &mask);
  EXPECT_STREQ(p, "averyverylongname.txt") << "C: did not fit";
  EXPECT_EQ(TakeBoxes(), 1u);
}

TEST_F(Tree, ChainCheck) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId a = AddRow(db, "a", c, true);
  const FileId b = AddRow(db, "b", a, false);
  EXPECT_EQ(db.IsParentChainBroken(b), 0);
  db.FreeRow(a);
  EXPECT_EQ(db.IsParentChainBroken(b), 1);
  EXPECT_EQ(TakeBoxes(), 0u);
  const FileId x = AddRow(db, "x", c, true);
  const FileId y = AddRow(db, "y", x, true);
  db.SetParent(x, y);  // a cycle
  EXPECT_EQ(db.IsParentChainBroken(y), 1);
  EXPECT_EQ(TakeBoxes(L"迭代次数过多."), 1u);
}

TEST_F(Tree, DirectoryNumbersPerDrive) {
  const FileId c = AddRow(db, "C:", -1, true, 0, 5);
  const FileId d = AddRow(db, "D:", -1, true, 0, 5);
  const FileId cf = AddRow(db, "five", c, true, 0, 77);
  const FileId df = AddRow(db, "five", d, true, 0, 77);
  AddRow(db, "nonum", c, true, 0, 0);
  const FileId file = AddRow(db, "file", df, false, 0, 99);
  ASSERT_EQ(db.RebuildTreeIndexes(), 1);
  EXPECT_EQ(db.DirNumberIndex().Ids().count(), 4);
  EXPECT_EQ(db.FindDirByNumber("D:", 77), df);
  EXPECT_EQ(db.FindDirByNumber("C:", 77), cf);
  EXPECT_EQ(db.FindDirByNumber("d:", 77), -1);
  EXPECT_EQ(db.FindDirByNumber("D", 77), -1);
  EXPECT_EQ(db.FindDirByNumber("C:", 0), -1);
  EXPECT_EQ(db.FindDirByNumber("D:", 5), d);
  EXPECT_EQ(db.FindChildOfDirByNumber("D:", 77, View("file")), file);
  std::vector<FileId> ids;
  EXPECT_EQ(db.DirNumberIndex().FindIds(77, ids), 1);
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(db.DirNumberIndex().FindIds(0, ids), 0);
  EXPECT_EQ(db.DirNumberIndex().Insert(0, cf), 0);
  // Removal finds the right id whichever equal slot the search lands on.
  db.RemoveDirNumber(77, df);
  EXPECT_EQ(db.FindDirByNumber("D:", 77), -1);
  EXPECT_EQ(db.FindDirByNumber("C:", 77), cf);
  db.AddDirNumber(77, df);
  EXPECT_EQ(db.FindDirByNumber("D:", 77), df);
  db.AddDirNumber(99, file);  // a file: not entered
  EXPECT_EQ(db.DirNumberIndex().FindSlot(99), -1);
  // A freed folder's slot is stepped over.
  db.FreeRow(cf);
  EXPECT_EQ(db.FindDirByNumber("D:", 77), df);
  EXPECT_EQ(db.FindDirByNumber("C:", 77), -1);
}

TEST_F(Tree, RebuildLinksFromRowsAlone) {
  const FileId c = AddRow(db, "C:", -1, true);
  std::vector<FileId> kids;
  for (int i = 0; i < 14; ++i) kids.push_back(AddRow(db, "k" + std::to_string(i), c, false));
  zem::Text err;
  const FileId loose = db.AllocRow(0, &err);
  db.SetNameIndex(loose, db.NameStore().FindOrAddName(View("loose")));
  db.SetParent(loose, -2);
  db.ChildIndex().Clear();
  db.MutableRootList().clear();
  ASSERT_EQ(db.RebuildTreeIndexes(), 1);
  const auto chain = Chain(db.ChildIndex(), c);
  ASSERT_EQ(chain.size(), 14u);
  EXPECT_EQ(chain.front(), kids.back()) << "decreasing id order";
  EXPECT_EQ(chain.back(), kids.front());
  EXPECT_EQ(db.RootList(), (std::vector<FileId>{c}));
  EXPECT_FALSE(db.ChildIndex().IsLinked(loose));
}

TEST_F(Tree, UnlinkedParentsAndDamagedChains) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId loose = AddRow(db, "loose", -2, false);
  EXPECT_EQ(db.GetParent(loose), -2);
  EXPECT_FALSE(db.ChildIndex().IsLinked(loose));
  EXPECT_TRUE(std::find(db.RootList().begin(), db.RootList().end(), loose) == db.RootList().end());
  EXPECT_EQ(db.IsParentChainBroken(loose), 1);
  // A parent id beyond the table: the walks report it and stop.
  const FileId f = AddRow(db, "f", c, false);
  uint8_t* row = db.MutableLiveRow(f);
  StoreField<int32_t>(row + db.KnownFieldOffset(kKnownParent), 99999);
  EXPECT_EQ(db.GetRootId(f), 99999);
  EXPECT_EQ(TakeBoxes(L"发生错误"), 1u);
  EXPECT_EQ(PathOf(db, f), "f") << "the lower part of the path";
  EXPECT_EQ(TakeBoxes(), 1u);
  EXPECT_EQ(db.GetDriveLetter(f), 0);
  TakeBoxes();
  EXPECT_EQ(db.IsParentChainBroken(f), 1);
}

TEST_F(Tree, DirectoryIndexWithStaleSlots) {
  std::vector<FileId> dirs;
  const FileId c = AddRow(db, "C:", -1, true, 0, 1);
  for (int i = 0; i < 40; ++i) dirs.push_back(AddRow(db, "d" + std::to_string(i), c, true, 0, uint64_t(100 + i)));
  ASSERT_EQ(db.RebuildTreeIndexes(), 1);
  // Free a run of folders: their slots stay, with key 0, and are stepped over.
  for (int i = 10; i < 30; ++i) db.FreeRow(dirs[size_t(i)]);
  for (int i = 0; i < 40; ++i) {
    const FileId found = db.FindDirByNumber("C:", uint64_t(100 + i));
    EXPECT_EQ(found, i >= 10 && i < 30 ? -1 : dirs[size_t(i)]) << i;
  }
  const FileId late = AddRow(db, "late", c, true, 0, 115);
  db.AddDirNumber(115, late);
  EXPECT_EQ(db.FindDirByNumber("C:", 115), late);
  EXPECT_EQ(db.FindDirByNumber("C:", 139), dirs[39]);
}

// ---------------------------------------------------------------- row fields

TEST_F(Tree, RatingTable) {
  const FileId f = AddRow(db, "f", -1, false);
  struct Step {
    int16_t start;
    int32_t delta;
    int result;
    int16_t stored;
  } steps[] = {
      {32760, 10, 1, 32767}, {32767, -5, 0, 32767}, {0, -1, 1, -1},
      {-32760, -10, 1, -32768}, {0, 65537, 1, 1}, {100, -200, 1, -100},
  };
  for (const Step& s : steps) {
    db.SetRatingRaw(f, uint16_t(s.start));
    EXPECT_EQ(db.AddRating(f, s.delta), s.result) << s.start << " " << s.delta;
    EXPECT_EQ(int16_t(db.GetRating(f)), s.stored) << s.start << " " << s.delta;
  }
  rg_WenJianShuJuKu bare;
  bare.ResetFieldTable();
  const FileId g = AddRow(bare, "g", -1, false);
  EXPECT_EQ(bare.AddRating(g, 1), 0) << "field not enabled";
  EXPECT_EQ(bare.GetRating(g), 0);
}

TEST_F(Tree, SizeDeltasAndAncestorCascade) {
  const FileId c = AddRow(db, "C:", -1, true, 100);
  const FileId a = AddRow(db, "a", c, true, 15);
  const FileId f = AddRow(db, "f", a, false, 10);
  EXPECT_EQ(db.AddSizeDelta(f, -20), 1);
  EXPECT_EQ(db.GetSize(f), 0u);
  EXPECT_EQ(db.GetSize(a), 15u) << "option off";
  owner.parentSize = 1;
  db.SetSize(f, 10);
  EXPECT_EQ(db.AddSizeDelta(f, -20), 1);
  EXPECT_EQ(db.GetSize(f), 0u);
  EXPECT_EQ(db.GetSize(a), 0u);
  EXPECT_EQ(db.GetSize(c), 80u);
  EXPECT_EQ(db.AddSizeDelta(f, 7), 1);
  EXPECT_EQ(db.GetSize(c), 87u);
  db.SetSize(f, (1ull << 48) - 2);
  EXPECT_EQ(db.AddSizeDelta(f, 5), 1);
  EXPECT_EQ(db.GetSize(f), (1ull << 48) - 2) << "a wrapping sum keeps the old size";
  EXPECT_EQ(db.AddSizeDelta(f, INT64_MIN), 1);
  EXPECT_EQ(db.GetSize(f), 0u);
}

TEST_F(Tree, ComputeDirectorySizes) {
  const FileId c = AddRow(db, "C:", -1, true, 999);
  const FileId a = AddRow(db, "A", c, true, 3);
  const FileId b = AddRow(db, "B", a, true, 4);
  AddRow(db, "fa", a, false, 5);
  AddRow(db, "fb", b, false, 7);
  EXPECT_EQ(db.ComputeDirectorySizes(0), 1);
  EXPECT_EQ(db.GetSize(b), 7u);
  EXPECT_EQ(db.GetSize(a), 12u);
  EXPECT_EQ(db.GetSize(c), 12u);
}

TEST_F(Tree, ExtensionsDriveLettersDepths) {
  const FileId d = AddRow(db, "d:", -1, true);
  const FileId dotted = AddRow(db, "my.folder", d, true);
  struct Case {
    const char* name;
    const char* ext;
  } cases[] = {{"archive.tar.gz", "gz"}, {".profile", "profile"}, {"README", ""}, {"trailing.", ""}};
  for (const Case& k : cases) {
    const FileId f = AddRow(db, k.name, dotted, false);
    const NameView e = db.GetExtension(f);
    EXPECT_EQ(std::string(e.bytes ? e.bytes : "", size_t(e.length)), k.ext) << k.name;
    EXPECT_EQ(db.GetDriveLetter(f), 'D');
    EXPECT_EQ(db.GetPathDepth(d, f), 1);
  }
  EXPECT_EQ(db.GetExtension(dotted).length, 0) << "a folder has no extension";
  EXPECT_EQ(db.GetPathDepth(d, d), -1);
  EXPECT_EQ(db.GetPathDepth(d, dotted), 0);
  EXPECT_EQ(db.GetRootId(dotted), d);
}

TEST_F(Tree, RootListAndAliases) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId d = AddRow(db, "D:", -1, true);
  db.SetParent(c, -1);
  EXPECT_EQ(db.RootList(), (std::vector<FileId>{d, c})) << "moved to the end";
  EXPECT_EQ(db.GetAliasView(123456).length, 0);
  const int32_t alias = db.NameStore().FindOrAddName(View("System"));
  EXPECT_EQ(db.SetAlias(c, alias), 1);
  EXPECT_EQ(std::string(db.GetAliasView(c).bytes), "System");
  rg_WenJianShuJuKu bare;
  bare.ResetFieldTable();
  const FileId g = AddRow(bare, "g", -1, false);
  EXPECT_EQ(bare.SetAlias(g, 0), 0) << "alias flag 0";
}

TEST_F(Tree, TimesAndRemap) {
  SetTimeZoneBiasMinutesForTests(-480);
  const FileId c = AddRow(db, "zz", -1, true);
  const FileId f = AddRow(db, "aa", c, false);
  EXPECT_EQ(db.SetModifyTime(f, 25569.0), 1);
  EXPECT_EQ(db.GetModifyTime(f), 11644444800LL);
  EXPECT_DOUBLE_EQ(db.GetModifyDate(f), 25569.0);
  EXPECT_EQ(db.SetCreateTime(f, -1.0), 1);
  EXPECT_EQ(db.GetCreateTime(f), 0);
  db.RemapNameIndexes();
  EXPECT_EQ(db.GetNameIndex(c), 0) << "zz sorts first";
  EXPECT_EQ(db.GetNameIndex(f), 1);
  EXPECT_EQ(PathOf(db, f), "zz\\aa");
}

// Large folders are looked up through name tables kept beside the chains; a
// lookup must give what a walk of the chain gives (first genuine child in
// chain order) through adds, frees, slot reuse, renames, moves and rebuilds.
TEST_F(Tree, LargeFolderLookupsAgreeWithTheChainWalk) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId big = AddRow(db, "big", c, true);
  const FileId other = AddRow(db, "other", c, true);
  auto nameOf = [](int k) {
    // Case variants of one name in the same folder: the no-case lookup must
    // take the chain's first.
    std::string n = "n" + std::to_string(k % 500);
    if (k % 7 == 0) n[0] = 'N';
    return n;
  };
  auto walk = [&](FileId p, const std::string& name, bool noCase) {
    const auto& index = db.ChildIndex();
    for (FileId x = index.GetFirstChild(p); x != -1; x = index.NextSibling(x)) {
      if (!db.IsIdValid(x) || db.GetParent(x) != p) continue;
      const auto v = db.GetNameView(x);
      const std::string got(v.bytes ? v.bytes : "", size_t(v.length));
      if (noCase ? NameEqualsAsciiNoCase(got.data(), int32_t(got.size()), name.data(), int32_t(name.size()))
                 : got == name)
        return x;
    }
    return FileId(-1);
  };
  std::mt19937 rng(7);
  std::vector<FileId> live;
  for (int k = 0; k < 400; ++k) live.push_back(AddRow(db, nameOf(k), big, k % 5 == 0));
  int checked = 0;
  auto check = [&](const std::string& name) {
    const std::string exact = "C:\\big\\" + name;
    std::string folded = exact;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char ch) { return char(std::toupper(uint8_t(ch))); });
    const FileId want = walk(big, name, false), wantNoCase = walk(big, name, true);
    ASSERT_EQ(db.FindIdByPath(exact.c_str(), int32_t(exact.size())), want) << exact;
    ASSERT_EQ(db.FindChildByName(big, View(name)), want) << name;
    ASSERT_EQ(db.FindIdByPathNoCase(folded.c_str()), wantNoCase) << folded;
    ++checked;
  };
  for (int round = 0; round < 3000; ++round) {
    const int op = int(rng() % 4);
    const size_t pick = live.empty() ? 0 : rng() % live.size();
    if (op == 0 || live.empty()) {
      live.push_back(AddRow(db, nameOf(int(rng() % 1000)), big, false));  // may reuse a freed slot
    } else if (op == 1) {
      db.FreeRow(live[pick]);  // stays in the chain as a stale entry
      live.erase(live.begin() + long(pick));
    } else if (op == 2) {
      db.SetNameIndex(live[pick], db.NameStore().FindOrAddName(View(nameOf(int(rng() % 1000)))));
    } else {
      db.SetParent(live[pick], db.GetParent(live[pick]) == big ? other : big);
    }
    if (round == 1500) db.RebuildTreeIndexes();  // drops the tables; the next walks build them again
    check(nameOf(int(rng() % 1000)));
    check(nameOf(int(rng() % 1000)) + "x");  // a miss
  }
  EXPECT_EQ(checked, 6000);
  EXPECT_GE(db.ChildIndex().NameTables().TableCount(), 1) << "the big folder was looked up through a table";
  // Links past the table's room refill it in place: lookups then read the
  // new slots, old children and new ones alike.
  auto tableSize = [&] {
    const auto* t = db.ChildIndex().NameTables().Find(big);
    return t ? t->slots.size() : size_t(0);
  };
  const size_t size = tableSize();
  ASSERT_NE(size, 0u);
  std::vector<FileId> added;
  for (size_t k = 0; k < size; ++k) added.push_back(AddRow(db, "m" + std::to_string(k), big, false));
  EXPECT_GT(tableSize(), size);
  for (size_t k = 0; k < added.size(); k += 97) {
    const std::string path = "C:\\big\\m" + std::to_string(k);
    EXPECT_EQ(db.FindIdByPath(path.c_str(), int32_t(path.size())), added[k]) << path;
  }
  for (int k = 0; k < 500; k += 37) check(nameOf(k));
  db.Clear();
  EXPECT_EQ(db.ChildIndex().NameTables().TableCount(), 0);
  EXPECT_EQ(TakeBoxes(), 0u);
}

// A path is looked up piece by piece, a large folder's table candidates
// checked only at the end: stale table entries (freed rows, reused slots,
// moved or renamed children) at any depth must give what a walk of each
// piece's chain gives.
TEST_F(Tree, DeepPathLookupsAgreeWithAWalkPerPiece) {
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId top = AddRow(db, "top", c, true);
  auto walk = [&](FileId p, const std::string& name) {
    const auto& index = db.ChildIndex();
    for (FileId x = index.GetFirstChild(p); x != -1; x = index.NextSibling(x)) {
      if (!db.IsIdValid(x) || db.GetParent(x) != p) continue;
      const auto v = db.GetNameView(x);
      if (std::string(v.bytes ? v.bytes : "", size_t(v.length)) == name) return x;
    }
    return FileId(-1);
  };
  auto walkPath = [&](const std::vector<std::string>& pieces) {
    FileId p = c;
    for (const std::string& piece : pieces) {
      // Pieces descend through folder bits (a rebuild gives a file that
      // some row names as parent a chain of its own).
      if (!db.IsIdValid(p) || !db.ChildIndex().DirectoryBits().Test(p)) return FileId(-1);
      p = walk(p, piece);
      if (p == -1) return p;
    }
    return p;
  };
  std::mt19937 rng(11);
  auto name = [&](const char* stem, int spread) { return stem + std::to_string(rng() % uint32_t(spread)); };
  // top: 60 folders (names repeat, so some lookups see several of one
  // hash); each with 6-20 children, a third of them folders with 2-6 leaves
  // (short chains, walked rather than tabled: rows move and come only into
  // top and its folders).
  std::vector<FileId> folders{top}, rows;
  for (int k = 0; k < 60; ++k) {
    const FileId mid = AddRow(db, name("m", 40), top, true);
    folders.push_back(mid);
    const int n = 6 + int(rng() % 15);
    for (int j = 0; j < n; ++j) {
      const bool dir = j % 3 == 0;
      const FileId x = AddRow(db, name("a", 12), mid, dir);
      rows.push_back(x);
      if (!dir) continue;
      const int leaves = 2 + int(rng() % 5);
      for (int q = 0; q < leaves; ++q) rows.push_back(AddRow(db, name("f", 10), x, false));
    }
  }
  auto piecesOf = [&](FileId id) {
    std::vector<std::string> out;
    for (FileId a = id; a != -1 && a != c && out.size() < 50; a = db.GetParent(a)) {
      const auto v = db.GetNameView(a);
      out.insert(out.begin(), std::string(v.bytes, size_t(v.length)));
    }
    return out;
  };
  int hits = 0;
  auto check = [&](const std::vector<std::string>& pieces) {
    std::string path = "C:";
    for (const std::string& piece : pieces) path += "\\" + piece;
    const FileId want = walkPath(pieces);
    hits += want != -1 ? 1 : 0;
    // At the read level (stale entries skipped) and the write level (unlinked).
    const int depth = owner.writeDepth;
    owner.writeDepth = 0;
    ASSERT_EQ(db.FindIdByPath(path.c_str(), int32_t(path.size())), want) << path << " (read level)";
    owner.writeDepth = depth;
    ASSERT_EQ(db.FindIdByPath(path.c_str(), int32_t(path.size())), want) << path;
  };
  for (int round = 0; round < 4000; ++round) {
    const FileId pick = rows[rng() % rows.size()];
    const FileId folder = folders[rng() % folders.size()];
    switch (rng() % 5) {
      case 0:
        if (!db.IsDir(pick)) db.FreeRow(pick);  // a stale entry in its chain and table
        break;
      case 1: {
        // Folders move too, never under themselves.
        bool under = !db.IsIdValid(folder) || !db.IsDir(folder);
        for (FileId a = folder; a != -1 && !under; a = db.GetParent(a)) under = a == pick;
        if (db.IsIdValid(pick) && !under) db.SetParent(pick, folder);
        break;
      }
      case 2:
        if (db.IsIdValid(pick)) db.SetNameIndex(pick, db.NameStore().FindOrAddName(View(name("a", 12))));
        break;
      case 3:
        rows.push_back(AddRow(db, name("a", 12), folder, rng() % 2 == 0));  // may reuse a freed slot
        break;
      default: {
        // A parent written without relinking: a live row stays in its old
        // chain and table, naming a file as its parent.
        const FileId file = rows[rng() % rows.size()];
        if (db.IsIdValid(pick) && !db.IsDir(pick) && file != pick && db.IsIdValid(file) && !db.IsDir(file))
          StoreField<int32_t>(db.MutableRow(pick) + db.KnownFieldOffset(kKnownParent), file);
        break;
      }
    }
    if (round == 2000) db.RebuildTreeIndexes();
    if (db.IsIdValid(pick)) check(piecesOf(pick));
    check({"top", name("m", 40), name("a", 12), name("f", 10)});
    check({"top", name("m", 40), name("a", 12)});
  }
  EXPECT_GE(hits, 3000) << "most lookups find a row";
  EXPECT_GE(db.ChildIndex().NameTables().TableCount(), 10) << "the middle folders were looked up through tables";
  EXPECT_EQ(TakeBoxes(), 0u);
}

// The chains that linking the live rows one by one in ascending id order
// gives, and the roots (parent -1) in id order.
void LinkRowByRow(const rg_WenJianShuJuKu& db, rg_FuMuLuZiLianSuoYin& byRow, std::vector<FileId>& roots) {
  byRow.EnsureNextSize(db.RowCount());
  roots.clear();
  for (FileId id = 0; id < db.RowCount(); ++id) {
    if (!db.IsIdValid(id)) continue;
    if (db.GetParent(id) >= 0) byRow.LinkChild(db.GetParent(id), id);
    if (db.GetParent(id) == -1) roots.push_back(id);
  }
}

// The same folder bits, pages (counts and capacities), heads and
// next-sibling values.
void ExpectSameChains(const rg_FuMuLuZiLianSuoYin& bulk, const rg_FuMuLuZiLianSuoYin& byRow) {
  ASSERT_EQ(bulk.DirectoryBound(), byRow.DirectoryBound());
  ASSERT_EQ(bulk.DirectoryBits().size(), byRow.DirectoryBits().size());
  for (FileId d = 0; d < byRow.DirectoryBound(); ++d) {
    ASSERT_EQ(bulk.DirectoryBits().Test(d), byRow.DirectoryBits().Test(d)) << d;
    ASSERT_EQ(bulk.GetFirstChild(d), byRow.GetFirstChild(d)) << d;
  }
  ASSERT_EQ(bulk.NextSiblings().count(), byRow.NextSiblings().count());
  for (FileId id = 0; id < byRow.NextSiblings().count(); ++id)
    ASSERT_EQ(bulk.NextSiblings()[id], byRow.NextSiblings()[id]) << id;
  ASSERT_EQ(bulk.Pages().count(), byRow.Pages().count());
  for (int32_t b = 0; b < byRow.Pages().count(); ++b) {
    EXPECT_EQ(bulk.PageCounts()[b], byRow.PageCounts()[b]) << b;
    EXPECT_EQ(bulk.PageCapacities()[b], byRow.PageCapacities()[b]) << b;
  }
}

// The one-pass rebuild must give the index that linking the rows one by one
// in ascending id order gives: the same folder bits, pages (counts and
// capacities), heads and next-sibling values, roots in id order.
TEST_F(Tree, BulkRebuildEqualsLinkingRowByRow) {
  std::mt19937 rng(11);
  std::vector<FileId> folders{AddRow(db, "C:", -1, true), AddRow(db, "D:", -1, true)};
  for (int k = 0; k < 6000; ++k) {
    const FileId parent = folders[rng() % folders.size()];
    const bool dir = rng() % 4 == 0;
    const FileId id = AddRow(db, "e" + std::to_string(k % 700), k % 97 == 0 ? -2 : parent, dir);
    if (dir) folders.push_back(id);
    if (k % 13 == 0) db.FreeRow(FileId(rng() % uint32_t(id + 1)));
  }
  std::vector<FileId> roots;
  rg_FuMuLuZiLianSuoYin byRow;
  LinkRowByRow(db, byRow, roots);
  ASSERT_EQ(db.RebuildTreeIndexes(), 1);
  const rg_FuMuLuZiLianSuoYin& bulk = db.ChildIndex();
  ExpectSameChains(bulk, byRow);
  EXPECT_EQ(db.RootList(), roots);
  // The rows' growth slack is not carried into the rebuilt links.
  EXPECT_LE(bulk.NextSiblings().capacity(), db.RowCount() + db.RowCount() / 64 + 1024 + 1024);  // + a page
  // Still a working index: later links land in the rebuilt pages.
  const FileId late = AddRow(db, "late", folders.back(), false);
  EXPECT_EQ(db.ChildIndex().GetFirstChild(folders.back()), late);
  EXPECT_EQ(TakeBoxes(), 0u);
}

// The rebuild works a chunk of ids per task: a table of several chunks,
// with folders whose children sit on both sides of every chunk boundary
// and in every chunk, children before their parent, dead rows (dead
// parents among them), extra roots, rows in no chain and parents beyond
// the table (one far enough to grow the folder bits twice).
TEST_F(Tree, ChunkedRebuildEqualsLinkingRowByRow) {
  constexpr int32_t kRows = 70000;
  constexpr int32_t kChunk = 16384;
  std::mt19937 rng(5);
  const FileId c = AddRow(db, "C:", -1, true);
  const FileId wide = AddRow(db, "wide", c, true);
  std::vector<FileId> folders{c, wide};
  std::vector<FileId> late;  // given a later folder as parent below
  for (int32_t k = 0; db.RowCount() < kRows; ++k) {
    FileId parent = k % 5 == 0 ? wide : folders[rng() % folders.size()];
    if (k % 97 == 0) parent = -2;
    if (k % 5003 == 0) parent = -1;
    const bool dir = rng() % 6 == 0;
    const FileId id = AddRow(db, "e" + std::to_string(k % 700), parent, dir);
    ASSERT_GE(id, 0);
    if (dir) folders.push_back(id);
    if (k % 211 == 0) late.push_back(id);
    if (k % 17 == 0) db.FreeRow(FileId(rng() % uint32_t(id - 1)) + 2);  // C: and wide stay
  }
  const int32_t parentOff = db.KnownFieldOffset(kKnownParent);
  auto setParent = [&](FileId id, FileId parent) {
    if (uint8_t* row = db.MutableLiveRow(id)) StoreField<int32_t>(row + parentOff, parent);
  };
  for (FileId b = kChunk; b < kRows; b += kChunk)
    for (FileId id = b - 3; id <= b + 3; ++id) setParent(id, wide);
  for (size_t k = 0; k < late.size(); ++k) setParent(late[k], folders[folders.size() - 1 - k % 50]);
  for (FileId id = 1000; id < kRows; id += 7919) setParent(id, kRows + id % 300);
  setParent(kRows - 2, 300000);
  // A folder given a chunk's first and last live ids and the next chunk's
  // first as children.
  const FileId lone = folders[folders.size() / 2];
  auto liveFrom = [&](FileId id, int step) {
    while (!db.GetLiveRow(id)) id += step;
    return id;
  };
  const FileId edges[] = {liveFrom(2 * kChunk, 1), liveFrom(3 * kChunk - 1, -1), liveFrom(3 * kChunk, 1)};
  for (FileId id : edges) setParent(id, lone);

  std::vector<FileId> roots;
  rg_FuMuLuZiLianSuoYin byRow;
  LinkRowByRow(db, byRow, roots);
  ASSERT_GT(byRow.DirectoryBound(), 300000);
  ASSERT_GE(roots.size(), 10u);
  ASSERT_EQ(db.RebuildTreeIndexes(), 1);
  ExpectSameChains(db.ChildIndex(), byRow);
  EXPECT_EQ(db.RootList(), roots);
  std::vector<FileId> loneChain;
  for (FileId k = db.ChildIndex().GetFirstChild(lone); k != -1 && loneChain.size() < 1000;
       k = db.ChildIndex().NextSibling(k))
    loneChain.push_back(k);
  EXPECT_TRUE(std::is_sorted(loneChain.rbegin(), loneChain.rend())) << "decreasing id order across the chunks";
  for (FileId id : edges) EXPECT_NE(std::find(loneChain.begin(), loneChain.end(), id), loneChain.end()) << id;
  EXPECT_EQ(TakeBoxes(), 0u);
}

// The rebuilt pages take the memory their counts need: one filled pool block
// per page capacity (no block's unused rest), capacities a step above the
// count at most, and the pool's blocks of the links made before the rebuild
// given back. Folders that get their first child afterwards grow the full
// pages, and the index stays what linking row by row gives.
TEST_F(Tree, RebuiltPagesTakeLittleMemoryAndStillGrow) {
  // 40 blocks of folders; in block b the first 1 + 37b % 500 of them get a
  // child (block 0 also has the root): pages of every size.
  constexpr int32_t kBlock = 512;
  std::vector<FileId> folders{AddRow(db, "C:", -1, true, 0, 1)};
  while (db.RowCount() < 40 * kBlock)
    folders.push_back(AddRow(db, "d" + std::to_string(folders.size()), 0, true, 0, uint64_t(folders.size()) + 1));
  for (int32_t b = 0; b < 40; ++b)
    for (int32_t k = 1; k <= 1 + 37 * b % 500; ++k) AddRow(db, "c" + std::to_string(k), b * kBlock + k, false);
  // A folder past the folder bits' first 65,536 (the live links grow them twice).
  while (db.RowCount() < 76000) AddRow(db, "f", 1, false);
  folders.push_back(AddRow(db, "far", 0, true));
  AddRow(db, "c", folders.back(), false);
  const int64_t poolBefore = db.ChildIndex().PagePool().ReservedBytes();
  ASSERT_EQ(db.RebuildTreeIndexes(), 1);
  const auto& index = db.ChildIndex();
  int64_t pageBytes = 0;
  std::set<int32_t> caps;
  for (int32_t b = 0; b < index.Pages().count(); ++b) {
    const int32_t n = index.PageCounts()[b], cap = index.PageCapacities()[b];
    if (n == 0) continue;
    EXPECT_GE(cap, n) << b;
    EXPECT_LT(cap - n, n <= 64 ? std::max(8, n / 2) : n / 4) << b;
    pageBytes += int64_t(cap) * 4;
    caps.insert(cap);
  }
  ASSERT_GT(caps.size(), 12u);  // more sizes than the powers of two
  EXPECT_LE(index.PagePool().ReservedBytes(), pageBytes + int64_t(caps.size()) * 4096);
  EXPECT_LT(index.PagePool().ReservedBytes(), poolBefore);
  EXPECT_LE(index.Pages().capacity(), index.Pages().count() + 1024);
  // The folder bits and the folder number list keep no more than a little room.
  EXPECT_EQ(index.DirectoryBits().size(), index.DirectoryBound());
  EXPECT_LE(index.DirectoryBits().StorageBytes(), (int64_t(index.DirectoryBound()) + 63) / 64 * 8);
  const auto& numbered = db.DirNumberIndex().Ids();
  ASSERT_EQ(numbered.count(), 40 * kBlock);
  EXPECT_LE(numbered.capacity(), numbered.count() + numbered.count() / 64 + 1024 + 1024);  // + a page
  // Live links after the rebuild: childless folders of every block get a child.
  for (size_t i = 0; i < folders.size(); i += 3)
    if (index.GetFirstChild(folders[i]) == -1) AddRow(db, "late", folders[i], false);
  std::vector<FileId> roots;
  rg_FuMuLuZiLianSuoYin byRow;
  LinkRowByRow(db, byRow, roots);
  ExpectSameChains(db.ChildIndex(), byRow);
  EXPECT_EQ(TakeBoxes(), 0u);
}

}  // namespace
