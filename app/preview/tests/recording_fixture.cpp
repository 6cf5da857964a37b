/*
 * Gives paint tests a real but never shown 1000 x 640 window whose drawing goes to the recording
 * back end, so that one paint becomes a list of call strings to search. The drawing code reaches
 * the window, its resources and the scale through two plain callbacks, which is why these live in
 * file-level variables. SetUp installs both callbacks before it creates device resources and text
 * formats, and TearDown releases those before it clears the callbacks and destroys the window.
 */
#include <cstdio>

#include "app/preview/paint/pane_paint.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

namespace {

ZemWindowDeviceResources g_res;
HWND g_hwnd = nullptr;
float g_scale = 1;

bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}
float Scale() { return g_scale; }

}  // namespace

void RecordingPaintTest::SetUp() {
  PreviewTest::SetUp();
  ZemUseRecordingBackEnd();
  ZemDefaultPalette(&ZemCurrentPalette);
  g_scale = 1;
  ZemSetScaleSource(Scale);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemPreviewRecordingTest";
  // The class stays registered for the life of the process, so in later tests this call fails and
  // the window uses the class already there.
  RegisterClassW(&wc);
  g_hwnd = hwnd_ = CreateWindowExW(0, L"ZemPreviewRecordingTest", L"", WS_POPUP, 0, 0, 1000, 640, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  ZemSetDrawWindowSource(Source);
  ZemCreateDeviceResources();
  ZemCreateTextFormats();
  ASSERT_NE(g_res.drawingSurface, nullptr);
  w_->layout.clientWidth = 1000;
  w_->layout.clientHeight = 640;
  ZemPreviewHot = 0;
}

void RecordingPaintTest::TearDown() {
  ZemSearchWindowReleaseDeviceResources(&g_res);
  ZemFreeTextFormats();
  ZemSetDrawWindowSource(nullptr);
  ZemSetScaleSource(nullptr);
  DestroyWindow(g_hwnd);
  g_hwnd = hwnd_ = nullptr;
  PreviewTest::TearDown();
}

void RecordingPaintTest::SetScale(float factor) {
  g_scale = factor;
  ZemCreateTextFormats();
}

std::vector<std::string> RecordingPaintTest::Paint(void (*paint)()) {
  ZemRecordingReset();
  (paint ? paint : ZemPreviewPaint)();
  return ZemRecordingTakeCalls();
}

int RecordingPaintTest::Count(const std::vector<std::string>& calls, const std::string& part) {
  int n = 0;
  // A call counts once however often it contains the part.
  for (const std::string& c : calls) n += c.find(part) != std::string::npos;
  return n;
}

int RecordingPaintTest::Drawn(const std::vector<std::string>& calls, const std::string& part) {
  int n = 0;
  // rfind from position 0 can match only at the start, so this is a prefix test.
  for (const std::string& c : calls) n += c.rfind("DrawText(", 0) == 0 && c.find(part) != std::string::npos;
  return n;
}

std::string RecordingPaintTest::Rect(const ZemRect& r) {
  char b[96];
  snprintf(b, sizeof b, "%g,%g,%g,%g", r.left, r.top, r.right, r.bottom);
  return b;
}
