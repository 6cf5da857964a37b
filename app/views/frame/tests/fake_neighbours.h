// Fakes of the frame's neighbours for tests: a plug-in registry with status
// items and sidebar groups, a capsule chain, and a log of the calls made.
#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/menu_item.h"
#include "app/views/frame/neighbours.h"

struct FakeFrameWorld {
  // Search box.
  int capsules = 0;
  int editing = -1;
  std::wstring example;
  bool red = false;
  int queryState = -1;
  std::wstring queryText;
  // Plug-in host.
  bool statusCapability = false;
  std::vector<ZemStatusItem> statusItems;
  std::vector<ZemSidebarGroup> groups;
  std::vector<int> order;  // display position -> group; empty: identity
  std::vector<bool> droppable;
  std::vector<std::wstring> pluginIds{L"demo"};
  std::vector<std::wstring> pluginNames{L"Demo"};
  std::vector<ZemMenuItem> itemMenu;
  std::vector<std::wstring> categories;
  int selected = 0;
  bool busy = false;
  int rowAt = -1;
  std::vector<std::string> calls;
};

FakeFrameWorld& Fake();
void FakeFrameReset();
// True when the log holds the call.
bool FakeCalled(const std::string& call);
