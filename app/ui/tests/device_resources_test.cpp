// Per-window device resources, the shared formats and the colour brush cache,
// on the recording back end.
#include <gtest/gtest.h>

#include "app/base/win32.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"
#include "app/ui/tests/fake_window.h"

namespace {

// Sets up two fake windows, of which ZemFakeCurrent picks the one the drawing layer sees. A test
// switches windows by changing that pointer, and can change scale and zoom directly in the fake.
class DeviceResources : public ::testing::Test {
 protected:
  void SetUp() override {
    ZemUseRecordingBackEnd();
    ZemDefaultPalette(&ZemCurrentPalette);
    ZemSetDrawWindowSource(ZemFakeDrawWindowSource);
    // A hidden popup of no size: its client area is empty.
    a.hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Both fakes share one real window, so TearDown destroys it once.
    b.hwnd = a.hwnd;
    ZemFakeCurrent() = &a;
  }
  void TearDown() override {
    // Each window is made current before its resources are released. The loop also covers a window
    // for which a test created nothing, so the release has to accept empty resources.
    for (ZemFakeDrawWindow* w : {&a, &b}) {
      ZemFakeCurrent() = w;
      ZemSearchWindowReleaseDeviceResources(&w->res);
    }
    // The text formats are shared between windows and not part of either window's resources, so
    // they are freed separately.
    ZemFreeTextFormats();
    DestroyWindow(a.hwnd);
    ZemFakeCurrent() = nullptr;
    // The hooks and the GDI+ flag are global; a value left by one test would change how the next
    // one creates its resources.
    ZemActiveBackEndHooks = ZemBackEndHooks{};
    ZemGdiPlusActive = false;
    // Has to come after the releases above, since it counts what the recording back end still
    // holds.
    EXPECT_EQ(ZemRecordingLiveObjects(), 0) << "every native object freed";
  }
  ZemFakeDrawWindow a, b;
};

TEST_F(DeviceResources, EmptyClientGivesOneByOneTargetAndResizeKeepsOne) {
  ZemCreateDeviceResources();
  ASSERT_NE(a.res.drawingSurface, nullptr);
  // The client area is 0 by 0, and both sides are raised to 1 for the target.
  EXPECT_EQ(ZemRecordingCallsStartingWith("CreateTarget(")[0], "CreateTarget(hwnd,1,1) -> #" +
            std::to_string(ZemRecordingId(a.res.drawingSurface->native)));
  ZemRecordingReset();
  // A resize to nothing gets the same lower bound of 1 by 1, and makes no other call.
  ZemResizeTarget(0, 0);
  ASSERT_EQ(ZemRecordingCalls().size(), 1u);
  EXPECT_EQ(ZemRecordingCalls()[0].substr(0, 6), "Resize");
  EXPECT_NE(ZemRecordingCalls()[0].find(",1,1)"), std::string::npos);
  for (auto* brush : a.res.paletteBrushes) EXPECT_NE(brush, nullptr);
  EXPECT_NE(a.res.fadeGradient, nullptr);
  EXPECT_EQ(a.res.drawingContext, nullptr) << "the recording back end has no device context";
  EXPECT_TRUE(ZemTextFormatsExist());
}

TEST_F(DeviceResources, NothingWithoutWindowOrTable) {
  // Takes away one requirement at a time: first the window, then the table of operations, and last
  // the target. None of these steps may reach the back end, which the empty recording at the end
  // confirms.
  ZemFakeCurrent() = nullptr;
  ZemCreateDeviceResources();
  ZemResizeTarget(5, 5);
  EXPECT_EQ(ZemBrushForColor({1, 0, 0, 1}), nullptr);
  ZemFakeCurrent() = &a;
  ZemActiveOps = nullptr;
  ZemCreateDeviceResources();
  EXPECT_EQ(a.res.drawingSurface, nullptr);
  // The table has to be back before the last lookup, so that the missing target is the one reason
  // left for a null brush.
  ZemActiveOps = &ZemRecordingRenderOps;
  EXPECT_EQ(ZemBrushForColor({1, 0, 0, 1}), nullptr) << "no target yet";
  EXPECT_TRUE(ZemRecordingCalls().empty());
}

TEST_F(DeviceResources, BrushCacheKeysByTruncatedBytes) {
  ZemCreateDeviceResources();
  ZemBrush* first = ZemBrushForColor({0.5f, 0, 0, 1});
  ASSERT_NE(first, nullptr);
  // 0.5 * 255 is 127.5 and 0.5019 * 255 is about 127.98. Both are cut to 0x7F, so the second
  // colour finds the first one's brush. The key holds alpha in its top byte, then red, green and
  // blue.
  EXPECT_EQ(ZemBrushForColor({0.5019f, 0, 0, 1}), first);
  EXPECT_EQ(ZemColorKey({0.5019f, 0, 0, 1}), 0xFF7F0000u);
  EXPECT_NEAR(ZemActiveOps->GetBrushColor(first).r, 0.5f, 1e-6) << "first colour kept";
  // Alpha is part of the key: the same red at half alpha needs a brush of its own, the second in
  // the cache.
  EXPECT_NE(ZemBrushForColor({0.5f, 0, 0, 0.5f}), first);
  EXPECT_EQ(a.res.colorBrushes.size(), 2u);
  // A failed brush is not cached.
  ZemRecordingFailCreate(1);
  EXPECT_EQ(ZemBrushForColor({0, 1, 0, 1}), nullptr);
  EXPECT_EQ(a.res.colorBrushes.size(), 2u);
  // The failure was for one create, so asking again for the same green now succeeds. A cached null
  // would have been returned here instead.
  EXPECT_NE(ZemBrushForColor({0, 1, 0, 1}), nullptr);
}

TEST_F(DeviceResources, PaletteBrushColoursInIndexOrder) {
  ZemColor c[kZemPaletteBrushCount];
  ZemPaletteBrushColors(c);
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(ZemColorKey(c[i]), ZemColorKey(ZemCurrentPalette[i])) << i;
  // From here the brush index runs one behind the palette index: brush 9 takes palette entry 10
  // and brush 14 takes entry 15. Entry 9 is passed over in this run.
  for (int i = 9; i <= 14; ++i) EXPECT_EQ(ZemColorKey(c[i]), ZemColorKey(ZemCurrentPalette[i + 1])) << i;
  EXPECT_EQ(ZemColorKey(c[15]), 0xFF848C9Du);
}

TEST_F(DeviceResources, FormatsFollowScaleAndZoom) {
  // Scale 1.5 times zoom 12 tenths gives a factor of 1.8. The sizes below are then 12.5 * 1.8 =
  // 22.5 and 22 * 1.8 = 39.6.
  a.dpiScale = 1.5f, a.zoomTenths = 12;
  ZemCreateTextFormats();
  EXPECT_FLOAT_EQ(ZemActiveOps->GetFontSize(ZemFmtNotice), 22.5f);
  EXPECT_FLOAT_EQ(ZemActiveOps->GetFontSize(ZemFmtRow), 22.5f);
  EXPECT_NEAR(ZemActiveOps->GetFontSize(ZemFmtFigure), 39.6f, 1e-4);
  bool spacing = false;
  // Line spacing has to grow with the font: 19.4 * 1.8 = 34.92 for the spacing and 14.6 * 1.8 =
  // 26.28 for the baseline.
  for (const auto& c : ZemRecordingCallsStartingWith("SetFormatLineSpacing(")) {
    spacing = spacing || c == "SetFormatLineSpacing(#" + std::to_string(ZemRecordingId(ZemFmtNotice->native)) +
                                   ",1,34.92,26.28)";
  }
  EXPECT_TRUE(spacing);
  // Every format but the two wrapping ones is centred vertically and unwrapped.
  EXPECT_EQ(ZemRecordingCallsStartingWith("SetParagraphAlignment(").size(), 16u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("SetFormatEllipsis(").size(), 10u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("CreateTextFormat(").size(), 18u);

  const int64_t built = ZemTextFormatsBuildCount();
  // The second window matches the scale and zoom the formats were built for, so switching to it
  // must not cost a rebuild.
  b.dpiScale = 1.5f, b.zoomTenths = 12;
  ZemFakeCurrent() = &b;
  ZemCheckTextFormats();
  EXPECT_EQ(ZemTextFormatsBuildCount(), built) << "equal scale and zoom";
  // Each of the next three checks finds one difference from the last build: scale 1.0 against 1.5,
  // then 1.5 against 1.0, then zoom 10 against 12. Each adds one to the build count.
  b.dpiScale = 1.0f;
  ZemCheckTextFormats();
  EXPECT_EQ(ZemTextFormatsBuildCount(), built + 1);
  EXPECT_FLOAT_EQ(ZemTextFormatsDpiScale(), 1.0f);
  ZemFakeCurrent() = &a;
  ZemCheckTextFormats();
  EXPECT_EQ(ZemTextFormatsBuildCount(), built + 2);
  a.zoomTenths = 10;
  ZemCheckTextFormats();
  EXPECT_EQ(ZemTextFormatsBuildCount(), built + 3);
}

int g_formatsFreed = 0;
// Plays the part of code that keeps a borrowed format pointer, which would dangle once the formats
// are freed.
ZemTextFormat* g_boxFormat = nullptr;

TEST_F(DeviceResources, FreeingFormatsTellsTheirUsers) {
  ZemCreateTextFormats();
  g_boxFormat = ZemFmtRow;
  // The lambda captures nothing and touches globals, so it can still run after this test's body
  // has ended, as when TearDown frees the formats.
  ZemAddTextFormatsFreedHook([] { ++g_formatsFreed, g_boxFormat = nullptr; });
  ZemFreeTextFormats();
  EXPECT_EQ(g_boxFormat, nullptr);
  EXPECT_GE(g_formatsFreed, 1);
  EXPECT_FALSE(ZemTextFormatsExist());
  EXPECT_EQ(ZemFmtGuideBody, nullptr);
  ZemCheckTextFormats();
  EXPECT_FALSE(ZemTextFormatsExist()) << "the check only rebuilds formats that exist";
}

// The value is no real address. It is compared and passed around, and the fakes below don't read
// through it.
void* FakeContext(ZemRenderTarget*) { return reinterpret_cast<void*>(0x1234); }
int g_contextReleased = 0;
int g_layerForgotten = 0;

TEST_F(DeviceResources, ColourFontContextOnlyWithoutGdiPlus) {
  ZemActiveBackEndHooks.deviceContextOf = FakeContext;
  ZemActiveBackEndHooks.releaseDeviceContext = [](void*) { ++g_contextReleased; };
  ZemActiveBackEndHooks.forgetTargetLayer = [](ZemRenderTarget*) { ++g_layerForgotten; };
  // The hook that supplies a context is already in place, so the flag alone explains why none is
  // made. The second round below differs just in that flag.
  ZemGdiPlusActive = true;
  ZemCreateDeviceResources();
  EXPECT_EQ(a.res.drawingContext, nullptr);
  ZemSearchWindowReleaseDeviceResources(&a.res);
  ZemGdiPlusActive = false;
  ZemCreateDeviceResources();
  ASSERT_NE(a.res.drawingContext, nullptr);
  EXPECT_EQ(a.res.drawingContext->native, reinterpret_cast<void*>(0x1234));
  // The first release above may have raised these counts, so they start again before the release
  // being checked.
  g_contextReleased = g_layerForgotten = 0;
  ZemSearchWindowReleaseDeviceResources(&a.res);
  EXPECT_EQ(g_contextReleased, 1);
  EXPECT_EQ(g_layerForgotten, 1);
  EXPECT_EQ(a.res.drawingContext, nullptr);
}

TEST_F(DeviceResources, ReleaseOrderAndSharedBitmaps) {
  ZemCreateDeviceResources();
  ZemBitmap* logo = nullptr;
  const uint32_t px = 0;
  ZemActiveOps->CreateBitmapFromPixels(a.res.drawingSurface, 1, 1, 4, &px, &logo);
  ASSERT_NE(logo, nullptr);
  // The create gives the first reference, and the logo slot and the cache add two more. The
  // window's release drops those two, which leaves the test's one.
  a.res.logoBitmaps[0] = ZemBitmapAddRef(logo);  // the window and this test hold it
  a.res.bitmapCache[L"icon"] = ZemBitmapAddRef(logo);
  ZemBrushForColor({0.1f, 0.2f, 0.3f, 1});
  const int target = ZemRecordingId(a.res.drawingSurface->native);
  ZemRecordingReset();
  ZemSearchWindowReleaseDeviceResources(&a.res);
  const auto calls = ZemRecordingTakeCalls();
  // 24 calls: the target first, then 23 brushes, the last 1 in the sum being the cached colour. No
  // FreeBitmap may appear, because the test still holds the logo.
  ASSERT_EQ(calls.size(), 1u + 16 + 6 + 1);
  EXPECT_EQ(calls[0], "FreeTarget(#" + std::to_string(target) + ")");
  for (size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(calls[i].substr(0, 10), "FreeBrush(") << calls[i];
  EXPECT_EQ(logo->refCount, 1) << "still held by the test";
  EXPECT_TRUE(a.res.bitmapCache.empty());
  EXPECT_EQ(a.res.logoBitmaps[0], nullptr);
  ZemActiveOps->DrawBitmap(nullptr, logo, nullptr, 1, 1, nullptr);
  ZemBitmapRelease(logo);
  // The native bitmap is freed once, by the last release, although three places held it.
  EXPECT_EQ(ZemRecordingCallsStartingWith("FreeBitmap(").size(), 1u);
}

TEST_F(DeviceResources, FailedCreatesLeaveNullHandles) {
  // The argument says which create from now on fails, and later ones work again. Brush 2 is
  // therefore made after brush 1 has failed.
  ZemRecordingFailCreate(3);  // target, palette brush 0, palette brush 1
  ZemCreateDeviceResources();
  ASSERT_NE(a.res.drawingSurface, nullptr);
  EXPECT_NE(a.res.paletteBrushes[0], nullptr);
  EXPECT_EQ(a.res.paletteBrushes[1], nullptr);
  EXPECT_NE(a.res.paletteBrushes[2], nullptr);
  ZemSearchWindowReleaseDeviceResources(&a.res);
  // Now the first create fails, which is the target itself, and the brushes that depend on it are
  // not attempted.
  ZemRecordingFailCreate(1);
  ZemCreateDeviceResources();
  EXPECT_EQ(a.res.drawingSurface, nullptr);
  EXPECT_EQ(a.res.whiteBrush, nullptr) << "nothing after a failed target";
}

TEST_F(DeviceResources, SkinChangeRecoloursInPlace) {
  ZemCreateDeviceResources();
  // These handles are kept to show that code holding a brush across a skin change still has a
  // valid one.
  ZemBrush* text = a.res.paletteBrushes[kZemBrushText];
  ZemBrush* white = a.res.whiteBrush;
  const int64_t generation = ZemPaletteGeneration;
  ZemCurrentPalette[kZemText] = ZemColor{1, 0, 0, 1};
  ZemRecordingReset();
  ZemRebuildBrushes();
  EXPECT_EQ(ZemPaletteGeneration, generation + 1);
  EXPECT_EQ(a.res.paletteBrushes[kZemBrushText], text) << "recoloured, not remade";
  EXPECT_EQ(ZemActiveOps->GetBrushColor(text).g, 0);
  EXPECT_EQ(a.res.whiteBrush, white);
  // Seventeen brushes get their colour set in place. The three linear ones are freed and created
  // again, so a pointer to one of those does not outlive a skin change.
  EXPECT_EQ(ZemRecordingCallsStartingWith("SetBrushColor(").size(), 17u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("CreateLinearBrush(").size(), 3u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("FreeBrush(").size(), 3u);
}

}  // namespace
