// What the search box asks of neighbours not built yet, by their own names:
// the suggestion dropdown, typed mode names, the plug-in host, the result
// list's views and the capsule key walk, the rename box and the mode dialog.
// The program links the stand-ins in app/interim/ ("none"); tests link a
// recording fake. Each goes when its subsystem lands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/capsule.h"
#include "app/ui/controls/menu_item.h"

struct HWND__;
typedef HWND__* HWND;

// ---- Suggestion dropdown ----
bool ZemSuggestKey(unsigned vk);
void ZemSuggestClose();
void ZemSuggestRefresh(const std::wstring& text);
// The capsule the dropdown serves (the edited one, or the one whose value list is open), -1 none.
int32_t ZemSuggestCapsuleIndex();

// ---- Search modes ----
// The text names a search mode and it was applied.
bool ZemApplyTypedMode(const std::wstring& text);
bool ZemModeDlgIsOpen();

// ---- Plug-in host ----
// The first plug-in that intercepts input consumed the text.
bool ZemPluginInputIntercept(const std::wstring& text);
bool ZemPluginPanelHasKeyboard();
bool ZemPluginsHaveSearchBoxMenu();
void ZemPluginMenuItems(std::vector<ZemMenuItem>* items, HWND window, const std::wstring& boxText);

// ---- Views ----
// The keyboard walk over capsules; true when it acted.
bool ZemCapsuleKeyWalk(unsigned vk);
bool ZemAggregateShown();
void ZemAggregateTakeKeyboard();
int32_t ZemSelectedCount();
bool ZemViewIsIcons();

// ---- Links ----
bool ZemRenameActive();

// ---- The box's own mouse state (app/searchbox/layout) ----
// Ends a pending window drag and the mouse selection.
void ZemBoxMouseReset();

// ---- One-sentence capsule ----
// 1 when the sentence changed.
int32_t ZemOneSentenceRebuild(int32_t index, bool withNotice);
void ZemOneSentenceReset();
