/*
 * Answers the calls the search box makes out through its route table, using one shared FakeBox
 * that a test fills in. The handlers read that state when called, so a change made in mid-test
 * shows at the next call. Some also log their name; other routes point straight at functions
 * declared in the included headers.
 */
#include "app/searchbox/tests/box_fakes.h"

#include "app/pluginhost/contrib.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/preview.h"
#include "app/searchbox/box/box_routes.h"
#include "app/links/shell_files.h"
#include "app/links/text_drag.h"
#include "app/searchbox/searchbox.h"
#include "app/windowing/placement.h"
#include "app/views/views.h"
#include "app/shell/tests/fake_neighbours.h"

namespace {
void Call(const char* name) { FakeCalls().emplace_back(name); }
}  // namespace

FakeBox& Box() {
  // Allocated on first use and never deleted, so it is ready for static initialisers and outlives
  // static destructors.
  static auto* b = new FakeBox;
  return *b;
}


// ---- The box's routes up to the views, shell integration and the plug-in host ----
namespace {
int PluginModeCount() { return static_cast<int>(Box().pluginModes.size()); }
bool PluginModeAt(int32_t index, ZemPluginModeRef* out) {
  if (index < 0 || index >= PluginModeCount()) return false;
  // The position in pluginModes doubles as the mode number PluginModeGet takes back. With two
  // modes, indexes 0 and 1 succeed; 2 returns false and leaves out untouched.
  out->plugin = 0;
  out->mode = index;
  return true;
}
bool PluginModeGet(const ZemPluginModeRef& ref, ZemSearchMode* out) {
  if (ref.mode < 0 || ref.mode >= PluginModeCount()) return false;
  *out = Box().pluginModes[static_cast<size_t>(ref.mode)];
  return true;
}

bool PluginInputIntercept(const std::wstring&) {
  Call("ZemPluginInputIntercept");
  // Runs before interceptConsumes is read, so the callback can still decide the answer to this
  // same call.
  if (Box().onIntercept) Box().onIntercept();
  return Box().interceptConsumes;
}
bool PluginPanelHasKeyboard() { return Box().panelKeyboard; }
bool PluginsHaveSearchBoxMenu() { return Box().pluginMenu; }
void PluginMenuItems(std::vector<ZemMenuItem>* items, uint64_t token, const std::wstring& text) {
  // Text and token are pushed together: equal indexes in the two lists belong to the same menu
  // build.
  Box().menuBoxTexts.push_back(text);
  Box().menuTokens.push_back(token);
  ZemMenuItem it;
  it.id = 30001;
  it.label = L"plug-in item";
  items->push_back(it);
}

// Calling an empty std::function throws, so an unset keyWalk answers false instead.
bool CapsuleKeyWalk(unsigned vk) { return Box().keyWalk ? Box().keyWalk(vk) : false; }
bool AggregateShown() { return Box().aggregate; }
void AggregateTakeKeyboard() { Call("ZemAggregateTakeKeyboard"); }
int32_t SelectedCount() { return Box().selectedCount; }
bool ViewIsIcons() { return Box().iconView; }
bool RenameActive() { return Box().rename; }
bool FramePaintBegin() { return true; }
void FramePaintEnd(const ZemRect&) {}
uint64_t WindowTokenOf(HWND) { return Box().windowToken; }

ZemSearchBoxRoutes FakeRoutes() {
  ZemSearchBoxRoutes r;
  r.capsuleKeyWalk = CapsuleKeyWalk;
  r.aggregateShown = AggregateShown;
  r.aggregateTakeKeyboard = AggregateTakeKeyboard;
  r.selectedCount = SelectedCount;
  r.viewIsIcons = ViewIsIcons;
  r.rowCommand = ZemRowCommand;
  r.listSelectOnly = [](int32_t row) { ZemListSelectOnly(row); };
  r.listScrollToRow = [](int32_t row) { ZemListScrollToRow(row); };
  r.framePaintBegin = FramePaintBegin;
  r.framePaintEnd = FramePaintEnd;
  r.previewRequest = ZemPreviewRequest;
  r.renameActive = RenameActive;
  r.cutRowsClear = ZemCutRowsClear;
  r.dragTextOut = ZemDragTextOut;
  r.dismissWindow = ZemDismissWindow;
  r.pluginModeCount = PluginModeCount;
  r.pluginModeAt = PluginModeAt;
  r.pluginModeGet = PluginModeGet;
  r.pluginInputIntercept = PluginInputIntercept;
  r.pluginPanelHasKeyboard = PluginPanelHasKeyboard;
  r.pluginsHaveSearchBoxMenu = PluginsHaveSearchBoxMenu;
  r.pluginMenuItems = PluginMenuItems;
  r.windowTokenOf = WindowTokenOf;
  r.pluginCount = ZemPluginCount;
  r.pluginFacts = ZemPluginBoxFactsAt;
  r.pluginHostedTags = ZemPluginHostedTags;
  r.pluginExportsTagRequest = ZemPluginExportsTagRequest;
  r.pluginTagRequest = ZemPluginTagRequest;
  return r;
}
// In place before main, and again at each reset.
const bool g_routesInstalled = (ZemSetSearchBoxRoutes(FakeRoutes()), true);
}  // namespace

void FakeBoxReset() {
  // Assigns in place, so references obtained from Box() stay valid while scripted answers,
  // callbacks and recorded menu data go. FakeCalls() is not cleared here.
  Box() = FakeBox();
  ZemSetSearchBoxRoutes(FakeRoutes());
}

// Outside the unnamed namespace to give it external linkage: direct callers and the cutRowsClear
// route reach the same logging function.
void ZemCutRowsClear() { Call("ZemCutRowsClear"); }  // app/links/shell_files.h
