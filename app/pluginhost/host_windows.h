// What the plug-in host uses of its neighbours: the activity marker
// (app/base), the search box's text and hosted-tag dimensions, the
// search submission, the sidebars, file opens and the preview's panel, each
// from its owner's header (included below), and a read-only view of the
// window model (app/core/model, bound in window_model_shell.cpp), declared
// here. Tests link a recording fake instead.
#pragma once
#include <cstdint>
#include <string>

#include "app/links/shell_files.h"              // ZemOpenFile, ZemExploreFile
#include "app/preview/model/panel_state.h"
#include "app/searchbox/box/search_box.h"        // the box's text, blur, dropped modes
#include "app/searchbox/box/frame_services.h"    // ZemSearchBoxInsertAndRun
#include "app/searchbox/layout/window_layout.h"  // ZemLayoutWindow
#include "app/searchbox/searchbox.h"             // ZemPluginDimsRebuild
#include "app/searchbox/compile/submission.h"         // ZemStartSearch
#include "app/base/activity.h"
#include "app/views/frame/frame.h"               // ZemSidebarResetAll

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

// The drop debug switch (ZEM_DEBUG_DROP), tried after each search of a window.
void ZemPluginDebugDropMaybe(HWND window);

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
bool ZemPluginFilePath(uint32_t fileId, std::wstring* path);

// The preview pane's answers to a live request (the window whose preview
// request number it is and which accepted a plug-in's file): false when no
// window has it.
bool ZemPreviewAnswerBitmap(int32_t request, int32_t width, int32_t height, const void* pixels, int32_t stride);
bool ZemPreviewAnswerText(int32_t request, const char* utf8);

// A window's plug-in panel as its preview pane keeps it: the preview's
// (app/preview/model/panel_state.h, included above).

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
