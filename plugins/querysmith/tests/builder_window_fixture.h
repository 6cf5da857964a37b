// The builder window in the test process over the recording host table:
// one engine for the suite as the default engine, the plug-in started and
// stopped around each test, and the window opened for a search window.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <zemlok.h>

#include "app/testing/screenshot.h"
#include "plugins/querysmith/plugin/entry.h"
#include "plugins/querysmith/tests/fake_host_table.h"
#include "plugins/querysmith/window/window.h"

namespace querysmith::testing {

inline HWND BuilderWindow() { return static_cast<HWND>(Plugin().window); }

class BuilderWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = zem_Create();
    zem_SetDefaultEngine(engine_);
  }
  static void TearDownTestSuite() {
    zem_SetDefaultEngine(nullptr);
    zem_Destroy(engine_);
  }
  void SetUp() override {
    Record() = HostRecord();
    Plugin().theme = BuilderTheme();
    api_ = MakeHostTable();
    ASSERT_EQ(PluginInit(&handle_, &api_), 0);
  }
  void TearDown() override { PluginShutdown(); }
  void Open(ZemWindowToken token = 3) {
    PluginOnCommand("open-sqlgen", token);
    ASSERT_NE(BuilderWindow(), nullptr);
    ZemPumpMessages(50);
  }
  BuilderPage& P() { return Page(); }
  SqlBuilderState& S() { return Plugin().builder.state; }
  static inline zem_engine* engine_ = nullptr;
  ZemPluginHandle handle_{0x5A454D50, 2};
  ZemHostApi api_{};
};

}  // namespace querysmith::testing
