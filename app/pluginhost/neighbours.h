// What the plug-in host uses of its neighbours, by their own names: the
// activity marker (app/shell/start), the hosted-tag dimensions (search box)
// and a read-only view of the window model (app/shell/model, bound in
// window_model_shell.cpp). Tests link a recording fake instead.
#pragma once
#include <cstdint>
#include <string>

#include "app/shell/start/activity.h"

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

void ZemPluginDimsRebuild();
// The drop debug switch (ZEM_DEBUG_DROP), tried after each search of a window.
void ZemPluginDebugDropMaybe(HWND window);
// Capsules of a search mode that went away lose it (the search box's).
void ZemCapsulesDropMode(const std::wstring& modeId);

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
#include <vector>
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

// The preview pane's answers to a live request (the window whose preview
// request number it is and which accepted a plug-in's file): false when no
// window has it.
bool ZemPreviewAnswerBitmap(int32_t request, int32_t width, int32_t height, const void* pixels, int32_t stride);
bool ZemPreviewAnswerText(int32_t request, const char* utf8);

// A window's plug-in panel as its preview pane keeps it. The fields marked
// locked are written under the panel lock (recursive, process-wide) and read
// under it off the UI thread.
struct ZemPanelState {
  bool panelOpen = false;          // locked
  std::wstring panelPluginId;      // locked
  uint64_t panelSurfaceToken = 0;  // locked
  int32_t panelX = 0, panelY = 0, panelWidth = 0, panelHeight = 0;  // locked
  float panelScale = 1.0f;         // locked
  bool panelKeyFocus = false;
  int32_t panelImeX = 0, panelImeY = 0;
  std::vector<uint8_t> panelFrame;  // locked, with its size and generation
  int32_t panelFrameWidth = 0, panelFrameHeight = 0, panelFrameStride = 0;
  uint64_t panelFrameGeneration = 0;
};
// Null when the window has no pane that can hold a panel.
ZemPanelState* ZemPanelStateOf(ZemSearchWindow* window);
void ZemPanelLock();
void ZemPanelUnlock();
// Closes the window's panel (event 2 to its owner first); with giveBack the
// pane returns to the state it had before the panel opened.
void ZemPanelClose(ZemSearchWindow* window, bool giveBack);
// Before a panel opens: media playback stopped, the pane's shown flag saved,
// key focus, capture and the relayout flag cleared.
void ZemPanelOpenPrepare(ZemSearchWindow* window);
// After it opened: the pane shown, its remembered file forgotten, the window
// laid out again.
void ZemPanelShowPane(ZemSearchWindow* window);
// Measures the current window's panel again (surface token +1 when the
// rectangle or scale changed); with notify, event 3 then.
void ZemPanelResizeNotify(ZemSearchWindow* window, bool notify);
void ZemPanelImePlace(ZemSearchWindow* window);
void ZemPanelRect(ZemSearchWindow* window, float* left, float* top, float* right, float* bottom);
// Repaints the panel's rectangle (the whole window when it is empty); any thread.
void ZemPanelInvalidate(ZemSearchWindow* window);
void ZemLayoutWindow();
void ZemSearchBoxBlur();

// What the views' contributions read: a window's engine result handle (for
// event 2) and the capsule a dropped text reads as (false unless it is
// exactly one "@" condition).
void* ZemPluginWindowResult(ZemSearchWindow* window);
// The seven texts of a capsule (dimension, tag id, plug-in, value, plain
// form, query, chain).
struct ZemPluginTagTexts {
  std::wstring dim, tagId, plugin, value, text, query, chain;
};
bool ZemPluginCapsuleTagOf(const std::wstring& text, ZemPluginTagTexts* out);
