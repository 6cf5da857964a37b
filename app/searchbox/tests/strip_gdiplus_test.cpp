// Goldens of the top bar's search box with capsules on the GDI+ back end:
// the box drawn as the program's top bar draws it (frame, strip, words) into
// a hidden window's back buffer, at 96 DPI and at 150 % with zoom 12.
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/tests/gdiplus_fixture.h"
#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/testing/surface_image.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

class StripGdiPlus : public SearchBoxGdiPlusTest {
 protected:
  // A clean record and no window.
  void Reset() {
    ReleaseWindow();
    w_->hwnd = nullptr;
    w_->chain = ZemCapsuleState();
    w_->searchBox.reset();
  }
  // A window of the top bar's size at the window's scale; the record's layout over it.
  void Window(float dpiScale, int zoom, int width) {
    w_->dpiScale = dpiScale;
    w_->zoomTenths = zoom;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemStripGolden";
    RegisterClassW(&wc);
    const int height = static_cast<int>(40 * dpiScale * zoom / 10.0f);
    g_goldenHwnd = CreateWindowExW(0, L"ZemStripGolden", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_goldenHwnd, nullptr);
    w_->hwnd = g_goldenHwnd;
    ZemCreateDeviceResources();
    ASSERT_NE(g_goldenRes.drawingSurface, nullptr);
  }
  void Add(int32_t dim, const std::wstring& value) {
    ZemCapsule c;
    ZemCapsuleCompile(&c, dim, value);
    ZemCapsulePush(c);
  }
  // The box as the top bar paints it; the bar's pixels.
  ZemImage Paint() {
    ZemLayoutWindow();
    const ZemRenderOps& ops = *ZemActiveOps;
    ZemRenderTarget* t = g_goldenRes.drawingSurface;
    ops.BeginDraw(t);
    const ZemColor bar = ZemCurrentPalette[kZemBg1];
    ops.Clear(t, &bar);
    const ZemWindowLayout& l = w_->layout;
    const ZemRect box{l.searchBoxRect.left, l.searchBoxRect.top, l.searchBoxRect.right, l.searchBoxRect.bottom};
    ops.FillRect(t, &box, g_goldenRes.paletteBrushes[kZemBrushPanel]);
    ops.DrawRect(t, &box, g_goldenRes.paletteBrushes[kZemBrushAccent], 1, nullptr);
    ZemCapsuleStripPaint();
    ZemSearchBoxState& b = ZemBoxOf(w_);
    const ZemRect text{l.boxTextRect.left, l.boxTextRect.top, l.boxTextRect.right, l.boxTextRect.bottom};
    b.edit.Draw(t, text, ZemFmtSearchBox, g_goldenRes.paletteBrushes[kZemBrushText],
                ZemBrushForColor(ZemColor{0.22f, 0.48f, 0.95f, 0.25f}), g_goldenRes.paletteBrushes[kZemBrushText], L"",
                g_goldenRes.paletteBrushes[kZemBrushTextFaint], w_->searchBoxFocused && !ZemCapsuleCursorActive(), nullptr, nullptr);
    ops.EndDraw(t);
    ZemImage img;
    ZemSurfaceImage(t, &img);
    return img;
  }
  // Name, red size, hovered sort capsule (delete part hovered), an edited
  // empty size capsule; then a block over the first two; then the caret bar.
  void Scene() {
    Add(kZemDimName, L"报告");
    Add(kZemDimSize, L"很大很大");
    Add(kZemDimSize, L">1M");
    Add(kZemDimSize, L"");
    ZemBoxOf(w_).hoverCapsule = 2;
    ZemBoxOf(w_).hoverPart = 3;
    w_->chain.editIndex = 3;
    w_->chain.cursor = 4;
  }
};

TEST_F(StripGdiPlus, CapsulesWithHoverEditBlockAndCaret) {
  for (const auto& [dpi, zoom, name] : {std::tuple<float, int, const char*>{1.0f, 10, "strip-96dpi"},
                                        std::tuple<float, int, const char*>{1.5f, 12, "strip-150pct-zoom12"}}) {
    Reset();
    Window(dpi, zoom, static_cast<int>(900 * dpi * zoom / 10));
    Scene();
    ZemImage parts = Paint();
    // The block over the first two (no edit), then the caret bar before the third.
    w_->chain.editIndex = -1;
    ZemBoxOf(w_).hoverCapsule = -1;
    ZemSetSearchText(L"words");
    ZemCapsuleBlockSelSet(0, 2);
    ZemImage block = Paint();
    ZemCapsuleBlockSelClear();
    w_->chain.cursor = 2;
    ZemImage caret = Paint();
    ZemImage all;
    all.width = parts.width;
    all.height = parts.height * 3;
    for (const ZemImage* i : {&parts, &block, &caret}) all.pixels.insert(all.pixels.end(), i->pixels.begin(), i->pixels.end());
    EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), all, name));
  }
}

TEST_F(StripGdiPlus, TwelveCapsulesScrolledToTheEnd) {
  Window(1, 10, 700);
  for (int i = 1; i <= 12; ++i) Add(kZemDimName, L"报告" + std::to_wstring(i));
  ZemSetSearchText(L"x");
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), Paint(), "strip-twelve-scrolled"));
}

}  // namespace
