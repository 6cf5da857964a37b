// The first-run guide: its layout as a function of its inputs, the step list
// of the visible targets, keys and buttons on a real window, the automatic
// start, and GDI+ goldens of its first and last step.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/config/config_model.h"
#include "app/shell/guide/guide.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/testing/surface_image.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Tests the guide at three depths: the layout and hit test as plain functions, the whole guide
// driven by input messages on a real window, and painted frames compared with golden images. The
// Guide fixture makes that window current, gives it a fixed layout and pins the guide's clock to
// this variable, so time moves only when a test assigns it. Effects outside the guide are read
// from the calls the fakes record and from the global dismissed flag. GuideGdiPlus adds the
// drawing surface, palette and language table on top, and takes them down before the base fixture
// destroys the window.
double g_tick = 0;
double PinnedTick() { return g_tick; }

ZemRectF R(float l, float t, float r, float b) { return ZemRectF{l, t, r, b}; }

// The layout rectangles of a 1000 x 700 window with every target shown.
void FullLayout(ZemWindowLayout* l) {
  *l = ZemWindowLayout{};
  // Everything not set here stays zero from the reset above. These eight rectangles yield the full
  // walk of ten steps.
  l->clientWidth = 1000;
  l->clientHeight = 700;
  l->menuButtonRect = R(10, 5, 80, 35);
  l->searchBoxRect = R(120, 5, 700, 35);
  l->modeButtonRect = R(130, 8, 160, 32);
  l->historyButtonRect = R(660, 8, 690, 32);
  l->filterButtonRect = R(720, 5, 800, 35);
  l->listRect = R(200, 70, 700, 660);
  l->previewRect = R(710, 40, 1000, 660);
  l->statusBarRect = R(0, 670, 1000, 700);
}

int Count(const char* name) {
  // The whole recorded string has to match, arguments included, so a focus call with false isn't
  // counted with one that passed true.
  return static_cast<int>(std::count(FakeCalls().begin(), FakeCalls().end(), std::string(name)));
}

class Guide : public ::testing::Test {
 protected:
  void SetUp() override {
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    FakeReset();
    // The flag is global and outlives a test, so it is cleared here and again in TearDown. Left
    // set, it would hold back the automatic start in a later test.
    ZemGlobals().guideDismissed = false;
    g_tick = 1000;
    ZemGuideSetTickSourceForTests(&PinnedTick);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemGuideTest";
    // The class stays registered for the life of the process. From the second test on this call
    // fails and the existing class serves, which is why the result isn't checked.
    RegisterClassW(&wc);
    w_ = ZemSearchWindow::Create(true, 0);
    ZemSearchWindow::SetCur(w_);
    // A popup without a frame has a client area of exactly 1000 x 700. It is created hidden, which
    // the automatic start's test relies on.
    hwnd_ = CreateWindowExW(0, L"ZemGuideTest", L"", WS_POPUP, 0, 0, 1000, 700, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    w_->hwnd = hwnd_;
    w_->shared->hwnd.store(hwnd_);
    FullLayout(&w_->layout);
  }
  void TearDown() override {
    ZemGuideSetTickSourceForTests(nullptr);
    // TearDown also runs when an assertion stopped SetUp, so the handle may still be null.
    if (hwnd_) DestroyWindow(hwnd_);
    ZemResetWindowsForTests();
    ZemGlobals().guideDismissed = false;
  }
  // Calls the guide's input handler directly, with no message queue between, so the effect can be
  // checked on the next line.
  void Key(unsigned vk) { ZemGuideOnInput(hwnd_, WM_KEYDOWN, vk, 0); }
  // A press and a release at two points (client pixels).
  void Click(const ZemRect& down, const ZemRect& up) {
    // MAKELPARAM carries whole pixels, so the fraction is cut off. Two pixels inside the corner
    // still hits after that: a left edge of 10.7 gives 12.
    auto lp = [](const ZemRect& r) {
      return MAKELPARAM(static_cast<int>(r.left + 2), static_cast<int>(r.top + 2));
    };
    ZemGuideOnInput(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, lp(down));
    ZemGuideOnInput(hwnd_, WM_LBUTTONUP, 0, lp(up));
  }
  // The result depends on the step being shown, so a test has to ask again after the guide has
  // moved.
  ZemGuideLayout Layout() { return ZemGuideComputeLayout(1000, 700); }
  ZemSearchWindow* w_ = nullptr;
  HWND hwnd_ = nullptr;
};

}  // namespace

TEST(GuideLayout, TheCardFollowsItsTargetAndStaysInsideTheWindow) {
  struct Case {
    const char* what;
    ZemRect target;
    float expectX, expectY;
  } cases[] = {
      // Below the target, at its left edge.
      {"below", {120, 5, 700, 35}, 120, 35 + 14},
      // Left edge under 8: at 8.
      {"left of 8", {2, 5, 60, 35}, 8, 49},
      // Near the right edge: ends 8 inside the window (1000 - 320 - 8).
      {"right edge", {900, 5, 990, 35}, 672, 49},
      // Near the bottom: above the target (top - height - 14), height 130 + 40.
      {"bottom", {0, 670, 1000, 700}, 8, 670 - 170 - 14},
      // A target filling the window: neither below nor above fits, so 8 from the top.
      {"whole window", {0, 0, 1000, 700}, 8, 8},
  };
  for (const Case& c : cases) {
    // The unit keeps its default. The height is 130 + 40 = 170 in every case. For the whole
    // window, below would start at 714 and above at -184, so both are refused.
    ZemGuideLayoutInput in;
    in.clientWidth = 1000;
    in.clientHeight = 700;
    in.target = c.target;
    in.bodyHeight = 40;
    ZemGuideLayout l = ZemGuideComputeLayoutFor(in);
    EXPECT_FLOAT_EQ(l.card.left, c.expectX) << c.what;
    EXPECT_FLOAT_EQ(l.card.top, c.expectY) << c.what;
    EXPECT_FLOAT_EQ(l.card.right - l.card.left, 320) << c.what;
    EXPECT_FLOAT_EQ(l.card.bottom - l.card.top, 170) << c.what;
  }
}

TEST(GuideLayout, ButtonsSitOnTheirRowsAndScaleWithTheUnit) {
  ZemGuideLayoutInput in;
  in.clientWidth = 2000;
  in.clientHeight = 1400;
  in.target = ZemRect{240, 10, 1400, 70};
  // The body height and the label widths count as already measured at this unit. Only the layout's
  // own distances double: the height is 130 * 2 + 80 = 340, not 420.
  in.bodyHeight = 80;
  in.unit = 2;
  const float widths[4] = {60, 40, 30, 50};
  std::copy(widths, widths + 4, in.labelWidths);
  const ZemGuideLayout l = ZemGuideComputeLayoutFor(in);
  // The target's left edge and 14 doubled below its bottom edge: the card runs from 98 to 438.
  const float x = 240, y = 70 + 28, h = 260 + 80;
  EXPECT_FLOAT_EQ(l.card.bottom, y + h);
  EXPECT_FLOAT_EQ(l.bodyTop, y + 84);
  // 438 less a margin of 14 and a button height of 26, both doubled, is 358. The row above it
  // starts at 358 - 20 - 52 = 286.
  EXPECT_FLOAT_EQ(l.bottomRowTop, y + h - 28 - 52);
  EXPECT_FLOAT_EQ(l.navRowTop, l.bottomRowTop - 20 - 52);
  // Don't show again: 16 in, its text + 12 wide; skip 8 right of it, text + 24.
  EXPECT_FLOAT_EQ(l.buttons[0].left, x + 32);
  EXPECT_FLOAT_EQ(l.buttons[0].right, x + 32 + 60 + 24);
  EXPECT_FLOAT_EQ(l.buttons[1].left, l.buttons[0].right + 16);
  EXPECT_FLOAT_EQ(l.buttons[1].right - l.buttons[1].left, 40 + 48);
  // Next ends 16 inside the card; previous ends 8 left of next, on the same row.
  EXPECT_FLOAT_EQ(l.buttons[3].right, x + 640 - 32);
  EXPECT_FLOAT_EQ(l.buttons[3].right - l.buttons[3].left, 50 + 48);
  EXPECT_FLOAT_EQ(l.buttons[2].right, l.buttons[3].left - 16);
  EXPECT_FLOAT_EQ(l.buttons[2].top, l.navRowTop);
  EXPECT_FLOAT_EQ(l.buttons[0].bottom - l.buttons[0].top, 52);
}

TEST(GuideLayout, HitTestTakesLeftAndTopEdgesAndPreviousOnlyAfterTheFirstStep) {
  // The rectangles are set by hand, so the edges are exact. Left and top belong to a button, right
  // and bottom don't: 10,100 hits the first, 50,100 and 10,126 miss it. At 150,64 the first step
  // finds nothing where later steps find previous, and 194,70 falls in the gap between previous
  // and next.
  ZemGuideLayout l;
  l.buttons[0] = ZemRect{10, 100, 50, 126};
  l.buttons[1] = ZemRect{58, 100, 100, 126};
  l.buttons[2] = ZemRect{150, 64, 190, 90};
  l.buttons[3] = ZemRect{198, 64, 250, 90};
  struct Case {
    float x, y;
    bool first;
    int expect;
  } cases[] = {
      {10, 100, false, 1}, {50, 100, false, 0}, {49.9f, 125.9f, false, 1}, {10, 126, false, 0},
      {58, 110, false, 2}, {150, 64, false, 3},  {150, 64, true, 0},        {198, 64, true, 4},
      {249, 89, false, 4}, {194, 70, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZemGuideHitTest(l, c.x, c.y, c.first), c.expect) << c.x << "," << c.y << " first=" << c.first;
}

TEST_F(Guide, StartWalksOnlyTheVisibleTargets) {
  ZemGuideStart();
  ASSERT_TRUE(w_->guide.active);
  EXPECT_EQ(w_->guide.count, 10);
  // Starting takes the focus off the search box, once.
  EXPECT_EQ(Count("ZemSearchBoxFocus(false)"), 1);
  ZemGuideEnd();
  // Without the preview pane, the category filter and the status bar: seven steps.
  w_->layout.previewRect = ZemRectF{};
  w_->layout.filterButtonRect = ZemRectF{};
  // An area without height counts as hidden even though it is 1000 wide.
  w_->layout.statusBarRect = R(0, 700, 1000, 700);
  ZemGuideStart();
  ASSERT_TRUE(w_->guide.active);
  ASSERT_EQ(w_->guide.count, 7);
  // Entries 5, 8 and 9 of the step table drop out and the rest keep their order, so position 5 now
  // shows entry 6.
  const int expect[7] = {0, 1, 2, 3, 4, 6, 7};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w_->guide.steps[i], expect[i]);
  ZemGuideEnd();
  // No target at all: nothing starts.
  w_->layout = ZemWindowLayout{};
  ZemGuideStart();
  EXPECT_FALSE(w_->guide.active);
}

TEST_F(Guide, KeysWalkTheStepsAndFinishingStoresTheFlag) {
  ZemGuideStart();
  Key(VK_LEFT);  // at the first step: stays
  EXPECT_EQ(w_->guide.position, 0);
  // The clock has stood at 1000 since SetUp, so a start time of 5000 can only come from the change
  // of step.
  g_tick = 5000;
  Key(VK_RIGHT);
  EXPECT_EQ(w_->guide.position, 1);
  EXPECT_EQ(w_->guide.stepStart, 5000);  // the step clock restarts
  Key(VK_SPACE);
  Key(VK_RETURN);
  EXPECT_EQ(w_->guide.position, 3);
  Key(VK_LEFT);
  EXPECT_EQ(w_->guide.position, 2);
  Key('A');  // other keys do nothing
  EXPECT_EQ(w_->guide.position, 2);
  while (w_->guide.position < 9) Key(VK_RIGHT);
  EXPECT_TRUE(w_->guide.active);
  // Walking the steps writes no configuration; only finishing does.
  EXPECT_EQ(Count("ZemSaveConfig"), 0);
  Key(VK_RETURN);  // at the last step: finish
  EXPECT_FALSE(w_->guide.active);
  EXPECT_TRUE(ZemGlobals().guideDismissed);
  EXPECT_EQ(Count("ZemSaveConfig"), 1);
}

TEST_F(Guide, EscapeAndSkipEndWithoutTheFlag) {
  ZemGuideStart();
  Key(VK_ESCAPE);
  EXPECT_FALSE(w_->guide.active);
  ZemGuideStart();
  // Taken while the guide is active, since the card's place and height belong to the current step.
  const ZemGuideLayout l = Layout();
  Click(l.buttons[1], l.buttons[1]);
  EXPECT_FALSE(w_->guide.active);
  EXPECT_FALSE(ZemGlobals().guideDismissed);
  EXPECT_EQ(Count("ZemSaveConfig"), 0);
}

TEST_F(Guide, ButtonsActOnAPressAndReleaseOverTheSameButton) {
  ZemGuideStart();
  ZemGuideLayout l = Layout();
  Click(l.buttons[3], l.buttons[3]);  // next
  EXPECT_EQ(w_->guide.position, 1);
  l = Layout();
  // A button acts only if the press and the release fall on the same one. The press is forgotten
  // after the mismatch, or a later release could still complete it.
  Click(l.buttons[1], l.buttons[2]);  // skip pressed, released over previous: nothing
  EXPECT_TRUE(w_->guide.active);
  EXPECT_EQ(w_->guide.position, 1);
  EXPECT_EQ(w_->guide.pressed, 0);
  Click(l.buttons[2], l.buttons[2]);  // previous
  EXPECT_EQ(w_->guide.position, 0);
  // Hover follows the pointer.
  l = Layout();
  ZemGuideOnInput(hwnd_, WM_MOUSEMOVE, 0,
                  MAKELPARAM(static_cast<int>(l.buttons[0].left + 1), static_cast<int>(l.buttons[0].top + 1)));
  // Hovered holds the button's number, so 1 means the first entry of the layout's buttons.
  EXPECT_EQ(w_->guide.hovered, 1);
  Click(l.buttons[0], l.buttons[0]);  // don't show again
  EXPECT_FALSE(w_->guide.active);
  EXPECT_TRUE(ZemGlobals().guideDismissed);
  EXPECT_EQ(Count("ZemSaveConfig"), 1);
}

TEST_F(Guide, TheAutomaticStartNeedsAVisibleWindowAndNoFlag) {
  ZemGuideMaybeStart(hwnd_);  // not shown yet
  EXPECT_FALSE(w_->guide.active);
  // Shown without activation, so the test doesn't take the focus. The flag is tried only after
  // this, which leaves it as the one reason for the next refusal.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  ZemGlobals().guideDismissed = true;
  ZemGuideMaybeStart(hwnd_);
  EXPECT_FALSE(w_->guide.active);
  ZemGlobals().guideDismissed = false;
  ZemGuideMaybeStart(hwnd_);
  EXPECT_TRUE(w_->guide.active);
  EXPECT_TRUE(ZemGuideActive(hwnd_));
  // The tick reports whether a guide is running: true here, false once it has ended.
  EXPECT_TRUE(ZemGuideTick());
  ZemGuideEnd();
  EXPECT_FALSE(ZemGuideTick());
}

// ---- Goldens ----

namespace {

ZemWindowDeviceResources g_res;
// The draw window source is a plain function and can't reach the fixture's members, so the
// fixture's handle is copied here.
HWND g_goldenHwnd = nullptr;

bool Source(ZemDrawWindow* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  out->hwnd = g_goldenHwnd;
  out->dpiScale = w ? w->dpiScale : 1;
  out->zoomTenths = w ? w->zoomTenths : 10;
  out->resources = &g_res;
  return true;
}

std::wstring GoldenDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring p(buf, n);
  // The goldens lie beside the test program: C:\t\guide.exe gives C:\t\guide-goldens.
  return p.substr(0, p.find_last_of(L"\\/")) + L"\\guide-goldens";
}

class GuideGdiPlus : public Guide {
 protected:
  void SetUp() override {
    // The base comes first because it creates the window and makes it current, and the source
    // below reads both.
    Guide::SetUp();
    // Other fonts would change the text's pixels, so this stops with a clear message before any
    // golden is compared.
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ZemLanguageTables()[0].clear();
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    // An empty table would put the wrong text in the picture, so a language file that didn't load
    // fails here.
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
    g_goldenHwnd = hwnd_;
    // The source has to be in place before the resources are created, as it says which window and
    // which resource set they are for.
    ZemSetDrawWindowSource(&Source);
    ZemCreateDeviceResources();
    ASSERT_NE(g_res.drawingSurface, nullptr);
  }
  void TearDown() override {
    // Drawing objects and text formats go before GDI+ shuts down, since its objects mustn't
    // outlive it. The window goes last, in the base.
    ZemSearchWindowReleaseDeviceResources(&g_res);
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    ZemShutdownGdiPlus();
    ZemLanguageTables()[0].clear();
    Guide::TearDown();
  }
  // The window's areas as outlined panels under the guide.
  ZemImage Paint() {
    const ZemRenderOps& ops = *ZemActiveOps;
    ZemRenderTarget* t = g_res.drawingSurface;
    ops.BeginDraw(t);
    const ZemColor bg = ZemCurrentPalette[kZemBg1];
    ops.Clear(t, &bg);
    const ZemWindowLayout& l = w_->layout;
    // The mode and history buttons are left out; their rectangles lie inside the search box.
    for (const ZemRectF& r : {l.menuButtonRect, l.searchBoxRect, l.filterButtonRect, l.listRect, l.previewRect,
                              l.statusBarRect}) {
      const ZemRoundRect rr{{r.left, r.top, r.right, r.bottom}, 6, 6};
      ops.FillRoundRect(t, &rr, g_res.paletteBrushes[kZemBrushPanel]);
      ops.DrawRoundRect(t, &rr, g_res.paletteBrushes[kZemBrushBorder], 1, nullptr);
    }
    // Painted last in the same frame, so the dim covers the panels. The image is read only after
    // drawing has ended.
    ZemGuidePaint(t, 1000, 700);
    ops.EndDraw(t);
    ZemImage img;
    ZemSurfaceImage(t, &img);
    return img;
  }
};

}  // namespace

TEST_F(GuideGdiPlus, TheFirstStepRingsTheSearchBoxWithThePointerPressing) {
  ZemGuideStart();
  ASSERT_TRUE(w_->guide.active);
  // The step began at 1000, so 700 have passed: the pointer is at 0.85 of its size and the
  // ripple's k is 0.5.
  g_tick = 1000 + 700;  // pressed, with the ripple half grown
  EXPECT_TRUE(ZemMatchesGoldenIn(GoldenDir(), Paint(), "guide-first-step"));
}

TEST_F(GuideGdiPlus, TheLastStepRingsTheStatusBarAboveItWithTheFinishButton) {
  ZemGuideStart();
  while (w_->guide.position < w_->guide.count - 1) Key(VK_RIGHT);
  // The keys above were all sent at 1000, so the last step is 450 old and its ring halfway through
  // its swell, 4 wide.
  g_tick += 450;
  // Set directly instead of by a mouse message, so the picture doesn't depend on where the button
  // lies.
  w_->guide.hovered = 3;  // previous lit
  EXPECT_TRUE(ZemMatchesGoldenIn(GoldenDir(), Paint(), "guide-last-step"));
}
