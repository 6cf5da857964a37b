// Shared fixture of the controls' tests: the recording back end with a text
// factory, a 12 px format (ASCII 6 px wide, CJK 12 px), a hidden window that
// is the current draw window, scripted modifiers, IME and timers.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/ime.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"

// Replaces the real keyboard state: the code under test asks Source(), and a test sets the answer
// through Get() or Mods().
struct ZemTestModifiers {
  static ZemKeyModifiers& Get() {
    static ZemKeyModifiers m;
    return m;
  }
  static ZemKeyModifiers Source() { return Get(); }
};

// A test puts the text into next before it reports a result, and reads back where the IME window
// was placed. Setting hasContext to false makes ResultString fail.
class ZemScriptedIme : public ZemImeContext {
 public:
  bool ResultString(HWND, std::wstring* out) override {
    *out = next;
    return hasContext;
  }
  void Place(HWND, int x, int y, const tagLOGFONTW* font) override {
    placements.push_back({x, y});
    fontGiven = font != nullptr;
  }
  std::wstring next;
  bool hasContext = true;
  std::vector<std::pair<int, int>> placements;
  bool fontGiven = false;
};

// No real timer runs, so nothing blinks by itself; tests call ZemCaretBlinkTick themselves.
struct ZemTimerLog {
  // Reading with [] adds false for an unknown window, which then counts as not running.
  static std::map<HWND, bool>& Running() {
    static std::map<HWND, bool> r;
    return r;
  }
  static void Set(HWND w, unsigned, unsigned) { Running()[w] = true; }
  static void Kill(HWND w, unsigned) { Running()[w] = false; }
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The back end comes first, because the text format below is made through ZemActiveOps.
    ZemUseRecordingBackEnd();
    // Made once and kept for the tests that follow.
    if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
    ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 12.0f, L"zh-cn", &format);
    ZemActiveOps->SetFormatWrapping(format, kZemNoWrap);
    ZemTestModifiers::Get() = {};
    ZemSetKeyModifierSourceForTests(&ZemTestModifiers::Source);
    ZemSetImeForTests(&ime);
    ZemSetCaretTimerHooksForTests({&ZemTimerLog::Set, &ZemTimerLog::Kill});
    // Windows can reuse a handle, so entries of earlier tests have to go.
    ZemTimerLog::Running().clear();
    window = MakeWindow();
    ASSERT_NE(window, nullptr) << GetLastError();
    g_window = window;
    ZemSetDrawWindowSource(&CurrentWindow);
  }
  void TearDown() override {
    // Detach while the handle is still valid, then destroy.
    ZemEditBoxDetachWindow(window);
    DestroyWindow(window);
    ZemSetDrawWindowSource(nullptr);
    // The IME is a member of the fixture, so the pointer to it must not outlive the test.
    ZemSetImeForTests(nullptr);
    ZemSetKeyModifierSourceForTests(nullptr);
    ZemReleaseTextFormat(format);
  }
  static HWND MakeWindow() {
    // A class name can be registered only once in a process, while several windows are made from
    // it.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ZemControlsTest";
      RegisterClassW(&wc);
      registered = true;
    }
    return CreateWindowExW(0, L"ZemControlsTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  static bool CurrentWindow(ZemDrawWindow* out) {
    // Static, because callers receive its address and use it after this function has returned.
    static ZemWindowDeviceResources resources;
    out->hwnd = g_window;
    out->resources = &resources;
    return true;
  }
  void Mods(bool ctrl, bool shift) { ZemTestModifiers::Get() = {ctrl, shift}; }
  // Places the box as a paint would.
  void Lay(ZemEditBox& box, ZemRect r) {
    box.rect = r;
    box.format = format;
  }

  // CurrentWindow is passed as a plain function and has no fixture object to ask, hence a static
  // copy of window.
  static inline HWND g_window = nullptr;
  ZemTextFormat* format = nullptr;
  HWND window = nullptr;
  ZemScriptedIme ime;
};
