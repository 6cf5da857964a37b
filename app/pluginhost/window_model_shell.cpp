// The plug-in host's view of the shell's window model.
#include "app/pluginhost/neighbours.h"
#include "app/shell/model/search_window.h"

int ZemPluginWindowCount() { return ZemSearchWindow::Count(); }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return ZemSearchWindow::At(slot); }
ZemSearchWindow* ZemPluginWindowMain() { return ZemSearchWindow::Main(); }
ZemSearchWindow* ZemPluginWindowCur() { return ZemSearchWindow::Cur(); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND hwnd) { return ZemSearchWindow::FromHwnd(hwnd); }
uint64_t ZemPluginWindowGeneration(int slot) { return ZemWindowSlotGeneration(slot); }
