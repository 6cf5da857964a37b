// What the plug-in host uses of its neighbours, by their own names: the
// activity marker (app/shell/start), the hosted-tag dimensions (search box)
// and a read-only view of the window model (app/shell/model, bound in
// window_model_shell.cpp). Tests link a recording fake instead.
#pragma once
#include <cstdint>

#include "app/shell/start/activity.h"

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

void ZemPluginDimsRebuild();

// The live window array and its 128 slot generations.
int ZemPluginWindowCount();
ZemSearchWindow* ZemPluginWindowAt(int slot);
ZemSearchWindow* ZemPluginWindowMain();
ZemSearchWindow* ZemPluginWindowCur();
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND hwnd);
uint64_t ZemPluginWindowGeneration(int slot);

// Protected setting values (shell integration): "enc:" + Base64 of the
// data-protection blob; Unprotect passes a text without the prefix unchanged.
#include <string>
std::wstring ZemPluginConfigProtect(const std::wstring& plain);
std::wstring ZemPluginConfigUnprotect(const std::wstring& stored);

// The shell's search submission and the views' sidebars.
void ZemStartSearch(bool recordInHistory);
void ZemSidebarResetAll();

// What the window slots read and do: the current-window switch (the previous
// current window back, or none when it closed meanwhile), a window's handle,
// a restore of a hidden or minimised window, the host's foreground technique,
// an in-window notice at the window's scale, and a window's theme (its own
// skin loaded into the palette first).
ZemSearchWindow* ZemPluginSwitchCur(ZemSearchWindow* window);
void ZemPluginRestoreCur(ZemSearchWindow* saved);
HWND ZemPluginWindowHwnd(ZemSearchWindow* window);
void ZemPluginRestoreWindow(HWND hwnd);
void ZemPluginForceForeground(HWND hwnd);
void ZemPluginShowNotice(ZemSearchWindow* window, const std::wstring& text, int kind);
struct ZemPluginTheme {
  int dpi = 96;
  int zoomTenths = 10;
  float rgb[7][3] = {};  // bg1, bg2, panel, text, text-dim, accent, border
};
void ZemPluginWindowTheme(ZemSearchWindow* window, ZemPluginTheme* out);

// The search slots: a window's search mode (0 wildcard to 4 lua-exec) and
// its change (lua and lua-exec turn content search off; the configuration
// is saved), the box's text set with or without running it (the current
// window's), the path of an indexed file (false without an engine), and
// opening or revealing a file.
int32_t ZemPluginWindowSearchMode(ZemSearchWindow* window);
void ZemPluginWindowSetSearchMode(ZemSearchWindow* window, int32_t mode);
void ZemSetSearchText(const std::wstring& text);
void ZemSetSearchTextAndRun(const std::wstring& text);
bool ZemPluginFilePath(uint32_t fileId, std::wstring* path);
void ZemOpenFile(const std::wstring& path);
void ZemExploreFile(const std::wstring& path);
