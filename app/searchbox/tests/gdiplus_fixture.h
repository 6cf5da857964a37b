// Shared set-up of the search box's GDI+ goldens: GDI+ started with the
// default palette, a clean window table with one current record (no sidebar,
// preview or filter box), the recording fakes reset, and a draw-window
// source over the test's own hidden window and device resources.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/searchbox/tests/box_fakes.h"
#include "app/core/model/search_window.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

// The hidden window the goldens are drawn for, and its resources.
inline HWND g_goldenHwnd = nullptr;
inline ZemWindowDeviceResources g_goldenRes;

inline bool ZemGoldenDrawWindow(ZemDrawWindow* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  out->hwnd = g_goldenHwnd;
  out->dpiScale = w ? w->dpiScale : 1;
  out->zoomTenths = w ? w->zoomTenths : 10;
  out->resources = &g_goldenRes;
  return true;
}

// The goldens beside the executable (a link to the sources' tests/goldens).
inline std::wstring ZemSearchBoxGoldenDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  return p.substr(0, p.find_last_of(L"\\/")) + L"\\searchbox-goldens";
}

class SearchBoxGdiPlusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    FakeReset();
    FakeBoxReset();
    w_ = ZemSearchWindow::Create(true, 0);
    ZemSearchWindow::SetCur(w_);
    w_->showSidebar = false;
    w_->previewVisible = false;
    w_->showFilterBox = false;
    ZemSetDrawWindowSource(&ZemGoldenDrawWindow);
  }
  void TearDown() override {
    ReleaseWindow();
    ZemResetWindowsForTests();
    ZemSetDrawWindowSource(nullptr);
    ZemShutdownGdiPlus();
  }
  // The resources, the text formats and the hidden window go.
  void ReleaseWindow() {
    ZemSearchWindowReleaseDeviceResources(&g_goldenRes);
    ZemFreeTextFormats();
    if (g_goldenHwnd) DestroyWindow(g_goldenHwnd);
    g_goldenHwnd = nullptr;
  }
  ZemSearchWindow* w_ = nullptr;
};
