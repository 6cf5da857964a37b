// Shared set-up of the tests over the window model and the bridge: a clean
// window table, an engine and a message-only window to receive posted
// bridge messages.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "app/config/config_host.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/window_config_host.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "zemlok.h"

class CoreTest : public ::testing::Test {
 protected:
  static inline zem_engine* engine_ = nullptr;
  static void SetUpTestSuite() { engine_ = zem_Create(); }
  static void TearDownTestSuite() {
    if (engine_) zem_Destroy(engine_);
    engine_ = nullptr;
  }
  void SetUp() override {
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    ZemInFlightMessages().store(0);
    ZemIndexReady().store(true);
    ZemSetEngine(engine_);
  }
  void TearDown() override {
    for (HWND h : windows_) DestroyWindow(h);
    windows_.clear();
    ZemResetWindowsForTests();
    ZemSetEngine(nullptr);
    ZemInFlightMessages().store(0);
  }
  // A message-only window that keeps posted messages for Drain.
  HWND MessageWindow() {
    HWND h = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    windows_.push_back(h);
    return h;
  }
  // A record bound to a message window, with a real result.
  ZemSearchWindow* BoundRecord(bool isMain) {
    ZemSearchWindow* w = ZemSearchWindow::Create(isMain, isMain ? 0 : 1);
    HWND h = MessageWindow();
    ZemSearchWindow::BindHwnd(h);
    EXPECT_EQ(w->hwnd, h);
    EXPECT_TRUE(ZemEnsureResult(w));
    return w;
  }
  // Posted messages of one id waiting in the queue (removed).
  static int Drain(HWND h, UINT message) {
    int n = 0;
    MSG m;
    while (PeekMessageW(&m, h, message, message, PM_REMOVE)) ++n;
    return n;
  }
  std::vector<HWND> windows_;
};

// The same with the window model's configuration host installed; the host
// and any engine calls are removed after.
class ConfigHostTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ZemInstallWindowConfigHost();
  }
  void TearDown() override {
    ZemSetConfigHost(nullptr);
    ZemSetConfigEngineFor(nullptr);
    CoreTest::TearDown();
  }
};
