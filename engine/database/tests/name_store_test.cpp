// Name store: natural order of the sorted index, holes and compaction, the
// bulk and indexed reference pairs, slot reuse, length limits, renumbering
// and text features.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/database/rows/db_support.h"
#include "engine/database/names/name_store_bulk.h"
#include "engine/database/tests/db_test_util.h"

namespace {

using namespace dbtest;
using namespace rg_Zemlok_WenJianMing;

std::string NameAt(const rg_WenJianMingGeJiLei& s, int32_t index) {
  const NameView v = s.View(index);
  return std::string(v.bytes ? v.bytes : "", size_t(v.length));
}

std::vector<std::string> SortedNames(const rg_WenJianMingGeJiLei& s) {
  std::vector<std::string> out;
  for (int32_t p = 0; p < s.Sorted().count(); ++p)
    if (s.Sorted().At(p) >= 0) out.push_back(NameAt(s, s.Sorted().At(p)));
  return out;
}

TEST(NaturalCompare, Table) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"a", "B", 1},         {"file10", "file2", 1}, {"a1", "a01", -1}, {"a01", "a1", 1},
      {"abc", "abc", 0},     {"ab", "abc", -1},      {"x9y", "x10y", -1}, {"007", "7", 1},
      {"a\xC3\xA9", "az", 1}, {"", "", 0},           {"2", "10", -1},    {"a2b3", "a2b03", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(NaturalCompareUtf8(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  EXPECT_EQ(NaturalCompareUtf8(nullptr, "a"), -1);
  EXPECT_EQ(NaturalCompareUtf8("a", nullptr), 1);
  EXPECT_EQ(NaturalCompareUtf8(nullptr, nullptr), 0);
}

class NameStore : public ::testing::Test {
 protected:
  void SetUp() override { zem::TakeRecordedMessageBoxes(); }
  int32_t Add(const std::string& s) { return store.FindOrAddName(View(s)); }
  rg_WenJianMingGeJiLei store;
};

TEST_F(NameStore, SortedIndexIsDescendingNaturalOrder) {
  for (const char* n : {"file2", "a", "B", "file10", "a01", "a1", "README.md"}) Add(n);
  const std::vector<std::string> expected = {"file10", "file2", "a01", "a1", "a", "README.md", "B"};
  EXPECT_EQ(SortedNames(store), expected);
  for (const std::string& n : expected) {
    const int32_t p = store.Sorted().FindName(View(n));
    ASSERT_GE(p, 0) << n;
    EXPECT_EQ(NameAt(store, store.Sorted().At(p)), n);
  }
  EXPECT_EQ(store.Sorted().FindName(View("zzz")), -1);
}

TEST_F(NameStore, EmptySortedIndex) {
  EXPECT_EQ(store.Sorted().FindName(View("a")), -1);
  EXPECT_EQ(store.Sorted().FindInsertPos(View("a")), 0);
  EXPECT_EQ(store.Sorted().PositionOf(0), -1);
  EXPECT_FALSE(store.Sorted().Remove(0));
}

TEST_F(NameStore, IndexedReferenceCounting) {
  const int32_t a = Add("index.js");
  EXPECT_EQ(Add("index.js"), a);
  EXPECT_EQ(EntryRefCount(store.Entry(a)), 2u);
  EXPECT_NE(Add("Index.js"), a) << "case makes a different name";
  EXPECT_EQ(store.ReleaseIndexedName(a), 1);
  EXPECT_EQ(store.ReleaseIndexedName(a), 0);
  EXPECT_EQ(store.Entry(a), nullptr);
  EXPECT_EQ(store.Sorted().FindName(View("index.js")), -1);
  EXPECT_EQ(store.ReleaseIndexedName(a), -1) << "empty slot";
  EXPECT_EQ(TakeBoxes(L"不对劲啊"), 1u);
}

TEST_F(NameStore, FreedSlotsReusedOldestFirst) {
  for (int i = 0; i < 7; ++i) Add("n" + std::to_string(i));
  store.ReleaseIndexedName(5);
  store.ReleaseIndexedName(3);
  EXPECT_EQ(Add("x"), 5);
  EXPECT_EQ(Add("y"), 3);
  EXPECT_EQ(Add("z"), 7);
  EXPECT_EQ(NameAt(store, 5), "x");
  EXPECT_EQ(store.GetTextFeature(5), zem::db::ComputeNameFeatureMask("x")) << "a reused slot gets a fresh mask";
}

// Adding names only appends slots; every change that may give a slot other
// bytes moves the rewrite count, so what a reader derived per slot goes.
TEST_F(NameStore, SlotRewritesMoveOnlyWhenASlotMayChange) {
  NameIndexMap map;
  std::vector<int32_t> mapping;
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  } steps[] = {
      {"indexed adds", [&] { Add("b.txt"), Add("a.so"), Add("c.md"), Add("a.so"); }, false},
      {"a release keeping a reference", [&] { store.ReleaseIndexedName(1); }, false},
      {"renumbering a sorted store", [&] { store.RenumberSorted(mapping), store.RenumberSorted(mapping); }, true},
      {"nothing to renumber", [&] { store.RenumberSorted(mapping); }, false},
      {"the last reference released", [&] { store.ReleaseIndexedName(0); }, true},
      {"the freed slot taken again", [&] { Add("d.h"); }, true},
      {"an add past the end", [&] { Add("e.cpp"); }, false},
      {"a batch release", [&] { store.ReleaseIndexedNames({1, 2}); }, true},
      {"a bulk add", [&] { store.AddName(map, View("f.rs")); }, false},
      {"a bulk release to zero", [&] { store.ReleaseName(store.count() - 1, map); }, false},
      {"clearing", [&] { store.Clear(); }, true},
      {"a store gone", [&] { rg_WenJianMingGeJiLei other; }, true},
  };
  for (Step& step : steps) {
    const uint64_t before = NameSlotRewrites();
    step.run();
    EXPECT_EQ(NameSlotRewrites() != before, step.moves) << step.what;
  }
}

TEST_F(NameStore, LengthLimit) {
  const std::string max(0x7FFF, 'a');
  const std::string over(0x8000, 'a');
  EXPECT_GE(Add(max), 0);
  EXPECT_EQ(Add(over), -1);
  NameIndexMap map;
  EXPECT_EQ(store.AddName(map, View(over)), -1);
  EXPECT_EQ(TakeBoxes(), 0u) << "no message for a long name";
}

TEST_F(NameStore, BulkPairWithMap) {
  NameIndexMap map;
  const int32_t a = store.AddName(map, View("README.md"));
  EXPECT_EQ(store.AddName(map, View("README.md")), a);
  EXPECT_EQ(EntryRefCount(store.Entry(a)), 2u);
  EXPECT_EQ(store.Sorted().count(), 0) << "bulk adds leave the sorted index alone";
  EXPECT_EQ(store.ReleaseName(a, map), 1);
  EXPECT_EQ(store.ReleaseName(a, map), -1) << "count 0 but not in the sorted index: kept";
  ASSERT_NE(store.Entry(a), nullptr);
  EXPECT_EQ(store.AddName(map, View("README.md")), a) << "taken up again";
  EXPECT_EQ(EntryRefCount(store.Entry(a)), 1u);
  // FindOrAddName before the sorted index exists makes a second entry.
  const int32_t b = Add("README.md");
  EXPECT_NE(b, a);
  EXPECT_EQ(NameAt(store, b), "README.md");
}

TEST_F(NameStore, BulkAddWithAHashMadeAheadMeetsThePlainAdd) {
  // A view's NameHash places it where the plain AddName does, also when its
  // bytes hold a NUL before its length (the key stops there) and when the
  // map grows between the hash and the add.
  NameIndexMap map;
  const std::string withNul("ab\0cd", 5);
  struct Case {
    NameView view;
    const char* key;
  } cases[] = {
      {NameView{"README.md", 9}, "README.md"},
      {NameView{withNul.data(), 5}, "ab"},
      {NameView{"报告2024.docx", int32_t(std::strlen("报告2024.docx"))}, "报告2024.docx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const int32_t plain = store.AddName(map, View(c.key));
    const uint32_t hash = rg_WenJianMingGeJiLei::NameHash(c.view);
    map.Prefetch(hash);
    for (int i = 0; i < 2000; ++i) store.AddName(map, View(("grow" + std::to_string(i)).c_str()));
    EXPECT_EQ(store.AddName(map, c.view, hash), plain);
    EXPECT_EQ(EntryRefCount(store.Entry(plain)), 2u);
    ASSERT_NE(map.Find(c.key, int32_t(std::strlen(c.key))), nullptr);
  }
  const int32_t fresh = store.AddName(map, View("new.txt"), rg_WenJianMingGeJiLei::NameHash(View("new.txt")));
  EXPECT_EQ(store.AddName(map, View("new.txt")), fresh) << "a name placed by its hash is found by the plain add";
}

TEST_F(NameStore, RefCountWrapsAt24Bits) {
  const int32_t a = Add("w");
  SetEntryRefCount(store.Entry(a), 0);
  EXPECT_EQ(store.Names().AdjustRefCount(a, false), -1);
  EXPECT_EQ(EntryRefCount(store.Entry(a)), 0xFFFFFFu);
  SetEntryRefCount(store.Entry(a), 0x00FFFF);
  EXPECT_EQ(store.Names().AdjustRefCount(a, true), 0x10000);
  const NameEntry* e = store.Entry(a);
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(e[1], 0);
  EXPECT_EQ(e[2], 1);
  SetEntryRefCount(store.Entry(a), 0xFFFFFF);
  EXPECT_EQ(store.Names().AdjustRefCount(a, true), 0x1000000);
  EXPECT_EQ(EntryRefCount(store.Entry(a)), 0u);
}

TEST_F(NameStore, BatchReleaseLeavesHolesThenCompactsAbove10Percent) {
  for (int i = 0; i < 100; ++i) Add("n" + std::to_string(i));
  std::vector<int32_t> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(i * 10);
  EXPECT_EQ(store.ReleaseIndexedNames(ten), 10);
  EXPECT_EQ(store.Sorted().HoleCount(), 10);
  EXPECT_EQ(store.Sorted().count(), 100);
  // Searches skip the holes.
  for (int i = 0; i < 100; ++i) {
    const int32_t p = store.Sorted().FindName(View("n" + std::to_string(i)));
    EXPECT_EQ(p >= 0, i % 10 != 0) << i;
  }
  Add("extra");  // 10 of 100 is not above 10 %
  EXPECT_EQ(store.Sorted().HoleCount(), 10);
  EXPECT_EQ(store.ReleaseIndexedNames({1}), 1);  // 11 of 101
  Add("extra2");
  EXPECT_EQ(store.Sorted().HoleCount(), 0);
  EXPECT_EQ(store.Sorted().count(), 101 - 11 + 1);
  std::vector<std::string> names = SortedNames(store);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) {
                               return NaturalCompareUtf8(a.c_str(), b.c_str()) > 0;
                             }));
}

TEST_F(NameStore, InsertingPresentNameWarnsAndKeepsPositions) {
  Add("a");
  Add("b");
  const int32_t before = store.Sorted().count();
  EXPECT_TRUE(store.Sorted().Insert(0));
  EXPECT_EQ(store.Sorted().count(), before);
  EXPECT_EQ(TakeBoxes(L"我擦,咋会有能找到的?"), 1u);
}

TEST_F(NameStore, RenumberSortedPutsSlotsInNameOrder) {
  Add("c");
  Add("a");
  Add("b");
  std::vector<int32_t> mapping;
  store.RenumberSorted(mapping);
  EXPECT_EQ(mapping, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(NameAt(store, 0), "c");
  EXPECT_EQ(NameAt(store, 1), "b");
  EXPECT_EQ(NameAt(store, 2), "a");
  for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(store.Sorted().At(p), p);
}

// A second renumbering of an unchanged store moves nothing and says so; a
// name added since makes it renumber again.
TEST_F(NameStore, RenumberOfASortedStoreChangesNothing) {
  Add("c");
  Add("a");
  Add("b");
  std::vector<int32_t> mapping;
  EXPECT_TRUE(store.RenumberSorted(mapping));
  EXPECT_FALSE(store.RenumberSorted(mapping));
  EXPECT_EQ(mapping, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(NameAt(store, 0), "c");
  EXPECT_EQ(NameAt(store, 2), "a");
  Add("bb");
  EXPECT_TRUE(store.RenumberSorted(mapping));
  EXPECT_EQ(mapping, (std::vector<int32_t>{0, 2, 3, 1}));
  EXPECT_EQ(NameAt(store, 1), "bb");
  EXPECT_FALSE(store.RenumberSorted(mapping));
}

TEST_F(NameStore, RenumberKeepsNamesTheSortedIndexMissed) {
  NameIndexMap map;
  store.AddName(map, View("zeta"));
  store.AddName(map, View("alpha"));
  std::vector<int32_t> mapping;
  store.RenumberSorted(mapping);
  ASSERT_EQ(mapping.size(), 2u);
  EXPECT_EQ(mapping[0], 0);
  EXPECT_EQ(mapping[1], 1);
  EXPECT_EQ(NameAt(store, mapping[1]), "alpha");
}

TEST_F(NameStore, TextFeatures) {
  const int32_t a = Add("Ab*");
  EXPECT_EQ(store.GetTextFeature(-1), 0u);
  const uint64_t m = store.GetTextFeature(a);
  EXPECT_TRUE(m & (1ull << 0));   // a
  EXPECT_TRUE(m & (1ull << 1));   // b
  EXPECT_TRUE(m & (1ull << 61));  // ASCII letter
  EXPECT_TRUE(m & (1ull << 62));  // capital
  EXPECT_TRUE(m & (1ull << 63));  // wildcard
  EXPECT_EQ(store.Features()[a], m) << "cached";
  EXPECT_EQ(zem::db::ComputeNameFeatureMask(""), 0u);
}

TEST_F(NameStore, PoolPolicy) {
  int32_t size = 0, count = 0;
  EXPECT_TRUE(rg_WenJianMingGeJiLei::PoolBlockPolicy(nullptr, 128, &size, &count));  // a 122-byte name
  EXPECT_EQ(size, 128);
  EXPECT_EQ(count, 512);  // blocks of at most 64 KiB
  EXPECT_LE(size * count, rg_Zemlok_WenJianMing::kNameBlockBytes);
  EXPECT_FALSE(rg_WenJianMingGeJiLei::PoolBlockPolicy(nullptr, 129, &size, &count));  // 123 bytes: heap
  EXPECT_TRUE(rg_WenJianMingGeJiLei::PoolBlockPolicy(nullptr, 29, &size, &count));
  EXPECT_EQ(size, 29);  // every size its own: no rounding byte
  EXPECT_EQ(count, 2259);
  // Names of every size survive a round trip through pool and heap.
  std::vector<int32_t> ids;
  for (int len = 1; len < 300; len += 7) ids.push_back(Add(std::string(size_t(len), 'q')));
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(NameAt(store, ids[i]).size(), size_t(1 + 7 * i));
  for (int32_t id : ids) EXPECT_EQ(store.ReleaseIndexedName(id), 0);
}

// A bulk fill's memory: a few names of every pooled size reserve small
// blocks, and the rebuild at the end of the pass gives back the arrays'
// growth slack (a fill of 200,000 names left up to twice the room) and the
// pool's pages past each block's last entry (the newest block of each size
// was mostly empty: 2.4 MB of 23 MB on the 1M-path corpus).
TEST_F(NameStore, BulkFillKeepsLittleSpareRoom) {
  NameIndexMap map;
  for (int len = 1; len <= 122; ++len) store.AddName(map, View(std::string(size_t(len), 'a' + len % 26)));
  // 122 slot sizes with one block each.
  EXPECT_EQ(store.Pool().blockCount(), 122);
  EXPECT_LE(store.Pool().ReservedBytes(), 122 * int64_t(rg_Zemlok_WenJianMing::kNameBlockBytes));
  for (int i = 0; i < 200000; ++i) store.AddName(map, View("n" + std::to_string(i)));
  ASSERT_EQ(store.count(), 200122);
  store.Sorted().Rebuild(true);
  for (const int32_t cap : {store.Names().capacity(), store.Features().capacity()}) {
    EXPECT_GE(cap, store.count());
    EXPECT_LE(cap, store.count() + store.count() / 256 + 1024);
  }
  // At most the rest of one page per block is spare.
  const int64_t blocks = store.Pool().blockCount();
  EXPECT_LE(store.Pool().FreeBytes(), blocks * 4096);
  int64_t inUse = 0;
  for (int32_t i = 0; i < store.count(); ++i) inUse += EntryBlockSize(store.View(i).length);
  EXPECT_LE(store.Pool().ReservedBytes(), inUse + blocks * 4096);
  // Live names after the trim, a page and more of each size: a page per new
  // block, not a bulk block each.
  const int64_t trimmed = store.Pool().ReservedBytes();
  std::vector<std::pair<int32_t, std::string>> live;
  for (int len = 8; len <= 122; ++len) {
    for (int k = 0; k < 4096 / EntryBlockSize(len) + 2; ++k) {
      std::string name = "L" + std::to_string(k);
      name.resize(size_t(len), 'x');
      live.push_back({store.FindOrAddName(View(name)), name});
    }
  }
  EXPECT_LE(store.Pool().ReservedBytes(), trimmed + (122 - 8 + 1) * 2 * 4096);
  for (const auto& [id, name] : live) ASSERT_EQ(NameAt(store, id), name);
  // The trimmed arrays and pool still take live additions of every size, and
  // the names stored before keep their bytes.
  std::vector<int32_t> added;
  for (int len = 1; len <= 122; ++len) added.push_back(Add(std::string(size_t(len), 'A' + len % 26) + "+"));
  for (int len = 1; len <= 122; ++len) {
    const std::string name = std::string(size_t(len), 'A' + len % 26) + "+";
    ASSERT_EQ(NameAt(store, added[size_t(len - 1)]), name);
    EXPECT_EQ(store.Sorted().FindName(View(name)), store.Sorted().PositionOf(added[size_t(len - 1)]));
  }
  for (int i = 0; i < 200000; i += 997) {
    const std::string name = "n" + std::to_string(i);
    const int32_t* index = map.Find(name.data(), int32_t(name.size()));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(NameAt(store, *index), name);
  }
  for (int32_t a : added) EXPECT_EQ(store.ReleaseIndexedName(a), 0);
}

// The bulk import: every size's entries side by side in one run of pages (no
// page rest per size), names written in place read back, and a second import
// into the same store (its blocks all free after the clear) takes the bulk
// path again instead of the one-by-one load.
TEST_F(NameStore, BulkImportPacksEverySizeInOneRun) {
  std::vector<uint16_t> lengths;
  int64_t bytes = 0;
  for (int i = 0; i < 3000; ++i) {
    const uint16_t len = i % 50 == 49 ? kEmptyImportSlot : uint16_t(1 + (i * 7) % 122);
    lengths.push_back(len);
    if (len != kEmptyImportSlot) bytes += EntryBlockSize(len);
  }
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(ImportNameSlots(store, lengths)) << round;
    EXPECT_LE(store.Pool().ReservedBytes(), (bytes + 122 * 8 + 4095) / 4096 * 4096) << round;
    for (size_t i = 0; i < lengths.size(); ++i) {
      char* at = ImportedNameBytes(store, int32_t(i));
      ASSERT_EQ(at == nullptr, lengths[i] == kEmptyImportSlot) << i;
      if (at) std::memset(at, 'a' + int(i % 26), lengths[i]);
    }
    IndexImportedNames(store);
    for (size_t i = 0; i < lengths.size(); i += 37) {
      if (lengths[i] == kEmptyImportSlot) continue;
      EXPECT_EQ(NameAt(store, int32_t(i)), std::string(lengths[i], char('a' + int(i % 26)))) << i;
    }
    const int32_t added = Add("after the import");
    EXPECT_EQ(NameAt(store, added), "after the import");
  }
}

TEST_F(NameStore, ParallelRebuildSortsAndEveryNameIsFound) {
  NameIndexMap map;
  uint64_t seed = 12345;
  std::vector<std::string> names;
  for (int i = 0; i < 30000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    names.push_back("n" + std::to_string(seed >> 50) + (i % 3 ? "_x" : "") + std::to_string(i % 97) + ".txt");
    store.AddName(map, View(names.back()));
  }
  EXPECT_FALSE(store.SortedIndexComplete());
  store.Sorted().Rebuild(true);
  EXPECT_TRUE(store.SortedIndexComplete());
  const std::vector<std::string> sorted = SortedNames(store);
  ASSERT_EQ(int32_t(sorted.size()), store.count());
  for (size_t i = 1; i < sorted.size(); ++i)
    ASSERT_GE(NaturalCompareUtf8(sorted[i - 1].c_str(), sorted[i].c_str()), 0) << i;
  for (const std::string& n : names) ASSERT_GE(store.Sorted().FindName(View(n)), 0) << n;
  // Renumbering keeps every name and puts the slots in that order.
  std::vector<int32_t> mapping;
  store.RenumberSorted(mapping);
  for (int32_t i = 0; i < store.count(); ++i) ASSERT_EQ(NameAt(store, i), sorted[size_t(i)]);
}

TEST(NameIndexMapTest, PutFindErase) {
  NameIndexMap map;
  std::vector<std::string> keys;
  for (int i = 0; i < 5000; ++i) keys.push_back("k" + std::to_string(i));
  for (int i = 0; i < 5000; ++i) map.Put(keys[size_t(i)].c_str(), int32_t(keys[size_t(i)].size()), i);
  for (int i = 0; i < 5000; i += 2) map.Erase(keys[size_t(i)].c_str(), int32_t(keys[size_t(i)].size()));
  EXPECT_EQ(map.size(), 2500);
  for (int i = 0; i < 5000; ++i) {
    int32_t* v = map.Find(keys[size_t(i)].c_str(), int32_t(keys[size_t(i)].size()));
    if (i % 2) {
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(*v, i);
    } else {
      EXPECT_EQ(v, nullptr) << i;
    }
  }
}

// Random puts, erases and finds against a plain map, through growth from
// empty and from a reserve: keys that are prefixes of each other (same bytes,
// other length), an erase that shifts a probe chain back, and the one-probe
// Seek/Fill path. Slots move by hashes recomputed from the bytes, so a key
// lost or found twice after a growth or an erase shows here.
TEST(NameIndexMapTest, AgreesWithAPlainMapThroughGrowthReserveAndErase) {
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) keys.push_back(std::string(size_t(1 + i % 40), char('a' + i % 7)) + std::to_string(i / 7));
  for (int i = 1; i <= 64; ++i) keys.push_back(std::string(size_t(i), 'p'));  // prefixes of one another
  for (const int reserve : {0, 5000}) {
    NameIndexMap map;
    if (reserve) map.Reserve(reserve);
    std::unordered_map<std::string, int32_t> plain;
    uint64_t seed = 99 + uint64_t(reserve);
    for (int step = 0; step < 40000; ++step) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      const std::string& k = keys[size_t(seed >> 33) % keys.size()];
      const int32_t len = int32_t(k.size());
      switch ((seed >> 20) % 4) {
        case 0:
          map.Put(k.c_str(), len, step);
          plain[k] = step;
          break;
        case 1: {
          NameIndexMap::Spot spot;
          if (int32_t* found = map.Seek(k.c_str(), len, &spot)) {
            ASSERT_TRUE(plain.count(k)) << k;
            ASSERT_EQ(*found, plain[k]) << k;
          } else {
            ASSERT_FALSE(plain.count(k)) << k;
            map.Fill(spot, k.c_str(), len, step);
            plain[k] = step;
          }
          break;
        }
        default:
          if ((seed >> 40) % 3 == 0) {
            map.Erase(k.c_str(), len);
            plain.erase(k);
          }
          break;
      }
      ASSERT_EQ(size_t(map.size()), plain.size()) << step;
    }
    for (const std::string& k : keys) {
      int32_t* v = map.Find(k.c_str(), int32_t(k.size()));
      auto it = plain.find(k);
      if (it == plain.end()) {
        EXPECT_EQ(v, nullptr) << k;
      } else {
        ASSERT_NE(v, nullptr) << k;
        EXPECT_EQ(*v, it->second) << k;
      }
    }
  }
}

}  // namespace
