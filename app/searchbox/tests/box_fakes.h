// A recording fake of the search box's own neighbours
// (app/searchbox/box/neighbours.h): scripted answers, calls recorded in
// FakeCalls() with the shell fake's.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/searchbox/box/neighbours.h"

struct FakeBox {
  bool suggestConsumes = false;
  bool interceptConsumes = false;
  std::function<void()> onIntercept;  // runs inside the intercept (may change the box or close the window)
  bool typedMode = false;
  int32_t suggestIndex = -1;
  int32_t selectedCount = 0;
  bool aggregate = false;
  bool rename = false;
  bool modeDialog = false;
  bool panelKeyboard = false;
  bool iconView = false;
  std::function<bool(unsigned)> keyWalk;
  bool pluginMenu = false;
  std::vector<std::wstring> menuBoxTexts;  // box texts the plug-in menu was built with
  std::vector<std::wstring> suggestTexts;
};

FakeBox& Box();
void FakeBoxReset();
