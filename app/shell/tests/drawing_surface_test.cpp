// The program's drawing surface on the recording back end: one frame per
// paint on the window's own surface, a lost device and a window's end
// releasing what was made on it, and the palette the program starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/searchbox/compile/submission.h"
#include "app/shell/tests/shell_fixture.h"
#include "app/shell/window/drawing_surface.h"
#include "app/shell/window/main_window.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

namespace {

int g_releaseHookRuns = 0;

int Count(const std::vector<std::string>& calls, const std::string& prefix) {
  int n = 0;
  for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
  return n;
}

// The first call of that kind, empty when none.
std::string First(const std::vector<std::string>& calls, const std::string& prefix) {
  for (const std::string& c : calls)
    if (c.rfind(prefix, 0) == 0) return c;
  return {};
}

// The target handle a call names ("BeginDraw(#12)" -> "#12").
std::string TargetOf(const std::string& call) {
  const size_t open = call.find('('), close = call.find_first_of(",)", open);
  return open == std::string::npos ? std::string() : call.substr(open + 1, close - open - 1);
}

class DrawingSurface : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ZemUseRecordingBackEnd();
    ZemInstallDrawingSurface();
    static const bool hooked = [] {
      ZemAddReleaseAllDeviceResourcesHook([] { ++g_releaseHookRuns; });
      return true;
    }();
    (void)hooked;
    g_releaseHookRuns = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ZemMainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemDrawingSurfaceTest";
    RegisterClassW(&wc);
    record_ = ZemSearchWindow::Create(false, 1);
    ASSERT_NE(record_, nullptr);
    hwnd_ = CreateWindowExW(0, L"ZemDrawingSurfaceTest", L"", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    windows_.push_back(hwnd_);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
    ZemRecordingReset();
  }
  void TearDown() override {
    ShellTest::TearDown();
    ZemSetFrameSurfaceHooks(ZemFrameSurfaceHooks());
    ZemFreeTextFormats();
  }
  // A full repaint; the calls it made.
  std::vector<std::string> Paint() {
    ZemRecordingTakeCalls();
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
    return ZemRecordingTakeCalls();
  }
  ZemSearchWindow* record_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(DrawingSurface, EachPaintIsOneFrameOnTheWindowsOwnSurface) {
  ASSERT_NE(record_->deviceResources.drawingSurface, nullptr) << "the first paint made no surface";
  std::string target;
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::string> calls = Paint();
    EXPECT_EQ(Count(calls, "BeginDraw("), 1) << "paint " << i;
    EXPECT_EQ(Count(calls, "EndDraw("), 1) << "paint " << i;
    EXPECT_EQ(Count(calls, "PushClip("), Count(calls, "PopClip(")) << "paint " << i;
    EXPECT_EQ(Count(calls, "CreateTarget("), 0) << "paint " << i << " made another surface";
    ASSERT_GE(calls.size(), 2u);
    // Before the frame only the surface's size is looked at; nothing is drawn after it.
    for (const std::string& c : calls) {
      if (c.rfind("BeginDraw(", 0) == 0) break;
      EXPECT_EQ(c.rfind("GetPixelSize(", 0), 0u) << c;
    }
    EXPECT_EQ(calls.back().rfind("EndDraw(", 0), 0u) << calls.back();
    if (i == 0) target = TargetOf(First(calls, "BeginDraw("));
    EXPECT_EQ(TargetOf(First(calls, "BeginDraw(")), target) << "the frame moved to another surface";
  }
  EXPECT_EQ(record_->failedFrames, 0);
}

TEST_F(DrawingSurface, ALostDeviceReleasesEverythingMadeOnItAndTheRepaintMakesItAgain) {
  const int before = ZemRecordingLiveObjects();
  const std::string oldTarget = TargetOf(First(Paint(), "BeginDraw("));
  ZemRecordingFailEndDraw(true);
  const std::vector<std::string> lost = Paint();
  ZemRecordingFailEndDraw(false);
  EXPECT_EQ(Count(lost, "EndDraw("), 1);
  EXPECT_EQ(record_->deviceResources.drawingSurface, nullptr) << "the dead surface was kept";
  EXPECT_EQ(g_releaseHookRuns, 1) << "the painters' caches were not released once";
  EXPECT_LT(ZemRecordingLiveObjects(), before);
  // The repaint the loss asked for: a new surface, and no handle of the old one.
  UpdateWindow(hwnd_);
  const std::vector<std::string> again = ZemRecordingTakeCalls();
  ASSERT_NE(record_->deviceResources.drawingSurface, nullptr);
  EXPECT_EQ(Count(again, "CreateTarget("), 1);
  EXPECT_EQ(Count(again, "BeginDraw("), 1);
  for (const std::string& c : again) EXPECT_EQ(c.find(oldTarget + ")"), std::string::npos) << c;
  EXPECT_EQ(ZemRecordingLiveObjects(), before) << "remade objects differ from the first ones";
  EXPECT_EQ(g_releaseHookRuns, 1);
}

TEST_F(DrawingSurface, AWindowsEndReleasesItsSurface) {
  const int before = ZemRecordingLiveObjects();
  ASSERT_GT(before, 0);
  const std::string target = TargetOf(First(Paint(), "BeginDraw("));
  DestroyWindow(hwnd_);
  windows_.clear();
  EXPECT_EQ(g_releaseHookRuns, 1);
  // What is left are the shared text formats, which outlive any one window.
  ZemFreeTextFormats();
  EXPECT_EQ(ZemRecordingLiveObjects(), 0);
  EXPECT_NE(Count(ZemRecordingCalls(), "FreeTarget(" + target), 0);
}

// The frame held at the gate: it submits a search, as a typed letter would
// just before the frame, then holds until the engine's answer is posted to
// the window, reading the result meanwhile as the list painter does.
struct Gate {
  ZemSearchWindow* w = nullptr;
  bool armed = false, posted = false;
};
Gate g_gate;

void HeldFrame() {
  if (!g_gate.armed) return;
  g_gate.armed = false;
  ZemSearchWindow* w = g_gate.w;
  w->boxText = L"x";
  ZemStartSearch(false);
  MSG m;
  for (int i = 0; i < 2000 && !g_gate.posted; ++i) {
    zem_result_GetCount(w->result);
    g_gate.posted = PeekMessageW(&m, w->hwnd, kZemWmSearchDone, kZemWmSearchDone, PM_NOREMOVE) &&
                    m.lParam == w->shared->searchId.load();
    if (!g_gate.posted) Sleep(5);
  }
}

// A frame in progress holds back neither the search nor its answer: the
// engine posts the answer while the frame is still held, the window handles
// it before it paints again, and the submission and its answer are painted
// in one frame.
TEST_F(DrawingSurface, AFrameHeldAtAGateHoldsBackNeitherTheSearchNorItsAnswer) {
  ASSERT_TRUE(ZemEnsureResult(record_));
  // The window's first search (made at its creation) answered and painted.
  MSG m;
  for (int i = 0; i < 200 && record_->shared->searching.load(); ++i) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(5);
  }
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  ASSERT_FALSE(record_->shared->searching.load());
  g_gate = Gate{record_, true, false};
  FakeSetListPaintHook(HeldFrame);
  const std::vector<std::string> held = Paint();
  FakeSetListPaintHook(nullptr);
  EXPECT_EQ(Count(held, "BeginDraw("), 1);
  ASSERT_TRUE(g_gate.posted) << "the answer waited for the frame to end";
  ASSERT_TRUE(record_->shared->searching.load());
  // Until the answer is handled: nothing paints.
  int framesBefore = 0, messages = 0;
  while (record_->shared->searching.load() && messages < 100 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++messages;
    framesBefore += m.message == WM_PAINT;
    DispatchMessageW(&m);
  }
  EXPECT_FALSE(record_->shared->searching.load()) << "the answer was not handled";
  EXPECT_EQ(framesBefore, 0);
  // What is left to handle paints the answer once.
  FakeReset();
  while (messages < 200 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++messages;
    DispatchMessageW(&m);
  }
  EXPECT_EQ(Count(ZemRecordingTakeCalls(), "BeginDraw("), 1);
  EXPECT_EQ(std::count(FakeCalls().begin(), FakeCalls().end(), "ZemListPaint"), 1);
}

TEST(DrawingPalette, TheProgramStartsWithTheBuiltInColours) {
  const struct {
    int index;
    uint32_t rgb;
    float alpha;
  } expected[] = {
      {0, 0x15171e, 1},  {1, 0x0e1015, 1},     {2, 0x1b1e27, 1},  {3, 0x20242f, 1},     {4, 0x272c38, 1},
      {5, 0x3a4152, 1},  {6, 0xe9ecf3, 1},     {7, 0x9aa2b3, 1},  {8, 0x697082, 1},     {9, 0x848c9d, 1},
      {10, 0x6e8bff, 1}, {11, 0x9d7bff, 1},    {12, 0x6e8bff, 0.17f}, {13, 0x262c3b, 1}, {14, 0xff8a7a, 1},
      {15, 0xff8a7a, 0.13f}, {16, 0x664242, 1}, {17, 0x1b1e27, 0.88f}, {18, 0xffffff, 0.06f}, {19, 0x3ddc97, 1},
      {20, 0xff6b5e, 1}, {21, 0xffc53d, 1},
  };
  for (ZemColor& c : ZemCurrentPalette.colors) c = ZemColor{0.5f, 0.5f, 0.5f, 0.5f};
  ZemLoadedSkinName = L"default";
  ZemApplyStartPalette();
  for (const auto& e : expected) {
    const ZemColor& c = ZemCurrentPalette[e.index];
    EXPECT_FLOAT_EQ(c.r, ((e.rgb >> 16) & 0xff) / 255.0f) << e.index;
    EXPECT_FLOAT_EQ(c.g, ((e.rgb >> 8) & 0xff) / 255.0f) << e.index;
    EXPECT_FLOAT_EQ(c.b, (e.rgb & 0xff) / 255.0f) << e.index;
    EXPECT_FLOAT_EQ(c.a, e.alpha) << e.index;
  }
}

}  // namespace
