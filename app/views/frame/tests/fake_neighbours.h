// Fakes of the frame's neighbours for tests: a plug-in registry with status
// items and sidebar groups, a capsule chain, and a log of the calls made.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/frame/list_calls.h"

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
  int selected = 0;
  bool busy = false;
  int rowAt = -1;
  // Capsule chain (the views' reading of it) and the box's state.
  std::vector<ZemCapsuleView> chain;
  int cursor = -1;  // -1: the chain's size (none selected)
  int hoverIndex = -1, hoverPart = 0;
  ZemRect strip{0, 0, 0, 0}, editor{0, 0, 0, 0};
  bool shiftHeld = false;
  // The result list's rename box, when open.
  bool renaming = false;
  ZemRect renameRect{0, 0, 0, 0};
  bool editOwned = false;  // the edit box keeps its own text (else it follows the record)
  // Dimensions.
  std::map<int, int> historyCounts;
  std::map<std::pair<int, int>, int> settings;  // stored values (-1 unset)
  bool keepsHistory = true, declaresCache = false;
  // Dialogs and the feedback service.
  int askAnswer = 0;
  std::wstring sentenceError;
  int sentenceErrorCode = -1;
  std::vector<std::string> calls;
};

ZemEditBox& FakeEdit();

FakeFrameWorld& Fake();
void FakeFrameReset();
// True when the log holds the call.
bool FakeCalled(const std::string& call);
