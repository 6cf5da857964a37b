// The sampler on the GDI+ back end: the golden of the whole scene.
#include <gtest/gtest.h>

#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/ui/tests/fake_window.h"
#include "app/ui/tests/sampler/sampler_checks.h"

namespace {

TEST(Sampler, GdiPlusGolden) {
  ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
  ASSERT_TRUE(ZemInitGdiPlus());
  // Must come before the first paint, since the scene reads its colours from this palette.
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemFakeDrawWindow record;
  HWND hwnd = ZemCreateSamplerWindow(&record, 40, 40);
  ASSERT_NE(hwnd, nullptr);
  ZemShowAndSettle(hwnd, 300);
  ZemImage img;
  ASSERT_TRUE(ZemCaptureWindow(hwnd, &img));
  ZemExpectSamplerPixels(img);
  EXPECT_TRUE(ZemMatchesGolden(img, "sampler-gdiplus"));
  // The window goes first, so no paint can reach the record any more. Device resources and text
  // formats follow while GDI+ is still running, and the shutdown comes last.
  DestroyWindow(hwnd);
  ZemSearchWindowReleaseDeviceResources(&record.res);
  ZemFreeTextFormats();
  ZemShutdownGdiPlus();
}

}  // namespace
