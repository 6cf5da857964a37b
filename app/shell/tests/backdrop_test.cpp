// The backdrop's pixel steps: halving by 2 x 2 averages and the box blur.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/shell/window/backdrop.h"

namespace {
uint32_t Px(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
}
uint8_t Channel(uint32_t px, int shift) { return static_cast<uint8_t>((px >> shift) & 0xFF); }
}  // namespace

TEST(Backdrop, HalvingAveragesEachBlockAndDropsAnOddEdge) {
  // 5 x 3: the last column and row are dropped; alpha becomes 255.
  std::vector<uint32_t> src(15, Px(0, 0, 0, 0));
  src[0] = Px(4, 8, 255, 0);
  src[1] = Px(0, 0, 255, 0);
  src[5] = Px(0, 0, 255, 0);
  src[6] = Px(3, 0, 254, 0);  // sums 7, 8, 1019: 1, 2, 254
  src[4] = Px(255, 255, 255);
  std::vector<uint32_t> out;
  ZemHalvePixels(src.data(), 5, 3, &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], Px(1, 2, 254));
  EXPECT_EQ(out[1], Px(0, 0, 0));
}

TEST(Backdrop, TheBoxBlurAveragesFiveNeighboursInsideTheImageAndKeepsAlpha) {
  struct Case {
    int width, height, x, y;  // one white pixel on black
    int probeX, probeY;
    int expect;
  } cases[] = {
      // Centre of a 9 x 9: 255 / 5 per pass = 51, then 51 / 5 = 10.
      {9, 9, 4, 4, 4, 4, 10},
      {9, 9, 4, 4, 6, 6, 10},
      {9, 9, 4, 4, 7, 4, 0},
      // At a corner only three pixels count each way: 255 / 3 = 85, 85 / 3 = 28.
      {9, 9, 0, 0, 0, 0, 28},
      // Beside it four (255 / 4 = 63, 63 / 4 = 15), then five.
      {9, 9, 0, 0, 1, 1, 15},
      {9, 9, 0, 0, 2, 2, 10},
      // A one-pixel image keeps its value.
      {1, 1, 0, 0, 0, 0, 255},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> px(static_cast<size_t>(c.width) * c.height, Px(0, 0, 0, 7));
    px[static_cast<size_t>(c.y) * c.width + c.x] = Px(255, 255, 255, 9);
    ZemBoxBlur(reinterpret_cast<uint8_t*>(px.data()), c.width, c.height);
    const uint32_t got = px[static_cast<size_t>(c.probeY) * c.width + c.probeX];
    EXPECT_EQ(Channel(got, 16), c.expect) << c.width << "x" << c.height << " probe " << c.probeX << "," << c.probeY;
    EXPECT_EQ(Channel(got, 0), c.expect);
    const uint8_t alpha = c.probeX == c.x && c.probeY == c.y ? 9 : 7;
    EXPECT_EQ(Channel(got, 24), alpha);
  }
}

TEST(Backdrop, NothingIsCapturedForATinyClientOrWithoutADialog) {
  HWND h = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 14, 14, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  RECT rc{0, 0, 15, 100};  // 15 / 2 = 7: too small
  EXPECT_FALSE(ZemBackdropCapture(h, rc));
  ZemSetBackdropOwnerTest([](HWND) { return false; });
  EXPECT_FALSE(ZemBackdropDecide(h));
  EXPECT_FALSE(ZemBackdropShown());
  EXPECT_FALSE(ZemBackdropExists());
  ZemSetBackdropOwnerTest(nullptr);
  DestroyWindow(h);
}
