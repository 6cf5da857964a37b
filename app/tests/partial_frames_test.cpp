// Frames of one area on the GDI+ back end, over the program's own painters:
// what a frame of an invalidated area leaves on screen and in the back
// buffer is what a whole repaint gives, and it costs less than one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/config/settings_files.h"
#include "app/program_routes.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/shell/window/drawing_surface.h"
#include "app/shell/window/main_window.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/call_timing.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "zemlok.h"

namespace {

// Drives a real window through its own WM_PAINT path. The suite sets up one engine, one drawing
// back end and one window class; each test gets a fresh record and window that has already been
// painted once. Settle then captures what the next due paint leaves, so two paints of the same
// state can be compared.
class PartialFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = std::wstring(temp) + L"zem_partial_frames_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
    ZemSetProgramDirForTests(dir_);
    engine_ = zem_Create();
    // Set before ZemDrawingStart, and removed again in TearDownTestSuite so that later suites in
    // this process don't inherit it.
    SetEnvironmentVariableW(L"ZEM_DEBUG_DRAWING", L"gdiplus");
    started_ = ZemDrawingStart();
    ZemInstallProgramRoutes();
    WNDCLASSW wc{};
    wc.lpfnWndProc = ZemMainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemPartialFramesTest";
    RegisterClassW(&wc);
  }
  static void TearDownTestSuite() {
    ZemDrawingStop();
    zem_Destroy(engine_);
    engine_ = nullptr;
    ZemSetProgramDirForTests(L"");
    SetEnvironmentVariableW(L"ZEM_DEBUG_DRAWING", nullptr);
  }
  void SetUp() override {
    // The suite's set-up only stores its result; the check here fails each test and skips its
    // body. TearDown still runs then, hence its test of hwnd_.
    ASSERT_TRUE(started_) << "GDI+ did not start";
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    ZemSetEngine(engine_);
    record_ = ZemSearchWindow::Create(false, 1);
    ASSERT_NE(record_, nullptr);
    // WS_POPUP without a border makes the client area the full 720 x 420, which the literal
    // rectangles in the cases count on.
    hwnd_ = CreateWindowExW(0, L"ZemPartialFramesTest", L"", WS_POPUP, 0, 0, 720, 420, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    ZemSearchWindow::SetCur(record_);
    // The first frame is whole, so a later frame of one area has a finished one to build on.
    Whole();
  }
  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
    ZemResetWindowsForTests();
    ZemSetEngine(nullptr);
  }
  void Whole() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  // The screen's pixels and the back buffer's after the paint that is due; the drawing calls it made.
  long Settle(ZemImage* screen, std::vector<uint32_t>* buffer) {
    // Counting covers UpdateWindow alone, which runs the paint before it returns; the capture
    // below adds nothing to the count.
    ZemDrawCallTimingInstall();
    UpdateWindow(hwnd_);
    const std::string calls = ZemDrawCallTimingTake();
    ZemDrawCallTimingRemove();
    EXPECT_TRUE(ZemCaptureWindow(hwnd_, screen));
    int w = 0, h = 0;
    const uint32_t* px = ZemGdiSurfacePixels(record_->deviceResources.drawingSurface, &w, &h);
    if (px) buffer->assign(px, px + static_cast<size_t>(w) * h);
    // Reads the number after the first space: "a 42 b" gives 42. Without a space, npos + 1 wraps
    // to 0 and the text is read from its start; no digits give 0.
    return std::atol(calls.substr(calls.find(' ') + 1).c_str());
  }
  static RECT Box(const ZemRectF& r) {
    // The casts drop the fraction: 379.6 becomes 379.
    return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
                static_cast<LONG>(r.bottom)};
  }
  static zem_engine* engine_;
  static std::wstring dir_;
  static bool started_;
  ZemSearchWindow* record_ = nullptr;
  HWND hwnd_ = nullptr;
};

zem_engine* PartialFrames::engine_ = nullptr;
std::wstring PartialFrames::dir_;
bool PartialFrames::started_ = false;

TEST_F(PartialFrames, AnAreasFrameLeavesWhatAWholeRepaintDoesAndCostsLess) {
  const ZemWindowLayout& l = record_->layout;
  const struct {
    const char* name;
    // Right and bottom are exclusive, so 719 to 720 is a single pixel column.
    RECT area;
    const wchar_t* status;  // a new status text first (null: nothing changes)
  } cases[] = {
      {"the status bar with a new text", Box(l.statusBarRect), L"已索引 12,345 个对象"},
      {"the status bar", Box(l.statusBarRect), nullptr},
      {"the search box", Box(l.searchBoxRect), nullptr},
      {"the list", Box(l.listRect), nullptr},
      {"a box across the sidebar, the list and the status bar",
       RECT{static_cast<LONG>(l.listRect.left) - 30, static_cast<LONG>(l.statusBarRect.top) - 40,
            static_cast<LONG>(l.listRect.left) + 90, static_cast<LONG>(l.statusBarRect.bottom)},
       nullptr},
      {"the top right corner under the glow", RECT{560, 0, 720, 120}, nullptr},
      {"one column at the right edge", RECT{719, 0, 720, 420}, nullptr},
  };
  ZemImage screen0, screenWhole;
  std::vector<uint32_t> buffer0, bufferWhole;
  InvalidateRect(hwnd_, nullptr, FALSE);
  const long wholeCalls = Settle(&screen0, &buffer0);
  // With a count of 0 no case could come out lower.
  ASSERT_GT(wholeCalls, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty area would invalidate nothing, so no paint would run and the call count would pass
    // for no reason.
    ASSERT_LT(c.area.left, c.area.right);
    ASSERT_LT(c.area.top, c.area.bottom);
    if (c.status) record_->statusText = c.status;
    // The area's frame has to come before the whole one: after a whole repaint the new status text
    // would already be on screen, and a faulty partial frame could go unnoticed.
    InvalidateRect(hwnd_, &c.area, FALSE);
    ZemImage screen;
    std::vector<uint32_t> buffer;
    const long calls = Settle(&screen, &buffer);
    EXPECT_LT(calls, wholeCalls) << "the frame was not of the area alone";
    InvalidateRect(hwnd_, nullptr, FALSE);
    Settle(&screenWhole, &bufferWhole);
    EXPECT_EQ(ZemCountDifferingPixels(screen, screenWhole, 0), 0);
    EXPECT_TRUE(buffer == bufferWhole) << "the back buffer differs from a whole frame's";
  }
}

}  // namespace
