// The plug-in manager's owner services bound to the program: the shell's
// window model, its tool window, the question dialog, the folder picker and
// the popup menu.
#include <algorithm>

#include "app/links/system_utils.h"
#include "app/pluginhost/manager/owner.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/windowing/appearance.h"
#include "app/windowing/placement.h"
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/skin/palette.h"


// Forwards the manager's requests to the program's windows, dialogs and menu, so the manager's
// pages need only owner.h. Most functions pass their arguments straight on; ZemMkWindowFacts also
// turns a search window's raw values into usable ones, and ZemMkOwnerNotice takes its scale from
// there. ZemMkSwitchCur and ZemMkRestoreCur are used as a pair around work that needs a certain
// current window.
ZemSearchWindow* ZemMkCurrentWindow() { return ZemSearchWindow::Cur(); }
ZemSearchWindow* ZemMkMainWindow() { return ZemSearchWindow::Main(); }
bool ZemMkWindowAlive(ZemSearchWindow* window) { return window && ZemSearchWindow::IsAlive(window); }

// A null window gives the defaults: no handle, scale 1, zoom 1.
ZemMkOwnerFacts ZemMkWindowFacts(ZemSearchWindow* window) {
  ZemMkOwnerFacts f;
  if (!window) return f;
  f.hwnd = window->hwnd;
  f.dpiScale = window->dpiScale > 0 ? static_cast<float>(window->dpiScale) : 1.0f;
  // Tenths become a factor: 15 gives 1.5, while 3 is raised to 0.5 and 25 lowered to 2.0.
  f.zoom = std::clamp<int32_t>(window->zoomTenths, 5, 20) / 10.0f;
  return f;
}

void ZemMkApplySkin(ZemSearchWindow* window) { ZemSearchWindowApplySkin(window); }

ZemSearchWindow* ZemMkSwitchCur(ZemSearchWindow* window) { return ZemSwitchCur(window); }
void ZemMkRestoreCur(ZemSearchWindow* saved) { ZemRestoreCur(saved); }

HWND ZemMkCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int maxWidth, int maxHeight) {
  return ZemCreateToolWindow(windowClass, title, maxWidth, maxHeight);
}

void ZemMkShowWindow(HWND hwnd, int how) {
  ShowWindow(hwnd, how);
  SetForegroundWindow(hwnd);
}

void ZemMkOwnerNotice(ZemSearchWindow* window, const std::wstring& text, int kind) {
  // Without a window or handle the notice is dropped silently.
  if (!window || !window->hwnd) return;
  const ZemMkOwnerFacts f = ZemMkWindowFacts(window);
  ZemShowNotice(window->hwnd, text.c_str(), kind, f.dpiScale * f.zoom);
}

int ZemMkAsk(HWND owner, const std::wstring& title, const std::wstring& message, const std::string& buttonsJson) {
  return ZemShowAskDialog(owner, title, message, buttonsJson);
}

bool ZemMkPickFolder(HWND owner, std::wstring* path) { return ZemPickFolderDialog(owner, path); }

void ZemMkShellOpen(HWND owner, const std::wstring& url) {
  // The result is not looked at, so a failed open goes unreported to the caller.
  ShellExecuteW(owner, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ZemMkShowMenu(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float minWidth) {
  ZemShowPopupMenu(owner, screen, items, minWidth);
}

int ZemMkSystemDpi(HWND hwnd) { return ZemGetDpi(hwnd); }
