// The entry points of other folders that the
// shell's window procedure and search submission name, as no-ops: the
// preview's tests and bench link the shell's model and bridge but drive no
// window procedure.
#include <string>

#include "app/config/config_model.h"
#include "app/links/system_utils.h"
#include "app/shell/links_wiring.h"
#include "app/pluginhost/pluginhost.h"
#include "app/searchbox/box/search_box.h"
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
#include "app/base/win32.h"

// Each parameter list has to match the declaration in the included header: with other parameters a
// stub would be a separate overload, and the name the shell calls would stay undefined at link
// time.
void ZemTopBarButtonsPaint() {}
void ZemTopBarPaint() {}
void ZemSidebarPaint() {}
void ZemListPaint() {}
void ZemStatusBarPaint() {}
void ZemMouseMoveHover(int, int) {}
int ZemWindowHitTest(int, int) { return 0; }
bool ZemTopBarHoverActive() { return false; }
void ZemListScrollBy(float) {}
void ZemListSelectOnly(int) {}
void ZemRowCommand(unsigned) {}
void ZemAggregateRefresh() {}
void ZemStatsColumnRefresh() {}
void ZemLayoutWindow() {}
// The caller gets a reference, so the string has to outlive the call; the static one does.
const std::wstring& ZemSearchText() {
  static const std::wstring empty;
  return empty;
}
void ZemSetSearchText(const std::wstring&) {}
bool ZemSearchBoxKeyDown(unsigned) { return false; }
bool ZemSearchBoxChar(wchar_t) { return false; }
void ZemSearchBoxInvalidate() {}
bool ZemBoxParseCapsules() { return false; }
bool ZemApplyTypedMode(const std::wstring&) { return false; }
void ZemCapsulesClear() {}
void ZemBoxUndoPush() {}
std::wstring ZemChainTextForUndo() { return {}; }
void ZemSearchBoxCaretAttach() {}
bool ZemRunSearch(const std::wstring&, bool) { return false; }
void ZemSuggestRefresh(const std::wstring&) {}
void ZemSuggestPaint() {}
bool ZemSuggestKey(unsigned) { return false; }
bool ZemSuggestMouseDown(int, int) { return false; }
bool ZemSuggestMouseUp(int, int) { return false; }
bool ZemSuggestMouseMove(int, int) { return false; }
bool ZemSuggestClick(int, int) { return false; }
bool ZemSuggestWheel(int, int, int) { return false; }
void ZemCommand(int) {}
void ZemStatusCountText(int) {}
// Returned by value, unlike ZemSearchText, so no static string is needed behind it.
std::wstring ZemStatusSearchText(ZemSearchWindow*) { return L""; }
std::wstring ZemUrlExecute(const std::wstring&) { return L""; }
void ZemDoubleCtrlHookStop() {}
void ZemPluginsShutdown() {}
void ZemPluginWindowEvent(int32_t, HWND, const void*) {}
void ZemShowNotice(HWND, const std::wstring&, int, float) {}
void ZemShowTrayMenu(HWND) {}
void ZemSetFrameDc(HDC) {}
// The start-up the window procedure's objects pull in.
void ZemLoadConfig() {}
// The one bool stub here that answers true; the others answer false. Nothing is started, so
// ZemDrawingStop has nothing to undo.
bool ZemDrawingStart() { return true; }
void ZemDrawingStop() {}
void ZemDoubleCtrlHookStart() {}
void ZemPluginsStart() {}
// Forwards instead of returning a constant, because the answer matters to Windows: a 0 for
// WM_NCCREATE, for example, would make CreateWindowExW fail. Any window that gets this procedure
// therefore behaves like a plain default window.
intptr_t __stdcall ZemSetWndProc(HWND hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
bool ZemPopupMenuPreTranslate(void*) { return false; }
