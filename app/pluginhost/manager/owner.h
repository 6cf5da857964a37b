// What the plug-in manager asks of the program around it: the search window
// it works for (its handle, scale and zoom, its skin, making it current), the
// tool window, the question dialog, the folder picker and the shell's "open".
// The program binds these in owner_shell.cpp; tests link a scripted fake.
// UI thread only.
#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/menu_item.h"
#include "app/ui/render/render_ops.h"

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

struct ZemMkOwnerFacts {
  HWND hwnd = nullptr;
  float dpiScale = 1.0f;
  float zoom = 1.0f;  // tenths clamped to 5..20, over 10
};

ZemSearchWindow* ZemMkCurrentWindow();
ZemSearchWindow* ZemMkMainWindow();
// Still in the list of live search windows.
bool ZemMkWindowAlive(ZemSearchWindow* window);
ZemMkOwnerFacts ZemMkWindowFacts(ZemSearchWindow* window);
// Loads the window's skin into the palette when another one is loaded.
void ZemMkApplySkin(ZemSearchWindow* window);
// Makes the window current and returns the one current before; restoring
// makes the saved one current again when it is still alive, else none.
ZemSearchWindow* ZemMkSwitchCur(ZemSearchWindow* window);
void ZemMkRestoreCur(ZemSearchWindow* saved);
// A top-level window of the class, centred on the current window and kept on
// the screen; null when it cannot be made.
HWND ZemMkCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int maxWidth, int maxHeight);
// Shows (SW_SHOW) or restores (SW_RESTORE) the window and brings it to the foreground.
void ZemMkShowWindow(HWND hwnd, int how);
// A notice in a search window (its scale).
void ZemMkOwnerNotice(ZemSearchWindow* window, const std::wstring& text, int kind);
// The question dialog: the chosen button's index or -1.
int ZemMkAsk(HWND owner, const std::wstring& title, const std::wstring& message, const std::string& buttonsJson);
// The system's folder picker over the window; false when nothing was chosen.
bool ZemMkPickFolder(HWND owner, std::wstring* path);
// ShellExecuteW(owner, "open", url, ..., SW_SHOWNORMAL).
void ZemMkShellOpen(HWND owner, const std::wstring& url);
// A popup menu at a screen point (the choice comes back as WM_APP+1).
void ZemMkShowMenu(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float minWidth);
// The window's DPI from the system (0 when unknown).
int ZemMkSystemDpi(HWND hwnd);
