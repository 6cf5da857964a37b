// The routes tolvar.exe installs, over the program's own folders on the
// recording back end: releasing a window's surface frees what the painters
// made on it (the list's row icons too), a closed window's frame block goes with the window, and Enter
// in the box over a group tree hands the keyboard to the tree.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>

#include "app/config/settings_files.h"
#include "app/preview/preview.h"
#include "app/program_routes.h"
#include "app/searchbox/box/search_box.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/shell/window/drawing_surface.h"
#include "app/shell/window/main_window.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/views/frame/frame_state.h"
#include "app/views/list/engine_calls.h"
#include "app/views/views.h"
#include "zemlok.h"

namespace {

// A zero answer for any engine call of the views.
template <typename T, T ZemViewsEngineCalls::*M>
struct Zero;
template <typename R, typename... A, R (*ZemViewsEngineCalls::*M)(A...)>
struct Zero<R (*)(A...), M> {
  static R Call(A...) { return R(); }
};

// Two groups of two members (ids 100 * (g + 1) + k).
ZemViewsEngineCalls TwoGroups() {
  ZemViewsEngineCalls t;
#define ZEM_ZERO(fn) t.fn = &Zero<decltype(t.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_ZERO)
#undef ZEM_ZERO
  t.result_IsSQLAggregate = [](zem_result*) { return 1; };
  t.result_GetSQLGroupCount = [](zem_result*) { return 2; };
  t.result_GetSQLGroupKeyText = [](zem_result*, int g) { return g == 0 ? "k0" : "k1"; };
  t.result_GetSQLGroupMemberCount = [](zem_result*, int) { return 2; };
  t.result_GetSQLGroupMemberId = [](zem_result*, int g, int k) { return 100 * (g + 1) + k; };
  return t;
}

class ProgramRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A closed window saves the settings: into a folder of the test's own.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"zem_program_routes_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
    ZemSetProgramDirForTests(dir_);
    engine_ = zem_Create();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&ZemImagingFactory));
    ZemUseRecordingBackEnd();
    ZemInstallDrawingSurface();
    ZemInstallProgramRoutes();
    WNDCLASSW wc{};
    wc.lpfnWndProc = ZemMainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemProgramRoutesTest";
    RegisterClassW(&wc);
  }
  static void TearDownTestSuite() {
    zem_Destroy(engine_);
    engine_ = nullptr;
    if (ZemImagingFactory) ZemImagingFactory->Release();
    ZemImagingFactory = nullptr;
    ZemSetProgramDirForTests(L"");
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((dir_ + L"\\Config\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do DeleteFileW((dir_ + L"\\Config\\" + found.cFileName).c_str());
      while (FindNextFileW(h, &found));
      FindClose(h);
    }
    RemoveDirectoryW((dir_ + L"\\Config").c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  void SetUp() override {
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    ZemSetEngine(engine_);
    record_ = ZemSearchWindow::Create(false, 1);
    ASSERT_NE(record_, nullptr);
    hwnd_ = CreateWindowExW(0, L"ZemProgramRoutesTest", L"", WS_POPUP, 0, 0, 640, 400, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
    ASSERT_NE(record_->deviceResources.drawingSurface, nullptr) << "the first paint made no surface";
    ZemSearchWindow::SetCur(record_);
  }
  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
    ZemResetWindowsForTests();
    ZemSetEngine(nullptr);
  }
  // A 2 x 2 bitmap on the window's surface.
  static ZemBitmap* Made() {
    static const uint32_t px[4] = {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u};
    ZemBitmap* b = ZemBitmapFromPixels(px, 2, 2, 8);
    EXPECT_NE(b, nullptr);
    return b;
  }
  static zem_engine* engine_;
  static std::wstring dir_;
  ZemSearchWindow* record_ = nullptr;
  HWND hwnd_ = nullptr;
};

zem_engine* ProgramRoutes::engine_ = nullptr;
std::wstring ProgramRoutes::dir_;

TEST_F(ProgramRoutes, ReleasingAWindowsSurfaceFreesWhatThePreviewAndTheSidebarMadeOnIt) {
  const int before = ZemRecordingLiveObjects();
  ZemPreviewState* p = ZemPreviewOf(record_);
  p->pages[0].bitmap = Made();
  p->pages[0].file = 3;
  p->pluginPictureBitmap = Made();
  p->panelFrameBitmap = Made();
  ZemFrameOf(record_)->sidebarIconCache[L"probe"] = Made();
  ASSERT_EQ(ZemRecordingLiveObjects(), before + 4);
  ZemSearchWindowReleaseDeviceResources(&record_->deviceResources);
  EXPECT_EQ(p->pages[0].bitmap, nullptr);
  EXPECT_EQ(p->pages[0].file, -1) << "the pane would not ask for its page again";
  EXPECT_EQ(p->pluginPictureBitmap, nullptr);
  EXPECT_EQ(p->panelFrameBitmap, nullptr);
  EXPECT_TRUE(ZemFrameOf(record_)->sidebarIconCache.empty());
  EXPECT_LT(ZemRecordingLiveObjects(), before) << "the window's own surface stayed";
  // The repaint makes the surface again.
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
  EXPECT_NE(record_->deviceResources.drawingSurface, nullptr);
}

// A row icon the list drew goes with the surface it was made on: the cache
// lets its bitmap go, and the next row asking for it gets one made anew.
TEST_F(ProgramRoutes, ReleasingAWindowsSurfaceFreesTheListsRowIcons) {
  ZemViewsEngineCalls calls;
#define ZEM_ZERO(fn) calls.fn = &Zero<decltype(calls.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_ZERO)
#undef ZEM_ZERO
  calls.result_GetFileIco = [](zem_result*, int, int, int, int* length, const char*) {
    *length = 4;
    return "icon";
  };
  ZemSetViewsEngine(&calls);
  ZemSetViewsImageDecoder([](const void*, int32_t) -> ZemImageRef* { return Made(); });
  record_->result = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000));
  const int before = ZemRecordingLiveObjects();
  ZemImageRef* first = ZemRowIcon(0, 7, 16, "row");
  ASSERT_NE(first, nullptr);
  const int firstId = ZemRecordingId(first->native);
  ZemBitmapRelease(first);
  ASSERT_EQ(ZemRecordingLiveObjects(), before + 1) << "the cache holds the row's icon";
  ZemRecordingTakeCalls();
  ZemSearchWindowReleaseDeviceResources(&record_->deviceResources);
  EXPECT_TRUE(record_->listView.iconCache.empty());
  EXPECT_EQ(ZemRecordingCallsStartingWith("FreeBitmap(#" + std::to_string(firstId) + ")").size(), 1u);
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
  ZemImageRef* again = ZemRowIcon(0, 7, 16, "row");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(ZemRecordingId(again->native), firstId) << "a bitmap of the released surface was drawn again";
  ZemBitmapRelease(again);
  ZemClearIconCache();
  record_->result = nullptr;
  ZemSetViewsImageDecoder(nullptr);
  ZemSetViewsEngine(nullptr);
}

// A closed window takes its frame block with it: its sidebar icons are
// released, and a window made later at the same address starts clean.
TEST_F(ProgramRoutes, AClosedWindowsFrameBlockGoesWithIt) {
  ZemFrameState* f = ZemFrameOf(record_);
  ZemBitmap* icon = Made();
  ASSERT_NE(icon, nullptr);
  f->sidebarIconCache[L"probe"] = icon;
  f->sidebarMenuPlugin = L"probe";
  const std::string freed = "FreeBitmap(#" + std::to_string(ZemRecordingId(icon->native)) + ")";
  const int held = ZemRecordingLiveObjects();
  const ZemSearchWindow* gone = record_;
  ZemRecordingTakeCalls();
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
  EXPECT_LT(ZemRecordingLiveObjects(), held);
  EXPECT_EQ(ZemRecordingCallsStartingWith(freed).size(), 1u) << "the sidebar icon was not released once";
  ZemFrameState* fresh = ZemFrameOf(gone);  // the address only, as a new record would have it
  EXPECT_TRUE(fresh->sidebarIconCache.empty());
  EXPECT_TRUE(fresh->sidebarMenuPlugin.empty()) << "the block outlived its window";
  ZemFrameForget(gone);
}

// With 默认选中 on and a member row selected, Enter in the box neither opens
// the member nor toggles a group: the group tree takes the keyboard.
TEST_F(ProgramRoutes, EnterInTheBoxOverAGroupTreeHandsTheTreeTheKeyboard) {
  const ZemViewsEngineCalls calls = TwoGroups();
  ZemSetViewsEngine(&calls);
  record_->result = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000));
  ZemAggregateRefresh();
  ASSERT_TRUE(ZemAggregateShown());
  ASSERT_TRUE(ZemGroupToggle(0));
  const int32_t rows = ZemResultRowCount();
  ASSERT_EQ(rows, 4);
  ZemListSelectOnly(2);  // member 101
  ASSERT_EQ(ZemSelectedCount(), 1);
  record_->defaultSelect = 1;
  record_->listFocused = false;
  EXPECT_TRUE(ZemSearchBoxKeyDown(VK_RETURN));
  EXPECT_TRUE(record_->listFocused) << "the group tree did not get the keyboard";
  EXPECT_EQ(ZemResultRowCount(), rows) << "a group was toggled";
  ZemAggregateReset();
  record_->result = nullptr;
  ZemSetViewsEngine(nullptr);
}

}  // namespace
