// Tests of the page allocator and the large-page typed arrays: growth rules,
// the removal helpers, and that a failed growth leaves an array untouched.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/memory/page_allocator.h"
#include "engine/foundation/memory/page_bits.h"

namespace zem {
namespace {

using rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_double;
using rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;
using rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_ZiJie;
using rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_ChangZhengShu;

std::vector<int32_t> Elements(const rg_DaYeShuZu_int& a) { return std::vector<int32_t>(a.begin(), a.end()); }

rg_DaYeShuZu_int Iota(int32_t n) {
  rg_DaYeShuZu_int a;
  for (int32_t i = 0; i < n; ++i) a.Push(i);
  return a;
}

TEST(PageAllocator, RoundsToPagesZeroFilledAndCounted) {
  const int64_t before = PageBytesInUse();
  int32_t actual = -7;
  auto* p = static_cast<uint8_t*>(AllocPages(5000, &actual));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(actual, 8192);
  for (int i = 0; i < 8192; ++i) ASSERT_EQ(p[i], 0) << i;
  p[8191] = 1;  // the whole rounded region is writable
  EXPECT_EQ(PageBytesInUse(), before + 8192);
  EXPECT_NE(FreePages(p), 0);
  EXPECT_EQ(PageBytesInUse(), before);
}

TEST(PageAllocator, RefusalsLeaveTheActualSizeAlone) {
  struct Case { int32_t size; };
  for (Case c : {Case{0}, Case{-1}, Case{INT32_MAX}}) {
    int32_t actual = -7;
    EXPECT_EQ(AllocPages(c.size, &actual), nullptr) << c.size;
    EXPECT_EQ(actual, -7) << c.size;
  }
  FailNextPageAllocations(1);
  int32_t actual = -7;
  EXPECT_EQ(AllocPages(10, &actual), nullptr);
  EXPECT_EQ(actual, -7);
  void* p = AllocPages(10);  // the injected failure was used up
  EXPECT_NE(p, nullptr);
  FreePages(p);
  EXPECT_EQ(FreePages(nullptr), 0);
}

TEST(LargeArray, PushGrowth) {
  rg_DaYeShuZu_int a;
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.Push(42), 0);
  EXPECT_EQ(a.capacity(), 10240);  // 10000 asked, 40960 bytes delivered
  EXPECT_EQ(a.count(), 1);

  // A full byte array of 12288 asks for 2 x 12288 + 10000 = 34576 bytes.
  rg_DaYeShuZu_ZiJie b;
  ASSERT_EQ(b.SetCount(12288), 1);
  ASSERT_EQ(b.capacity(), 12288);
  b[100] = 7;
  EXPECT_EQ(b.Push(9), 12288);
  EXPECT_EQ(b.capacity(), 36864);
  EXPECT_EQ(b[100], 7);
  EXPECT_EQ(b[12288], 9);
}

// EnsureCapacity is a total, Reserve an increment: repeated calls with the
// same total never grow the array again.
TEST(LargeArray, EnsureCapacityIsATotal) {
  rg_DaYeShuZu_int a = Iota(5);
  ASSERT_EQ(a.EnsureCapacity(20000), 1);
  const int32_t cap = a.capacity();
  EXPECT_GE(cap, 20000);
  EXPECT_EQ(Elements(a), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  const int32_t* block = a.data();
  EXPECT_EQ(a.EnsureCapacity(20000), 1);
  EXPECT_EQ(a.EnsureCapacity(3), 1);
  EXPECT_EQ(a.capacity(), cap);
  EXPECT_EQ(a.data(), block);
  EXPECT_EQ(a.Reserve(20000), 1);
  EXPECT_GE(a.capacity(), cap + 20000);
  EXPECT_EQ(a.EnsureCapacity(INT32_MAX), 0);  // beyond int32 bytes: unchanged
  EXPECT_EQ(a.count(), 5);
}

TEST(LargeArray, InsertPositions) {
  rg_DaYeShuZu_int a = Iota(3);
  EXPECT_EQ(a.Insert(-5, 100), 1);
  EXPECT_EQ(a.Insert(a.count(), 200), 1);
  EXPECT_EQ(Elements(a), (std::vector<int32_t>{100, 0, 1, 2, 200}));
  EXPECT_EQ(a.Insert(a.count() + 1, 300), 0);
  EXPECT_EQ(a.count(), 5);
  EXPECT_EQ(a.Insert(2, 50), 1);
  EXPECT_EQ(Elements(a), (std::vector<int32_t>{100, 0, 50, 1, 2, 200}));

  // Insert into a full array asks for count + 10001 elements.
  rg_DaYeShuZu_int full;
  ASSERT_EQ(full.SetCountDiscard(1024), 1);
  ASSERT_EQ(full.capacity(), 1024);
  EXPECT_EQ(full.Insert(0, 1), 1);
  EXPECT_EQ(full.capacity(), 11264);  // 44100 bytes asked, 45056 delivered
}

TEST(LargeArray, RemoveAtAndIndexOf) {
  rg_DaYeShuZu_int a = Iota(4);
  EXPECT_EQ(a.RemoveAt(-1), 0);
  EXPECT_EQ(a.RemoveAt(4), 0);
  EXPECT_EQ(a.RemoveAt(1), 1);
  EXPECT_EQ(Elements(a), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(a.IndexOf(3), 2);
  EXPECT_EQ(a.IndexOf(1), -1);
}

TEST(LargeArray, RemoveIndicesTable) {
  struct Case {
    std::vector<int32_t> list;
    int32_t removed;
    std::vector<int32_t> sortedList;
    std::vector<int32_t> left;
  };
  const Case cases[] = {
      {{5, 2, 2, 99, -1}, 2, {-1, 2, 2, 5, 99}, {0, 1, 3, 4, 6, 7, 8, 9}},
      {{0}, 1, {0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {{9, 0}, 2, {0, 9}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {{3, 4, 5}, 3, {3, 4, 5}, {0, 1, 2, 6, 7, 8, 9}},
      {{10, -3}, 0, {-3, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
  };
  for (const Case& c : cases) {
    rg_DaYeShuZu_int a = Iota(10);
    std::vector<int32_t> list = c.list;
    EXPECT_EQ(a.RemoveIndices(list), c.removed);
    EXPECT_EQ(list, c.sortedList);
    EXPECT_EQ(Elements(a), c.left);
  }
  // Empty list or empty array: 0, the list untouched.
  rg_DaYeShuZu_int empty;
  std::vector<int32_t> list{3, 1};
  EXPECT_EQ(empty.RemoveIndices(list), 0);
  EXPECT_EQ(list, (std::vector<int32_t>{3, 1}));
}

TEST(LargeArray, RemoveMinusOnes) {
  rg_DaYeShuZu_int a;
  for (int32_t v : {-1, 4, -1, -1, 5, 6, -1}) a.Push(v);
  EXPECT_EQ(a.RemoveMinusOnes(), 4);
  EXPECT_EQ(Elements(a), (std::vector<int32_t>{4, 5, 6}));
}

TEST(LargeArray, GetRangeAndAssign) {
  rg_DaYeShuZu_int a = Iota(5);
  int32_t out[8] = {};
  EXPECT_EQ(a.GetRange(5, out, 8), 0);
  EXPECT_EQ(a.GetRange(-1, out, 8), 0);
  EXPECT_EQ(a.GetRange(0, nullptr, 8), 0);
  EXPECT_EQ(a.GetRange(0, out, 0), 0);
  EXPECT_EQ(a.GetRange(3, out, 8), 2);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);

  rg_DaYeShuZu_int b;
  const int32_t src[3] = {7, 8, 9};
  EXPECT_EQ(b.Assign(nullptr, 1), 0);
  EXPECT_EQ(b.Assign(src, -1), 0);
  EXPECT_EQ(b.Assign(src, 3), 1);
  EXPECT_EQ(b.capacity(), 1024);  // exactly 3 asked, one page delivered
  EXPECT_EQ(Elements(b), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(b.Assign(src, 0), 1);
  EXPECT_EQ(b.count(), 0);
  EXPECT_EQ(b.capacity(), 1024);
}

TEST(LargeArray, BulkResizes) {
  // Fill to a larger count overwrites every element.
  rg_DaYeShuZu_int a = Iota(3);
  EXPECT_EQ(a.Fill(5, 9), 1);
  EXPECT_EQ(Elements(a), (std::vector<int32_t>(5, 9)));
  EXPECT_EQ(a.Fill(-1, 0), 0);

  // Resize keeping the old elements, below and above the count.
  rg_DaYeShuZu_ChangZhengShu r;
  for (int64_t v : {1, 2, 3, 4}) ASSERT_EQ(r.Resize(int32_t(v), ResizeMode::KeepOld, v), 1);
  EXPECT_EQ(r.Resize(2, ResizeMode::KeepOld, 0), 1);
  EXPECT_EQ(r.count(), 2);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 2);
  EXPECT_EQ(r.Resize(3, ResizeMode::KeepOld, -5), 1);
  EXPECT_EQ(r[2], -5);
  // Growth past the capacity keeps the elements and grows by a quarter.
  const int32_t cap = r.capacity();
  EXPECT_EQ(r.Resize(cap + 1, ResizeMode::KeepOld, 6), 1);
  EXPECT_EQ(r[1], 2);
  EXPECT_EQ(r[cap], 6);
  ASSERT_EQ(cap, 512);
  EXPECT_EQ(r.capacity(), 1024);  // 640 elements asked, two pages delivered

  rg_DaYeShuZu_double d;
  EXPECT_EQ(d.Fill(3, 2.5), 1);
  EXPECT_EQ(d[2], 2.5);
}

TEST(LargeArray, SetCountZeroesSetCountDiscardKeeps) {
  rg_DaYeShuZu_ZiJie b;
  ASSERT_EQ(b.SetCount(100), 1);
  b[50] = 0xAB;
  ASSERT_EQ(b.SetCount(10), 1);
  ASSERT_EQ(b.SetCount(100), 1);
  EXPECT_EQ(b[50], 0);

  rg_DaYeShuZu_int a;
  ASSERT_EQ(a.SetCountDiscard(100), 1);
  a[50] = 1234;
  ASSERT_EQ(a.SetCountDiscard(10), 1);
  ASSERT_EQ(a.SetCountDiscard(100), 1);
  EXPECT_EQ(a[50], 1234);
  EXPECT_EQ(a.SetCountDiscard(-1), 0);
}

TEST(LargeArray, AppendForms) {
  rg_DaYeShuZu_ZiJie b;
  const uint8_t bytes[3] = {1, 2, 3};
  EXPECT_EQ(b.Append(bytes, 0), 0);
  EXPECT_EQ(b.AppendExact(bytes, 0), 1);
  EXPECT_EQ(b.count(), 0);
  EXPECT_EQ(b.capacity(), 0);
  EXPECT_EQ(b.Append(nullptr, 3), 0);
  EXPECT_EQ(b.Append(bytes, 3), 1);
  EXPECT_EQ(b.AppendExact(bytes, 3), 1);
  EXPECT_EQ(b.count(), 6);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[5], 3);
  EXPECT_EQ(b.capacity(), 4096);
  // AppendExact on a full array grows by exactly len (rounded to a page).
  ASSERT_EQ(b.SetCount(4096), 1);
  EXPECT_EQ(b.AppendExact(bytes, 3), 1);
  EXPECT_EQ(b.capacity(), 8192);
}

TEST(LargeArray, FailedGrowthLeavesTheArrayAsItWas) {
  rg_DaYeShuZu_int a = Iota(5);
  const intptr_t address = a.address();
  const int32_t cap = a.capacity();
  ASSERT_EQ(a.SetCountDiscard(cap), 1);
  for (int op = 0; op < 7; ++op) {
    FailNextPageAllocations(1);
    const int32_t src[2] = {1, 2};
    switch (op) {
      case 0: EXPECT_EQ(a.Push(1), -1); break;
      case 1: EXPECT_EQ(a.Insert(0, 1), 0); break;
      case 2: EXPECT_EQ(a.Reserve(1), 0); break;
      case 3: EXPECT_EQ(a.Fill(cap + 1, 0), 0); break;
      case 4: EXPECT_EQ(a.Resize(cap + 1, ResizeMode::KeepOld, 0), 0); break;
      case 5: EXPECT_EQ(a.Assign(src, cap + 1), 0); break;
      case 6: EXPECT_EQ(a.AppendExact(src, 2), 0); break;
    }
    EXPECT_EQ(a.address(), address) << op;
    EXPECT_EQ(a.count(), cap) << op;
    EXPECT_EQ(a.capacity(), cap) << op;
    EXPECT_EQ(a[3], 3) << op;
  }
  FailNextPageAllocations(0);
  // A byte size beyond int32 is refused the same way.
  rg_DaYeShuZu_ChangZhengShu big;
  EXPECT_EQ(big.SetCountDiscard(300000000), 0);
  EXPECT_EQ(big.capacity(), 0);
}

TEST(LargeArray, StreamFormAndMoves) {
  rg_DaYeShuZu_int a = Iota(3);
  std::vector<uint8_t> out;
  a.Write(out);
  ASSERT_EQ(out.size(), 16u);
  int64_t addr = 0;
  int32_t count = 0, cap = 0;
  std::memcpy(&addr, out.data(), 8);
  std::memcpy(&count, out.data() + 8, 4);
  std::memcpy(&cap, out.data() + 12, 4);
  EXPECT_EQ(addr, a.address());
  EXPECT_EQ(count, 3);
  EXPECT_EQ(cap, 10240);

  rg_DaYeShuZu_int b;
  EXPECT_EQ(b.Read(out.data(), 16), 16);
  EXPECT_EQ(b.address(), 0);  // never adopts a stored address
  EXPECT_FALSE(a == b);

  rg_DaYeShuZu_int c(std::move(a));
  EXPECT_EQ(c.count(), 3);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.address(), 0);
}

TEST(LargeArray, ReleaseFreesTheBlock) {
  const int64_t before = PageBytesInUse();
  {
    rg_DaYeShuZu_int a = Iota(10);
    EXPECT_EQ(PageBytesInUse(), before + 40960);
    a.SetCountDiscard(0);
    EXPECT_EQ(a.capacity(), 10240);  // count 0 keeps the block
  }
  EXPECT_EQ(PageBytesInUse(), before);
}

// ShrinkTo gives back growth slack in whole pages and keeps the elements; a
// block within the page rounding of what is asked stays where it is.
TEST(LargeArray, ShrinkToGivesBackWholePages) {
  struct Case {
    int32_t count, ask, capacity;
  };
  // Pushes past 10240 grow a 4-byte array to 2 x 10240 + 10000 = 30480,
  // delivered as 30720.
  for (const Case& c : {Case{10241, 0, 10240 + 1024}, Case{10241, 20000, 19456}, Case{10241, 29000, 28672},
                        Case{10241, 30000, 30720}, Case{0, 0, 0}}) {
    rg_DaYeShuZu_int a;
    for (int32_t i = 0; i < 10241; ++i) ASSERT_GE(a.Push(i), 0);
    ASSERT_EQ(a.capacity(), 30720);
    ASSERT_EQ(a.SetCount(c.count), 1);
    const intptr_t address = a.address();
    EXPECT_EQ(a.ShrinkTo(c.ask), 1) << c.ask;
    EXPECT_EQ(a.capacity(), c.capacity) << c.count << " " << c.ask;
    EXPECT_EQ(a.count(), c.count);
    if (c.capacity == 30720) {
      EXPECT_EQ(a.address(), address) << "no move for less than a page";
    }
    if (c.count > 0) {
      EXPECT_EQ(a[c.count - 1], c.count - 1);
    }
  }
  // A failed move leaves the array as it was.
  rg_DaYeShuZu_int b = Iota(20000);
  const int32_t cap = b.capacity();
  FailNextPageAllocations(1);
  EXPECT_EQ(b.ShrinkTo(0), 0);
  FailNextPageAllocations(0);
  EXPECT_EQ(b.capacity(), cap);
  EXPECT_EQ(b[19999], 19999);
}

// Bits survive growth; dropped bits read 0 when the array grows again.
TEST(PageBits, ResizeKeepsBitsAndDroppedBitsComeBackZero) {
  PageBitArray bits;
  ASSERT_TRUE(bits.Resize(200));
  EXPECT_EQ(bits.StorageBytes(), 32);
  for (int32_t n : {0, 63, 64, 130, 199}) bits.Set(n);
  ASSERT_TRUE(bits.Resize(70000));
  for (int32_t n : {0, 63, 64, 130, 199}) EXPECT_TRUE(bits.Test(n)) << n;
  EXPECT_FALSE(bits.Test(200));
  bits.Set(69999);
  ASSERT_TRUE(bits.Resize(100));
  EXPECT_FALSE(bits.Test(130)) << "beyond the size";
  ASSERT_TRUE(bits.Resize(70000));
  for (int32_t n : {130, 199, 69999}) EXPECT_FALSE(bits.Test(n)) << n;
  EXPECT_TRUE(bits.Test(64));
  bits.Empty();
  EXPECT_EQ(bits.size(), 0);
  ASSERT_TRUE(bits.Resize(64));
  EXPECT_FALSE(bits.Test(0));
  FailNextPageAllocations(1);
  EXPECT_FALSE(bits.Resize(1 << 20));
  FailNextPageAllocations(0);
  EXPECT_EQ(bits.size(), 64);
}

}  // namespace
}  // namespace zem
