#include "app/searchbox/tests/box_fakes.h"

#include "app/searchbox/searchbox.h"
#include "app/shell/tests/fake_neighbours.h"

namespace {
void Call(const char* name) { FakeCalls().emplace_back(name); }
}  // namespace

FakeBox& Box() {
  static auto* b = new FakeBox;
  return *b;
}
void FakeBoxReset() { Box() = FakeBox(); }


int ZemPluginModeCount() { return static_cast<int>(Box().pluginModes.size()); }
bool ZemPluginModeAt(int32_t index, ZemPluginModeRef* out) {
  if (index < 0 || index >= ZemPluginModeCount()) return false;
  out->plugin = 0;
  out->mode = index;
  return true;
}
bool ZemPluginModeGet(const ZemPluginModeRef& ref, ZemSearchMode* out) {
  if (ref.mode < 0 || ref.mode >= ZemPluginModeCount()) return false;
  *out = Box().pluginModes[static_cast<size_t>(ref.mode)];
  return true;
}

bool ZemPluginInputIntercept(const std::wstring&) {
  Call("ZemPluginInputIntercept");
  if (Box().onIntercept) Box().onIntercept();
  return Box().interceptConsumes;
}
bool ZemPluginPanelHasKeyboard() { return Box().panelKeyboard; }
bool ZemPluginsHaveSearchBoxMenu() { return Box().pluginMenu; }
void ZemPluginMenuItems(std::vector<ZemMenuItem>* items, uint64_t token, const std::wstring& text) {
  Box().menuBoxTexts.push_back(text);
  Box().menuTokens.push_back(token);
  ZemMenuItem it;
  it.id = 30001;
  it.label = L"plug-in item";
  items->push_back(it);
}

bool ZemCapsuleKeyWalk(unsigned vk) { return Box().keyWalk ? Box().keyWalk(vk) : false; }
bool ZemAggregateShown() { return Box().aggregate; }
void ZemAggregateTakeKeyboard() { Call("ZemAggregateTakeKeyboard"); }
int32_t ZemSelectedCount() { return Box().selectedCount; }
bool ZemViewIsIcons() { return Box().iconView; }
bool ZemRenameActive() { return Box().rename; }
void ZemCutRowsClear() { Call("ZemCutRowsClear"); }  // app/links/shell_files.h
bool ZemFramePaintBegin() { return true; }
void ZemFramePaintEnd(const ZemRect&) {}
uint64_t ZemWindowTokenOf(HWND) { return Box().windowToken; }
