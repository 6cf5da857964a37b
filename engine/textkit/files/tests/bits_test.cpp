// Tests of the bit array, the binary search with skipped items and MD5 texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory/bits.h"

namespace zem {
namespace {

using namespace rg_TolvarMoKuai_SuanFa;

TEST(BitArray, ResizeSizesInWholeWords) {
  struct Case { int32_t bits, bytes; };
  for (Case c : {Case{1, 8}, Case{64, 8}, Case{65, 16}, Case{0, 0}, Case{-3, 0}}) {
    BitAyyay b;
    b.Resize(c.bits, BitResize::Clear);
    EXPECT_EQ(b.byteCount(), c.bytes) << c.bits;
    EXPECT_EQ(b.bitCount(), c.bits < 0 ? 0 : c.bits) << c.bits;
  }
}

TEST(BitArray, KeepOldKeepsBitsAndNewBitsAreZero) {
  BitAyyay b;
  b.Resize(10, BitResize::Clear);
  b.Set(3);
  b.Resize(200, BitResize::KeepOld);
  EXPECT_TRUE(b.Test(3));
  for (int i = 10; i < 200; ++i) ASSERT_FALSE(b.Test(i)) << i;
  b.Resize(200, BitResize::Clear);
  EXPECT_FALSE(b.Test(3));

  // Bits cut off by a shrink do not come back with a later growth.
  b.Set(90);
  b.Resize(70, BitResize::KeepOld);
  b.Resize(100, BitResize::KeepOld);
  EXPECT_FALSE(b.Test(90));
  EXPECT_FALSE(b.Test(-1));
  EXPECT_FALSE(b.Test(100));
}

TEST(BitArray, EqualityAndStreamSeeOnlyTheCounts) {
  BitAyyay a, b;
  a.Resize(100, BitResize::Clear);
  b.Resize(100, BitResize::Clear);
  a.Set(5);
  EXPECT_TRUE(a == b);
  ByteBuffer out;
  a.Write(out);
  ASSERT_EQ(out.size(), 8u);
  BitAyyay c;
  EXPECT_TRUE(c.Read(out.data(), 8));
  EXPECT_TRUE(c == a);
  EXPECT_FALSE(c.Test(5));
  // Counts that disagree are refused (they would index past the storage).
  const int32_t bad[2] = {1000, 8};
  EXPECT_FALSE(c.Read(reinterpret_cast<const uint8_t*>(bad), 8));
  EXPECT_EQ(c.bitCount(), 100);
  // Copies carry the bits.
  BitAyyay d = a;
  EXPECT_TRUE(d.Test(5));
}

// Items with 0 standing for a skipped item.
int Search(const std::vector<int>& items, int key, SearchOrder order, int32_t& found, int32_t& pos) {
  return BinarySearchIndex(found, pos, int32_t(items.size()), order, [&](int32_t i) -> int32_t {
    if (items[i] == 0) return kSearchSkip;
    if (key == items[i]) return kSearchEqual;
    return key > items[i] ? kSearchAfter : kSearchBefore;
  });
}

TEST(BinarySearch, Table) {
  struct Case {
    std::vector<int> items;
    int key;
    SearchOrder order;
    int result, found, position;
  };
  const Case cases[] = {
      {{10, 20, 30}, 25, SearchOrder::Ascending, 0, -1, 2},
      {{10, 20, 30}, 20, SearchOrder::Ascending, 1, 1, 1},
      {{10, 20, 30}, 5, SearchOrder::Ascending, 0, -1, 0},
      {{10, 20, 30}, 35, SearchOrder::Ascending, 0, -1, 3},
      {{}, 5, SearchOrder::Ascending, 0, -1, 0},
      {{10, 0, 0, 40}, 40, SearchOrder::Ascending, 1, 3, 3},
      {{10, 0, 0, 40}, 10, SearchOrder::Ascending, 1, 0, 0},
      {{0, 0, 0}, 7, SearchOrder::Ascending, 0, -1, 0},
      {{30, 20, 10}, 20, SearchOrder::Descending, 1, 1, 1},
      {{30, 20, 10}, 25, SearchOrder::Descending, 0, -1, 1},
      {{30, 0, 10}, 5, SearchOrder::Descending, 0, -1, 3},
  };
  for (const Case& c : cases) {
    int32_t found = 99, pos = 99;
    EXPECT_EQ(Search(c.items, c.key, c.order, found, pos), c.result) << c.key;
    EXPECT_EQ(found, c.found) << c.key;
    EXPECT_EQ(pos, c.position) << c.key;
  }
}

TEST(Md5, RfcSuiteUpperCase) {
  struct Case { const char* text; const wchar_t* hex; };
  const Case cases[] = {
      {"a", L"0CC175B9C0F1B6A831C399E269772661"},
      {"abc", L"900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", L"F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", L"C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       L"57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) {
    wchar_t out[33];
    ASSERT_TRUE(Md5HexUpper(c.text, int32_t(std::strlen(c.text)), out));
    EXPECT_EQ(std::wstring(out), c.hex);
    // The same digest fed in pieces through a context.
    MD5_CTX ctx;
    MD5Init(ctx);
    const size_t n = std::strlen(c.text);
    MD5Update(ctx, c.text, uint32_t(n / 2));
    MD5Update(ctx, c.text + n / 2, uint32_t(n - n / 2));
    EXPECT_EQ(Md5FinalHexUpper(ctx), c.hex);
    const MD5_CTX zero{};
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);  // the context is wiped
  }
  wchar_t out[33] = L"untouched";
  EXPECT_FALSE(Md5HexUpper("abc", 0, out));
  EXPECT_FALSE(Md5HexUpper(nullptr, 3, out));
  EXPECT_EQ(std::wstring(out), L"untouched");
}

}  // namespace
}  // namespace zem
