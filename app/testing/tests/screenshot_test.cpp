// The screenshot harness: PNG round trips, the loose comparison, failure
// images, the update switch and capturing a painted window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"

namespace {

ZemImage Solid(int w, int h, uint32_t argb) {
  ZemImage img;
  img.width = w, img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * h, argb);
  return img;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(Screenshot, PngRoundTrip) {
  // An uneven size and channels that all differ make a wrong row length or swapped red and blue
  // show up in the comparison.
  ZemImage img = Solid(7, 3, 0xff102030u);
  img.pixels[5] = 0xffabcdefu;
  const std::wstring path = ZemExeDir() + L"\\roundtrip.png";
  ASSERT_TRUE(ZemWritePng(path, img));
  ZemImage back;
  ASSERT_TRUE(ZemReadPng(path, &back));
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, img.pixels);
  DeleteFileW(path.c_str());
  EXPECT_FALSE(ZemReadPng(path, &back));
}

TEST(Screenshot, ComparisonIsLoose) {
  const ZemImage a = Solid(100, 100, 0xff808080u);
  ZemImage b = Solid(100, 100, 0xff989898u);  // every channel 24 off
  EXPECT_EQ(ZemCountDifferingPixels(a, b, 24), 0);
  b = Solid(100, 100, 0xff808099u);  // blue 25 off
  EXPECT_EQ(ZemCountDifferingPixels(a, b, 24), 10000);
  b = a;
  // Black is 128 off in each channel, yet each of these pixels counts once.
  for (int i = 0; i < 50; ++i) b.pixels[i] = 0xff000000u;
  EXPECT_EQ(ZemCountDifferingPixels(a, b, 24), 50);
  EXPECT_EQ(ZemCountDifferingPixels(a, Solid(10, 10, 0xff808080u), 24), 10000) << "sizes differ";
}

TEST(Screenshot, GoldenFailureWritesActualAndDiffAndUpdateRewrites) {
  const ZemImage img = Solid(40, 20, 0xff2060a0u);
  const std::wstring dir = ZemExeDir() + L"\\selftest-goldens";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring golden = dir + L"\\harness-self.png";
  // A golden left by an interrupted run would let the first comparison find a picture.
  DeleteFileW(golden.c_str());
  EXPECT_FALSE(ZemMatchesGoldenIn(dir, img, "harness-self")) << "no golden";
  _putenv("ZEM_UPDATE_GOLDENS=1");
  EXPECT_TRUE(ZemMatchesGoldenIn(dir, img, "harness-self"));
  // An empty value removes the variable; otherwise the comparisons below would rewrite the golden
  // and succeed whatever they are given.
  _putenv("ZEM_UPDATE_GOLDENS=");
  EXPECT_TRUE(Exists(golden));
  EXPECT_TRUE(ZemMatchesGoldenIn(dir, img, "harness-self"));
  ZemImage off = img;
  for (int i = 0; i < 4; ++i) off.pixels[i] = 0xffffffffu;  // 4 of 800 = 0.5 %: allowed
  EXPECT_TRUE(ZemMatchesGoldenIn(dir, off, "harness-self"));
  // The fifth differing pixel exceeds the 4 allowed of 800.
  off.pixels[4] = 0xffffffffu;
  const std::wstring fails = ZemExeDir() + L"\\golden-failures\\harness-self";
  // Removed first, so the diff read below is known to come from this comparison.
  DeleteFileW((fails + L".diff.png").c_str());
  EXPECT_FALSE(ZemMatchesGoldenIn(dir, off, "harness-self"));
  ZemImage diff;
  ASSERT_TRUE(ZemReadPng(fails + L".diff.png", &diff));
  EXPECT_EQ(diff.pixels[0], 0xffff0000u);
  // A quarter of each channel of 0xff2060a0: 0x20 becomes 0x08, 0x60 becomes 0x18 and 0xa0 becomes
  // 0x28.
  EXPECT_EQ(diff.pixels[10], 0xff081828u) << "the rest dimmed";
  EXPECT_TRUE(Exists(fails + L".actual.png"));
  DeleteFileW(golden.c_str());
}

LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // FillRect leaves out the right and bottom edges, so the red part covers x 10 to 29 and y 10
    // to 19.
    RECT all{0, 0, 60, 40}, part{10, 10, 30, 20};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, blue);
    FillRect(dc, &part, red);
    DeleteObject(blue);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(Screenshot, CapturesAPaintedWindow) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PaintProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemScreenshotTest";
  RegisterClassW(&wc);
  // A popup without border or caption has a client area as large as the window, hence the 60x40
  // expected below.
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 20, 20, 60, 40, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // Has to come before the capture, which only copies what PaintProc has drawn.
  ZemShowAndSettle(hwnd);
  ZemImage img;
  ASSERT_TRUE(ZemCaptureWindow(hwnd, &img));
  EXPECT_EQ(img.width, 60);
  EXPECT_EQ(img.height, 40);
  // RGB() keeps red in the lowest byte while a capture has blue there, so these values also check
  // the channel order.
  EXPECT_EQ(img.At(0, 0), 0xff0000ffu);
  EXPECT_EQ(img.At(15, 15), 0xffff0000u);
  // The first pixel diagonally outside the red part is blue again, so a capture shifted by one
  // pixel up and left fails here.
  EXPECT_EQ(img.At(30, 20), 0xff0000ffu);
  DestroyWindow(hwnd);
}

// A failure here points to the setup of the test prefix: window goldens drawn with other fonts
// cannot be expected to match.
TEST(Screenshot, PrefixReplacesTheProgramFonts) { EXPECT_TRUE(ZemTestFontsReplaced()); }

}  // namespace
