// Tests of the memory pool: block choice under the slack factor, the fuller
// block winning, the needBlock event, heap fallback, and misuse of Free.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/foundation/memory/memory_pool.h"
#include "engine/foundation/memory/page_allocator.h"
#include "engine/foundation/message_box.h"

namespace zem {
namespace {

using rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei;

TEST(MemoryPool, BadSizeShowsTheBoxAndTouchesNothing) {
  TakeRecordedMessageBoxes();
  rg_NeiCunChiDuiXiangLei pool;
  ASSERT_EQ(pool.AddBlock(1, 64), 1);
  const int64_t freeBefore = pool.FreeBytes();
  EXPECT_EQ(pool.Alloc(L"Loader::Names", 0), nullptr);
  EXPECT_EQ(pool.Alloc(L"x", -5), nullptr);
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"申请大小不合法 (0) !错误位置:\r\n\r\nLoader::Names");
  EXPECT_EQ(boxes[0].caption, L"错误:");
  EXPECT_EQ(boxes[0].type, 0x10u);
  EXPECT_EQ(boxes[1].text, L"申请大小不合法 (-5) !错误位置:\r\n\r\nx");
  EXPECT_EQ(pool.FreeBytes(), freeBefore);
}

// Whether a request of `size` with `slack` is served by a pool holding one
// block per listed slot size, and by which size.
int32_t ServedSlotSize(std::vector<int32_t> slotSizes, int32_t size, double slack) {
  rg_NeiCunChiDuiXiangLei pool;
  for (int32_t s : slotSizes) pool.AddBlock(1, s);
  const int64_t before = pool.FreeBytes();
  void* p = pool.Alloc(L"test", size, 0, slack);
  const int64_t taken = before - pool.FreeBytes();
  pool.Free(p);
  return int32_t(taken);  // 0: the heap served it
}

TEST(MemoryPool, SlackLimitsTheSlotSize) {
  struct Case {
    std::vector<int32_t> slots;
    int32_t size;
    double slack;
    int32_t served;
  };
  const Case cases[] = {
      {{24, 20, 16}, 10, 2.0, 16},  // best fit
      {{20}, 10, 2.0, 20},
      {{24}, 10, 2.0, 0},           // beyond 10 x 2.0
      {{8}, 10, 2.0, 0},            // too small
      {{16, 10}, 10, 1.0, 10},
      {{16}, 10, 1.0, 0},
      {{16}, 10, 0.5, 0},           // slack below 1 means exact
      {{3000}, 2500, 2.0, 3000},    // a slot above the default largest size
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ServedSlotSize(c.slots, c.size, c.slack), c.served) << i;
  }
}

TEST(MemoryPool, FullerBlockWinsTiesGoToTheFirst) {
  rg_NeiCunChiDuiXiangLei pool;
  ASSERT_EQ(pool.AddBlock(5, 800), 1);  // 4096 / 800 = 5 slots
  std::vector<void*> first;
  for (int i = 0; i < 5; ++i) first.push_back(pool.Alloc(L"t", 800));
  ASSERT_EQ(pool.FreeBytes(), 0);
  ASSERT_EQ(pool.AddBlock(5, 800), 1);
  void* b1 = pool.Alloc(L"t", 800);
  void* b2 = pool.Alloc(L"t", 800);
  for (void* p : first) EXPECT_EQ(pool.Free(p), 1);
  // First block: 5 free; second: 3 free. The fuller second block serves.
  void* next = pool.Alloc(L"t", 800);
  const auto base2 = reinterpret_cast<intptr_t>(b1) < reinterpret_cast<intptr_t>(b2) ? b1 : b2;
  EXPECT_GE(reinterpret_cast<intptr_t>(next), reinterpret_cast<intptr_t>(base2));
  EXPECT_LT(reinterpret_cast<intptr_t>(next), reinterpret_cast<intptr_t>(base2) + 4096);
  EXPECT_EQ(pool.Free(next), 1);
  EXPECT_EQ(pool.Free(b1), 1);
  EXPECT_EQ(pool.Free(b2), 1);
  // Equal free counts: the block added first serves.
  void* tie = pool.Alloc(L"t", 800);
  bool inFirst = false;
  for (void* p : first) inFirst |= p == tie;
  EXPECT_TRUE(inFirst);
}

TEST(MemoryPool, NeedBlockEventThenHeap) {
  rg_NeiCunChiDuiXiangLei pool;
  ASSERT_EQ(pool.AddBlock(4, 1000), 1);
  int calls = 0;
  int32_t askedSize = 0;
  std::wstring askedFrom;
  int32_t answer = 0;
  pool.needBlock.Set([&](rg_NeiCunChiDuiXiangLei&, const wchar_t* location, int32_t size, int32_t& count,
                         int32_t& slotSize) -> int32_t {
    ++calls;
    askedSize = size;
    askedFrom = location;
    count = 2;
    slotSize = 100;  // clamped up to the request
    return answer;
  });
  void* p = pool.Alloc(L"Names", 3000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(askedSize, 3000);
  EXPECT_EQ(askedFrom, L"Names");
  EXPECT_EQ(pool.blockCount(), 1);
  EXPECT_EQ(pool.Free(p), 0);  // heap memory goes back to the heap

  answer = 1;
  void* q = pool.Alloc(L"Names", 3000);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(pool.blockCount(), 2);
  EXPECT_EQ(pool.largestSlotSize(), 3000);
  EXPECT_EQ(pool.ReservedBytes(), 4096 + 8192);
  EXPECT_EQ(pool.Free(q), 1);
}

TEST(MemoryPool, FreedSlotIsReusedFirst) {
  rg_NeiCunChiDuiXiangLei pool;
  ASSERT_EQ(pool.AddBlock(100, 32), 1);
  void* a = pool.Alloc(L"t", 20);
  void* b = pool.Alloc(L"t", 20);
  void* c = pool.Alloc(L"t", 20);
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 32);
  EXPECT_EQ(pool.Free(b), 1);
  EXPECT_EQ(pool.Alloc(L"t", 20), b);
  EXPECT_EQ(pool.Alloc(L"t", 20), static_cast<char*>(c) + 32);
}

TEST(MemoryPool, BlockSizesAndClear) {
  rg_NeiCunChiDuiXiangLei pool;
  EXPECT_EQ(pool.AddBlock(10, 24), 1);
  EXPECT_EQ(pool.ReservedBytes(), 4096);
  EXPECT_EQ(pool.FreeBytes(), 170 * 24);  // 4096 / 24 slots, all free
  EXPECT_EQ(pool.AddBlock(0, 24), 0);
  EXPECT_EQ(pool.AddBlock(10, 0), 0);
  EXPECT_EQ(pool.AddBlock(70000, 70000), 0);  // beyond 2147483647 bytes
  EXPECT_EQ(pool.AddBlock(1, 5000), 1);
  EXPECT_EQ(pool.largestSlotSize(), 5000);
  pool.Clear();
  EXPECT_EQ(pool.FreeBytes(), 0);
  EXPECT_EQ(pool.ReservedBytes(), 0);
  EXPECT_EQ(pool.largestSlotSize(), 2048);

  rg_NeiCunChiDuiXiangLei heapOnly;
  heapOnly.SetHeapOnly(true);
  EXPECT_EQ(heapOnly.AddBlock(10, 24), 1);
  EXPECT_EQ(heapOnly.blockCount(), 0);
  void* p = heapOnly.Alloc(L"t", 24);
  EXPECT_EQ(heapOnly.Free(p), 0);
}

TEST(MemoryPool, FilledBlockHandsOutItsFirstSlotsAtOnce) {
  // Counts around the 64-bit words of the occupancy bits; a slot size that
  // leaves room past the count when the block is rounded to pages.
  const struct {
    int32_t count, slotSize;
  } cases[] = {{1, 24}, {63, 16}, {64, 16}, {65, 16}, {128, 32}, {1000, 22}, {5, 800}};
  for (const auto& c : cases) {
    rg_NeiCunChiDuiXiangLei pool;
    char* base = static_cast<char*>(pool.AddFilledBlock(c.count, c.slotSize));
    ASSERT_NE(base, nullptr) << c.count;
    const int64_t reserved = pool.ReservedBytes();
    const int32_t slots = int32_t(reserved / c.slotSize);
    EXPECT_EQ(pool.FreeBytes(), int64_t(slots - c.count) * c.slotSize) << c.count;
    // The next request of that size takes the first slot past the filled ones.
    if (slots > c.count) {
      EXPECT_EQ(pool.Alloc(L"t", c.slotSize, 0, 1.0), base + int64_t(c.count) * c.slotSize) << c.count;
    }
    // Every filled slot goes back once; a second free of it is refused.
    for (int32_t i = 0; i < c.count; ++i) ASSERT_EQ(pool.Free(base + int64_t(i) * c.slotSize), 1) << i;
    EXPECT_EQ(pool.Free(base), 0);
    EXPECT_EQ(pool.FreeBytes(), int64_t(slots - (slots > c.count ? 1 : 0)) * c.slotSize) << c.count;
  }
  rg_NeiCunChiDuiXiangLei pool;
  EXPECT_EQ(pool.AddFilledBlock(0, 16), nullptr);
  EXPECT_EQ(pool.AddFilledBlock(4, 0), nullptr);
  pool.SetHeapOnly(true);
  EXPECT_EQ(pool.AddFilledBlock(4, 16), nullptr);
  EXPECT_EQ(pool.blockCount(), 0);
}

TEST(MemoryPool, MisusedAddressesNeverReachTheHeap) {
  rg_NeiCunChiDuiXiangLei pool;
  ASSERT_EQ(pool.AddBlock(10, 64), 1);
  char* a = static_cast<char*>(pool.Alloc(L"t", 64));
  const int64_t freeAfterAlloc = pool.FreeBytes();
  EXPECT_EQ(pool.Free(a + 8), 0);  // inside a slot
  EXPECT_EQ(pool.FreeBytes(), freeAfterAlloc);
  EXPECT_EQ(pool.Free(a), 1);
  EXPECT_EQ(pool.Free(a), 0);  // freed twice
  EXPECT_EQ(pool.FreeBytes(), freeAfterAlloc + 64);
  EXPECT_EQ(pool.Free(nullptr), 0);
}

// Many blocks of mixed sizes added out of size order: every slot goes back to
// its own block (the address lookup), and the sizes keep the best fit.
TEST(MemoryPool, ManyBlocksEachFreeFindsItsBlock) {
  rg_NeiCunChiDuiXiangLei pool;
  const int32_t sizes[] = {48, 16, 32, 16, 64, 24, 48, 8};
  for (const int32_t s : sizes) ASSERT_EQ(pool.AddBlock(4096 / s, s), 1);
  const int64_t allFree = pool.FreeBytes();
  std::vector<void*> taken;
  for (int round = 0; round < 3000; ++round) {
    const int32_t want = 1 + round % 64;
    void* p = pool.Alloc(L"t", want);
    ASSERT_NE(p, nullptr);
    taken.push_back(p);
  }
  int32_t pooled = 0;
  for (void* p : taken) pooled += pool.Free(p);
  EXPECT_GT(pooled, 0);
  EXPECT_EQ(pool.FreeBytes(), allFree);  // nothing pooled was lost or freed twice
  EXPECT_EQ(pool.blockCount(), 8);
}

// Blocks of a size fill up and get room back in any order: a request is
// served from a block whenever one of a fitting size has room (the smallest
// such size first), and goes to the heap only when none has; after a trim the
// room left is still found.
TEST(MemoryPool, RoomIsFoundAmongFullBlocks) {
  rg_NeiCunChiDuiXiangLei pool;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(pool.AddBlock(4096 / 16, 16), 1);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(pool.AddBlock(4096 / 24, 24), 1);
  int64_t room16 = 2 * (4096 / 16), room24 = 2 * (4096 / 24);
  ASSERT_EQ(pool.FreeBytes(), room16 * 16 + room24 * 24);
  std::vector<std::pair<void*, int>> held;  // address, size of the slot that took it (0: heap)
  uint32_t seed = 5;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
  for (int round = 0; round < 20000; ++round) {
    // Phases of mostly taking and mostly giving back.
    const bool take = held.empty() || next() < ((round / 2000) % 2 == 0 ? 800u : 300u);
    if (take) {
      const int32_t want = next() % 2 ? 16 : 24;
      const int expected = want == 16 && room16 > 0 ? 16 : room24 > 0 ? 24 : 0;
      void* p = pool.Alloc(L"t", want);  // slack 2: a 16-byte request may take a 24-byte slot
      ASSERT_NE(p, nullptr);
      held.push_back({p, expected});
      if (expected == 16) --room16;
      if (expected == 24) --room24;
    } else {
      const size_t k = next() % held.size();
      ASSERT_EQ(pool.Free(held[k].first), held[k].second != 0 ? 1 : 0) << round;
      if (held[k].second == 16) ++room16;
      if (held[k].second == 24) ++room24;
      held.erase(held.begin() + long(k));
    }
    ASSERT_EQ(pool.FreeBytes(), room16 * 16 + room24 * 24) << round;
  }
  for (size_t k = 0; k < held.size(); k += 2) {
    pool.Free(held[k].first);
    if (held[k].second == 16) ++room16;
    if (held[k].second == 24) ++room24;
  }
  pool.TrimFreeTails();
  const int64_t left = pool.FreeBytes();
  int64_t taken = 0;
  for (const int32_t want : {16, 24}) {
    for (;;) {
      void* p = pool.Alloc(L"t", want, 0, 1.0);
      if (pool.Free(p) == 0) break;
      ASSERT_NE(pool.Alloc(L"t", want, 0, 1.0), nullptr);  // the same slot again, kept
      taken += want;
    }
  }
  EXPECT_EQ(taken, left);
  EXPECT_EQ(pool.FreeBytes(), 0);
}

// A trim that drops a block before others in the pool's order: the blocks
// after it (other sizes too) still serve and take their slots back.
TEST(MemoryPool, TrimDroppingABlockKeepsTheOthersServing) {
  rg_NeiCunChiDuiXiangLei pool;
  ASSERT_EQ(pool.AddBlock(4096 / 16, 16), 1);
  ASSERT_EQ(pool.AddBlock(4096 / 16, 16), 1);
  ASSERT_EQ(pool.AddBlock(4096 / 32, 32), 1);
  std::vector<void*> first, second, big;
  for (int i = 0; i < 4096 / 16; ++i) first.push_back(pool.Alloc(L"t", 16, 0, 1.0));  // ties: the first block
  for (int i = 0; i < 4096 / 16 - 1; ++i) second.push_back(pool.Alloc(L"t", 16, 0, 1.0));
  for (int i = 0; i < 4096 / 32 - 1; ++i) big.push_back(pool.Alloc(L"t", 32, 0, 1.0));
  for (void* p : first) ASSERT_EQ(pool.Free(p), 1);
  pool.TrimFreeTails();
  ASSERT_EQ(pool.blockCount(), 2);
  void* a = pool.Alloc(L"t", 16, 0, 1.0);
  void* b = pool.Alloc(L"t", 32, 0, 1.0);
  EXPECT_EQ(pool.FreeBytes(), 0);
  EXPECT_EQ(pool.Free(pool.Alloc(L"t", 16, 0, 1.0)), 0) << "full: the heap";
  EXPECT_EQ(pool.Free(a), 1);
  EXPECT_EQ(pool.Free(b), 1);
  EXPECT_EQ(pool.Alloc(L"t", 32, 0, 1.0), b) << "the freed slot again";
  for (void* p : second) EXPECT_EQ(pool.Free(p), 1);
}

TEST(MemoryPool, ManyThreadsAllocAndFree) {
  rg_NeiCunChiDuiXiangLei pool;
  ASSERT_EQ(pool.AddBlock(8 * 500, 48), 1);
  const int64_t freeBefore = pool.FreeBytes();
  std::atomic<bool> duplicate{false};
  std::vector<std::vector<void*>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 200; ++i) got[t].push_back(pool.Alloc(L"t", 40));
        for (void* p : got[t]) pool.Free(p);
        got[t].clear();
      }
      for (int i = 0; i < 400; ++i) got[t].push_back(pool.Alloc(L"t", 40));
    });
  for (auto& th : threads) th.join();
  std::set<void*> all;
  for (auto& v : got)
    for (void* p : v) duplicate = duplicate || !all.insert(p).second;
  EXPECT_FALSE(duplicate.load());
  for (void* p : all) EXPECT_EQ(pool.Free(p), 1);
  EXPECT_EQ(pool.FreeBytes(), freeBefore);
}

// The trim at the end of a bulk fill: each block keeps the pages up to its
// last slot in use (freed slots below it stay as room), a block with no slot
// in use goes, and the process-wide page count falls by what was given back.
TEST(MemoryPool, TrimGivesBackThePagesPastTheLastSlotInUse) {
  const struct {
    int32_t slotSize, slots, used;  // a block of `slots` slots, the first `used` taken
    int64_t kept;                   // its bytes after the trim
  } cases[] = {
      {24, 1000, 300, 8192},    // 7,200 bytes in use: two pages
      {32, 1024, 128, 4096},    // in use up to a page's end exactly
      {32, 1024, 129, 8192},    // one slot into the next page
      {5000, 20, 3, 16384},     // slots across page ends
      {16, 4096, 4096, 65536},  // full: nothing to give back
      {48, 500, 0, 0},          // none in use: the block goes
  };
  for (const auto& c : cases) {
    rg_NeiCunChiDuiXiangLei pool;
    ASSERT_EQ(pool.AddBlock(c.slots, c.slotSize), 1);
    const int64_t reserved = pool.ReservedBytes();
    std::vector<char*> taken;
    for (int32_t i = 0; i < c.used; ++i) taken.push_back(static_cast<char*>(pool.Alloc(L"t", c.slotSize, 0, 1.0)));
    if (c.used > 2) {
      ASSERT_EQ(pool.Free(taken[1]), 1);  // a hole below the last slot in use
    }
    const int64_t pagesBefore = PageBytesInUse();
    EXPECT_EQ(pool.TrimFreeTails(), reserved - c.kept) << c.slotSize << " " << c.used;
    EXPECT_EQ(PageBytesInUse(), pagesBefore - (reserved - c.kept)) << c.slotSize << " " << c.used;
    EXPECT_EQ(pool.ReservedBytes(), c.kept);
    EXPECT_EQ(pool.blockCount(), c.used > 0 ? 1 : 0);
    const int64_t slotsKept = c.kept / c.slotSize;
    EXPECT_EQ(pool.FreeBytes(), (slotsKept - c.used + (c.used > 2 ? 1 : 0)) * c.slotSize) << c.slotSize;
    EXPECT_EQ(pool.TrimFreeTails(), 0);  // a second trim finds nothing
    if (c.used == 0) continue;
    // The hole and the room left in the last page are handed out in the
    // block; then the pool is full and a request goes to the heap.
    std::vector<char*> more;
    for (int64_t i = 0; i < slotsKept - c.used + (c.used > 2 ? 1 : 0); ++i) {
      char* p = static_cast<char*>(pool.Alloc(L"t", c.slotSize, 0, 1.0));
      ASSERT_GE(p, taken[0]);
      ASSERT_LT(p + c.slotSize, taken[0] + c.kept + 1);
      std::memset(p, 0x5A, size_t(c.slotSize));  // every kept slot is writable
      more.push_back(p);
    }
    EXPECT_EQ(pool.FreeBytes(), 0);
    void* heap = pool.Alloc(L"t", c.slotSize, 0, 1.0);
    EXPECT_EQ(pool.Free(heap), 0);
    for (char* p : more) EXPECT_EQ(pool.Free(p), 1);
    for (size_t i = 0; i < taken.size(); ++i) {
      if (i == 1 && c.used > 2) continue;  // freed before the trim
      EXPECT_EQ(pool.Free(taken[i]), 1);
    }
    EXPECT_EQ(pool.FreeBytes(), slotsKept * c.slotSize);
    pool.Clear();
    EXPECT_EQ(PageBytesInUse(), pagesBefore - reserved);
  }
}

// Filled blocks of several sizes side by side in one run of pages: each
// starts at an 8-byte boundary after the one before, the last reaches the
// run's end, every slot goes back once, and only Clear gives the run back.
TEST(MemoryPool, FilledBlocksShareOneRunOfPages) {
  rg_NeiCunChiDuiXiangLei pool;
  const int32_t counts[] = {10, 300, 0, 5, 3};
  const int32_t sizes[] = {7, 16, 24, 33, 100};
  void* bases[5] = {};
  const int64_t pagesBefore = PageBytesInUse();
  ASSERT_TRUE(pool.AddFilledBlocks(counts, sizes, 5, bases));
  char* run = static_cast<char*>(bases[0]);
  const int64_t starts[] = {0, 72, -1, 4872, 5040};  // 70 -> 72, 4,872, 5,037 -> 5,040
  for (int i = 0; i < 5; ++i) {
    if (starts[i] < 0) EXPECT_EQ(bases[i], nullptr);
    else EXPECT_EQ(static_cast<char*>(bases[i]) - run, starts[i]) << i;
  }
  EXPECT_EQ(pool.blockCount(), 4);
  EXPECT_EQ(pool.ReservedBytes(), 8192);  // 5,340 bytes: two pages, not one or more per size
  EXPECT_EQ(PageBytesInUse(), pagesBefore + 8192);
  EXPECT_EQ(pool.FreeBytes(), (3152 / 100 - 3) * 100);  // the last block's slots to the run's end
  EXPECT_EQ(pool.UsedSlotBytes(), 10 * 7 + 300 * 16 + 5 * 33 + 3 * 100);
  // The last block's room is handed out; a full size goes to the heap.
  void* room = pool.Alloc(L"t", 100, 0, 1.0);
  EXPECT_EQ(room, static_cast<char*>(bases[4]) + 300);
  void* heap = pool.Alloc(L"t", 16, 0, 1.0);
  EXPECT_EQ(pool.Free(heap), 0);
  for (int i = 0; i < 5; ++i)
    for (int32_t k = 0; k < counts[i]; ++k) ASSERT_EQ(pool.Free(static_cast<char*>(bases[i]) + k * sizes[i]), 1) << i;
  EXPECT_EQ(pool.Free(bases[1]), 0);  // twice
  EXPECT_EQ(pool.Free(room), 1);
  // All free, yet the blocks share pages: the trim leaves them.
  EXPECT_EQ(pool.UsedSlotBytes(), 0);
  EXPECT_EQ(pool.TrimFreeTails(), 0);
  EXPECT_EQ(pool.ReservedBytes(), 8192);
  pool.Clear();
  EXPECT_EQ(PageBytesInUse(), pagesBefore);

  const int32_t none[] = {0, 0}, bad[] = {4, -1}, two[] = {8, 8};
  EXPECT_FALSE(pool.AddFilledBlocks(none, two, 2, bases));
  EXPECT_FALSE(pool.AddFilledBlocks(bad, two, 2, bases));
  EXPECT_FALSE(pool.AddFilledBlocks(two, bad, 2, bases));
  EXPECT_FALSE(pool.AddFilledBlocks(two, two, 0, bases));
  pool.SetHeapOnly(true);
  EXPECT_FALSE(pool.AddFilledBlocks(two, two, 2, bases));
  EXPECT_EQ(pool.blockCount(), 0);
}

}  // namespace
}  // namespace zem
