// The backdrop on the GDI+ back end: a window that paints coloured bands
// when printed is captured with PrintWindow, halved, blurred and drawn back
// stretched over the client area under the dim.
#include <gtest/gtest.h>

#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/shell/window/backdrop.h"
#include "app/testing/screenshot.h"
#include "app/testing/surface_image.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

ZemWindowDeviceResources g_res;
HWND g_hwnd = nullptr;
bool g_ownsDialog = true;

bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->dpiScale = 1;
  out->zoomTenths = 10;
  out->resources = &g_res;
  return true;
}

// Four vertical bands and a white square, drawn with plain GDI when printed.
LRESULT CALLBACK BandsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PRINTCLIENT) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    const COLORREF colours[4] = {RGB(220, 60, 60), RGB(60, 180, 90), RGB(60, 90, 220), RGB(240, 200, 40)};
    for (int i = 0; i < 4; ++i) {
      RECT r{i * 80, 0, (i + 1) * 80, 200};
      HBRUSH b = CreateSolidBrush(colours[i]);
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    RECT square{130, 70, 190, 130};
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::wstring GoldenDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  return p.substr(0, p.find_last_of(L"\\/")) + L"\\guide-goldens";
}

}  // namespace

TEST(BackdropGdiPlus, TheSnapshotIsBlurredStretchedAndDimmedUntilTheDialogGoes) {
  ASSERT_TRUE(ZemInitGdiPlus());
  ZemDefaultPalette(&ZemCurrentPalette);
  WNDCLASSW wc{};
  wc.lpfnWndProc = BandsProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemBackdropBands";
  RegisterClassW(&wc);
  g_hwnd = CreateWindowExW(0, L"ZemBackdropBands", L"", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(g_hwnd, nullptr);
  ZemSetDrawWindowSource(&Source);
  ZemCreateDeviceResources();
  ASSERT_NE(g_res.drawingSurface, nullptr);
  ZemSetBackdropOwnerTest([](HWND) { return g_ownsDialog; });

  ASSERT_TRUE(ZemBackdropDecide(g_hwnd));
  EXPECT_TRUE(ZemBackdropShown());
  const ZemRenderOps& ops = *ZemActiveOps;
  ZemRenderTarget* t = g_res.drawingSurface;
  ops.BeginDraw(t);
  const ZemColor black{0, 0, 0, 1};
  ops.Clear(t, &black);
  ZemBackdropPaint(t, 320, 200);
  ops.EndDraw(t);
  ZemImage img;
  ASSERT_TRUE(ZemSurfaceImage(t, &img));
  EXPECT_TRUE(ZemMatchesGoldenIn(GoldenDir(), img, "backdrop-bands"));
  // The dim over a band's middle: red 220 * 0.55 + 15 * 0.45 = 127.75.
  const uint32_t mid = img.At(40, 20);
  EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 128, 3);

  // The same window again: the kept snapshot, no second capture.
  EXPECT_TRUE(ZemBackdropDecide(g_hwnd));
  // Another window never shows it.
  HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(ZemBackdropDecide(other));
  DestroyWindow(other);
  // The dialog is gone: released at the next decision.
  g_ownsDialog = false;
  EXPECT_FALSE(ZemBackdropDecide(g_hwnd));
  EXPECT_FALSE(ZemBackdropExists());

  ZemSetBackdropOwnerTest(nullptr);
  ZemSearchWindowReleaseDeviceResources(&g_res);
  ZemFreeTextFormats();
  ZemSetDrawWindowSource(nullptr);
  DestroyWindow(g_hwnd);
  g_hwnd = nullptr;
  ZemShutdownGdiPlus();
}
