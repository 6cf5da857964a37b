// The shell's neighbour fake (as app/shell/tests/fake_neighbours.cpp) for the
// search-box tests, without the configuration's load and save: these tests
// save and load the real configuration file in a folder of their own.
#include "app/shell/tests/fake_neighbours.h"

#include "app/links/system_utils.h"
#include "app/shell/links_wiring.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/preview.h"
#include "app/settings/settings.h"
#include "app/shell/commands/commands.h"
#include "app/shell/window/drawing_surface.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/views/frame/frame.h"
#include "app/views/paint/list_paint.h"
#include "app/views/views.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"

// Notices shown, with their kinds (the mode dialog's tests read them).
std::vector<std::pair<std::wstring, int>>& FakeNotices();

namespace {
// Appends to one shared list, so the fakes' calls can be checked for order as well as for number.
void Call(const char* name) { FakeCalls().emplace_back(name); }
// Just the last handle given to ZemSetFrameDc. Nothing here creates or releases it, and FakeReset
// leaves it as it is.
HDC g_dc = nullptr;
}  // namespace

// Built on first use and never deleted, so it can be used from other static objects whatever the
// order they are built and destroyed in.
std::vector<std::string>& FakeCalls() {
  static auto* calls = new std::vector<std::string>;
  return *calls;
}
// Empties both lists together, because a notice leaves an entry in each of them.
void FakeReset() {
  FakeCalls().clear();
  FakeNotices().clear();
}

void ZemTopBarButtonsPaint() { Call("ZemTopBarButtonsPaint"); }
void ZemTopBarPaint() { Call("ZemTopBarPaint"); }
void ZemSidebarPaint() { Call("ZemSidebarPaint"); }
void ZemListPaint() { Call("ZemListPaint"); }
void ZemStatusBarPaint() { Call("ZemStatusBarPaint"); }
void ZemMouseMoveHover(int, int) { Call("ZemMouseMoveHover"); }
// A fixed answer that leaves no trace in the call list, as do the other fakes here without a Call;
// a test can't count these.
int ZemWindowHitTest(int, int) { return 0; }
bool ZemTopBarHoverActive() { return false; }
void ZemListClampScroll() { Call("ZemListClampScroll"); }
void ZemListScrollBy(float) { Call("ZemListScrollBy"); }
void ZemListSelectOnly(int) { Call("ZemListSelectOnly"); }
// No point hits a row: -1 is returned for every position.
int ZemRowAtPoint(int, int) { return -1; }
void ZemListScrollToRow(int) { Call("ZemListScrollToRow"); }
void ZemRowCommand(unsigned) { Call("ZemRowCommand"); }
void ZemAggregateRefresh() { Call("ZemAggregateRefresh"); }
void ZemStatsColumnRefresh() { Call("ZemStatsColumnRefresh"); }
// The search box's own entry points are the real ones (app/searchbox/box, layout).
void ZemPreviewPaint() { Call("ZemPreviewPaint"); }
void ZemPreviewRequest() { Call("ZemPreviewRequest"); }
void ZemCommand(int) { Call("ZemCommand"); }
void ZemStatusCountText(int count) {
  Call("ZemStatusCountText");
  // Besides being recorded, the count is stored in the current window, so code that reads rowCount
  // afterwards sees it. Without a current window the call is still recorded.
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->rowCount = count;
}
std::wstring ZemStatusSearchText(ZemSearchWindow*) { return L"searching"; }
// The address passed in is not recorded and the answer is always an empty text; a test can check
// only that the call was made.
std::wstring ZemUrlExecute(const std::wstring&) {
  Call("ZemUrlExecute");
  return {};
}
void ZemDoubleCtrlHookStart() { Call("ZemDoubleCtrlHookStart"); }
void ZemDoubleCtrlHookStop() { Call("ZemDoubleCtrlHookStop"); }
void ZemPluginsStart() { Call("ZemPluginsStart"); }
// Every message goes to Windows' default handling, so a window created with this procedure can
// live and die without the settings window's own logic.
intptr_t __stdcall ZemSetWndProc(HWND hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
void ZemPluginsShutdown() { Call("ZemPluginsShutdown"); }
void ZemPluginWindowEvent(int32_t, HWND, const void*) {}
std::vector<std::pair<std::wstring, int>>& FakeNotices() {
  static auto* notices = new std::vector<std::pair<std::wstring, int>>;
  return *notices;
}
// Nothing appears on screen. The text and kind are kept for FakeNotices, while the window and the
// last number are dropped.
void ZemShowNotice(HWND, const std::wstring& text, int kind, float) {
  Call("ZemShowNotice");
  FakeNotices().emplace_back(text, kind);
}
bool ZemPopupMenuPreTranslate(void*) { return false; }
void ZemShowTrayMenu(HWND) { Call("ZemShowTrayMenu"); }
// Reports success without making any surface; a test that needs one has to provide it.
bool ZemDrawingStart() { return true; }
void ZemDrawingStop() {}
HDC ZemFrameDc() { return g_dc; }
// Stores the handle for ZemFrameDc without taking ownership; the caller must keep it valid while
// it is in use.
void ZemSetFrameDc(HDC dc) { g_dc = dc; }
