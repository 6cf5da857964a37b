// A search window record made current, with a hidden window and the drawing
// layer's resources on the recording back end; helpers to read the log.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config/settings_files.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/tests/fake_neighbours.h"

// Built on first use and then shared by the tests of the process, so its contents outlive a
// fixture. TearDown therefore releases the device resources explicitly instead of waiting for
// destruction.
inline ZemWindowDeviceResources& TestResources() {
  static ZemWindowDeviceResources res;
  return res;
}
inline HWND& TestHwnd() {
  static HWND hwnd = nullptr;
  return hwnd;
}
// Reads the handle at call time, so a window created after the source is installed would be found
// too. It reports success even while the handle is null.
inline bool TestDrawSource(ZemDrawWindow* out) {
  out->hwnd = TestHwnd();
  out->resources = &TestResources();
  return true;
}

// The window's rectangles as the search box's layout places them.
void FrameTestLayout(ZemSearchWindow* w, float width, float height);

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZemUseRecordingBackEnd();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    configDir = std::wstring(temp) + L"zem-views-frame";
    CreateDirectoryW(configDir.c_str(), nullptr);
    ZemSetProgramDirForTests(configDir);
    // Called for its side effect: it deletes a configuration file left by an earlier run, so the
    // next call reports only what the test itself wrote.
    ConfigSaved();
    ZemDefaultPalette(&ZemCurrentPalette);
    FakeFrameReset();
    ZemResetWindowsForTests();
    w = ZemSearchWindow::Create(true, 0);
    ASSERT_NE(w, nullptr);
    ZemSearchWindow::SetCur(w);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemFrameTest";
    // From the second test in a process on, the class already exists and this call fails. The
    // result is ignored because CreateWindowExW then finds the class registered earlier.
    RegisterClassW(&wc);
    TestHwnd() = CreateWindowExW(0, L"ZemFrameTest", L"", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    w->hwnd = TestHwnd();
    ZemSetDrawWindowSource(TestDrawSource);
    ZemCreateDeviceResources();
    ZemSetLeftButtonSourceForTests([] { return g_leftDown; });
    // The flag is static and keeps the false that an earlier test may have set, so each test
    // starts again with the button held.
    g_leftDown = true;
    Layout();
    // Drops the calls logged while the resources were created, so counts in a test cover its own
    // painting only.
    ZemRecordingReset();
  }
  void TearDown() override {
    ZemSetShowMenuHookForTests(nullptr);
    ZemSetLeftButtonSourceForTests(nullptr);
    // The frame state is looked up by record, so it is forgotten while w is still the record made
    // in SetUp, before the windows are reset.
    ZemFrameForget(w);
    ZemSearchWindowReleaseDeviceResources(&TestResources());
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    if (TestHwnd()) DestroyWindow(TestHwnd());
    TestHwnd() = nullptr;
    ZemResetWindowsForTests();
  }
  // True when the configuration was written since the last call.
  bool ConfigSaved() {
    const std::wstring path = configDir + L"\\Config\\zem_config.json";
    const bool saved = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    DeleteFileW(path.c_str());
    return saved;
  }
  std::wstring configDir;
  void Layout(float width = kW, float height = kH) { FrameTestLayout(w, width, height); }
  ZemFrameState* F() { return ZemFrameOf(w); }
  ZemRect WB(int i) { return ZemFrameWindowButton(w, i); }
  // The log names a native object by number, so a brush becomes "#" and that number, ready to be
  // used as a part in Calls.
  static std::string Id(const void* brush) {
    return brush ? "#" + std::to_string(ZemRecordingId(static_cast<const ZemHandle*>(brush)->native)) : "null";
  }
  std::string Brush(int index) { return Id(TestResources().paletteBrushes[index]); }
  // Calls that start with the prefix and contain every part.
  static std::vector<std::string> Calls(const std::string& prefix, std::vector<std::string> parts = {}) {
    std::vector<std::string> out;
    for (const std::string& c : ZemRecordingCallsStartingWith(prefix)) {
      bool all = true;
      // Parts are plain substrings and may occur in any order; an empty list accepts each call
      // with the prefix.
      for (const std::string& p : parts) all = all && c.find(p) != std::string::npos;
      if (all) out.push_back(c);
    }
    return out;
  }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const std::string& c : ZemRecordingCallsStartingWith("DrawText(")) {
      const size_t a = c.find('"'), b = c.find('"', a + 1);
      if (a != std::string::npos && b != std::string::npos) out.push_back(c.substr(a + 1, b - a - 1));
    }
    return out;
  }
  static bool Repaint_pending() {
    RECT r;
    // FALSE asks for no background erase, and the query leaves the update region as it is. A test
    // must call ValidateRect itself before it checks for a new repaint.
    return GetUpdateRect(TestHwnd(), &r, FALSE) != 0;
  }
  static constexpr int kW = 1000, kH = 640;
  static inline bool g_leftDown = true;
  ZemSearchWindow* w = nullptr;
};
