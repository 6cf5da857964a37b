// What the box asks of its neighbours, by their own names: the suggestion
// dropdown, the mode dialog, the plug-in host, the result list's views and
// the capsule key walk, the rename box and the one-sentence capsule. The
// program links the real ones; tests link a recording fake.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/searchbox/capsule.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

// ---- Suggestion dropdown ----
bool ZemSuggestKey(unsigned vk);
void ZemSuggestClose();
void ZemSuggestRefresh(const std::wstring& text);
// The capsule the dropdown serves (the edited one, or the one whose value list is open), -1 none.
int32_t ZemSuggestCapsuleIndex();

// ---- Search modes ----
bool ZemModeDlgIsOpen();

// ---- Plug-in host ----
// The search modes of enabled plug-ins with the searchModes capability.
struct ZemPluginModeRef {
  int32_t plugin = -1;
  int32_t mode = -1;
};
int ZemPluginModeCount();
// False past the end.
bool ZemPluginModeAt(int32_t index, ZemPluginModeRef* out);
// False when the plug-in is off or the mode is gone.
bool ZemPluginModeGet(const ZemPluginModeRef& ref, ZemSearchMode* out);
// The first plug-in that intercepts input consumed the text.
bool ZemPluginInputIntercept(const std::wstring& text);
bool ZemPluginPanelHasKeyboard();
bool ZemPluginsHaveSearchBoxMenu();
// The plug-ins' search-box items, built with the window's token and the box text.
void ZemPluginMenuItems(std::vector<ZemMenuItem>* items, uint64_t windowToken, const std::wstring& boxText);
// The token plug-ins name a search window by (0 for the main window).
uint64_t ZemWindowTokenOf(HWND window);

// ---- Views ----
// The keyboard walk over capsules; true when it acted.
bool ZemCapsuleKeyWalk(unsigned vk);
bool ZemAggregateShown();
void ZemAggregateTakeKeyboard();
int32_t ZemSelectedCount();
bool ZemViewIsIcons();

// ---- The views' frame: the paint bracket of a program without one frame-wide draw ----
bool ZemFramePaintBegin();
void ZemFramePaintEnd(const ZemRect& area);

// ---- Links ----
bool ZemRenameActive();

// ---- The box's own mouse state (app/searchbox/layout) ----
// Ends a pending window drag and the mouse selection.
void ZemBoxMouseReset();

// ---- One-sentence capsule ----
// 1 when the sentence changed.
int32_t ZemOneSentenceRebuild(int32_t index, bool withNotice);
void ZemOneSentenceReset();
