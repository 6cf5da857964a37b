// The drawing kit and the number formats.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/diskatlas/paint/paint.h"

namespace diskatlas {
namespace {

// Starts GDI+ once for all tests of the suite, because fonts, paths and bitmaps need it running.
// Tests that touch none of these use plain TEST.
class Gdip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  static void TearDownTestSuite() {
    // Cached fonts are GDI+ objects, so they have to go while GDI+ still runs.
    ClearFontCache();
    Gdiplus::GdiplusShutdown(token_);
  }
  static ULONG_PTR token_;
};
ULONG_PTR Gdip::token_ = 0;

TEST(Formats, ByteSizesAndCounts) {
  struct {
    uint64_t n;
    const wchar_t* want;
  } const sizes[] = {{0, L"0 B"},
                     {1023, L"1023 B"},
                     {1024, L"1.0 KB"},
                     {1048576, L"1.0 MB"},
                     {1073741824, L"1.00 GB"},
                     {1099511627776ULL, L"1.00 TB"}};
  for (const auto& c : sizes) EXPECT_EQ(FormatByteSize(c.n), c.want) << c.n;
  EXPECT_EQ(FormatGroupedCount(999), L"999");
  EXPECT_EQ(FormatGroupedCount(1000), L"1,000");
  EXPECT_EQ(FormatGroupedCount(1234567), L"1,234,567");
  // 万 is 10,000. 999999 is 99.9999万, which rounds to 100 and drops its decimal; from there on
  // whole numbers are shown, so 1235000 (123.5) gives 124万.
  struct {
    int64_t n;
    const wchar_t* want;
  } const wan[] = {{9999, L"9,999"},     {10000, L"1万"},     {15000, L"1.5万"},  {50000, L"5万"},
                   {125000, L"12.5万"},  {995000, L"99.5万"}, {999999, L"100万"}, {1234567, L"123万"},
                   {1235000, L"124万"}};
  for (const auto& c : wan) EXPECT_EQ(FormatWanCount(c.n), c.want) << c.n;
}

TEST(Kit, BlendColor) {
  // Each channel is rounded to nearest: red 0x14 is 20, and 20 + 235 x 0.05 = 31.75 gives 32, or
  // 0x20. Truncating would give 0x1F.
  EXPECT_EQ(BlendColor(Hex(0x141028), Hex(0xFFFFFF), 0.05), Hex(0x201C33));
  EXPECT_EQ(BlendColor(Hex(0x000000), Hex(0xFFFFFF), 0), Hex(0x000000));
}

TEST_F(Gdip, FontCacheKeys) {
  // The cache outlives a single test, so the count of 3 below holds only from an empty start.
  ClearFontCache();
  Gdiplus::Font* a = GetUiFont(10.9f, true);
  EXPECT_EQ(GetUiFont(10.9f, true), a);
  EXPECT_NE(GetUiFont(10.9f, false), a);
  // Sizes 10.9 and 10.95 share one entry, so the three entries are 10.9 with each flag value and
  // 11.0.
  EXPECT_EQ(GetUiFont(10.95f, true), a);
  EXPECT_NE(GetUiFont(11.0f, true), a);
  EXPECT_EQ(FontCacheSize(), 3u);
  ClearFontCache();
  EXPECT_EQ(FontCacheSize(), 0u);
}

TEST_F(Gdip, RoundedPathsAndTinyLabels) {
  Gdiplus::GraphicsPath* path = RoundedRectPath(Gdiplus::RectF(0, 0, 10, 40), 6);
  Gdiplus::RectF bounds;
  path->GetBounds(&bounds);
  EXPECT_NEAR(bounds.Width, 10, 0.01);
  EXPECT_NEAR(bounds.Height, 40, 0.01);
  // Arcs of diameter 10 (the width caps 2 x 6): the first starts at (0, 5),
  // the second at (0 + 10 - 10, 0) + its 270 degree point (5, 0).
  std::vector<Gdiplus::PointF> pts(path->GetPointCount());
  ASSERT_GT(pts.size(), 4u);
  path->GetPathPoints(pts.data(), static_cast<INT>(pts.size()));
  EXPECT_NEAR(pts[0].X, 0, 0.01);
  EXPECT_NEAR(pts[0].Y, 5, 0.01);
  bool topMiddle = false;
  // Searches all points, so the test does not depend on how many points GDI+ emits per arc.
  for (const Gdiplus::PointF& p : pts) topMiddle = topMiddle || (std::abs(p.X - 5) < 0.01 && std::abs(p.Y) < 0.01);
  EXPECT_TRUE(topMiddle);
  delete path;
  path = RoundedRectPath(Gdiplus::RectF(0, 0, 10, 40), 0.5f);
  EXPECT_EQ(path->GetPointCount(), 4) << "a plain rectangle";
  delete path;

  Gdiplus::Bitmap bitmap(20, 20, PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  // A box less than one pixel high draws nothing and reports false, as does empty text in a box
  // that is large enough.
  EXPECT_FALSE(DrawLabel(&g, L"x", GetUiFont(10, false), Gdiplus::RectF(0, 0, 10, 0.9f), SolidBrushFor(0, 255), 0, 0,
                         false, false));
  EXPECT_FALSE(DrawLabel(&g, L"", GetUiFont(10, false), Gdiplus::RectF(0, 0, 10, 10), SolidBrushFor(0, 255), 0, 0,
                         false, false));
  EXPECT_TRUE(DrawLabel(&g, L"x", GetUiFont(10, false), Gdiplus::RectF(0, 0, 10, 10), SolidBrushFor(0, 255), 0, 0,
                        false, false));
}

}  // namespace
}  // namespace diskatlas
