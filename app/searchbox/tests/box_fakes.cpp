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

bool ZemSuggestKey(unsigned) { return Box().suggestConsumes; }
void ZemSuggestClose() { Call("ZemSuggestClose"); }
void ZemSuggestRefresh(const std::wstring& text) { Box().suggestTexts.push_back(text); }
int32_t ZemSuggestCapsuleIndex() { return Box().suggestIndex; }
bool ZemApplyTypedMode(const std::wstring&) { return Box().typedMode; }
bool ZemModeDlgIsOpen() { return Box().modeDialog; }

bool ZemPluginInputIntercept(const std::wstring&) {
  Call("ZemPluginInputIntercept");
  if (Box().onIntercept) Box().onIntercept();
  return Box().interceptConsumes;
}
bool ZemPluginPanelHasKeyboard() { return Box().panelKeyboard; }
bool ZemPluginsHaveSearchBoxMenu() { return Box().pluginMenu; }
void ZemPluginMenuItems(std::vector<ZemMenuItem>* items, HWND, const std::wstring& text) {
  Box().menuBoxTexts.push_back(text);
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
