// Shared set-up of the views tests: a clean window table with one current
// record, the fakes reset, list rectangles of a 1000 x 600 client area, and
// a counting wrapper around the engine-call table.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/config/tests/config_test_support.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/views/list/engine_calls.h"
#include "app/views/tests/fake_neighbours.h"
#include "app/views/views.h"

// Counts of engine calls by function name while installed.
std::map<std::string, int>& EngineCallCounts();
// A copy of the DLL's table with every entry counted.
ZemViewsEngineCalls CountingEngineCalls();

// Each test has a program folder of its own (favourites and settings files).
class ViewsTest : public ZemTempProgramDir {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Rectangles: header 40..68, list 68..bottom, scroll track at the right.
  void SetListArea(float left, float top, float right, float bottom, float header = 28);
  int Calls(const char* name) { return EngineCallCounts()[name]; }
  ZemSearchWindow* w_ = nullptr;
};
