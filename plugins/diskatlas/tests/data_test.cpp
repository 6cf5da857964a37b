// Folder listings from a real engine that indexed the fixture drive M:.
#include <gtest/gtest.h>

#include <algorithm>

#include "plugins/diskatlas/data/folders.h"
#include "zemlok.h"

namespace diskatlas {
namespace {

// Checks folder listings, ranking, expansion and the listing cache. The fixture creates one engine
// for the whole suite, scans M: into it and makes it the default, which is how the listing
// functions reach it without an engine argument. Tests then list a folder and compare nodes and
// totals with the known sizes on the drive. Because the engine is shared, a test that pins its
// state or replaces the default relies on TearDown to put both back. The ranking and cache tests
// at the end need no engine.
class Data : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    zem_db_AddField(engine_, "文件大小", nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"M:\\\\\"]", 0), 1);
    zem_SetDefaultEngine(engine_);
  }
  // The default is cleared before the engine is destroyed, so the global never points at a freed
  // engine.
  static void TearDownTestSuite() {
    zem_SetDefaultEngine(nullptr);
    zem_Destroy(engine_);
  }
  void TearDown() override {
    PinEngineState(-1);
    zem_SetDefaultEngine(engine_);
  }
  // The result points into the caller's vector, so it is valid only until that vector is
  // reassigned or destroyed; a missing name gives null.
  static const N* Named(const std::vector<N>& list, const std::wstring& name) {
    for (const N& n : list)
      if (n.name == name) return &n;
    return nullptr;
  }
  static zem_engine* engine_;
};
zem_engine* Data::engine_ = nullptr;

TEST_F(Data, AFolderOf250FilesListsThe200LargestWithTotalsOverAll) {
  FolderTotals t;
  std::vector<N> list = ListFolderChildren(L"M:\\many\\", &t, 0);
  ASSERT_EQ(list.size(), 200u);
  // The sizes run from 1 to 250, so keeping 200 leaves 250 down to 51, while the totals still
  // count the 50 smaller files that were dropped.
  EXPECT_EQ(list.front().size, 250u);
  EXPECT_EQ(list.back().size, 51u);
  EXPECT_EQ(list.front().path, L"M:\\many\\f250");
  EXPECT_EQ(list.front().name, L"f250");
  EXPECT_EQ(t.files, 250u);
  EXPECT_EQ(t.bytes, 250u * 251u / 2);
  EXPECT_EQ(t.folders, 0u);
}

// There are 201 children for 200 places. The item count outweighs the bytes, so the 1-byte folder
// with one file in it stays and huge.bin drops out, though its bytes remain in the totals.
TEST_F(Data, ASubfolderWithOneByteOutranksA10GbFileForThe200Places) {
  FolderTotals t;
  std::vector<N> list = ListFolderChildren(L"M:\\wide", &t, 0);
  ASSERT_EQ(list.size(), 200u);
  EXPECT_NE(Named(list, L"one"), nullptr);
  EXPECT_EQ(Named(list, L"huge.bin"), nullptr);
  EXPECT_EQ(t.bytes, 199u * 10 + 1 + (10ULL << 30));
  EXPECT_EQ(t.files, 201u) << "the 10 GB file and one beneath each subfolder";
  EXPECT_EQ(t.folders, 200u);
}

TEST_F(Data, EmptyFoldersEqualCountsAndNestedTotals) {
  FolderTotals t;
  std::vector<N> list = ListFolderChildren(L"M:\\nested\\", &t, 0);
  ASSERT_EQ(list.size(), 5u);
  const N* empty = Named(list, L"empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isDir);
  EXPECT_EQ(empty->size, 0u);
  EXPECT_EQ(empty->items, 0u);
  const N* a = Named(list, L"a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size, 1800u);
  EXPECT_EQ(a->files, 3u);
  EXPECT_EQ(a->folders, 2u);
  // Items counts everything beneath at any depth: 3 files plus 2 folders.
  EXPECT_EQ(a->items, 5u);
  EXPECT_EQ(t.bytes, 1800u + 20 + 200 + 50);
  EXPECT_EQ(t.files, 3u + 2 + 2 + 1);
  EXPECT_EQ(t.folders, 4u + 2) << "each subfolder once, plus the folders beneath a";
  EXPECT_EQ(list.front().name, L"a") << "by size";
  // Mode 2: a (3 files) first, then same2 before same1 (2 files each, by size).
  list = ListFolderChildren(L"M:\\nested\\", nullptr, 2);
  EXPECT_EQ(list[0].name, L"a");
  EXPECT_EQ(list[1].name, L"same2");
  EXPECT_EQ(list[2].name, L"same1");
}

TEST_F(Data, AFreshViewPreloadsAtMostEightSubfoldersOfAHundredthOfTheLargest) {
  FolderTotals t;
  std::vector<N> list = BuildFolderTree(L"M:\\preload\\", &t, 0);
  ASSERT_EQ(list.size(), 11u);
  int loaded = 0;
  // A preloaded folder is recognised by having children in its node.
  for (const N& n : list) loaded += n.children.empty() ? 0 : 1;
  EXPECT_EQ(loaded, 8);
  EXPECT_FALSE(Named(list, L"big")->children.empty());
  EXPECT_TRUE(Named(list, L"tiny")->children.empty());
  // Expansion at load: the three largest folders with children.
  DefaultExpansion(&list, 0);
  int expanded = 0;
  for (const N& n : list) expanded += n.expanded ? 1 : 0;
  EXPECT_EQ(expanded, 3);
  EXPECT_TRUE(Named(list, L"big")->expanded);
}

TEST_F(Data, NotReadyNoEngineAndOtherLetterCase) {
  PinEngineState(3);
  EXPECT_FALSE(IsEngineReady(engine_));
  // The totals start at 1 so that the zero below proves the call resets them even when it lists
  // nothing.
  FolderTotals t{1, 1, 1};
  EXPECT_TRUE(ListFolderChildren(L"M:\\many\\", &t, 0).empty());
  EXPECT_EQ(t.bytes, 0u);
  PinEngineState(-1);
  EXPECT_TRUE(IsEngineReady(engine_));
  zem_SetDefaultEngine(nullptr);
  EXPECT_TRUE(ListFolderChildren(L"M:\\many\\", nullptr, 0).empty());
  zem_SetDefaultEngine(engine_);
  EXPECT_TRUE(ListFolderChildren(L"m:\\MANY\\", &t, 0).empty()) << "the lookup compares exactly";
  EXPECT_EQ(t.files, 0u);
}

TEST_F(Data, ExpandingAClickedFolderLoadsItAndClosesWhatIsBeneath) {
  std::vector<N> list = ListFolderChildren(L"M:\\nested\\", nullptr, 0);
  N* a = FindNode(&list, L"M:\\nested\\a");
  ASSERT_NE(a, nullptr);
  ToggleExpand(a, 0);
  EXPECT_TRUE(a->expanded);
  ASSERT_EQ(a->children.size(), 2u);
  ToggleExpand(a, 0);
  EXPECT_FALSE(a->expanded);
  // Restoring a saved set loads level by level.
  std::vector<N> again = ListFolderChildren(L"M:\\nested\\", nullptr, 0);
  // The path of b can only be matched once a has been loaded, since b's node does not exist before
  // that.
  RestoreExpansion(&again, {L"M:\\nested\\a", L"M:\\nested\\a\\b", L"M:\\nested\\empty"}, 0);
  N* b = FindNode(&again, L"M:\\nested\\a\\b");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->expanded);
  N* empty = FindNode(&again, L"M:\\nested\\empty");
  // This flag tells a folder that was read and found empty from one not read yet, as both have no
  // children.
  EXPECT_TRUE(empty->loadedEmpty);
}

TEST(Ranking, TheKeySaturatesInsteadOfWrapping) {
  // 2^20 items beneath outranks every file, however large.
  EXPECT_GT(RankKey(0, 1ULL << 20), RankKey(~0ULL, 0));
  // A count that wrapped at 20 bits would turn 2^20 into 0 and rank below 2^20 - 2.
  EXPECT_GT(RankKey(0, 1ULL << 20), RankKey(0, (1ULL << 20) - 2));
  // 16 TiB and more keep the largest byte field instead of wrapping to 0.
  EXPECT_GT(RankKey(1ULL << 44, 0), RankKey((1ULL << 44) - 2, 0));
  // Both sizes reach the same byte ceiling, so with equal item counts the keys are equal.
  EXPECT_EQ(RankKey(1ULL << 50, 3), RankKey((1ULL << 44) - 1, 3));
}

TEST(Cache, SixtyFourListsTheCurrentAndTheStacksKept) {
  FolderCache cache;
  // Folder 0 is the oldest entry, so without this set it would be the one evicted by the 65th Put.
  std::set<std::wstring> kept = {L"M:\\0\\"};
  for (int i = 0; i < 65; ++i) {
    std::wstring p = L"M:\\" + std::to_wstring(i) + L"\\";
    cache.Expanded()[p] = {p};
    cache.Put(p, {}, FolderTotals{static_cast<uint64_t>(i), 0, 0}, kept);
  }
  EXPECT_EQ(cache.Size(), 64u);
  EXPECT_NE(cache.Find(L"M:\\0\\"), nullptr) << "on the stack";
  EXPECT_EQ(cache.Find(L"M:\\1\\"), nullptr) << "shown longest ago";
  EXPECT_EQ(cache.Expanded().count(L"M:\\1\\"), 0u) << "its saved expansion goes with it";
  EXPECT_NE(cache.Find(L"M:\\64\\"), nullptr) << "the current one";
  // Touching 2 makes it recent, which leaves 3 as the oldest entry outside the kept set when 65
  // arrives.
  cache.Touch(L"M:\\2\\");
  cache.Put(L"M:\\65\\", {}, FolderTotals{}, kept);
  EXPECT_NE(cache.Find(L"M:\\2\\"), nullptr);
  EXPECT_EQ(cache.Find(L"M:\\3\\"), nullptr);
  EXPECT_EQ(cache.Totals(L"M:\\64\\")->bytes, 64u);
}

}  // namespace
}  // namespace diskatlas
