// Screenshot goldens for window tests: capture a window's client area with
// BitBlt into a 32-bit DIB, write and read PNG files with WIC, and compare a
// capture with a golden loosely (each channel within 24, at most 0.5 % of the
// pixels differing).
//
// Goldens live in the test's source folder and are reached through the link
// "goldens" beside the test executable (zem_test_goldens in CMake), because
// the test prefix has no drive for the source tree. A failed comparison writes
// <exe dir>\golden-failures\<name>.actual.png and <name>.diff.png (differing
// pixels red over a dimmed copy). ZEM_UPDATE_GOLDENS=1 rewrites the golden
// with the capture instead of comparing. Look at every golden you commit.
//
// Pixel-stable runs: the harness fixes TZ=UTC and 96 DPI, and the test prefix
// replaces "Segoe UI", "Segoe UI Semibold" and "Microsoft YaHei UI" by
// "Noto Sans CJK SC" (HKCU\Software\Wine\Fonts\Replacements), and registers
// that font in the prefix's font folder, where DirectWrite looks.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

struct ZemImage {
  int width = 0, height = 0;
  // 0xAARRGGBB, rows top-down.
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The client area as it is on screen now; alpha set to 255.
bool ZemCaptureWindow(HWND hwnd, ZemImage* out);
// The same area read from the screen: what windows drawn by OpenGL show
// (Direct2D under Wine draws past the window's own surface).
bool ZemCaptureWindowFromScreen(HWND hwnd, ZemImage* out);
bool ZemWritePng(const std::wstring& path, const ZemImage& image);
bool ZemReadPng(const std::wstring& path, ZemImage* out);

struct ZemGoldenTolerance {
  int channel = 24;
  double differingFraction = 0.005;
};
// Pixels whose channels differ by more than the tolerance.
int64_t ZemCountDifferingPixels(const ZemImage& a, const ZemImage& b, int channelTolerance);
// Compares with goldens\<name>.png beside the executable (see above).
::testing::AssertionResult ZemMatchesGolden(const ZemImage& actual, const std::string& name,
                                            ZemGoldenTolerance tolerance = {});
// The same with the goldens in another folder.
::testing::AssertionResult ZemMatchesGoldenIn(const std::wstring& goldenDir, const ZemImage& actual,
                                              const std::string& name, ZemGoldenTolerance tolerance = {});

// Shows the window, lets it paint and dispatches messages for about `ms`.
void ZemShowAndSettle(HWND hwnd, int ms = 200);
void ZemPumpMessages(int ms);
// True when the prefix replaces the program's fonts (window goldens need it).
bool ZemTestFontsReplaced();
