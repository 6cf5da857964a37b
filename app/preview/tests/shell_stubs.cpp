// The shell's neighbour entry points (app/shell/neighbours.h) that the
// shell's window procedure and search submission name, as no-ops: the
// preview's tests and bench link the shell's model and bridge but drive no
// window procedure.
#include <string>

#include "app/shell/neighbours.h"
#include "app/shell/win32.h"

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
bool ZemDrawingStart() { return true; }
void ZemDrawingStop() {}
void ZemDoubleCtrlHookStart() {}
void ZemPluginsStart() {}
intptr_t __stdcall ZemSetWndProc(HWND hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
bool ZemPopupMenuPreTranslate(void*) { return false; }
