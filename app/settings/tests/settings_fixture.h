// Test support of the settings window: a main window record, the state
// record fresh, the recording back end, the fixture page registered.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/tests/fixture_page.h"
#include "app/core/model/search_window.h"

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A hidden window of its own class (not the settings class) as the settings hwnd.
  HWND MakeWindow(int width, int height);
  ZemSearchWindow* main = nullptr;
  HWND window = nullptr;
};
