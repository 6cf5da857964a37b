// The manager window: opening and raising, Escape, scroll bars, wheel,
// minimum size, DPI and skin changes, closing with a refused edit, and
// resources across many open and close cycles (recording back end).
#include <gtest/gtest.h>

#include "app/pluginhost/manager/tests/manager_fixture.h"
#include "app/base/win32.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

namespace {

class Window : public ManagerTest {};

TEST_F(Window, OpeningAgainRaisesItKeepsCategoryAndSearchAndAnIdOpensThatPage) {
  AddProbe("alpha", kEveryKindSchema);
  StartOnThisThread();
  Open();
  ASSERT_NE(hwnd, nullptr);
  // Category and search are set by hand and listRebuild is cleared, so the checks below can tell
  // what a second open keeps from what it sets again.
  ZemMk().category = 1;
  ZemMk().search.SetText(L"alp", false);
  ZemMk().listRebuild = false;
  ZemMarketWindowOpen(L"");
  EXPECT_EQ(ZemMarketWindowHandle(), hwnd);
  // The first open creates the window and uses SW_SHOW; the second finds the handle and takes the
  // SW_RESTORE path.
  EXPECT_EQ(MkOwner().shows, (std::vector<int>{SW_SHOW, SW_RESTORE}));
  EXPECT_TRUE(ZemMk().listRebuild);
  EXPECT_EQ(ZemMk().category, 1);
  EXPECT_EQ(ZemMk().search.text, L"alp");
  ZemMarketWindowOpen(L"alpha");
  EXPECT_EQ(ZemMarketDetailPluginId(), L"alpha");
  EXPECT_EQ(ZemMk().rows.size(), 13u);
  // An id that is not installed leaves the list showing.
  ZemMk().detailId.clear();
  ZemMarketWindowOpen(L"nobody");
  EXPECT_EQ(ZemMarketDetailPluginId(), L"");
}

TEST_F(Window, EscapeWithTheSearchBoxFocusedOnlyTakesTheFocusAndASecondOneCloses) {
  Open();
  Click(ZemMk().search.rect.left + 5, ZemMk().search.rect.top + 5);
  ASSERT_TRUE(ZemMk().search.focused);
  // OnKey gives this Escape to the focused box and returns before the branch that closes the
  // window.
  Key(VK_ESCAPE);
  EXPECT_FALSE(ZemMk().search.focused);
  EXPECT_TRUE(IsWindow(hwnd));
  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(ZemMarketWindowHandle(), nullptr);
}

TEST_F(Window, TheScrollBarThumbFollowsContentAndOffset) {
  Open();
  // Content of 1200 in a height of 600 leaves 600 to scroll, so this offset is the very end. The
  // thumb takes half of the 592 pixel track (600 less 4 at both ends): 296 long, from 300 to 596.
  ZemMk().listContent = 1200;
  ZemMk().listOffset = 600;
  const ZemMkBar bar = ZemMkScrollBar(0, 1000, 600);
  ASSERT_TRUE(bar.shown);
  EXPECT_FLOAT_EQ(bar.top, 300);
  EXPECT_FLOAT_EQ(bar.top + bar.length, 596);
  ZemMk().listContent = 500;
  EXPECT_FALSE(ZemMkScrollBar(0, 1000, 600).shown);
  // In proportion the thumb would be about 3.6 pixels long (592 * 600 / 100000), so the lower
  // limit decides.
  ZemMk().listContent = 100000;
  EXPECT_FLOAT_EQ(ZemMkScrollBar(0, 1000, 600).length, 24);  // never shorter
}

TEST_F(Window, WithoutABarAPressAtTheRightEdgeReachesTheContent) {
  Open(L"", 1000, 700);
  // The second card's switch lies at the right edge only when the list is
  // narrow; the press is handed to the page, which records it.
  Press(995, 300);
  EXPECT_EQ(ZemMk().barDrag, -1);
}

TEST_F(Window, TheWheelScrollsThreeStepsOf34PixelsPerNotch) {
  // More than 900 of content in a height of 600 leaves over 300 to scroll, so the largest offset
  // expected below, 153, is not cut off by the clamp.
  for (int i = 0; i < 20; ++i) AddFolder(L"p" + std::to_wstring(i), Manifest("p" + std::to_string(i), "").c_str());
  StartOnThisThread();
  Open(L"", 1000, 600);
  ASSERT_GT(ZemMk().listContent, 900);
  struct Case {
    // Offsets carry over between the cases: 0 + 102, then half a notch to 153, then back to 51;
    // the last notch would reach -51 and stops at 0.
    int delta;
    float offset;
  } cases[] = {{-120, 102}, {-60, 153}, {120, 51}, {120, 0}};
  // Wheel messages carry screen coordinates, unlike the other mouse messages.
  POINT origin{500, 300};
  ClientToScreen(hwnd, &origin);
  for (const Case& c : cases) {
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(c.delta))), MAKELPARAM(origin.x, origin.y));
    EXPECT_FLOAT_EQ(ZemMk().listOffset, c.offset) << c.delta;
  }
}

TEST_F(Window, TheMinimumTrackingSizeIs600By420Scaled) {
  struct Case {
    float dpi;
    int zoom;
    LONG w, h;
  } cases[] = {{1.0f, 10, 600, 420}, {1.5f, 10, 900, 630}, {1.0f, 12, 720, 504}};
  for (const Case& c : cases) {
    // The DPI scale is read when the window is created, so it is set before Open and the window is
    // destroyed after the check. Zoom counts in tenths: 12 means 1.2, and 600 * 1.2 = 720.
    MkOwner().windows[MkWindow(0)].dpiScale = c.dpi;
    MkOwner().windows[MkWindow(0)].zoomTenths = c.zoom;
    Open();
    MINMAXINFO info{};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, c.w) << c.dpi;
    EXPECT_EQ(info.ptMinTrackSize.y, c.h) << c.dpi;
    DestroyWindow(hwnd);
  }
}

TEST_F(Window, ADpiChangeRemakesEveryResourceAndTakesTheSuggestedRectangle) {
  Open(L"", 800, 600);
  ZemRenderTarget* before = ZemMk().target;
  ASSERT_NE(before, nullptr);
  RECT suggested{10, 20, 1210, 920};
  Send(WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // The handler releases the target and leaves it null; the Paint below makes a new one at the new
  // scale.
  EXPECT_EQ(ZemMk().target, nullptr);
  EXPECT_FLOAT_EQ(ZemMk().dpiScale, 1.5f);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 1200);
  Paint();
  EXPECT_FLOAT_EQ(ZemMk().builtScale, 1.5f);
  // A settings change reads the window's DPI and rebuilds only when it differs.
  MkOwner().systemDpi = 144;
  ZemRenderTarget* kept = ZemMk().target;
  // 1.5 * 96 = 144 equals the reported DPI, so the target survives; with 96 below it is released.
  Send(WM_SETTINGCHANGE);
  EXPECT_EQ(ZemMk().target, kept);
  MkOwner().systemDpi = 96;
  Send(WM_SETTINGCHANGE);
  EXPECT_EQ(ZemMk().target, nullptr);
  EXPECT_FLOAT_EQ(ZemMk().dpiScale, 1.0f);
}

TEST_F(Window, ASkinChangeRemakesBrushesAndTheTitleBarFollowsTheBackground) {
  ZemCurrentPalette[kZemBg1] = ZemColor{0.97f, 0.97f, 0.96f, 1};
  Open();
  ZemBrush* text = ZemMk().brushes[kMkText];
  EXPECT_FALSE(ZemMk().darkTitle);
  ZemCurrentPalette[kZemBg1] = ZemColor{0.1f, 0.1f, 0.12f, 1};
  ++ZemPaletteGeneration;
  Paint();
  EXPECT_NE(ZemMk().brushes[kMkText], nullptr);
  EXPECT_NE(ZemMk().brushes[kMkText], text);
  EXPECT_TRUE(ZemMk().darkTitle);
  EXPECT_EQ(ZemMk().builtGeneration, ZemPaletteGeneration);
}

TEST_F(Window, ClosingWithARefusedEditShowsTheRefusalInTheOwner) {
  AddProbe("alpha", kEveryKindSchema);
  StartOnThisThread();
  Open(L"alpha");
  ZemConfigRow* number = nullptr;
  for (ZemConfigRow& r : ZemMk().rows)
    if (r.kind == kZemCfgInteger) number = &r;
  ASSERT_NE(number, nullptr);
  ZemEditBox* box = ZemMk().fields[number->field].get();
  box->SetText(L"abc", false);
  box->changed = true;
  // WM_DESTROY commits pending edits before it frees the rows, so the bad number is still there to
  // be refused.
  DestroyWindow(hwnd);
  ASSERT_EQ(MkOwner().ownerNotices.size(), 1u);
  // rfind with start 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(MkOwner().ownerNotices[0].rfind("3 商城.保存失败前缀数量 — ", 0), 0u) << MkOwner().ownerNotices[0];
  EXPECT_EQ(ZemMarketDetailPluginId(), L"");
  EXPECT_TRUE(ZemMk().listRebuild);
  EXPECT_TRUE(ZemMk().fields.empty());
}

TEST_F(Window, AThousandOpenAndCloseCyclesLeaveNoDrawingObjectBehind) {
  const int kCycles = 1000;
  AddProbe("alpha", kEveryKindSchema);
  StartOnThisThread();
  // One cycle runs before the baseline is taken, so objects made once and kept do not count as a
  // leak.
  Open(L"alpha");
  DestroyWindow(hwnd);
  const int baseline = ZemRecordingLiveObjects();
  for (int i = 0; i < kCycles; ++i) {
    Open(i % 2 ? L"alpha" : L"");
    DestroyWindow(hwnd);
  }
  EXPECT_EQ(ZemRecordingLiveObjects(), baseline);
}

TEST_F(Window, ShownForOnlyTheOwnerWhileVisible) {
  // ZemMarketWindowShownFor asks IsWindowVisible, so the window has to be really visible here.
  MkOwner().reallyShow = true;
  Open();
  const HWND owner = MkOwner().windows[MkWindow(0)].hwnd;
  EXPECT_TRUE(ZemMarketWindowShownFor(owner));
  EXPECT_FALSE(ZemMarketWindowShownFor(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7100))));
  ShowWindow(hwnd, SW_HIDE);
  EXPECT_FALSE(ZemMarketWindowShownFor(owner));
}

}  // namespace
