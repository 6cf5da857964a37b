// A recording fake of the search box's own neighbours
// (app/searchbox/box/box_parts.h): scripted answers, calls recorded in
// FakeCalls() with the shell fake's.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/searchbox/box/box_parts.h"

struct FakeBox {
  bool interceptConsumes = false;
  std::function<void()> onIntercept;  // runs inside the intercept (may change the box or close the window)
  int32_t selectedCount = 0;
  bool aggregate = false;
  bool rename = false;
  bool panelKeyboard = false;
  bool iconView = false;
  std::function<bool(unsigned)> keyWalk;
  bool pluginMenu = false;
  std::vector<std::wstring> menuBoxTexts;  // box texts the plug-in menu was built with
  std::vector<uint64_t> menuTokens;        // and the window tokens
  uint64_t windowToken = 0;                // what ZemWindowTokenOf answers for a window
  std::vector<ZemSearchMode> pluginModes;   // all of plug-in 0
};

FakeBox& Box();
void FakeBoxReset();
