#include "app/shell/tests/fake_neighbours.h"

#include <algorithm>

#include "app/config/config_model.h"
#include "app/links/system_utils.h"
#include "app/shell/links_wiring.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/preview.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/box_mouse.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/suggest/suggest.h"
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

namespace {
void Call(const char* name) { FakeCalls().emplace_back(name); }
void (*g_listPaintHook)() = nullptr;
}  // namespace

void FakeSetListPaintHook(void (*hook)()) { g_listPaintHook = hook; }

std::vector<std::string>& FakeCalls() {
  static auto* calls = new std::vector<std::string>;
  return *calls;
}
void FakeReset() {
  FakeCalls().clear();
  FakeRememberedRebuild() = FakeRebuildChoice();
}

void ZemTopBarButtonsPaint() { Call("ZemTopBarButtonsPaint"); }
void ZemTopBarPaint() { Call("ZemTopBarPaint"); }
void ZemSidebarPaint() { Call("ZemSidebarPaint"); }
#ifndef ZEM_FAKES_WITHOUT_LIST_PAINT
void ZemListPaint() {
  Call("ZemListPaint");
  if (g_listPaintHook) g_listPaintHook();
}
#endif
void ZemStatusBarPaint() { Call("ZemStatusBarPaint"); }
void ZemMouseMoveHover(int, int) { Call("ZemMouseMoveHover"); }
int ZemWindowHitTest(int, int) { return 0; }
bool ZemTopBarHoverActive() { return false; }
// The views' tests link the real list entry points instead.
#ifndef ZEM_FAKES_WITHOUT_LIST
void ZemListClampScroll() { Call("ZemListClampScroll"); }
void ZemListScrollBy(float) { Call("ZemListScrollBy"); }
void ZemListSelectOnly(int) { Call("ZemListSelectOnly"); }
void ZemListIconArrived(int, int) { Call("ZemListIconArrived"); }
void ZemListScrollToRow(int) { Call("ZemListScrollToRow"); }
void ZemRowCommand(unsigned) { Call("ZemRowCommand"); }
void ZemAggregateRefresh() { Call("ZemAggregateRefresh"); }
void ZemStatsColumnRefresh() { Call("ZemStatsColumnRefresh"); }
int ZemRowAtPoint(int, int) { return -1; }
#endif
void ZemLayoutWindow() { Call("ZemLayoutWindow"); }
const std::wstring& ZemSearchText() {
  static const std::wstring empty;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->boxText : empty;
}
void ZemSetSearchText(const std::wstring& text) {
  Call("ZemSetSearchText");
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->boxText = text;
}
void ZemSetSearchTextAndRun(const std::wstring& text) {
  Call("ZemSetSearchTextAndRun");
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->boxText = text;
}
bool ZemSearchBoxKeyDown(unsigned) {
  Call("ZemSearchBoxKeyDown");
  return false;
}
bool ZemSearchBoxChar(wchar_t) {
  Call("ZemSearchBoxChar");
  return false;
}
bool ZemSearchBoxImeResult(const std::wstring&) {
  Call("ZemSearchBoxImeResult");
  return false;
}
bool ZemSearchBoxMouseDown(int, int) {
  Call("ZemSearchBoxMouseDown");
  return true;
}
void ZemSearchBoxMouseMove(int, int) { Call("ZemSearchBoxMouseMove"); }
void ZemSearchBoxMouseUp(int, int) { Call("ZemSearchBoxMouseUp"); }
void ZemSearchBoxCaretAttach() {}
bool ZemSearchBoxDblClick(int, int) {
  Call("ZemSearchBoxDblClick");
  return true;
}
void ZemSearchBoxContextMenu(int, int) { Call("ZemSearchBoxContextMenu"); }
bool ZemSearchBoxTracksMouse() { return false; }
bool ZemCapsuleStripHit(int, int) { return false; }
void ZemCapsuleStripPaint() { Call("ZemCapsuleStripPaint"); }
void ZemSearchBoxClipboardCmd(unsigned) { Call("ZemSearchBoxClipboardCmd"); }
bool ZemBoxParseCapsules() { return false; }
bool ZemApplyTypedMode(const std::wstring&) { return false; }
void ZemCapsulesClear() {}
void ZemBoxUndoPush() {}
std::wstring ZemChainTextForUndo() { return ZemSearchText(); }
bool ZemRunSearch(const std::wstring&, bool) {
  Call("ZemRunSearch");
  return false;
}
void ZemSuggestRefresh(const std::wstring&) {}
void ZemSearchBoxInvalidate() { Call("ZemSearchBoxInvalidate"); }
void ZemSuggestPaint() { Call("ZemSuggestPaint"); }
bool ZemSuggestKey(unsigned) { return false; }
bool ZemSuggestMouseDown(int, int) { return false; }
bool ZemSuggestMouseUp(int, int) { return false; }
bool ZemSuggestMouseMove(int, int) { return false; }
bool ZemSuggestClick(int, int) { return false; }
bool ZemSuggestWheel(int, int, int) { return false; }
void ZemPreviewPaint() { Call("ZemPreviewPaint"); }
void ZemPreviewRequest() { Call("ZemPreviewRequest"); }
// The dispatcher's own tests link the real ones.
#ifndef ZEM_FAKES_WITHOUT_COMMANDS
void ZemCommand(int) { Call("ZemCommand"); }
void ZemStatusCountText(int count) {
  Call("ZemStatusCountText");
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->rowCount = count;
}
std::wstring ZemStatusSearchText(ZemSearchWindow*) { return L"searching"; }
#endif
std::wstring ZemUrlExecute(const std::wstring&) {
  Call("ZemUrlExecute");
  return {};
}
// Shell integration's own tests link the real hook.
#ifndef ZEM_FAKES_WITHOUT_LINKS
void ZemDoubleCtrlHookStart() { Call("ZemDoubleCtrlHookStart"); }
void ZemDoubleCtrlHookStop() { Call("ZemDoubleCtrlHookStop"); }
#endif
void ZemPluginsStart() { Call("ZemPluginsStart"); }
// The settings window's tests link the real procedure.
#ifndef ZEM_FAKES_WITHOUT_SETTINGS
intptr_t __stdcall ZemSetWndProc(HWND hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
void ZemRememberedRebuild(bool fields[7], std::wstring* selection) {
  Call("ZemRememberedRebuild");
  std::copy(FakeRememberedRebuild().fields, FakeRememberedRebuild().fields + 7, fields);
  *selection = FakeRememberedRebuild().selection;
}
#endif
FakeRebuildChoice& FakeRememberedRebuild() {
  static FakeRebuildChoice choice;
  return choice;
}
void ZemPluginsShutdown() { Call("ZemPluginsShutdown"); }
void ZemPluginWindowEvent(int32_t, HWND, const void*) {}
// The user data, the engine switches and the saved rectangle are the
// configuration library's own; loading and saving are recorded.
void ZemLoadConfig() { Call("ZemLoadConfig"); }
void ZemSaveConfig() { Call("ZemSaveConfig"); }
void ZemShowNotice(HWND, const std::wstring&, int, float) { Call("ZemShowNotice"); }
bool ZemPopupMenuPreTranslate(void*) { return false; }
void ZemShowTrayMenu(HWND) { Call("ZemShowTrayMenu"); }
#ifndef ZEM_FAKES_WITHOUT_DRAWING
bool ZemDrawingStart() { return true; }
void ZemDrawingStop() {}
#endif
