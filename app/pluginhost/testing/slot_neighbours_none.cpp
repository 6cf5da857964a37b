// The window, search, preview and panel neighbours of the host's slots as
// no-ops, for programs that link the host without the shell: the test host
// (its recording table stands in for the slots) and bench/pluginhost.
#include "app/pluginhost/host_windows.h"

#include <string>

// Takes the place of the shell behind the host's slots: actions do nothing, queries answer null,
// zero or false, and no state is kept, so calls may come in any order. Switching the current
// window hands back the window it was given, so a caller that switches and later restores gets a
// consistent pair.
ZemSearchWindow* ZemPluginSwitchCur(ZemSearchWindow* w) { return w; }
void ZemPluginRestoreCur(ZemSearchWindow*) {}
HWND ZemPluginWindowHwnd(ZemSearchWindow*) { return nullptr; }
void ZemPluginRestoreWindow(HWND) {}
void ZemPluginForceForeground(HWND) {}
void ZemPluginShowNotice(ZemSearchWindow*, const std::wstring&, int) {}
// Leaves the theme as the caller filled it, so a caller that reads it afterwards has to initialise
// it first.
void ZemPluginWindowTheme(ZemSearchWindow*, ZemPluginTheme*) {}
int32_t ZemPluginWindowSearchMode(ZemSearchWindow*) { return 0; }
void ZemPluginWindowSetSearchMode(ZemSearchWindow*, int32_t) {}
void ZemSetSearchText(const std::wstring&) {}
void ZemSetSearchTextAndRun(const std::wstring&) {}
void ZemSearchBoxInsertAndRun(const std::wstring&) {}
void ZemSearchBoxInsert(const std::wstring&) {}
void ZemStartSearch(bool) {}
void ZemSidebarResetAll() {}
void ZemOpenFile(const std::wstring&) {}
void ZemExploreFile(const std::wstring&) {}
bool ZemPreviewAnswerBitmap(int32_t, int32_t, int32_t, const void*, int32_t) { return false; }
bool ZemPreviewAnswerText(int32_t, const char*) { return false; }
// Null means there is no panel state; it must be tested before use.
ZemPanelState* ZemPanelStateOf(ZemSearchWindow*) { return nullptr; }
void ZemPanelLock() {}
void ZemPanelUnlock() {}
void ZemPanelClose(ZemSearchWindow*, bool) {}
void ZemPanelOpenPrepare(ZemSearchWindow*) {}
void ZemPanelShowPane(ZemSearchWindow*) {}
void ZemPanelResizeNotify(ZemSearchWindow*, bool) {}
void ZemPanelImePlace(ZemSearchWindow*) {}
// Writes none of the four floats: the caller's own starting values remain.
void ZemPanelRect(ZemSearchWindow*, float*, float*, float*, float*) {}
void ZemPanelInvalidate(ZemSearchWindow*) {}
void ZemLayoutWindow() {}
void ZemSearchBoxBlur() {}
void ZemCapsulesDropMode(const std::wstring&) {}
void* ZemPluginWindowResult(ZemSearchWindow*) { return nullptr; }
bool ZemPluginCapsuleTagOf(const std::wstring&, ZemPluginTagTexts*) { return false; }
void ZemPluginDebugDropMaybe(HWND) {}
